/*
 * Exercises the ExportOps export functions and the Dispatch requests that reach them, checking
 * each file's name and bytes and what each export leaves in the number list. Every test writes
 * under the shared temporary folder m_dir or under a QTemporaryDir of its own. takeFiles reads and
 * deletes every file in m_dir, and cleanup calls it so each test starts with an empty folder.
 * lines builds the expected bytes with one number per CRLF-ended line, so an 11-digit number takes
 * 13 bytes. Export by area runs against SQLite files built by makeDatabase or HostileSegmentDb,
 * and errors come back through the callback that Dispatch::run takes last.
 */
#include <QDir>
#include <QDirIterator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include "Dispatch.h"
#include "ExportOps.h"
#include "FileHelpers.h"
#include "Gbk.h"
#include "HostileSegmentDb.h"
#include "NumberLists.h"
#include "SegmentDatabase.h"

// The exports: which files, under which names, with which bytes, and what they leave in the
// list; write failures reported; export by area against a real SQLite file.
class TestExportOps : public QObject
{
    Q_OBJECT

private:
    // Shared output folder for the tests that do not make their own; it is usable only if creation
    // succeeded, which initTestCase checks.
    QTemporaryDir m_dir;

    // name -> content of every file in the folder, removing them.
    QMap<QString, QByteArray> takeFiles()
    {
        QMap<QString, QByteArray> files;
        QDir dir(m_dir.path());
        // Only plain files are listed, so a folder made inside m_dir is neither read nor removed
        // here.
        for (const QString& name : dir.entryList(QDir::Files)) {
            QByteArray bytes;
            FileHelpers::readWholeFile(dir.filePath(name), bytes);
            files.insert(name, bytes);
            dir.remove(name);
        }
        return files;
    }

    static QByteArray lines(const QStringList& numbers)
    {
        QByteArray out;
        for (const QString& n : numbers)
            out += n.toLatin1() + "\r\n";
        return out;
    }

    static NumberList counting(int n)
    {
        NumberList list;
        for (int i = 0; i < n; ++i)
            list.appendCode(13800000000ULL + NumberList::Code(i));
        return list;
    }

    // A segment database with the rows given, in that order.
    static void makeDatabase(const QString& path, const QList<QStringList>& rows)
    {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "fixture");
            db.setDatabaseName(path);
            // On failure, QVERIFY returns from this void helper, which aborts the fixture build.
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec("create table smssegment (num text, cardtype text, city text, "
                           "province text)"));
            for (const QStringList& row : rows) {
                // Prepared for each row, with four positional bindings in column order: num,
                // cardtype, city, province.
                q.prepare("insert into smssegment values (?, ?, ?, ?)");
                for (const QString& v : row)
                    q.addBindValue(v);
                QVERIFY(q.exec());
            }
            db.close();
        }
        QSqlDatabase::removeDatabase("fixture");
    }

private slots:
    void initTestCase()
    {
        // Turns off debug messages from the default category to keep the test output short.
        QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
        QVERIFY(m_dir.isValid());
    }
    // Runs after every test function and empties m_dir of files.
    void cleanup() { takeFiles(); }

    void batch_data();
    void batch();
    void carrier();
    void repeat();
    void prefix_data();
    void prefix();
    void areaMatchesQueryPerNumber();
    void areaWithoutDatabase();
    void areaHostileDatabase_data();
    void areaHostileDatabase();
    void areaFileNames_data();
    void areaFileNames();
    void writeFailureIsReported();
    void writeBackOnlyWhenTheListChanges_data();
    void writeBackOnlyWhenTheListChanges();
    void failedExportKeepsTheList_data();
    void failedExportKeepsTheList();
};

