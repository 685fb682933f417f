/*
 * Drives CompareOps and Dispatch through Qt Test. Each test writes inputs under the temporary
 * folder's "in" subfolder and runs an operation with a Report whose written callback records file
 * names. It then checks those names and the bytes of every file in "out" against expected number
 * lists. Each data-driven test pairs a _data method that adds columns and rows with a method that
 * fetches them. Expected contents come from lines(), and cleanup empties both subfolders after
 * each run.
 */
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include "CompareOps.h"
#include "Dispatch.h"
#include "FileHelpers.h"
#include "Gbk.h"

using Files = QMap<QString, QByteArray>;

// Comparing and merging number files: multiset results, names, the empty-file form, merge
// order, unreadable inputs, and folders or files that cannot be written.
class TestCompareOps : public QObject
{
    Q_OBJECT

private:
    // One temporary folder shared by all tests. Each test's inputs and outputs live in its "in"
    // and "out" subfolders, which cleanup deletes.
    QTemporaryDir m_dir;

    // Only builds the path. The "in" folder is created by writeInput, not here.
    QString in(const QString& name) const { return m_dir.path() + "/in/" + name; }
    QString out() const { return m_dir.path() + "/out"; }

    void writeInput(const QString& name, const QByteArray& bytes)
    {
        // The folder is made again on every write because cleanup deletes it after each test
        // function and data row.
        QDir().mkpath(m_dir.path() + "/in");
        QFile file(in(name));
        // A failing QVERIFY here leaves only this helper; the calling test records the failure and
        // keeps running.
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    }

    // name -> content of every file in the output folder.
    Files outputs() const
    {
        Files files;
        QDir dir(out());
        // Only files are listed, so a folder inside "out" is left out. A missing "out" gives an
        // empty map, which is what tests that expect no output compare against.
        for (const QString& name : dir.entryList(QDir::Files)) {
            QByteArray bytes;
            FileHelpers::readWholeFile(dir.filePath(name), bytes);
            files.insert(name, bytes);
        }
        return files;
    }

    static QByteArray lines(const QStringList& numbers)
    {
        QByteArray bytes;
        for (const QString& n : numbers)
            bytes += Gbk::encode(n) + "\r\n";
        // An empty list gives "\r\n", the empty-file form the operations write. For example,
        // lines({}) is "\r\n" and lines({"13800000000"}) is "13800000000\r\n".
        return bytes.isEmpty() ? QByteArray("\r\n") : bytes;
    }

    // Runs op with a report that collects the reported paths' file names in order.
    template <typename Op> QStringList reported(Op op, QStringList* failed = nullptr)
    {
        QStringList names;
        CompareOps::Report report;
        // The lambda holds names by reference, which is safe because op runs and finishes inside
        // this call. The paths arrive in the order the operation reports them.
        report.written = [&names](const QString& path) { names << QFileInfo(path).fileName(); };
        op(report);
        if (failed)
            *failed = report.failed;
        return names;
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void cleanup()
    {
        // Runs after each test function and each data row, so every row starts with no inputs and
        // no outputs.
        QDir(out()).removeRecursively();
        QDir(m_dir.path() + "/in").removeRecursively();
    }

    void names_data();
    void names();
    void export2File_data();
    void export2File();
    void export3File();
    void unreadableInputWritesNothing();
    void merge_data();
    void merge();
    void folderThatCannotBeMadeIsReported();
    void fileThatCannotBeWrittenIsNotReportedAsWritten();
};

void TestCompareOps::names_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("file1");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("stem");
    // In every row the expected folder is the path as given, trailing slash kept, and file1 plays
    // no part in it.
    QTest::addRow("folder without slash") << "C:/out"
                                          << "C:/a/list1.txt"
                                          << "C:/out"
                                          << "/list1";
    QTest::addRow("folder with slash") << "C:/out/"
                                       << "C:/a/list1.txt"
                                       << "C:/out/"
                                       << "/list1";
    // The rows expect the last four characters of the slash-prefixed name to be dropped, extension
    // or not. So "/numbers" (8 characters) becomes "/num", and "/list1.txt" becomes "/list1".
    QTest::addRow("no extension: four characters go all the same") << "/out"
                                                                   << "/a/numbers"
                                                                   << "/out"
                                                                   << "/num";
    // "/b" is shorter than four characters, so nothing is left of it.
    QTest::addRow("short name") << "/out"
                                << "/a/b"
                                << "/out"
                                << "";
}

