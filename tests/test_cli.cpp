/*
 * Runs the tessary-cli binary at CLI_PATH as a child process and compares what it does with the
 * engine linked into the test. workbench() replays the same requests through Dispatch::run on a
 * NumberLists and exports with ExportAll, so each CLI output can be compared byte for byte with
 * that export. initTestCase writes three fixture files into one temporary folder. Data-driven rows
 * name these files as @numbers, @text and @filter (plus @missing, @dir and @out in errors), and
 * each test swaps the names for real paths before running. Other tests cover help layout, error
 * messages and exit codes, a closed output pipe, hostile segment databases, an installed prefix,
 * odd input bytes, and writes that fail part way.
 */
#include <unistd.h>

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include "Dispatch.h"
#include "FileHelpers.h"
#include "Gbk.h"
#include "HostileSegmentDb.h"
#include "ImportOps.h"
#include "NumberLists.h"

// tessary-cli as a script uses it: the program itself, run on files; its output compared
// byte for byte with what the workbench's engine writes through "全部导出" after the same steps.
class TestCli : public QObject
{
    Q_OBJECT

private:
    // Holds the shared fixtures and most outputs; it is deleted together with the test object.
    QTemporaryDir m_dir;
    QString m_numbers; // CR LF number file with repeats, invalid lines and full-width digits
    QString m_text;    // GBK running text
    QString m_filter;  // CR LF filter file

    QString path(const QString& name) const { return m_dir.path() + QLatin1Char('/') + name; }

    // exitCode stays -1 when the program could not start or did not exit normally, so a crash
    // never matches an expected status of 0, 1 or 2.
    struct Run
    {
        int exitCode = -1;
        QByteArray out;
        QByteArray err;
    };

    // Returns a default Run, with exit code -1 and no output, when the program fails to start.
    // Otherwise it waits up to 60 seconds before collecting both output streams.
    static Run cli(const QStringList& args, const QByteArray& input = QByteArray())
    {
        QProcess process;
        process.start(QStringLiteral(CLI_PATH), args);
        if (!process.waitForStarted())
            return {};
        // The write channel is closed even when input is empty: a command given no FILE reads
        // standard input and would otherwise wait for more.
        process.write(input);
        process.closeWriteChannel();
        process.waitForFinished(60000);
        Run run;
        run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        run.out = process.readAllStandardOutput();
        run.err = process.readAllStandardError();
        return run;
    }

    // The workbench's steps on its own lists, then "全部导出" of the list named by which.
    QByteArray workbench(const QList<Request>& steps, NumberLists::Which which)
    {
        NumberLists lists;
        for (const Request& step : steps) {
            // reflash names the list a step works on: "2" picks the destination, anything else the
            // source.
            const QString target = step.value("reflash");
            NumberList working;
            // Imports start from an empty working list; every other step gets a snapshot of the
            // list its reflash names.
            if (step.value("FunName") != "importNum")
                working = lists.snapshot(target == "2" ? NumberLists::Which::Destination
                                                       : NumberLists::Which::Source);
            Dispatch::run(step, working, &lists);
        }
        const NumberList chosen = lists.snapshot(which);
        // The export works on a copy, so chosen keeps the size needed to rebuild the file name
        // below.
        NumberList working = chosen;
        const QString out = path(QStringLiteral("exported"));
        Dispatch::run(Request{{"FunName", "ExportAll"}, {"Path", out}, {"reflash", "1"}}, working,
                      &lists);
        QByteArray bytes;
        // The exported file is found at out plus _<count>条.txt. For example, 812 numbers in the
        // chosen list give exported_812条.txt.
        const QString file = out + QStringLiteral("_%1条.txt").arg(chosen.size());
        FileHelpers::readWholeFile(file, bytes);
        // Removed so a later call with the same base name and count cannot read a leftover file.
        QFile::remove(file);
        return bytes;
    }

    static Request import(const QString& file, bool pickup)
    {
        // pickup true is what extract uses on the running-text fixture; every other import passes
        // false.
        return Request{{"FunName", "importNum"},
                       {"Path", file},
                       {"bPickup", pickup ? "true" : "false"},
                       {"reflash", "1"}};
    }

    static Request onSource(const QString& funName, const QString& key = QString(),
                            const QString& value = QString())
    {
        // Moves announce both lists and write nothing back themselves.
        Request r{{"FunName", funName}, {"reflash", funName.startsWith("Move") ? "0" : "1"}};
        // key and value add one parameter, such as strString for a move's criteria or Path for a
        // filter file.
        if (!key.isEmpty())
            r.insert(key, value);
        return r;
    }

private slots:
    void initTestCase();
    void sameBytesAsWorkbench_data();
    void sameBytesAsWorkbench();
    void moveRestIsTheKeptList_data();
    void moveRestIsTheKeptList();
    void standardInputAndLineEnds();
    void errors_data();
    void errors();
    void helpAndVersion();
    void helpLayout_data();
    void helpLayout();
    void closedPipeEndsQuietly();
    void exportsSameFilesAsWorkbench_data();
    void exportsSameFilesAsWorkbench();
    void segmentsOfACity();
    void hostileDatabaseRefused_data();
    void hostileDatabaseRefused();
    void installedLayout();
    void oddInputs_data();
    void oddInputs();
    void failedWriteKeepsTheOldFile_data();
    void failedWriteKeepsTheOldFile();
    void exportReportsFilesNotWritten_data();
    void exportReportsFilesNotWritten();
};

