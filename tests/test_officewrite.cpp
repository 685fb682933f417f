#include <csignal>

#include <sys/resource.h>

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "Dispatch.h"
#include "ExportOps.h"
#include "FileHelpers.h"
#include "ImportOps.h"
#include "NumberFile.h"
#include "NumberLists.h"
#include "WorkbookReader.h"
#include "XlsxWriter.h"

// Number lists written as Excel workbooks: every number a text cell in column A, in order, a
// new sheet at the sheet cap, the exports' names ending in .xlsx, a file that cannot be
// written reported and never left half written, and what openpyxl makes of the result.
class TestOfficeWrite : public QObject
{
    Q_OBJECT

private:
    static NumberList counting(int n, NumberList::Code first = 13800000000ULL)
    {
        NumberList list;
        list.reserve(n);
        for (int i = 0; i < n; ++i)
            list.appendCode(first + NumberList::Code(i));
        return list;
    }

    // The names in a folder, hidden ones (temporary files) too.
    static QStringList namesIn(const QString& folder)
    {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                                      QDir::Name);
    }

private slots:
    void cellsAreText_data();
    void cellsAreText();
    void cellTextIsCleaned();
    void sheetSplit_data();
    void sheetSplit();
    void millionAndOneNumbers();
    void blockedFolderIsReported();
    void exportsNameWorkbooks_data();
    void exportsNameWorkbooks();
    void failedExportKeepsTheList();
    void fullDiskWhileZipping();
    void stoppedExportWritesNothing_data();
    void stoppedExportWritesNothing();
    void replacesAnOldFileWhole();
    void roundTrip();
    void openpyxlSeesTextCells();
    void commandLine_data();
    void commandLine();
    void commandLineErrors_data();
    void commandLineErrors();
    void commandLineFailedWriteKeepsTheOldFile();
};

void TestOfficeWrite::cellsAreText_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addRow("one number") << QStringList{"13800138000"};
    QTest::addRow("order and repeats kept")
        << QStringList{"18612345678", "13800138000", "18612345678", "13900139000"};
    // Would be 1.2345678E7 or lose its zeros as a numeric cell.
    QTest::addRow("leading zeros") << QStringList{"00012345678", "13800138000"};
    QTest::addRow("entries that are not numbers")
        << QStringList{"1380013800", "138 0013 8000", "号码", "a<b&c\"d'", "8613800138000"};
}

void TestOfficeWrite::cellsAreText()
{
    QFETCH(QStringList, entries);
    QTemporaryDir dir;
    const QString file = dir.filePath("list.xlsx");
    QString error;
    QVERIFY2(XlsxWriter::write(file, NumberList(entries), &error), qPrintable(error));
    const Workbook book = WorkbookReader::read(file);
    QVERIFY2(book.ok(), qPrintable(book.error));
    QCOMPARE(book.sheets.size(), 1);
    QCOMPARE(book.sheets[0].name, QStringLiteral("号码1"));
    QCOMPARE(book.sheets[0].texts, entries);
    QCOMPARE(book.sheets[0].notText, 0);
    QCOMPARE(book.sheets[0].misplaced, 0);
    // Formatted as text, so what is typed there later stays text too.
    QCOMPARE(book.sheets[0].formats, QStringList{"@"});
    // The rows' temporary files are gone.
    QCOMPARE(namesIn(dir.path()), QStringList{"list.xlsx"});
}

void TestOfficeWrite::cellTextIsCleaned()
{
    // XML holds no control characters and a cell no more than 32767 characters: such an entry
    // still gets its own row, so the rows below stay in place.
    QTemporaryDir dir;
    const QString file = dir.filePath("list.xlsx");
    const QString longEntry(40000, QLatin1Char('7'));
    const NumberList list{"13800138000",
                          QStringLiteral("a\x01"
                                         "b\x1f"
                                         "c"),
                          longEntry, "13900139000"};
    QVERIFY(XlsxWriter::write(file, list));
    const Workbook book = WorkbookReader::read(file);
    QVERIFY2(book.ok(), qPrintable(book.error));
    QCOMPARE(book.sheets.size(), 1);
    QCOMPARE(book.sheets[0].texts,
             QStringList({"13800138000", "a?b?c", longEntry.left(XlsxWriter::maxCellLength),
                          "13900139000"}));
    QCOMPARE(book.sheets[0].misplaced, 0);
}