void TestCompareOps::names()
{
    QFETCH(QString, path);
    QFETCH(QString, file1);
    QFETCH(QString, folder);
    QFETCH(QString, stem);
    QCOMPARE(CompareOps::outputFolder(path, file1), folder);
    QCOMPARE(CompareOps::stem(file1), stem);
}

void TestCompareOps::export2File_data()
{
    QTest::addColumn<QByteArray>("main");
    QTest::addColumn<QByteArray>("aux");
    QTest::addColumn<QStringList>("same");
    QTest::addColumn<QStringList>("different");
    // Counted as a multiset: one copy in aux matches one of the two in main, and the leftover copy
    // goes to the different file.
    QTest::addRow("multiset: twice against once")
        << QByteArray("13800138000\r\n13800138000\r\n") << QByteArray("13800138000\r\n")
        << QStringList{"13800138000"} << QStringList{"13800138000"};
    // Traced: main holds 139 twice, 138 once and 159 once, while aux holds 139 three times. Same
    // gets min(2,3)=2 copies of 139; different gets 138 and 159, sorted. 186 exists only in aux,
    // so it appears in neither file.
    QTest::addRow("sorted, counts kept")
        << QByteArray("15900000000\r\n13900000000\r\n13800000000\r\n13900000000\r\n")
        << QByteArray("13900000000\r\n18600000000\r\n13900000000\r\n13900000000\r\n")
        << QStringList{"13900000000", "13900000000"} << QStringList{"13800000000", "15900000000"};
    QTest::addRow("nothing in common")
        << QByteArray("13800000001\r\n") << QByteArray("13800000002\r\n") << QStringList{}
        << QStringList{"13800000001"};
    // Every main entry except 13800000003 is expected to vanish. That includes 13800000002 and
    // 13800000004, which are separated only by a bare LF.
    QTest::addRow("bad lines ignored")
        << QByteArray("13800000001 \r\n1380000000\r\n13800000002\n13800000004\r\n13800000003\r\n"
                      "18100000000\r\n")
        << QByteArray("13800000003\r\n") << QStringList{"13800000003"} << QStringList{};
    // Not plain digits: such entries of the two files still meet, by their text.
    QTest::addRow("full-width digits")
        << (Gbk::encode(QStringLiteral("13８００１３８０００\r\n13800138000\r\n13９\r\n")) +
            Gbk::encode(QStringLiteral("13８００１３８００１\r\n")))
        << Gbk::encode(QStringLiteral("13８００１３８０００\r\n13800138000\r\n"))
        << QStringList{"13800138000", QStringLiteral("13８００１３８０００")}
        << QStringList{QStringLiteral("13８００１３８００１")};
    // Both files come out in the empty-file form, so numbers found only in aux are never written.
    QTest::addRow("empty main") << QByteArray() << QByteArray("13800000003\r\n") << QStringList{}
                                << QStringList{};
}

void TestCompareOps::export2File()
{
    QFETCH(QByteArray, main);
    QFETCH(QByteArray, aux);
    QFETCH(QStringList, same);
    QFETCH(QStringList, different);
    writeInput("list1.txt", main);
    writeInput("second.txt", aux);
    const QStringList names = reported([&](CompareOps::Report& r) {
        // A failing QVERIFY returns from the lambda only. Names gathered up to that point are
        // still compared.
        QVERIFY(CompareOps::export2File(in("list1.txt"), in("second.txt"), out(), r));
    });
    // The same-numbers file is reported before the different-numbers file.
    QCOMPARE(names, (QStringList{"list1-相同号码文件.txt", "list1-不同号码文件.txt"}));
    QCOMPARE(outputs(), (Files{{"list1-相同号码文件.txt", lines(same)},
                               {"list1-不同号码文件.txt", lines(different)}}));
}