void TestCli::initTestCase()
{
    // Turns off qDebug messages of the default category, so the test log carries only test output.
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
    QVERIFY(m_dir.isValid());
    QByteArray numbers;
    // Repeats, a full-width number (a side-table entry), lines that are not numbers.
    const char* lines[] = {"18912345678", "13800138000", "14512345678",  "13800138000",
                           "15000000008", "1380013800",  "13800138000 ", "8613912345678",
                           "13912345678", "18600000000", "13888012345",  "13800000008"};
    // Every line ends in CR LF, the line end the import splits on.
    for (const char* line : lines)
        numbers += QByteArray(line) + "\r\n";
    // The full-width line is GBK-encoded like the rest of the file.
    numbers += Gbk::encode(QStringLiteral("13８００１３８０００")) + "\r\n";
    // For i below 3000, i × 7919 stays under 9000000000, so the modulo never applies. The numbers
    // run from 13000000000 up to 13023749081, and i = 1 gives 13000007919, which the filter file
    // also lists.
    for (int i = 0; i < 3000; ++i)
        numbers += QByteArray::number(13000000000LL + (i * 7919LL) % 9000000000LL) + "\r\n";
    m_numbers = path("numbers.txt");
    QVERIFY(FileHelpers::writeWholeFile(m_numbers, numbers));

    m_text = path("page.txt");
    // Numbers buried in text: one run of full-width digits, one behind a tel: prefix, one run
    // together with the next, and one of mixed widths, for extract to pick from.
    QVERIFY(FileHelpers::writeWholeFile(
        m_text, Gbk::encode(QStringLiteral("联系13912345678或１３９，tel:013800138000x，"
                                           "1380013800013900139000，13９12345678。"))));

    m_filter = path("filter.txt");
    // A repeated number, a line that is not a number, and two numbers (18912345678 and
    // 13000007919) that the numbers file also holds.
    QVERIFY(FileHelpers::writeWholeFile(
        m_filter, "13800138000\r\n13800138000\r\nnot a number\r\n18912345678\r\n13000007919\r\n"));
}

void TestCli::sameBytesAsWorkbench_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QList<Request>>("steps");
    QTest::addColumn<int>("which"); // 1 source, 2 destination

    // "@name" stands for a fixture file made in initTestCase.
    QTest::addRow("import") << QStringList{"import", "@numbers"} << QList<Request>{} << 1;
    QTest::addRow("extract") << QStringList{"extract", "@text"} << QList<Request>{} << 1;
    QTest::addRow("sort") << QStringList{"sort", "@numbers"} << QList<Request>{onSource("sortNum")}
                          << 1;
    QTest::addRow("shuffle") << QStringList{"shuffle", "@numbers"}
                             << QList<Request>{onSource("randomNum")} << 1;
    QTest::addRow("dedupe") << QStringList{"dedupe", "@numbers"}
                            << QList<Request>{onSource("Repeatfilter")} << 1;
    QTest::addRow("filter") << QStringList{"filter", "--remove", "@filter", "@numbers"}
                            << QList<Request>{onSource("FiltNum", "Path", "@filter")} << 1;
    QTest::addRow("move by mask") << QStringList{"move", "--mask", "3,,,,,,,,,8", "@numbers"}
                                  << QList<Request>{onSource("MoveS2DByNum", "strString",
                                                             "3,,,,,,,,,8")}
                                  << 2;
    QTest::addRow("move by type") << QStringList{"move", "--type", "888,,,", "@numbers"}
                                  << QList<Request>{onSource("MoveS2DByType", "strString",
                                                             "888,,,")}
                                  << 2;
    // The CLI is given the name mobile while the engine is given the pattern list. Equal bytes
    // show that the CLI expands the name to exactly that pattern.
    QTest::addRow("move by carrier, named")
        << QStringList{"move", "--carrier", "mobile,,,,", "@numbers"}
        << QList<Request>{onSource("MoveS2DBySP", "strString",
                                   "^13[4-9]|^15[012789]|^18[278]|^147,,,,")}
        << 2;
    QTest::addRow("move by range")
        << QStringList{"move", "--carrier", ",,,13800000000,13899999999", "@numbers"}
        << QList<Request>{onSource("MoveS2DBySP", "strString", ",,,13800000000,13899999999")} << 2;
    // An empty Request first marks the two-file case: the test drops it and imports the filter
    // file after the numbers file, as the CLI reads its two FILEs in turn.
    QTest::addRow("two files in turn") << QStringList{"sort", "@numbers", "@filter"}
                                       << QList<Request>{Request(), onSource("sortNum")} << 1;
}