void TestOfficeWrite::sheetSplit_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("cap");
    QTest::addColumn<QList<int>>("sheets");
    QTest::addRow("a part sheet last") << 7 << 3 << QList<int>{3, 3, 1};
    QTest::addRow("sheets exactly full") << 6 << 3 << QList<int>{3, 3};
    QTest::addRow("one row a sheet") << 3 << 1 << QList<int>{1, 1, 1};
    QTest::addRow("under the cap") << 2 << 3 << QList<int>{2};
    QTest::addRow("empty list: one empty sheet") << 0 << 3 << QList<int>{0};
}

void TestOfficeWrite::sheetSplit()
{
    QFETCH(int, count);
    QFETCH(int, cap);
    QFETCH(QList<int>, sheets);
    QTemporaryDir dir;
    const QString file = dir.filePath("split.xlsx");
    const NumberList list = counting(count);
    // Written in blocks that do not line up with the sheets, as the command line does.
    XlsxWriter writer(cap);
    QVERIFY(writer.open(file, dir.path()));
    for (int i = 0; i < count; i += 2)
        QVERIFY(writer.append(list.mid(i, 2)));
    QVERIFY2(writer.close(), qPrintable(writer.errorString()));
    QCOMPARE(writer.rows(), qint64(count));
    QCOMPARE(writer.sheets(), sheets.size());

    const Workbook book = WorkbookReader::read(file);
    QVERIFY2(book.ok(), qPrintable(book.error));
    QCOMPARE(book.sheets.size(), sheets.size());
    for (int i = 0; i < sheets.size(); ++i) {
        QCOMPARE(book.sheets[i].name, QStringLiteral("号码") + QString::number(i + 1));
        QCOMPARE(book.sheets[i].texts.size(), sheets[i]);
        QCOMPARE(book.sheets[i].notText, 0);
        QCOMPARE(book.sheets[i].misplaced, 0);
    }
    QCOMPARE(book.allTexts(), list.toStringList());
}

void TestOfficeWrite::millionAndOneNumbers()
{
    // The real cap: a million numbers fill the first sheet, the next one starts the second.
    QTemporaryDir dir;
    const QString file = dir.filePath("big.xlsx");
    const NumberList list = counting(1000001, 13000000000ULL);
    QString error;
    QVERIFY2(XlsxWriter::write(file, list, &error), qPrintable(error));
    const Workbook book = WorkbookReader::read(file);
    QVERIFY2(book.ok(), qPrintable(book.error));
    QCOMPARE(book.sheets.size(), 2);
    QCOMPARE(book.sheets[0].texts.size(), 1000000);
    QCOMPARE(book.sheets[0].notText, 0);
    QCOMPARE(book.sheets[0].misplaced, 0);
    QCOMPARE(book.sheets[0].texts.first(), QStringLiteral("13000000000"));
    QCOMPARE(book.sheets[0].texts.last(), QStringLiteral("13000999999"));
    QCOMPARE(book.sheets[1].texts, QStringList{"13001000000"});
    QCOMPARE(book.sheets[1].notText, 0);
}