void TestExportOps::batch_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("automatic");
    // Each name carries the list total, the batch index when automatic, and the batch's count; 25
    // numbers by 10 give batches of 10, 10 and the remaining 5.
    QTest::addColumn<QStringList>("names");
    QTest::addRow("25 by 10") << 10 << true
                              << QStringList{"a[25_1]_10条.txt", "a[25_2]_10条.txt",
                                             "a[25_3]_5条.txt"};
    QTest::addRow("25 by 5") << 5 << true
                             << QStringList{"a[25_1]_5条.txt", "a[25_2]_5条.txt", "a[25_3]_5条.txt",
                                            "a[25_4]_5条.txt", "a[25_5]_5条.txt"};
    // When not automatic, only the first batch is written, and its name has no index.
    QTest::addRow("first batch only") << 10 << false << QStringList{"a[25]_10条.txt"};
    // A batch larger than the list is clipped to the list's 25 numbers.
    QTest::addRow("batch beyond the list") << 40 << false << QStringList{"a[25]_25条.txt"};
    QTest::addRow("one batch of all") << 25 << true << QStringList{"a[25_1]_25条.txt"};
    // A count of 0 produces no file, even in automatic mode.
    QTest::addRow("count 0 writes nothing") << 0 << true << QStringList{};
}

void TestExportOps::batch()
{
    QFETCH(int, size);
    QFETCH(bool, automatic);
    QFETCH(QStringList, names);
    const NumberList list = counting(25);
    ExportOps::Written written;
    ExportOps::exportByBatch(list, m_dir.path() + "/a", size, automatic, written);
    const QMap<QString, QByteArray> files = takeFiles();
    // QMap keys come out sorted, so each row's names must already be listed in that order.
    QCOMPARE(QStringList(files.keys()), QStringList(names).mid(0) << QStringList());
    // The batches, in order, are the list cut into pieces.
    QByteArray all;
    // Concatenating the files in names order rebuilds the exported part of the list.
    for (const QString& name : names)
        all += files.value(name);
    // Expected length is 0 for no files, all 25 when automatic, and otherwise min(25, size): 40
    // manual gives 25, and 10 manual gives 10.
    QCOMPARE(all, lines(list.mid(0, names.isEmpty() ? 0 : qMin(25, automatic ? 25 : size))));
    // written records one entry for each file written and no failures.
    QCOMPARE(written.files.size(), names.size());
    QVERIFY(written.failed.isEmpty());
}

void TestExportOps::carrier()
{
    // Telecom only: one file, and the list left empty.
    NumberList list{"18912345678", "13312345678", "15312345678"};
    ExportOps::Written written;
    // Every number in this list is taken as telecom.
    ExportOps::exportSP(list, m_dir.path() + "/c", written);
    // The argument is built after exportSP has run and emptied list, so the ternary yields the
    // three numbers in their original order.
    QCOMPARE(takeFiles(),
             (QMap<QString, QByteArray>{
                 {"c_电信号码_3条.txt",
                  lines(list.isEmpty() ? QStringList{"18912345678", "13312345678", "15312345678"}
                                       : QStringList())}}));
    QVERIFY(list.isEmpty());

    // Each carrier by the export patterns (183 is 中国移动 here); what matches none stays.
    list = NumberList{"18312345678", "13012345678", "12345678901", "13912345678",
                      "18012345678", "14512345678", "14712345678"};
    ExportOps::exportSP(list, m_dir.path() + "/c", written);
    QCOMPARE(takeFiles(),
             (QMap<QString, QByteArray>{
                 {"c_移动号码_3条.txt", lines({"18312345678", "13912345678", "14712345678"})},
                 {"c_联通号码_2条.txt", lines({"13012345678", "14512345678"})},
                 {"c_电信号码_1条.txt", lines({"18012345678"})}}));
    // Only the number that matches no pattern remains in list.
    QCOMPARE(list, QStringList{"12345678901"});
}

void TestExportOps::repeat()
{
    NumberList list{"13900139000", "13800138000", "13800138000", "15000000000",
                    "15000000000", "15000000000", "13700137000"};
    ExportOps::Written written;
    // Counts per number: 13700137000 and 13900139000 once each, 13800138000 twice, 15000000000
    // three times.
    ExportOps::exportByRepeat(list, m_dir.path() + "/r", written);
    // Each file lists a number once, in ascending order, and its name gives the repeat count and
    // how many numbers had it.
    QCOMPARE(takeFiles(), (QMap<QString, QByteArray>{
                              {"r-重复1次_2条.txt", lines({"13700137000", "13900139000"})},
                              {"r-重复2次_1条.txt", lines({"13800138000"})},
                              {"r-重复3次_1条.txt", lines({"15000000000"})}}));
    // The list is left sorted ascending, with its duplicates kept.
    QCOMPARE(list, (QStringList{"13700137000", "13800138000", "13800138000", "13900139000",
                                "15000000000", "15000000000", "15000000000"}));
}