void TestCompareOps::export3File()
{
    // Without common numbers the intersection is the empty-file form, counted 0; each file's
    // numbers are sorted into a file named after it.
    writeInput("list1.txt", "13900000000\r\n13800000000\r\n13800000000\r\n");
    writeInput("second.txt", "18900000000\r\n15000000000\r\n");
    QStringList names = reported([&](CompareOps::Report& r) {
        QVERIFY(CompareOps::export3File(in("list1.txt"), in("second.txt"), out(), r));
    });
    const Files expected{
        {"文件交集_0条.txt", "\r\n"},
        {"list1-去除文件交集_3条.txt", lines({"13800000000", "13800000000", "13900000000"})},
        {"second-去除文件交集_2条.txt", lines({"15000000000", "18900000000"})}};
    QCOMPARE(names, (QStringList{"文件交集_0条.txt", "list1-去除文件交集_3条.txt",
                                 "second-去除文件交集_2条.txt"}));
    QCOMPARE(outputs(), expected);

    // Everything in common: both remainders are empty files.
    cleanup();
    writeInput("a.txt", "13800000000\r\n13800000000\r\n");
    writeInput("b.txt", "13800000000\r\n13800000000\r\n13800000000\r\n");
    names = reported([&](CompareOps::Report& r) {
        // A trailing slash on the folder must not change the names. The intersection takes
        // min(2,3)=2 copies, leaving a with 0 and b with 1.
        QVERIFY(CompareOps::export3File(in("a.txt"), in("b.txt"), out() + "/", r));
    });
    QCOMPARE(names,
             (QStringList{"文件交集_2条.txt", "a-去除文件交集_0条.txt", "b-去除文件交集_1条.txt"}));
    QCOMPARE(outputs().value("b-去除文件交集_1条.txt"), lines({"13800000000"}));
}

void TestCompareOps::unreadableInputWritesNothing()
{
    writeInput("list1.txt", "13800000000\r\n");
    QDir().mkpath(in("folder.txt"));
    for (const QString& other : {in("missing.txt"), in("folder.txt")}) {
        // The functions are called through pointers, and default arguments do not carry over to a
        // pointer, so nullptr and Plan::Classic are passed explicitly.
        for (const auto op : {&CompareOps::export2File, &CompareOps::export3File}) {
            const QStringList names = reported([&](CompareOps::Report& r) {
                // Each order is tried, so an unreadable first file and an unreadable second file
                // are both covered.
                QVERIFY(!op(in("list1.txt"), other, out(), r, nullptr, Plan::Classic));
                QVERIFY(!op(other, in("list1.txt"), out(), r, nullptr, Plan::Classic));
                // An unreadable input is not a folder failure, so folderFailed stays empty.
                QVERIFY(r.folderFailed.isEmpty());
            });
            QVERIFY(names.isEmpty());
            // No output folder exists afterwards, so the inputs are read before anything is
            // created.
            QVERIFY(!QFileInfo::exists(out()));
        }
    }
    // Through the worker's dispatch: no file, no path, no message.
    int reports = 0;
    QStringList errors;
    NumberList working;
    // The fourth argument counts paths reported as written and the sixth collects error texts.
    // Both are expected to stay empty for an unreadable input.
    Dispatch::run(
        {{"FunName", "Export2File"},
         {"File1", in("list1.txt")},
         {"File2", in("missing.txt")},
         {"Path", out()}},
        working, nullptr, [&](const QString&) { ++reports; }, nullptr,
        [&](const QString& text) { errors << text; });
    QCOMPARE(reports, 0);
    QVERIFY(errors.isEmpty());
}

void TestCompareOps::merge_data()
{
    QTest::addColumn<QList<QByteArray>>("inputs");
    QTest::addColumn<QStringList>("all");
    QTest::addColumn<QStringList>("once");
    QTest::addColumn<QStringList>("repeated");
    // Across the three files 138 appears three times and 139 once. The union holds both, 139 goes
    // to once and 138 to repeated.
    QTest::addRow("in all three and in one")
        << QList<QByteArray>{"13800138000\r\n13900139000\r\n", "13800138000\r\n", "13800138000\r\n"}
        << QStringList{"13800138000", "13900139000"} << QStringList{"13900139000"}
        << QStringList{"13800138000"};
    // Overall counts are 135×3, 138×2, 139×2, 136×1 and 137×1. Sorting the repeated numbers by
    // count, then by number, gives 138, 139, 135.
    QTest::addRow("repeated by run length, then number")
        << QList<QByteArray>{"13500000000\r\n13800000000\r\n13500000000\r\n",
                             "13800000000\r\n13500000000\r\n13700000000\r\n13900000000\r\n",
                             "13900000000\r\n13600000000\r\n"}
        << QStringList{"13500000000", "13600000000", "13700000000", "13800000000", "13900000000"}
        << QStringList{"13600000000", "13700000000"}
        << QStringList{"13800000000", "13900000000", "13500000000"};
    // No file is written for the middle entry, yet its path is still passed. The other two files
    // merge, so 138 seen twice counts as repeated.
    QTest::addRow("unreadable file skipped")
        << QList<QByteArray>{"13800000000\r\n", QByteArray("<unreadable>"), "13800000000\r\n"}
        << QStringList{"13800000000"} << QStringList{} << QStringList{"13800000000"};
    // No line here is taken as a number, so all three outputs are expected in the empty-file form.
    QTest::addRow("no valid number") << QList<QByteArray>{"1380000000\r\n", "hello\n13800000000\n"}
                                     << QStringList{} << QStringList{} << QStringList{};
}