void TestOfficeWrite::blockedFolderIsReported()
{
    QTemporaryDir dir;
    // A file stands where the folder should be: nobody, root included, can write under it.
    QVERIFY(FileHelpers::writeWholeFile(dir.filePath("blocked"), "x"));
    const QString file = dir.filePath("blocked/list.xlsx");
    QString error;
    QVERIFY(!XlsxWriter::write(file, NumberList{"13800138000"}, &error));
    QVERIFY2(error.startsWith(file + ": "), qPrintable(error));

    // Through an export: named as failed, not as written, and nothing left beside it.
    ExportOps::Written written;
    ExportOps::exportAll(NumberList{"13800138000", "13900139000"}, dir.filePath("blocked/list"),
                         written, FileFormat::Xlsx);
    QCOMPARE(written.files, QStringList());
    QCOMPARE(written.failed, QStringList{dir.filePath("blocked/list_2条.xlsx")});
    QCOMPARE(namesIn(dir.path()), QStringList{"blocked"});
}

void TestOfficeWrite::exportsNameWorkbooks_data()
{
    QTest::addColumn<QString>("funName");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QList<QStringList>>("contents");
    QTest::addRow("all") << "ExportAll" << QStringList{"w_4条.xlsx"}
                         << QList<QStringList>{
                                {"13900139000", "13300000000", "18612345678", "13900139000"}};
    QTest::addRow("carrier")
        << "ExportSP"
        << QStringList{"w_电信号码_1条.xlsx", "w_移动号码_2条.xlsx", "w_联通号码_1条.xlsx"}
        << QList<QStringList>{{"13300000000"}, {"13900139000", "13900139000"}, {"18612345678"}};
    QTest::addRow("batches") << "ExportByBatch" << QStringList{"w[4_1]_3条.xlsx", "w[4_2]_1条.xlsx"}
                             << QList<QStringList>{{"13900139000", "13300000000", "18612345678"},
                                                   {"13900139000"}};
    QTest::addRow("repeat count") << "ExportByRepeat"
                                  << QStringList{"w-重复1次_2条.xlsx", "w-重复2次_1条.xlsx"}
                                  << QList<QStringList>{{"13300000000", "18612345678"},
                                                        {"13900139000"}};
    QTest::addRow("prefix") << "ExportBySeg"
                            << QStringList{"w-133_1条.xlsx", "w-139_2条.xlsx", "w-186_1条.xlsx"}
                            << QList<QStringList>{{"13300000000"},
                                                  {"13900139000", "13900139000"},
                                                  {"18612345678"}};
}

void TestOfficeWrite::exportsNameWorkbooks()
{
    QFETCH(QString, funName);
    QFETCH(QStringList, names);
    QFETCH(QList<QStringList>, contents);
    QTemporaryDir dir;
    NumberList working{"13900139000", "13300000000", "18612345678", "13900139000"};
    QStringList errors;
    Dispatch::run(Request{{"FunName", funName},
                          {"Path", dir.filePath("w")},
                          {"nMaxCount", "3"},
                          {"bIsAuto", "true"},
                          {"nIndex", "3"},
                          {"Format", "xlsx"}},
                  working, nullptr, {}, nullptr, [&](const QString& e) { errors << e; });
    QCOMPARE(errors, QStringList());
    QCOMPARE(namesIn(dir.path()), names);
    for (int i = 0; i < names.size(); ++i) {
        const Workbook book = WorkbookReader::read(dir.filePath(names[i]));
        QVERIFY2(book.ok(), qPrintable(names[i] + ": " + book.error));
        QCOMPARE(book.allTexts(), contents[i]);
        QCOMPARE(book.sheets[0].notText, 0);
    }
}

void TestOfficeWrite::failedExportKeepsTheList()
{
    // One workbook of the export cannot be written: the user is told which, and the numbers
    // an export by carrier would have taken out stay in the list.
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("w_电信号码_1条.xlsx"));
    const NumberList before{"13900139000", "13300000000", "12345678901", "13800138000"};
    NumberLists lists;
    lists.replace(NumberLists::Which::Source, before);
    NumberList working = before;
    QStringList errors;
    Dispatch::run(Request{{"FunName", "ExportSP"},
                          {"Path", dir.filePath("w")},
                          {"reflash", "1"},
                          {"Format", "xlsx"}},
                  working, &lists, {}, nullptr, [&](const QString& e) { errors << e; });
    QCOMPARE(errors, QStringList{"无法写入文件：\n" + dir.filePath("w_电信号码_1条.xlsx")});
    QCOMPARE(lists.snapshot(NumberLists::Which::Source), before);
    QCOMPARE(namesIn(dir.path()), QStringList{"w_移动号码_2条.xlsx"});
}