void TestCli::sameBytesAsWorkbench()
{
    QFETCH(QStringList, args);
    QFETCH(QList<Request>, steps);
    QFETCH(int, which);
    const QHash<QString, QString> files{
        {"@numbers", m_numbers}, {"@text", m_text}, {"@filter", m_filter}};
    // Arguments that are not @names pass through unchanged.
    for (QString& arg : args)
        arg = files.value(arg, arg);

    // Each input file is imported in turn, as "导入文件" (or "提取号码" for extract) would.
    QList<Request> all;
    // extract imports the text fixture with pickup; every other command imports the numbers file.
    const bool pickup = args.first() == "extract";
    const bool twoFiles = !steps.isEmpty() && steps.first().isEmpty();
    if (twoFiles)
        steps.removeFirst();
    all << import(pickup ? m_text : m_numbers, pickup);
    if (twoFiles)
        all << import(m_filter, false);
    for (Request step : steps) {
        // Steps from the data table still carry the @filter placeholder in Path, so it is replaced
        // here.
        if (step.value("Path") == "@filter")
            step.insert("Path", m_filter);
        all << step;
    }
    const QByteArray expected =
        workbench(all, which == 1 ? NumberLists::Which::Source : NumberLists::Which::Destination);
    // An empty export would let a CLI that prints nothing pass the comparison.
    QVERIFY(!expected.isEmpty());

    const QString out = path("cli_out.txt");
    // The first run writes to a file with -o; the run below, without -o, must put the same bytes
    // on standard output.
    const Run run = cli(args + QStringList{"-o", out});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QByteArray());
    QByteArray bytes;
    QVERIFY(FileHelpers::readWholeFile(out, bytes));
    QCOMPARE(bytes, expected);
    // The same bytes on standard output.
    QCOMPARE(cli(args).out, expected);
}

void TestCli::moveRestIsTheKeptList_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("criteria");
    QTest::addColumn<QString>("funName");
    QTest::addRow("mask") << "--mask"
                          << "3,,,,,,,,,8"
                          << "MoveS2DByNum";
    // The C++ escape leaves one backslash, so the CLI and the engine both receive the same
    // back-reference pattern.
    QTest::addRow("pattern") << "--type"
                             << ",([0-9])\\1{2},,"
                             << "MoveS2DByType";
}

void TestCli::moveRestIsTheKeptList()
{
    QFETCH(QString, option);
    QFETCH(QString, criteria);
    QFETCH(QString, funName);
    const QString rest = path("rest.txt");
    // --rest receives the numbers a move leaves behind, which must equal the engine's source list
    // after the same move.
    const Run run = cli({"move", option, criteria, "--rest", rest, m_numbers});
    QCOMPARE(run.exitCode, 0);
    QByteArray bytes;
    QVERIFY(FileHelpers::readWholeFile(rest, bytes));
    QCOMPARE(bytes, workbench({import(m_numbers, false), onSource(funName, "strString", criteria)},
                              NumberLists::Which::Source));
}

void TestCli::standardInputAndLineEnds()
{
    QByteArray numbers;
    QVERIFY(FileHelpers::readWholeFile(m_numbers, numbers));
    const Run fromFile = cli({"dedupe", m_numbers});
    // No FILE at all and a lone "-" both mean standard input.
    QCOMPARE(cli({"dedupe"}, numbers).out, fromFile.out);
    QCOMPARE(cli({"dedupe", "-"}, numbers).out, fromFile.out);
    // --lf changes only the line ends: the CR LF output with each CR LF turned into LF.
    QByteArray lf = fromFile.out;
    lf.replace("\r\n", "\n");
    QCOMPARE(cli({"dedupe", "--lf", m_numbers}).out, lf);
    // --output=- is standard output, given in the = form.
    QCOMPARE(cli({"dedupe", "--output=-", m_numbers}).out, fromFile.out);
    // LF-only input is one long line, not a number: as "导入文件" reads it.
    QCOMPARE(cli({"import"}, "13800138000\n13900139000\n").out, QByteArray());
    // A last line without any line end still counts, and the output adds CR LF.
    QCOMPARE(cli({"import"}, "13800138000").out, QByteArray("13800138000\r\n"));
}

void TestCli::errors_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    // Status 2 marks a problem found in the arguments; status 1 marks a failure met while running,
    // such as a file that cannot be read or written.
    QTest::addRow("no command") << QStringList{} << 2 << "missing command";
    QTest::addRow("unknown command") << QStringList{"sortt"} << 2 << "unknown command 'sortt'";
    QTest::addRow("unknown option") << QStringList{"sort", "--fast"} << 2 << "'--fast'";
    QTest::addRow("missing value") << QStringList{"sort", "-o"} << 2 << "requires an argument";
    QTest::addRow("filter without file") << QStringList{"filter", "x"} << 2 << "--remove";
    QTest::addRow("move without criteria") << QStringList{"move", "x"} << 2 << "exactly one";
    QTest::addRow("two kinds of move")
        << QStringList{"move", "--mask", "3", "--type", "8", "x"} << 2 << "exactly one";
    QTest::addRow("missing input") << QStringList{"sort", "@missing"} << 1 << "@missing";
    QTest::addRow("missing filter")
        << QStringList{"filter", "--remove", "@missing", "@numbers"} << 1 << "@missing";
    QTest::addRow("unwritable output")
        << QStringList{"sort", "@numbers", "-o", "/nonexistent/out.txt"} << 1
        << "/nonexistent/out.txt";
    QTest::addRow("folder as input") << QStringList{"import", "@dir"} << 1 << "@dir";
    // /dev/full opens but fails every write for lack of space, so this row reaches the write error
    // rather than an open error.
    QTest::addRow("full disk") << QStringList{"sort", "@numbers", "-o", "/dev/full"} << 1
                               << "/dev/full";
    // compare needs two files; one gives a usage error.
    QTest::addRow("compare one file")
        << QStringList{"compare", "@numbers", "--to", "@out"} << 2 << "missing file operand";
    QTest::addRow("compare without folder")
        << QStringList{"split3", "@numbers", "@numbers"} << 2 << "--to";
    QTest::addRow("compare unreadable")
        << QStringList{"compare", "@numbers", "@missing", "--to", "@out"} << 1 << "@missing";
    QTest::addRow("compare with -o")
        << QStringList{"compare", "@numbers", "@numbers", "--to", "@out", "-o", "x"} << 2 << "'o'";
    // --to naming an existing file is refused when the command runs, with status 1 and that file's
    // path in the message.
    QTest::addRow("merge into a file")
        << QStringList{"merge", "@numbers", "--to", "@numbers"} << 1 << "@numbers";
}