void TestExportOps::prefix_data()
{
    // nIndex is the raw text a dialog would hand over; ExportOps::prefixLength turns it into the
    // length that exportBySeg uses.
    QTest::addColumn<QString>("nIndex");
    QTest::addColumn<QStringList>("names");
    QTest::addRow("3") << "3" << QStringList{"p-138_2条.txt", "p-139_1条.txt", "p-1x_0条.txt"};
    // 0, non-numeric text and empty text all yield one file with an empty prefix holding all four
    // entries.
    QTest::addRow("0") << "0" << QStringList{"p-_3条.txt"};
    QTest::addRow("text") << "abc" << QStringList{"p-_3条.txt"};
    QTest::addRow("empty") << "" << QStringList{"p-_3条.txt"};
    // 12 and -1 both make every entry its own group, with the whole number as the prefix.
    QTest::addRow("beyond 11") << "12"
                               << QStringList{"p-13800138000_1条.txt", "p-13812345678_1条.txt",
                                              "p-13912345678_1条.txt", "p-1x_0条.txt"};
    QTest::addRow("negative") << "-1"
                              << QStringList{"p-13800138000_1条.txt", "p-13812345678_1条.txt",
                                             "p-13912345678_1条.txt", "p-1x_0条.txt"};
}

void TestExportOps::prefix()
{
    QFETCH(QString, nIndex);
    QFETCH(QStringList, names);
    // "1x" is shorter than most prefixes: its whole text is its prefix. Counts come from the
    // text's length over 13, so its file says 0 and the four together say 3.
    const NumberList list{"13912345678", "13800138000", "1x", "13812345678"};
    ExportOps::Written written;
    ExportOps::exportBySeg(list, m_dir.path() + "/p", ExportOps::prefixLength(nIndex), written);
    const QMap<QString, QByteArray> files = takeFiles();
    QCOMPARE(QStringList(files.keys()), names);
    // File contents are checked for one row only; prefix 138 gathers two numbers in list order.
    if (nIndex == "3")
        QCOMPARE(files.value("p-138_2条.txt"), lines({"13800138000", "13812345678"}));
}

void TestExportOps::areaMatchesQueryPerNumber()
{
    // Rows: a segment with two rows (the last wins), one whose city text GBK lacks.
    QVERIFY(QDir().mkpath(m_dir.path() + "/db"));
    const QString db = m_dir.path() + "/db/fixture.db";
    makeDatabase(db, {{"1380013", "中国移动", "深圳", "广东"},
                      {"1390013", "中国移动", "广州", "广东"},
                      {"1390013", "中国移动", "长沙", "湖南"},
                      {"1860000", "中国联通", "北京", "北京"},
                      {"1500000", "中国移动", "X\u0e01", "Y"}});
    // 13800138000 and 13800139999 share segment 1380013, 13900130000 hits the doubled segment, and
    // 13700000000 and 138 match no row.
    const NumberList list{"13800138000", "13900130000", "18600000001", "13800139999",
                          "15000000000", "13700000000", "138"};
    // Each pass opens the database afresh, reads the area map and closes it before exporting, once
    // by province and once by city.
    for (const bool province : {true, false}) {
        QVERIFY(SegmentDatabase::open(db, QString(), QString()));
        const QHash<QString, QString> areas = SegmentDatabase::areas(db, province);
        // The per-number reference: one query per number, the last row wins.
        QMap<QString, QStringList> expected;
        for (const QString& number : list) {
            QString area = "其他";
            // Uses the connection that SegmentDatabase::open registered under the path db as its
            // name.
            QSqlQuery q(QSqlDatabase::database(db));
            q.prepare(province ? "select province from smssegment where num=:num"
                               : "select city from smssegment where num=:num");
            // The segment is the number's first seven characters; for 138 it is just 138, which
            // matches no row.
            q.bindValue(":num", number.left(7));
            QVERIFY(q.exec());
            // Through the 8-bit code page and back: what GBK lacks arrives as "?".
            while (q.next())
                area = Gbk::decode(Gbk::encode(q.value(0).toString()));
            expected[area].append(number);
        }
        SegmentDatabase::close(db);
        ExportOps::Written written;
        ExportOps::exportByArea(list, m_dir.path() + "/x", areas, written);
        QMap<QString, QByteArray> want;
        // The count in each name is bytes over 13: 其他 holds 13700000000 and 138, 13 + 5 = 18
        // bytes, so its name says 1.
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            want.insert(
                QStringLiteral("x-%1_%2条.txt").arg(it.key()).arg(lines(it.value()).size() / 13),
                lines(it.value()));
        const QMap<QString, QByteArray> got = takeFiles();
        // Keys are compared first, so a wrong file name fails with a plain list before the byte
        // comparison runs.
        QCOMPARE(got.keys(), want.keys());
        QCOMPARE(got, want);
    }
}