void TestOfficeWrite::fullDiskWhileZipping()
{
    // A disk that fills up while the workbook is put together, after every sheet's rows were
    // written: small sheets keep each temporary file under a file-size limit the workbook
    // passes. The export reports the file and leaves neither it nor a temporary file.
    QTemporaryDir dir;
    const NumberList list = counting(60000);
    rlimit old;
    QVERIFY(::getrlimit(RLIMIT_FSIZE, &old) == 0);
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = old;
    limit.rlim_cur = 200000;
    QVERIFY(::setrlimit(RLIMIT_FSIZE, &limit) == 0);
    XlsxWriter writer(1000);
    bool opened = writer.open(dir.filePath("big.xlsx"), dir.path());
    const bool appended = opened && writer.append(list);
    const bool closed = appended && writer.close();
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);
    QVERIFY(appended);
    QVERIFY(!closed);
    QVERIFY(!writer.reason().isEmpty());
    QFile::remove(dir.filePath("big.xlsx"));

    // Through an export, whose files are written under temporary names (a sheet of the
    // export's size: there the rows' temporary file meets the limit first).
    QVERIFY(::setrlimit(RLIMIT_FSIZE, &limit) == 0);
    std::signal(SIGXFSZ, SIG_IGN);
    ExportOps::Written written;
    ExportOps::exportByBatch(list, dir.filePath("w"), 1000000, false, written, FileFormat::Xlsx);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);
    QCOMPARE(written.files, QStringList());
    QCOMPARE(written.failed, QStringList{dir.filePath("w[60000]_60000条.xlsx")});
    QCOMPARE(namesIn(dir.path()), QStringList());
}

void TestOfficeWrite::stoppedExportWritesNothing_data()
{
    QTest::addColumn<QString>("funName");
    QTest::addColumn<QString>("format");
    QTest::addRow("all, workbook") << "ExportAll"
                                   << "xlsx";
    QTest::addRow("batches, workbook") << "ExportByBatch"
                                       << "xlsx";
    QTest::addRow("prefix, text") << "ExportBySeg"
                                  << "txt";
}

void TestOfficeWrite::stoppedExportWritesNothing()
{
    // Closing the window abandons a running export: a long workbook is not finished first,
    // and no file of the export is put in place, nor reported as failed.
    QFETCH(QString, funName);
    QFETCH(QString, format);
    QTemporaryDir dir;
    NumberList working = counting(200000);
    std::atomic<bool> stop(true);
    QStringList errors;
    Dispatch::run(Request{{"FunName", funName},
                          {"Path", dir.filePath("w")},
                          {"nMaxCount", "70000"},
                          {"bIsAuto", "true"},
                          {"nIndex", "7"},
                          {"Format", format}},
                  working, nullptr, {}, &stop, [&](const QString& e) { errors << e; });
    QCOMPARE(errors, QStringList());
    QCOMPARE(namesIn(dir.path()), QStringList());

    // Stopped between two blocks of rows: the workbook is abandoned, its file never written.
    XlsxWriter writer;
    const QString file = dir.filePath("part.xlsx");
    stop = false;
    QVERIFY(writer.open(file, dir.path()));
    QVERIFY(writer.append(counting(1000), &stop));
    stop = true;
    QVERIFY(!writer.append(counting(1000), &stop));
    QCOMPARE(writer.reason(), QStringLiteral("stopped"));
    QVERIFY(!writer.close());
    QCOMPARE(namesIn(dir.path()), QStringList());
}