void TestCli::errors()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    const QHash<QString, QString> files{{"@missing", path("missing.txt")},
                                        {"@numbers", m_numbers},
                                        {"@dir", m_dir.path()},
                                        {"@out", path("out")}};
    for (QString& arg : args)
        arg = files.value(arg, arg);
    // The expected message can itself be an @name, such as the missing file's path.
    message = files.value(message, message);
    const Run run = cli(args);
    QCOMPARE(run.exitCode, exitCode);
    QCOMPARE(run.out, QByteArray());
    // One line naming the problem, prefixed by the program's name.
    const QString err = QString::fromLocal8Bit(run.err);
    QVERIFY2(err.startsWith("tessary-cli: ") && err.contains(message), qPrintable(err));
    // The message may run to a second line but no further.
    QVERIFY(err.count('\n') <= 2);
    // Nothing written where nothing could be done.
    QVERIFY(!QFileInfo::exists(path("out")));
}

void TestCli::helpAndVersion()
{
    const Run help = cli({"--help"});
    QCOMPARE(help.exitCode, 0);
    QVERIFY(help.out.startsWith("Usage: tessary-cli COMMAND"));
    for (const char* command :
         {"import", "extract", "sort", "shuffle", "dedupe", "filter", "move"}) {
        // Each command sits in the program's help on a line indented by two spaces and followed by
        // a space.
        QVERIFY2(help.out.contains(QByteArray("\n  ") + command + ' '), command);
        const Run own = cli({command, "--help"});
        QCOMPARE(own.exitCode, 0);
        QVERIFY(own.out.startsWith(QByteArray("Usage: tessary-cli ") + command));
    }
    const Run version = cli({"--version"});
    QCOMPARE(version.exitCode, 0);
    QVERIFY(version.out.startsWith("tessary-cli (Tessary) "));
}

namespace {

// Every command, and whether it reads FILEs or standard input.
const struct
{
    const char* name;
    // Whether the command's help must mention "With no FILE" and standard input; helpLayout checks
    // this both ways.
    bool readsInput;
} helpCommands[] = {{"import", true},    {"extract", true}, {"sort", true},     {"shuffle", true},
                    {"dedupe", true},    {"filter", true},  {"move", true},     {"export", true},
                    {"segments", false}, {"stats", true},   {"compare", false}, {"split3", false},
                    {"merge", false}};

// The column where a help's option texts start, or -1 (and why) when two differ. An option
// line is "  -x, --name..." or "      --name..."; its text follows after two spaces or more, or
// starts the next line. The lines after it that start with a space continue the text.
int optionColumn(const QByteArray& help, QString& why)
{
    // Group 1 is the run of spaces after the option and group 2 its text. For "  -o, --output=FILE
    // write to FILE", six characters of prefix and 13 of option are followed by two spaces, so the
    // text starts at column 21. When both groups are absent, the text must begin on the next line.
    static const QRegularExpression optionLine(
        QStringLiteral("^(?:  -\\S, |      )--\\S+(?:( +)(\\S.*))?$"));
    int column = 0;
    bool inOption = false;
    bool textDue = false;
    // The first column met becomes the reference; only the first difference is written to why.
    auto at = [&](int c, const QString& line) {
        if (column == 0)
            column = c;
        if (c != column && why.isEmpty())
            why = QStringLiteral("column %1, not %2: %3").arg(c).arg(column).arg(line);
    };
    for (const QString& line : QString::fromUtf8(help).split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch m = optionLine.match(line);
        if (m.hasMatch()) {
            // A new option while the previous one still waits for its text is an error.
            if (textDue && why.isEmpty())
                why = QStringLiteral("no text for the option before: ") + line;
            inOption = true;
            textDue = m.captured(2).isEmpty();
            // One space is too few, since it could not be told from a space inside the option's
            // text.
            if (!textDue && m.captured(1).size() < 2 && why.isEmpty())
                why = QStringLiteral("one space before the text: ") + line;
            if (!textDue)
                at(m.capturedStart(2), line);
        } else if (inOption && line.startsWith(QLatin1Char(' '))) {
            // A continuation line's column is the length that trimming removes. Eight spaces
            // before the text give 8.
            at(int(line.size() - line.trimmed().size()), line);
            textDue = false;
        } else {
            // Any other line ends the option block, and an option still waiting for text is
            // reported.
            if (textDue && why.isEmpty())
                why = QStringLiteral("no text for an option before: ") + line;
            inOption = textDue = false;
        }
    }
    if (textDue && why.isEmpty())
        why = QStringLiteral("no text for the last option");
    if (column == 0 && why.isEmpty())
        why = QStringLiteral("no option lines");
    // A column of 0 means no option had text, and it is reported as no option lines.
    return why.isEmpty() ? column : -1;
}

} // namespace