void TestExportOps::areaWithoutDatabase()
{
    // No database named, or none at the path named: the message, no files, and no database
    // file made.
    const QString db = m_dir.path() + "/sms.db";
    NumberLists lists;
    NumberList working{"13800138000"};
    QStringList errors;
    // Both an empty database name and a path with no file behind it are tried; the last check
    // ensures no database file appears at that path.
    for (const QString& database : {QString(), db}) {
        errors.clear();
        Dispatch::run(Request{{"FunName", "ExportByArea"},
                              {"Path", m_dir.path() + "/area"},
                              {"bProvince", "true"},
                              {"Database", database},
                              {"reflash", "2"}},
                      working, &lists, {}, nullptr, [&](const QString& e) { errors << e; });
        QCOMPARE(errors, QStringList{"数据库连接失败！"});
        QVERIFY(takeFiles().isEmpty());
        QVERIFY(!QFile::exists(db));
    }

    // A text file in its place is no database either.
    QVERIFY(FileHelpers::writeWholeFile(db, "not a database\n"));
    errors.clear();
    Dispatch::run(
        Request{{"FunName", "ExportByArea"}, {"Path", m_dir.path() + "/area"}, {"Database", db}},
        working, &lists, {}, nullptr, [&](const QString& e) { errors << e; });
    // Removed before the checks, so a failing check does not leave it behind for later tests.
    QFile::remove(db);
    QCOMPARE(errors, QStringList{"数据库连接失败！"});
    QVERIFY(takeFiles().isEmpty());
}

void TestExportOps::areaHostileDatabase_data()
{
    QTest::addColumn<QString>("kind");
    // One row for each kind that HostileSegmentDb can build.
    for (const QString& kind : HostileSegmentDb::hostileKinds())
        QTest::newRow(qPrintable(kind)) << kind;
}

// A database refused by the checks stops export by area with the window's message, no files,
// and ends (the recursive view would otherwise run without end).
void TestExportOps::areaHostileDatabase()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString db = dir.filePath("sms.db");
    const QString error = HostileSegmentDb::make(kind, db);
    // SQLite reports "no such module" when its build lacks a virtual table module the fixture
    // needs, so the row is skipped rather than failed.
    if (error.contains("no such module"))
        QSKIP(qPrintable(error));
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY(QDir().mkpath(dir.filePath("out")));
    NumberLists lists;
    NumberList working{"13800138000", "13900000001"};
    QStringList errors;
    Dispatch::run(Request{{"FunName", "ExportByArea"},
                          {"Path", dir.filePath("out/area")},
                          {"bProvince", "false"},
                          {"Database", db},
                          {"reflash", "2"}},
                  working, &lists, {}, nullptr, [&](const QString& e) { errors << e; });
    QCOMPARE(errors, QStringList{"数据库连接失败！"});
    // The out folder must stay empty, showing that no partial export happened.
    QVERIFY(QDir(dir.filePath("out")).isEmpty());

    // The same request on a good file exports.
    QVERIFY(HostileSegmentDb::makeGood(dir.filePath("good.db")));
    errors.clear();
    Dispatch::run(Request{{"FunName", "ExportByArea"},
                          {"Path", dir.filePath("out/area")},
                          {"bProvince", "false"},
                          {"Database", dir.filePath("good.db")},
                          {"reflash", "2"}},
                  working, &lists, {}, nullptr, [&](const QString& e) { errors << e; });
    QVERIFY(errors.isEmpty());
    // Exactly these two files appear; their names come from the rows that makeGood writes.
    QCOMPARE(QDir(dir.filePath("out")).entryList(QDir::Files),
             (QStringList{"area-北京_1条.txt", "area-广州_1条.txt"}));
}