void TestOfficeWrite::replacesAnOldFileWhole()
{
    // An export over an earlier one replaces the file by renaming a whole new one over it:
    // no temporary file stays, and a link keeps pointing at the file it named.
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("real"));
    const QString real = dir.filePath("real/list_2条.xlsx");
    QVERIFY(FileHelpers::writeWholeFile(real, "old"));
    QVERIFY(QFile::link(real, dir.filePath("list_2条.xlsx")));
    ExportOps::Written written;
    ExportOps::exportAll(NumberList{"13800138000", "13900139000"}, dir.filePath("list"), written,
                         FileFormat::Xlsx);
    QCOMPARE(written.failed, QStringList());
    QCOMPARE(written.files, QStringList{dir.filePath("list_2条.xlsx")});
    QVERIFY(QFileInfo(dir.filePath("list_2条.xlsx")).isSymLink());
    QCOMPARE(WorkbookReader::read(real).allTexts(), QStringList({"13800138000", "13900139000"}));
    QCOMPARE(namesIn(dir.filePath("real")), QStringList{"list_2条.xlsx"});
    QCOMPARE(namesIn(dir.path()), QStringList{"list_2条.xlsx"});
}

void TestOfficeWrite::roundTrip()
{
    // Exported and read back, cell by cell, the list is the same list.
    QTemporaryDir dir;
    NumberList list = counting(2500, 15000000000ULL);
    list.append("18612345678");
    list.append("13800138000");
    list.append("18612345678");
    QString path = dir.filePath("trip");
    QVERIFY(NumberFile::saveNumberList(list, path, nullptr, FileFormat::Xlsx));
    QCOMPARE(path, dir.filePath("trip_2503条.xlsx"));
    const Workbook book = WorkbookReader::read(path);
    QVERIFY2(book.ok(), qPrintable(book.error));
    QCOMPARE(NumberList(book.allTexts()), list);

    // And as 导入文件 takes it: whole cells, every sheet in order. Over a sheet boundary too.
    NumberList imported;
    QString error;
    QVERIFY2(ImportOps::importFile(path, false, imported, nullptr, Plan::Classic, &error),
             qPrintable(error));
    QCOMPARE(imported, list);
    const QString split = dir.filePath("split.xlsx");
    XlsxWriter writer(1000);
    QVERIFY(writer.open(split, dir.path()));
    QVERIFY(writer.append(list));
    QVERIFY(writer.close());
    QCOMPARE(writer.sheets(), 3);
    imported = NumberList();
    QVERIFY2(ImportOps::importFile(split, false, imported, nullptr, Plan::Classic, &error),
             qPrintable(error));
    QCOMPARE(imported, list);
}

void TestOfficeWrite::openpyxlSeesTextCells()
{
    // The python3 first on the path may be one of its own (pyenv) without Debian's modules.
    QString python;
    for (const QString& candidate :
         {QStandardPaths::findExecutable("python3"), QStringLiteral("/usr/bin/python3")}) {
        QProcess probe;
        probe.setProcessChannelMode(QProcess::ForwardedOutputChannel);
        probe.setStandardErrorFile(QProcess::nullDevice());
        probe.start(candidate, {"-c", "import openpyxl"});
        if (!candidate.isEmpty() && probe.waitForFinished(60000) &&
            probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0) {
            python = candidate;
            break;
        }
    }
    if (python.isEmpty())
        QSKIP("python3-openpyxl is not installed");
    QTemporaryDir dir;
    const QString file = dir.filePath("check.xlsx");
    NumberList list = counting(5, 13800138000ULL);
    list.append("00012345678");
    list.append("号码");
    XlsxWriter writer(3);
    QVERIFY(writer.open(file, dir.path()));
    QVERIFY(writer.append(list));
    QVERIFY(writer.close());
    // Every cell of every sheet, in order, with the type openpyxl gives it ('s': text).
    const char* script = "import sys, openpyxl\n"
                         "book = openpyxl.load_workbook(sys.argv[1])\n"
                         "for sheet in book.worksheets:\n"
                         "    for row in sheet.iter_rows():\n"
                         "        for cell in row:\n"
                         "            print(sheet.title, cell.coordinate, cell.data_type,\n"
                         "                  cell.number_format, cell.value)\n";
    QProcess process;
    process.start(python, {"-c", script, file});
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), 0);
    const QStringList lines =
        QString::fromUtf8(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines, QStringList({"号码1 A1 s @ 13800138000", "号码1 A2 s @ 13800138001",
                                 "号码1 A3 s @ 13800138002", "号码2 A1 s @ 13800138003",
                                 "号码2 A2 s @ 13800138004", "号码2 A3 s @ 00012345678",
                                 "号码3 A1 s @ 号码"}));
}