void TestCli::helpLayout_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("readsInput");
    // The program's own help must also mention FILE and standard input.
    QTest::addRow("program") << QStringList{"--help"} << true;
    for (const auto& c : helpCommands)
        QTest::addRow("%s", c.name) << QStringList{c.name, "--help"} << c.readsInput;
}

void TestCli::helpLayout()
{
    QFETCH(QStringList, args);
    QFETCH(bool, readsInput);
    const Run help = cli(args);
    QCOMPARE(help.exitCode, 0);
    // Help must print nothing on standard error.
    QVERIFY(help.err.isEmpty());
    // What it says about input is what the command does with it.
    QCOMPARE(help.out.contains("With no FILE"), readsInput);
    QCOMPARE(help.out.contains("standard input"), readsInput);

    // One column for every option text, in this help and in the program's.
    QString why;
    const int column = optionColumn(help.out, why);
    QVERIFY2(column > 0, qPrintable(why));
    QString programWhy;
    // Compared with the top-level help, so each command's option texts line up at the same column
    // as the program's. If the top-level help itself fails, -1 cannot match.
    QCOMPARE(column, optionColumn(cli({"--help"}).out, programWhy));

    // Only the top-level row, with its one argument, checks the command list.
    if (args.size() == 1) {
        // The table above covers every command the program lists.
        QStringList listed;
        const QRegularExpression commandLine(QStringLiteral("^  ([a-z0-9]+) "));
        for (const QString& line : QString::fromUtf8(help.out).split(QLatin1Char('\n'))) {
            const QRegularExpressionMatch m = commandLine.match(line);
            if (m.hasMatch())
                listed << m.captured(1);
        }
        QStringList covered;
        for (const auto& c : helpCommands)
            covered << QString::fromLatin1(c.name);
        // Compared in order, so helpCommands must follow the help's listing order.
        QCOMPARE(listed, covered);
    }
}

void TestCli::closedPipeEndsQuietly()
{
    // Far more output than a pipe holds, read only in part.
    QByteArray many;
    // 200000 lines of 13 bytes, about 2.6 MB, far more than a pipe buffers.
    for (int i = 0; i < 200000; ++i)
        many += QByteArray::number(13000000000LL + i) + "\r\n";
    const QString input = path("many.txt");
    QVERIFY(FileHelpers::writeWholeFile(input, many));
    QProcess shell;
    // head exits after one line. PIPESTATUS[0] is the CLI's own status, which must be 0 with
    // nothing on standard error even though its later writes meet a closed pipe.
    shell.start("bash", {"-c", QStringLiteral("'%1' sort '%2' | head -n 1 >/dev/null; "
                                              "echo ${PIPESTATUS[0]}")
                                   .arg(CLI_PATH, input)});
    QVERIFY(shell.waitForFinished(60000));
    QCOMPARE(shell.readAllStandardOutput().trimmed(), QByteArray("0"));
    QCOMPARE(shell.readAllStandardError(), QByteArray());
}

namespace {

// name -> bytes of the files in folder.
QMap<QString, QByteArray> filesIn(const QString& folder)
{
    QMap<QString, QByteArray> files;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files)) {
        QByteArray bytes;
        // A read failure leaves an empty value, which still differs from real content in the
        // comparison.
        FileHelpers::readWholeFile(dir.filePath(name), bytes);
        files.insert(name, bytes);
    }
    return files;
}

void makeSegmentDatabase(const QString& path)
{
    {
        // A fixed connection name. db is closed and leaves scope before removeDatabase, so the
        // name is free again for the next call.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "cli-fixture");
        db.setDatabaseName(path);
        db.open();
        QSqlQuery q(db);
        q.exec("create table smssegment (num text, cardtype text, city text, province text)");
        // Segment 1391234 appears twice, under two cities of one province; the segments command
        // must list it only once.
        const QList<QStringList> rows = {{"1380013", "中国移动", "深圳", "广东"},
                                         {"1891234", "中国电信", "广州", "广东"},
                                         {"1391234", "中国移动", "长沙", "湖南"},
                                         {"1391234", "中国移动", "株洲", "湖南"},
                                         {"1860000", "中国联通", "北京", "北京"}};
        for (const QStringList& row : rows) {
            q.prepare("insert into smssegment values (?, ?, ?, ?)");
            for (const QString& v : row)
                q.addBindValue(v);
            q.exec();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase("cli-fixture");
}

} // namespace

void TestCli::exportsSameFilesAsWorkbench_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<Request>("request");
    QTest::addRow("all") << QStringList{"all"} << Request{{"FunName", "ExportAll"}};
    QTest::addRow("carrier") << QStringList{"carrier"} << Request{{"FunName", "ExportSP"}};
    QTest::addRow("province") << QStringList{"province"}
                              << Request{{"FunName", "ExportByArea"}, {"bProvince", "true"}};
    QTest::addRow("city") << QStringList{"city"}
                          << Request{{"FunName", "ExportByArea"}, {"bProvince", "false"}};
    // --split writes every batch, matching bIsAuto true; without it only the first batch is
    // written.
    QTest::addRow("batches") << QStringList{"batch", "--size", "700", "--split"}
                             << Request{{"FunName", "ExportByBatch"},
                                        {"nMaxCount", "700"},
                                        {"bIsAuto", "true"}};
    QTest::addRow("first batch") << QStringList{"batch", "--size", "700"}
                                 << Request{{"FunName", "ExportByBatch"},
                                            {"nMaxCount", "700"},
                                            {"bIsAuto", "false"}};
    QTest::addRow("repeat") << QStringList{"repeat"} << Request{{"FunName", "ExportByRepeat"}};
    QTest::addRow("prefix") << QStringList{"prefix", "--digits", "4"}
                            << Request{{"FunName", "ExportBySeg"}, {"nIndex", "4"}};
}