void TestExportOps::areaFileNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("file"); // the area part of the file name written
    const QString other = QStringLiteral("其他");
    QTest::newRow("plain") << "广东"
                           << "广东";
    // Any path separator, control character, dot name, empty name or name over 64 characters sends
    // the numbers to 其他.
    QTest::newRow("climbs out") << "a/../../escaped" << other;
    QTest::newRow("the issue's city") << "x/../../../../tmp/escaped" << other;
    QTest::newRow("slash") << "a/b" << other;
    QTest::newRow("leading slash") << "/tmp" << other;
    QTest::newRow("backslash") << "a\\..\\b" << other;
    QTest::newRow("NUL") << QStringLiteral("a") + QChar(0) + QStringLiteral("b") << other;
    QTest::newRow("newline") << "a\nb" << other;
    QTest::newRow("tab") << "a\tb" << other;
    QTest::newRow("escape") << "a\x1b[31m" << other;
    QTest::newRow("DEL") << "a\x7f" << other;
    QTest::newRow("C1 control") << QStringLiteral("a") + QChar(0x85) << other;
    QTest::newRow("dot") << "." << other;
    QTest::newRow("dot dot") << ".." << other;
    QTest::newRow("empty") << "" << other;
    // The limit counts characters, not bytes: 64 CJK characters pass although they take more bytes
    // in UTF-8.
    QTest::newRow("64 characters") << QString(64, QChar(0x4e2d)) << QString(64, QChar(0x4e2d));
    QTest::newRow("65 characters") << QString(65, 'a') << other;
    // Only exactly . and .. are refused; other runs of dots are ordinary names.
    QTest::newRow("three dots are a name") << "..."
                                           << "...";
    QTest::newRow("dots inside") << "a..b"
                                 << "a..b";
}