void TestOfficeWrite::commandLine_data()
{
    QTest::addColumn<QStringList>("args");
    // The file the command writes ("-": its standard output), and what it prints.
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("printed");
    QTest::addColumn<QStringList>("cells");
    const QStringList valid{"13800138000", "18612345678", "13800138000"};
    QTest::addRow("-o NAME.xlsx") << QStringList{"import", "@in", "-o", "@dir/out.xlsx"}
                                  << "out.xlsx"
                                  << "" << valid;
    QTest::addRow("any case") << QStringList{"import", "@in", "-o", "@dir/OUT.XLSX"} << "OUT.XLSX"
                              << "" << valid;
    QTest::addRow("--format xlsx over the name")
        << QStringList{"dedupe", "@in", "--format", "xlsx", "-o", "@dir/out.txt"} << "out.txt"
        << "" << QStringList{"13800138000", "18612345678"};
    QTest::addRow("to standard output")
        << QStringList{"extract", "@in", "--format=xlsx"} << "-"
        << "" << QStringList{"13800138000", "18612345678", "13900139000", "13800138000"};
    QTest::addRow("export --to NAME.xlsx")
        << QStringList{"export", "all", "--to", "@dir/list.xlsx", "@in"} << "list_3条.xlsx"
        << "@dir/list_3条.xlsx\n"
        << valid;
    QTest::addRow("export a short NAME.xlsx")
        << QStringList{"export", "all", "--to", "ab.xlsx", "@in"} << "ab_3条.xlsx"
        << "@dir/ab_3条.xlsx\n"
        << valid;
    QTest::addRow("export --format xlsx")
        << QStringList{"export", "carrier", "--format", "xlsx", "--to", "@dir/c", "@in"}
        << "c_移动号码_2条.xlsx"
        << "@dir/c_联通号码_1条.xlsx\n@dir/c_移动号码_2条.xlsx\n"
        << QStringList{"13800138000", "13800138000"};
    QTest::addRow("move --rest NAME.xlsx")
        << QStringList{"move",           "--mask", "8,,,,,,,,,", "--rest",
                       "@dir/rest.xlsx", "@in",    "-o",         "@dir/moved.txt"}
        << "rest.xlsx"
        << "" << QStringList{"13800138000", "13800138000"};
}

void TestOfficeWrite::commandLine()
{
    QFETCH(QStringList, args);
    QFETCH(QString, file);
    QFETCH(QString, printed);
    QFETCH(QStringList, cells);
    QTemporaryDir dir;
    const QString input = dir.filePath("in.txt");
    QVERIFY(FileHelpers::writeWholeFile(
        input, "13800138000\r\n18612345678\r\n 13900139000\r\n13800138000\r\n"));
    for (QString& arg : args)
        arg.replace("@in", input).replace("@dir", dir.path());
    QProcess process;
    process.setWorkingDirectory(dir.path());
    process.start(QStringLiteral(CLI_PATH), args);
    QVERIFY(process.waitForFinished(60000));
    const QByteArray err = process.readAllStandardError();
    QVERIFY2(process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0,
             err.constData());
    QVERIFY2(err.isEmpty(), err.constData());
    const QByteArray out = process.readAllStandardOutput();
    QString written = dir.filePath(file);
    if (file == "-") {
        QVERIFY(out.startsWith("PK\x03\x04"));
        written = dir.filePath("standard.xlsx");
        QVERIFY(FileHelpers::writeWholeFile(written, out));
    } else {
        QCOMPARE(QString::fromLocal8Bit(out), QString(printed).replace("@dir", dir.path()));
    }
    const Workbook book = WorkbookReader::read(written);
    QVERIFY2(book.ok(), qPrintable(book.error));
    QCOMPARE(book.allTexts(), cells);
    QCOMPARE(book.sheets[0].notText, 0);
    // Only the files named: no temporary file left, no workbook's rows.
    for (const QString& name : namesIn(dir.path()))
        QVERIFY2(!name.startsWith('.') && !name.startsWith("tessary-cli"), qPrintable(name));
}