void TestCli::exportsSameFilesAsWorkbench()
{
    QFETCH(QStringList, args);
    QFETCH(Request, request);
    // Both are told where the segment database is.
    const QString database = path("export-sms.db");
    // Removed first: the inserts would otherwise append their rows to a leftover file a second
    // time.
    QFile::remove(database);
    makeSegmentDatabase(database);

    // Two separate folders, so each side's whole set of files can be compared.
    QTemporaryDir cliDir, windowDir;
    const Run run =
        cli(QStringList{"export"} + args +
            QStringList{"--database", database, "--to", cliDir.path() + "/out", m_numbers});
    QCOMPARE(run.exitCode, 0);

    NumberLists lists;
    NumberList working;
    // Imported and then snapshotted, giving the same source list the CLI builds from its FILE.
    Dispatch::run(import(m_numbers, false), working, &lists);
    working = lists.snapshot(NumberLists::Which::Source);
    request.insert("Path", windowDir.path() + "/out");
    request.insert("reflash", "1");
    request.insert("Database", database);
    Dispatch::run(request, working, &lists);

    const QMap<QString, QByteArray> expected = filesIn(windowDir.path());
    QVERIFY(!expected.isEmpty());
    QCOMPARE(filesIn(cliDir.path()), expected);
    // One line per file written, its full name.
    QStringList printed = QString::fromLocal8Bit(run.out).split('\n', Qt::SkipEmptyParts);
    for (QString& name : printed)
        name = QFileInfo(name).fileName();
    printed.sort();
    QStringList names = expected.keys();
    names.sort();
    QCOMPARE(printed, names);
}

void TestCli::segmentsOfACity()
{
    const QString database = path("segments.db");
    makeSegmentDatabase(database);
    // With no filter, every distinct segment appears once, in ascending order.
    QCOMPARE(cli({"segments", "--database", database, "--lf"}).out,
             QByteArray("1380013\n1391234\n1860000\n1891234\n"));
    QCOMPARE(cli({"segments", "--database", database, "--province", "广东", "--lf"}).out,
             QByteArray("1380013\n1891234\n"));
    // --expand writes all 10000 numbers of the segment, suffixes 0000 to 9999, ended by CR LF
    // because --lf is absent.
    const Run expanded = cli({"segments", "--database", database, "--city", "株洲", "--expand"});
    QCOMPARE(expanded.exitCode, 0);
    QCOMPARE(expanded.out.count('\n'), 10000);
    QVERIFY(expanded.out.startsWith("13912340000\r\n13912340001\r\n"));
    QVERIFY(expanded.out.endsWith("13912349999\r\n"));
    // No database: an error naming it, and no file made.
    const Run missing = cli({"segments", "--database", path("none.db")});
    QCOMPARE(missing.exitCode, 1);
    QVERIFY(missing.err.contains("none.db"));
    // Opening a database that does not exist must not create it, as a plain SQLite open would.
    QVERIFY(!QFile::exists(path("none.db")));
}

void TestCli::hostileDatabaseRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("command");
    // 15 kinds times 3 commands give 45 rows.
    for (const QString& kind : HostileSegmentDb::hostileKinds()) {
        for (const char* command : {"segments", "export province", "export city"})
            QTest::newRow(qPrintable(kind + " / " + command)) << kind << QString(command);
    }
}

// Whichever database --database names, a refused one ends the command at once: status 1, one
// line naming the file and why, nothing written (the recursive view would run without end).
void TestCli::hostileDatabaseRefused()
{
    QFETCH(QString, kind);
    QFETCH(QString, command);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString database = dir.filePath("sms.db");
    const QString error = HostileSegmentDb::make(kind, database);
    // A SQLite without the module cannot build that kind, so the row is skipped rather than
    // failed.
    if (error.contains("no such module"))
        QSKIP(qPrintable(error));
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QString numbers = dir.filePath("numbers.txt");
    QVERIFY(FileHelpers::writeWholeFile(numbers, "13800138000\r\n13900000001\r\n"));
    QVERIFY(QDir().mkpath(dir.filePath("out")));
    QStringList args = command.split(' ');
    args << "--database" << database;
    // segments takes a city filter; the export commands take an output base and a numbers file.
    if (command == "segments")
        args << "--city"
             << "c1";
    else
        args << "--to" << dir.filePath("out/area") << numbers;

    const Run run = cli(args);
    QCOMPARE(run.exitCode, 1);
    QVERIFY(run.out.isEmpty());
    QCOMPARE(run.err.count('\n'), 1);
    QVERIFY2(run.err.startsWith("tessary-cli: " + database.toLocal8Bit() + ": "), run.err);
    // The output folder must stay empty, even of temporary files.
    QVERIFY(QDir(dir.filePath("out")).isEmpty());
}