void TestCompareOps::merge()
{
    QFETCH(QList<QByteArray>, inputs);
    QFETCH(QStringList, all);
    QFETCH(QStringList, once);
    QFETCH(QStringList, repeated);
    QStringList files;
    for (int i = 0; i < inputs.size(); ++i) {
        const QString name = QStringLiteral("f%1.txt").arg(i);
        if (inputs[i] != "<unreadable>")
            writeInput(name, inputs[i]);
        files << in(name);
    }
    const QStringList names =
        reported([&](CompareOps::Report& r) { CompareOps::zhengHe(files, out(), r); });
    // All three files are reported even when a list is empty.
    QCOMPARE(names,
             (QStringList{"文件并集.txt", "只出现过一次数据.txt", "至少重复一次号码文件.txt"}));
    QCOMPARE(outputs(), (Files{{"文件并集.txt", lines(all)},
                               {"只出现过一次数据.txt", lines(once)},
                               {"至少重复一次号码文件.txt", lines(repeated)}}));
}

void TestCompareOps::folderThatCannotBeMadeIsReported()
{
    writeInput("list1.txt", "13800000000\r\n");
    // A plain file where the output folder's parent should be makes creating the folder fail.
    writeInput("blocker", "a file where a folder should be");
    const QString folder = in("blocker") + "/out";
    CompareOps::Report report;
    // export2File still returns true when the folder cannot be made and records that folder in
    // folderFailed.
    QVERIFY(CompareOps::export2File(in("list1.txt"), in("list1.txt"), folder, report));
    QCOMPARE(report.folderFailed, folder);
    CompareOps::Report merged;
    CompareOps::zhengHe({in("list1.txt")}, folder, merged);
    QCOMPARE(merged.folderFailed, folder);

    // The user sees it, and no path is reported as written.
    int reports = 0;
    QStringList errors;
    // The request names only the function and the folder, so the file to merge comes from the
    // working list.
    NumberList working{in("list1.txt")};
    Dispatch::run(
        {{"FunName", "ZhengHe"}, {"Path", folder}}, working, nullptr,
        [&](const QString&) { ++reports; }, nullptr, [&](const QString& text) { errors << text; });
    QCOMPARE(reports, 0);
    // Exactly one error is shown, the folder text, and no path is reported as written.
    QCOMPARE(errors, QStringList{Dispatch::folderFailedText(folder)});
}

void TestCompareOps::fileThatCannotBeWrittenIsNotReportedAsWritten()
{
    // A folder under the result's name stops the write even for root.
    writeInput("list1.txt", "13800000000\r\n");
    // Making this folder first leaves the same-numbers file with no place to be written.
    QVERIFY(QDir().mkpath(out() + "/list1-相同号码文件.txt"));
    QStringList written;
    QStringList errors;
    NumberList working;
    Dispatch::run(
        {{"FunName", "Export2File"},
         {"File1", in("list1.txt")},
         {"File2", in("list1.txt")},
         {"Path", out()}},
        working, nullptr, [&](const QString& path) { written << path; }, nullptr,
        [&](const QString& text) { errors << text; });
    // The other result is still written and reported. The blocked one is not.
    QCOMPARE(written, QStringList{out() + "/list1-不同号码文件.txt"});
    // The error text is built from the list of paths that failed, here just one.
    QCOMPARE(errors, QStringList{Dispatch::writeFailedText({out() + "/list1-相同号码文件.txt"})});
}

QTEST_GUILESS_MAIN(TestCompareOps)
#include "test_compareops.moc"