void TestOfficeWrite::commandLineErrors_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    QTest::addRow("unknown format")
        << QStringList{"import", "@in", "--format", "xls"} << 2 << "--format must be txt or xlsx";
    QTest::addRow("folder missing")
        << QStringList{"import", "@in", "-o", "@dir/no/out.xlsx"} << 1 << "@dir/no/out.xlsx: ";
    QTest::addRow("export to a bare .xlsx")
        << QStringList{"export", "all", "--to", ".xlsx", "@in"} << 2 << "--to";
    QTest::addRow("export folder missing")
        << QStringList{"export", "all", "--to", "@dir/no/list.xlsx", "@in"} << 1
        << "@dir/no/list_1条.xlsx: cannot write";
}

void TestOfficeWrite::commandLineErrors()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString input = dir.filePath("in.txt");
    QVERIFY(FileHelpers::writeWholeFile(input, "13800138000\r\n"));
    for (QString& arg : args)
        arg.replace("@in", input).replace("@dir", dir.path());
    message.replace("@dir", dir.path());
    QProcess process;
    process.setWorkingDirectory(dir.path());
    process.start(QStringLiteral(CLI_PATH), args);
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), exitCode);
    const QString err = QString::fromLocal8Bit(process.readAllStandardError());
    QVERIFY2(err.startsWith("tessary-cli: ") && err.contains(message), qPrintable(err));
    QCOMPARE(namesIn(dir.path()), QStringList{"in.txt"});
}

void TestOfficeWrite::commandLineFailedWriteKeepsTheOldFile()
{
    // The disk filling up part way through the rows (early, and late): a failure both times,
    // and the old file as it was.
    QTemporaryDir dir;
    QByteArray many;
    for (int i = 0; i < 200000; ++i)
        many += QByteArray::number(13800000000LL + i * 7919LL % 100000000) + "\r\n";
    const QString input = dir.filePath("many.txt");
    QVERIFY(FileHelpers::writeWholeFile(input, many));
    QVERIFY(QDir(dir.path()).mkdir("out"));
    const QString target = dir.filePath("out/old.xlsx");
    for (const char* limit : {"4000000", "200000"}) {
        QVERIFY(FileHelpers::writeWholeFile(target, "old"));
        QProcess process;
        // An ignored SIGXFSZ turns the limit into failing writes, as a full disk gives.
        process.start("/bin/sh", {"-c",
                                  QStringLiteral("trap '' XFSZ; exec prlimit --fsize=%1 \"$0\" "
                                                 "\"$@\"")
                                      .arg(limit),
                                  QStringLiteral(CLI_PATH), "import", input, "-o", target});
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 1);
        const QString err = QString::fromLocal8Bit(process.readAllStandardError());
        QVERIFY2(err.startsWith("tessary-cli: " + target + ": "), qPrintable(err));
        QByteArray content;
        QVERIFY(FileHelpers::readWholeFile(target, content));
        QCOMPARE(content, QByteArray("old"));
        QCOMPARE(namesIn(dir.filePath("out")), QStringList{"old.xlsx"});
    }
}

QTEST_GUILESS_MAIN(TestOfficeWrite)
#include "test_officewrite.moc"