void TestCli::installedLayout()
{
    // The program in <prefix>/bin with its files in <prefix>/share/tessary: the shipped sys.ini
    // is read there, and the user's own copy, in the user's data folder, comes first.
    QTemporaryDir prefix;
    QVERIFY(QDir().mkpath(prefix.filePath("bin")));
    QVERIFY(QDir().mkpath(prefix.filePath("share/tessary")));
    const QString program = prefix.filePath("bin/tessary-cli");
    // A copy under the temporary prefix, so the program finds share/tessary beside its own bin
    // folder.
    QVERIFY(QFile::copy(QStringLiteral(CLI_PATH), program));
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY(FileHelpers::writeWholeFile(
        prefix.filePath("share/tessary/sys.ini"),
        "[SystemInfo]\r\nversion=1.0\r\n[Numbers]\r\nPlan=current\r\n"));
    const QString numbers = path("installed.txt");
    QVERIFY(FileHelpers::writeWholeFile(numbers, "19212345678\r\n13800138000\r\n"));
    QTemporaryDir home;
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Points the user's data folder at an empty temporary folder, so a real user's settings cannot
    // affect the run.
    environment.insert("XDG_DATA_HOME", home.path());
    process.setProcessEnvironment(environment);
    const auto run = [&]() {
        process.start(program, {"import", numbers, "--lf"});
        process.waitForFinished(30000);
        return QString::fromLatin1(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    };
    // With the shipped Plan=current, both numbers are kept. After the user's copy sets
    // Plan=classic, 19212345678 is dropped, which shows that the user's file is read first.
    QCOMPARE(run(), (QStringList{"19212345678", "13800138000"}));
    // The first run itself creates the user's tessary folder.
    QVERIFY(QDir(home.filePath("tessary")).exists());
    QVERIFY(FileHelpers::writeWholeFile(home.filePath("tessary/sys.ini"),
                                        "[Numbers]\r\nPlan=classic\r\n"));
    QCOMPARE(run(), QStringList{"13800138000"});
}

void TestCli::oddInputs_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("numbers");
    QTest::addRow("binary") << "binary" << QStringList{"13800138000"};
    QTest::addRow("invalid GBK") << "gbk" << QStringList{"13900139000"};
    QTest::addRow("empty") << "empty" << QStringList{};
    // The number after the huge line must still be found.
    QTest::addRow("one line of 1 GB") << "huge" << QStringList{"13700137000"};
}

void TestCli::oddInputs()
{
    // Streamed, never held whole: a 1 GB line (a sparse file of zeros) costs no memory and
    // ends with the number on the next line.
    QFETCH(QString, kind);
    QFETCH(QStringList, numbers);
    const QString file = path("odd-" + kind);
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    if (kind == "binary") {
        QByteArray bytes;
        // 131 is odd, so i × 131 mod 256 passes through every byte value once in each 256 steps.
        for (int i = 0; i < 4096; ++i)
            bytes += char(i * 131 % 256);
        out.write(bytes + "\r\n13800138000\r\n\x80\xff\r\n");
    } else if (kind == "gbk") {
        // Lone or malformed GBK lead bytes on their own lines, around one valid number.
        out.write("\x81\r\n\xfe\x30\r\n13900139000\r\n\xa3\r\n");
    } else if (kind == "huge") {
        // Resizing to 1 GiB leaves zero bytes, and the write lands past them, so the first line is
        // 2^30 zeros long.
        QVERIFY(out.resize(qint64(1) << 30));
        QVERIFY(out.seek(qint64(1) << 30));
        out.write("\r\n13700137000\r\n");
    }
    out.close();
    NumberList found;
    // The engine's import and the CLI must find the same numbers.
    QVERIFY(ImportOps::importFile(file, false, found));
    QCOMPARE(found.toStringList(), numbers);
    const Run run = cli({"import", file, "--lf"});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(QString::fromLatin1(run.out).split('\n', Qt::SkipEmptyParts), numbers);
    QFile::remove(file);
}

void TestCli::failedWriteKeepsTheOldFile_data()
{
    QTest::addColumn<QString>("kind");
    // The disk filling up part way: a file-size limit stops the writes even for root.
    QTest::addRow("file size limit") << "limit";
    QTest::addRow("read-only file") << "read-only";
    QTest::addRow("folder as output") << "folder";
}