// Names from the database become file names only when they name a file in the chosen folder;
// anything else joins the numbers without a row in "其他", in one file.
void TestExportOps::areaFileNames()
{
    QFETCH(QString, name);
    QFETCH(QString, file);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Folders a climbing name would need, so a regression writes (inside this folder) instead
    // of failing for want of them.
    const QString out = dir.filePath("a/b/out");
    QVERIFY(QDir().mkpath(out + "/x-a"));
    QVERIFY(QDir().mkpath(out + "/x-x"));
    const QHash<QString, QString> areas{{"1380013", name}};
    ExportOps::Written written;
    ExportOps::exportByArea(NumberList{"13800138000", "13900000001"}, out + "/x", areas, written);
    // Rejected names are not write failures, so nothing lands in failed.
    QVERIFY(written.failed.isEmpty());
    QStringList expected;
    // A rejected name merges 13800138000 with 13900000001, which has no row, into one file of 2; a
    // kept name gives two files of 1.
    if (file == QStringLiteral("其他"))
        expected << "x-其他_2条.txt";
    else
        expected << "x-" + file + "_1条.txt"
                 << "x-其他_1条.txt";
    // Sorted to match entryList's order by name.
    std::sort(expected.begin(), expected.end());
    QCOMPARE(QDir(out).entryList(QDir::Files, QDir::Name), expected);
    QCOMPARE(written.files.size(), expected.size());
    // Nothing anywhere else under the temporary folder.
    QDirIterator all(dir.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    int count = 0;
    while (all.hasNext()) {
        all.next();
        ++count;
    }
    // Equal counts mean no file was written anywhere outside out.
    QCOMPARE(count, expected.size());
}

void TestExportOps::writeFailureIsReported()
{
    NumberLists lists;
    NumberList working{"13800138000", "13900139000"};
    QStringList errors;
    const QString missing = m_dir.path() + "/no/such/folder/out";
    // The target folder does not exist, so the file cannot be created; ExportAll names its file as
    // the path plus _N条.txt, here _2条.
    Dispatch::run(Request{{"FunName", "ExportAll"}, {"Path", missing}, {"reflash", "1"}}, working,
                  &lists, {}, nullptr, [&](const QString& e) { errors << e; });
    // The message is the fixed text, a newline, and the full path that failed.
    QCOMPARE(errors, QStringList{"无法写入文件：\n" + missing + "_2条.txt"});

    // A success says nothing.
    errors.clear();
    // This request has no reflash entry, and a success reports no error.
    Dispatch::run(Request{{"FunName", "ExportAll"}, {"Path", m_dir.path() + "/ok"}}, working,
                  &lists, {}, nullptr, [&](const QString& e) { errors << e; });
    QVERIFY(errors.isEmpty());
    QCOMPARE(takeFiles().keys(), QStringList{"ok_2条.txt"});
}

void TestExportOps::writeBackOnlyWhenTheListChanges_data()
{
    QTest::addColumn<QString>("funName");
    QTest::addColumn<QStringList>("after");
    const QStringList list{"13900139000", "12345678901", "13900139000"};
    QTest::addRow("all") << "ExportAll" << QStringList{"kept"};
    QTest::addRow("batch") << "ExportByBatch" << QStringList{"kept"};
    QTest::addRow("prefix") << "ExportBySeg" << QStringList{"kept"};
    // ExportSP removes the two 13900139000 entries it wrote, leaving 12345678901.
    QTest::addRow("carrier removes what it wrote") << "ExportSP" << QStringList{"12345678901"};
    // ExportByRepeat writes back its ascending order, with duplicates kept.
    QTest::addRow("repeat sorts") << "ExportByRepeat"
                                  << QStringList{"12345678901", "13900139000", "13900139000"};
}

void TestExportOps::writeBackOnlyWhenTheListChanges()
{
    QFETCH(QString, funName);
    QFETCH(QStringList, after);
    // The destination changed since the request took its copy: a read-only export keeps it.
    NumberLists lists;
    // Destination is set to a marker that differs from working, so any write-back shows up as kept
    // being lost.
    lists.replace(NumberLists::Which::Destination, NumberList{"kept"});
    NumberList working{"13900139000", "12345678901", "13900139000"};
    Dispatch::run(Request{{"FunName", funName},
                          {"Path", m_dir.path() + "/w"},
                          {"nMaxCount", "2"},
                          {"bIsAuto", "true"},
                          {"nIndex", "3"},
                          {"reflash", "2"}},
                  working, &lists);
    QCOMPARE(lists.snapshot(NumberLists::Which::Destination), after);
}

void TestExportOps::failedExportKeepsTheList_data()
{
    QTest::addColumn<QString>("funName");
    QTest::addColumn<QString>("blocked");
    QTest::addColumn<QString>("written");
    // One file of several cannot be written (a folder stands in its way); the others are.
    QTest::addRow("carrier") << "ExportSP"
                             << "w_电信号码_1条.txt"
                             << "w_移动号码_3条.txt";
    // 13900139000 is the only number seen twice, so the 2次 file of 1 is blocked; the other three
    // form the 1次 file.
    QTest::addRow("repeat count") << "ExportByRepeat"
                                  << "w-重复2次_1条.txt"
                                  << "w-重复1次_3条.txt";
}

void TestExportOps::failedExportKeepsTheList()
{
    QFETCH(QString, funName);
    QFETCH(QString, blocked);
    QFETCH(QString, written);
    // A folder with the same name makes opening that file for writing fail.
    QVERIFY(QDir(m_dir.path()).mkdir(blocked));
    const NumberList before{"13900139000", "13300000000", "12345678901", "13800138000",
                            "13900139000"};
    NumberLists lists;
    // Source holds the list, and working is the copy handed to Dispatch::run.
    lists.replace(NumberLists::Which::Source, before);
    NumberList working = before;
    QStringList errors;
    Dispatch::run(Request{{"FunName", funName}, {"Path", m_dir.path() + "/w"}, {"reflash", "1"}},
                  working, &lists, {}, nullptr, [&](const QString& e) { errors << e; });
    // Only the blocked file is reported, with its full path.
    QCOMPARE(errors, QStringList{"无法写入文件：\n" + m_dir.path() + "/" + blocked});
    // Not one number taken out or moved: the list is exactly as it was.
    QCOMPARE(lists.snapshot(NumberLists::Which::Source), before);
    // Files other than the blocked one are still written.
    QVERIFY(QFileInfo(m_dir.path() + "/" + written).isFile());
    // takeFiles handles only files, so the blocking folder is removed here first.
    QDir(m_dir.path() + "/" + blocked).removeRecursively();
    takeFiles();
}

// Main for a test without widgets: only a core application object is created.
QTEST_GUILESS_MAIN(TestExportOps)
#include "test_exportops.moc"