void TestCli::failedWriteKeepsTheOldFile()
{
    QFETCH(QString, kind);
    if (kind == "read-only" && getuid() == 0)
        QSKIP("root writes read-only files");
    QByteArray many;
    for (int i = 0; i < 5000; ++i)
        many += QByteArray::number(13800000000LL + i * 7919LL % 100000000) + "\r\n";
    const QString input = path("many.txt");
    QVERIFY(FileHelpers::writeWholeFile(input, many));
    QDir folder(path("keep-" + kind));
    QVERIFY(folder.mkpath("."));
    // For the folder kind the target is an existing directory named sub.
    const QString target = folder.filePath(kind == "folder" ? "sub" : "old.txt");
    const QByteArray old = "13900139000\r\n";
    if (kind == "folder") {
        QVERIFY(folder.mkdir("sub"));
    } else {
        QVERIFY(FileHelpers::writeWholeFile(target, old));
        if (kind == "read-only")
            QVERIFY(QFile::setPermissions(target, QFile::ReadOwner));
    }
    // Taken before the run, hidden entries included: a temporary file left behind would change
    // this list.
    const QStringList before =
        folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

    QStringList args{"sort", input, "-o", target};
    if (kind == "limit") {
        // An ignored SIGXFSZ turns the limit into failing writes, as a full disk gives.
        args = QStringList{"-c", "trap '' XFSZ; exec prlimit --fsize=4096 \"$0\" \"$@\"",
                           QStringLiteral(CLI_PATH)} +
               args;
    }
    QProcess process;
    process.start(kind == "limit" ? QStringLiteral("/bin/sh") : QStringLiteral(CLI_PATH), args);
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 1);
    const QString err = QString::fromLocal8Bit(process.readAllStandardError());
    QVERIFY2(err.startsWith("tessary-cli: ") && err.contains(target), qPrintable(err));

    // The old file whole under its name, and nothing left beside it.
    QCOMPARE(folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
    if (kind == "folder") {
        QVERIFY(QFileInfo(target).isDir());
    } else {
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
        QByteArray content;
        QVERIFY(FileHelpers::readWholeFile(target, content));
        QCOMPARE(content, old);
    }
}

void TestCli::exportReportsFilesNotWritten_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addRow("file size limit") << "limit";
    QTest::addRow("folder under a name") << "folder";
}

void TestCli::exportReportsFilesNotWritten()
{
    // One file of an export cannot be written: it is reported and keeps what stood there, the
    // others are listed and in place, and no temporary file is left.
    QFETCH(QString, kind);
    QByteArray numbers;
    // All 500 numbers share the seven-digit prefix 1380000.
    for (int i = 0; i < 500; ++i)
        numbers += QByteArray::number(13800000000LL + i) + "\r\n";
    // 13900000000 gives prefix 1390000 with one number; the two 150000000xx numbers give prefix
    // 1500000.
    numbers += "13900000000\r\n15000000001\r\n15000000002\r\n";
    const QString input = path("export-" + kind + ".txt");
    QVERIFY(FileHelpers::writeWholeFile(input, numbers));
    QDir folder(path("export-" + kind));
    QVERIFY(folder.mkpath("."));
    // 500 numbers are 6500 bytes, over the limit; the other files are far below it.
    const QString big = QStringLiteral("p-1380000_500条.txt");
    const QString small = QStringLiteral("p-1390000_1条.txt");
    // The limit kind blocks the big file, whose 6500 bytes exceed the cap. The folder kind blocks
    // the small file with a directory of the same name.
    const QString bad = kind == "folder" ? small : big;
    const QByteArray old = "13900139000\r\n";
    if (kind == "folder")
        QVERIFY(folder.mkdir(bad));
    else
        QVERIFY(FileHelpers::writeWholeFile(folder.filePath(bad), old));

    // --digits 7 splits the numbers by their first seven digits into three files.
    QStringList args{"export", "prefix", "--digits", "7", "--to", folder.filePath("p"), input};
    if (kind == "limit") {
        args = QStringList{"-c", "trap '' XFSZ; exec prlimit --fsize=4096 \"$0\" \"$@\"",
                           QStringLiteral(CLI_PATH)} +
               args;
    }
    QProcess process;
    process.start(kind == "limit" ? QStringLiteral("/bin/sh") : QStringLiteral(CLI_PATH), args);
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 1);
    // Standard error names exactly the one file that was not written.
    QCOMPARE(QString::fromLocal8Bit(process.readAllStandardError()),
             "tessary-cli: " + folder.filePath(bad) + ": cannot write\n");
    QStringList listed;
    for (const QString& name : QStringList{big, small, QStringLiteral("p-1500000_2条.txt")}) {
        if (name != bad)
            listed << folder.filePath(name);
    }
    // Standard output lists the written files in the order big, small, then 1500000, leaving out
    // the bad one.
    QCOMPARE(QString::fromLocal8Bit(process.readAllStandardOutput()), listed.join('\n') + '\n');

    QStringList expected{big, small, QStringLiteral("p-1500000_2条.txt")};
    // All three names remain, sorted by name: the blocked one is still present, with its old
    // content or as a folder.
    QCOMPARE(folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
             expected);
    if (kind == "folder") {
        QVERIFY(QFileInfo(folder.filePath(bad)).isDir());
    } else {
        QByteArray content;
        QVERIFY(FileHelpers::readWholeFile(folder.filePath(bad), content));
        QCOMPARE(content, old);
    }
}

// A main without a GUI application object, since the tests only start processes and call the
// engine.
QTEST_GUILESS_MAIN(TestCli)
#include "test_cli.moc"
