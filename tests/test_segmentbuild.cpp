/*
 * Tests the segment-table build twice over: in process, through SegmentTableBuilder's static name
 * rules and the built() helper that reads bytes from a buffer, and out of process, through the
 * command-line tool at CLI_PATH run by cli(). build() writes a table beside its target folder and
 * runs "segments build" with a fixed source and date, so two builds of the same rows can be
 * compared byte for byte. Built files are then read back through SegmentDatabase, TreeModel, the
 * tool's export and info commands and the ImportNum dialog. Tests that write files each use a
 * subfolder of their own in one temporary folder made in initTestCase.
 */
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>

#include <algorithm>
#include <random>

#include "Gbk.h"
#include "ImportNum.h"
#include "ModelDump.h"
#include "SegmentDatabase.h"
#include "SegmentTableBuilder.h"
#include "TreeModel.h"

// Building sms.db and sms.dat from a table of segments: the naming and outline rules, the checks
// on every line, the files read back by everything that reads them, and the libphonenumber
// build against a table of the same rows.
namespace {

// The outcome of one tool run: its exit code and both output streams as raw bytes.
struct Run
{
    // Stays -1 when the tool did not finish in time or did not exit normally, apart from the 0, 1
    // and 2 the tool itself returns in these tests.
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs the tool and waits up to two minutes; on timeout it returns exit code -1 and no output, and
// the QProcess destructor kills the process.
Run cli(const QStringList& args)
{
    QProcess process;
    process.start(QStringLiteral(CLI_PATH), args);
    Run run;
    if (!process.waitForFinished(120000))
        return run;
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // A short write counts as failure.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as the text "<missing>", so a failed comparison prints
    // that instead of an empty value.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QString utf8(const QByteArray& bytes)
{
    return QString::fromUtf8(bytes);
}

// A table in the vendor's form: header, then the given lines, LF.
QByteArray table(const QStringList& lines)
{
    // For example table({"1380000,广东,深圳,移动"}) gives the header line, that line and a final line
    // feed, as UTF-8.
    return QStringLiteral("num,province,city,carrier\n%1\n").arg(lines.join('\n')).toUtf8();
}

// Reads the whole buffer as one table and finishes the build without writing files, so tests
// inspect errors, warnings, counts and the outline in memory; the builder is returned by value.
SegmentTableBuilder
built(const QByteArray& bytes,
      SegmentTableBuilder::Encoding encoding = SegmentTableBuilder::Encoding::Utf8)
{
    SegmentTableBuilder builder;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    builder.readTable(buffer, encoding);
    builder.finish();
    return builder;
}

// Gives "line: text" of the first error, for failure messages; empty when there is none.
QString firstError(const SegmentTableBuilder& builder)
{
    if (builder.errors().empty())
        return QString();
    return QStringLiteral("%1: %2")
        .arg(builder.errors().front().line)
        .arg(builder.errors().front().text);
}

// The same rows in the two forms a table comes in. libphonenumber's: the whole place in the
// province column, full carrier names, ascending. A vendor's: split names with their suffixes,
// another spelling of the carriers, another column order, shuffled.
struct Place
{
    const char* segment;
    const char* description;
    const char* province;
    const char* city;
    const char* carrier;
};
// Sixteen rows over 14 provinces and 15 cities: three rows lie in 广东 and two of them, 1380000 and
// 1380001, share 深圳. These are the counts readBack expects.
const Place places[] = {
    {"1380000", "广东省深圳市", "广东省", "深圳市", "移动"},
    {"1380001", "广东省深圳市", "广东", "深圳", "mobile"},
    {"1300000", "广东省广州市", "广东省", "广州市", "China Unicom"},
    {"1330000", "北京市", "北京市", "朝阳区", "电信"},
    {"1390000", "云南省大理白族自治州", "云南省", "大理白族自治州", "中国移动"},
    {"1391000", "内蒙古兴安盟", "内蒙古自治区", "兴安盟", "移动"},
    {"1392000", "新疆伊犁哈萨克自治州", "新疆维吾尔自治区", "伊犁哈萨克自治州", "CMCC"},
    {"1393000", "青海省海南藏族自治州", "青海省", "海南藏族自治州", "移动"},
    {"1394000", "海南省海口市", "海南省", "海口市", "移动"},
    {"1395000", "吉林省吉林市", "吉林省", "吉林市", "移动"},
    {"1396000", "湖北省恩施土家族苗族自治州", "湖北", "恩施土家族苗族自治州", "移动虚拟"},
    {"1860000", "广西南宁市", "广西壮族自治区", "南宁市", "unicom"},
    {"1890000", "宁夏中卫市", "宁夏回族自治区", "中卫市", "telecom"},
    {"1710000", "上海市", "上海", "上海", "联通"},
    {"1920000", "重庆市", "重庆市", "万州区", "广电"},
    {"1349000", "天津", "天津市", "天津", "电信"},
};

// Sorted ascending by segment; the province column carries the whole description, the city column
// stays empty, and each carrier goes through carrierNamed and then carrierName, giving one full
// name per carrier.
QByteArray libphonenumberTable()
{
    QStringList lines;
    QList<Place> sorted(std::begin(places), std::end(places));
    std::sort(sorted.begin(), sorted.end(),
              [](const Place& a, const Place& b) { return qstrcmp(a.segment, b.segment) < 0; });
    for (const Place& p : sorted)
        lines << QStringLiteral("%1,%2,,%3")
                     .arg(QLatin1String(p.segment), QString::fromUtf8(p.description),
                          NumberPlan::carrierName(
                              SegmentTableBuilder::carrierNamed(QString::fromUtf8(p.carrier))));
    return table(lines);
}

// The fixed seed keeps the shuffle the same on every run. Columns are carrier, segment, city,
// province and a remark; the carrier is quoted, the segment padded with spaces, and the quoted
// remark holds a comma that must not split the line, with CRLF endings and GBK encoding.
QByteArray vendorTableGbk()
{
    QList<Place> shuffled(std::begin(places), std::end(places));
    std::mt19937 random(7);
    std::shuffle(shuffled.begin(), shuffled.end(), random);
    QString text = QStringLiteral("运营商,号段,城市,省份,备注\r\n");
    for (const Place& p : shuffled)
        text += QStringLiteral("\"%1\", %2 ,%3,%4,\"a, b\"\r\n")
                    .arg(QString::fromUtf8(p.carrier), QLatin1String(p.segment),
                         QString::fromUtf8(p.city), QString::fromUtf8(p.province));
    return Gbk::encode(text);
}

// The sms.dat text these rows must give: each province on a line of its own followed by its cities
// indented four spaces, CRLF endings, in the order written here; 青海海南 is the renamed city sharing
// a name with the province 海南.
const char* const placesOutline = "北京\r\n    北京\r\n"
                                  "广东\r\n    广州\r\n    深圳\r\n"
                                  "广西\r\n    南宁\r\n"
                                  "海南\r\n    海口\r\n"
                                  "湖北\r\n    恩施\r\n"
                                  "吉林\r\n    吉林\r\n"
                                  "内蒙古\r\n    兴安\r\n"
                                  "宁夏\r\n    中卫\r\n"
                                  "青海\r\n    青海海南\r\n"
                                  "上海\r\n    上海\r\n"
                                  "天津\r\n    天津\r\n"
                                  "新疆\r\n    伊犁\r\n"
                                  "云南\r\n    大理\r\n"
                                  "重庆\r\n    重庆\r\n";

} // namespace

class TestSegmentBuild : public QObject
{
    Q_OBJECT

private:
    // The path of m_temp, copied once in initTestCase.
    QString m_dir;
    QTemporaryDir m_temp;
    QString path(const QString& name) const { return m_dir + QLatin1Char('/') + name; }
    // Builds the table of the given bytes into folder through tessary-cli.
    Run build(const QByteArray& bytes, const QString& folder, const QStringList& more = {});

private slots:
    void initTestCase();
    void placeNames_data();
    void placeNames();
    void carrierNames_data();
    void carrierNames();
    void badLine_data();
    void badLine();
    void everyBadLineReportedNothingWritten();
    void usageErrors_data();
    void usageErrors();
    void errorsAreCapped();
    void warnings();
    void sameRowsSameFiles();
    void clashRule();
    void clashRemainsIsAnError();
    void readBack();
    void infoOfAnOldDatabase();
    void infoIsOneLineEach();
    void coverage();
    void libphonenumberBuildMatchesItsTable();
    void importDialogUnderCurrentPlan();
    void importDialogSaysWhichData();
    void databaseCarriesItsOutline();
};

void TestSegmentBuild::initTestCase()
{
    QVERIFY(m_temp.isValid());
    m_dir = m_temp.path();
}

// The table is written to folder + ".csv" beside the target, which is why errors for the folder
// "failed" read "failed.csv:N:"; a table that cannot be written gives a Run with exit code -1 and
// the tool is not run.
Run TestSegmentBuild::build(const QByteArray& bytes, const QString& folder, const QStringList& more)
{
    const QString tablePath = folder + QStringLiteral(".csv");
    if (!writeFile(tablePath, bytes))
        return Run();
    return cli(QStringList{"segments", "build", "--from", tablePath, "--to", folder, "--source",
                           "fixture", "--date", "2026-01-02"} +
               more);
}

void TestSegmentBuild::placeNames_data()
{
    QTest::addColumn<QString>("provinceField");
    QTest::addColumn<QString>("cityField");
    QTest::addColumn<QString>("expected"); // "province/city", or "!" and part of the fault
    QTest::addRow("whole place in the province field") << "广东省深圳市"
                                                       << ""
                                                       << "广东/深圳";
    QTest::addRow("both with suffixes") << "广东省"
                                        << "深圳市"
                                        << "广东/深圳";
    QTest::addRow("short names") << "广东"
                                 << "深圳"
                                 << "广东/深圳";
    QTest::addRow("same city both ways") << "广东省深圳市"
                                         << "深圳"
                                         << "广东/深圳";
    // A municipality's district is not kept: the municipality is its own city.
    QTest::addRow("municipality's district") << "北京市"
                                             << "朝阳区"
                                             << "北京/北京";
    QTest::addRow("municipality alone") << "天津"
                                        << ""
                                        << "天津/天津";
    QTest::addRow("special region") << "香港特别行政区"
                                    << ""
                                    << "香港/香港";
    QTest::addRow("league") << "内蒙古自治区"
                            << "兴安盟"
                            << "内蒙古/兴安";
    QTest::addRow("prefecture and its people") << "云南省"
                                               << "大理白族自治州"
                                               << "云南/大理";
    QTest::addRow("two peoples") << "湖北省"
                                 << "恩施土家族苗族自治州"
                                 << "湖北/恩施";
    QTest::addRow("people without 族") << "新疆维吾尔自治区"
                                       << "伊犁哈萨克自治州"
                                       << "新疆/伊犁";
    QTest::addRow("region with its people") << "广西壮族自治区南宁市"
                                            << ""
                                            << "广西/南宁";
    QTest::addRow("region without suffix") << "宁夏中卫市"
                                           << ""
                                           << "宁夏/中卫";
    QTest::addRow("district") << "西藏自治区"
                              << "阿里地区"
                              << "西藏/阿里";
    QTest::addRow("forest district") << "湖北"
                                     << "神农架林区"
                                     << "湖北/神农架";
    // A two-character name keeps its 市, which stripping would cut to one character.
    QTest::addRow("two characters stay") << "河北"
                                         << "沧市"
                                         << "河北/沧市";
    QTest::addRow("unknown province") << "火星"
                                      << "奥林帕斯"
                                      << "!not a province";
    QTest::addRow("no province") << ""
                                 << "深圳"
                                 << "!province is empty";
    QTest::addRow("no city") << "广东"
                             << ""
                             << "!city is empty";
    // The city named inside the province field must agree with the city field.
    QTest::addRow("two cities") << "广东省深圳市"
                                << "广州"
                                << "!the city field";
    QTest::addRow("tab in the city") << "广东"
                                     << "深\t圳"
                                     << "!control character";
    // The last character of the city has no GBK encoding.
    QTest::addRow("not in GBK") << "广东" << QString::fromUtf8("深圳\xF0\x9F\x98\x80") << "!GBK";
    // Fifty copies of one character exceed the limit on name length.
    QTest::addRow("too long") << "广东" << QString(50, QChar(0x6df1)) << "!longer than";
}

void TestSegmentBuild::placeNames()
{
    QFETCH(QString, provinceField);
    QFETCH(QString, cityField);
    QFETCH(QString, expected);
    QString province, city, reason;
    const bool ok =
        SegmentTableBuilder::placeOf(provinceField, cityField, &province, &city, &reason);
    // A leading '!' marks a fault: the call must fail, with a reason containing the rest of the
    // text.
    if (expected.startsWith('!')) {
        QVERIFY(!ok);
        QVERIFY2(reason.contains(expected.mid(1)), qPrintable(reason));
    } else {
        QVERIFY2(ok, qPrintable(reason));
        QCOMPARE(province + '/' + city, expected);
    }
}

void TestSegmentBuild::carrierNames_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("carrier");
    QTest::addRow("移动") << "移动" << int(NumberPlan::Mobile);
    QTest::addRow("中国移动") << "中国移动" << int(NumberPlan::Mobile);
    QTest::addRow("virtual on 移动") << "移动虚拟" << int(NumberPlan::Mobile);
    QTest::addRow("mobile") << "mobile" << int(NumberPlan::Mobile);
    QTest::addRow("China Mobile") << "China Mobile" << int(NumberPlan::Mobile);
    QTest::addRow("联通") << "联通" << int(NumberPlan::Unicom);
    QTest::addRow("unicom mvno") << "unicom-mvno" << int(NumberPlan::Unicom);
    QTest::addRow("电信") << "中国电信" << int(NumberPlan::Telecom);
    QTest::addRow("TELECOM") << "TELECOM" << int(NumberPlan::Telecom);
    QTest::addRow("广电") << "中国广电" << int(NumberPlan::Broadnet);
    QTest::addRow("broadcast") << "broadcast" << int(NumberPlan::Broadnet);
    // A field naming two carriers, or only "virtual", names no single carrier, while a virtual
    // operator's name that contains a carrier maps to that carrier.
    QTest::addRow("two carriers") << "移动/联通" << int(NumberPlan::NoCarrier);
    QTest::addRow("virtual alone") << "virtual" << int(NumberPlan::NoCarrier);
    QTest::addRow("other") << "火星通信" << int(NumberPlan::NoCarrier);
}

void TestSegmentBuild::carrierNames()
{
    QFETCH(QString, text);
    QFETCH(int, carrier);
    // The enum travels as int so QFETCH can carry it.
    QCOMPARE(int(SegmentTableBuilder::carrierNamed(text)), carrier);
}

void TestSegmentBuild::badLine_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("fault");
    QTest::addRow("six digits") << QByteArray("138000,广东,深圳,移动") << "seven-digit";
    QTest::addRow("eight digits") << QByteArray("13800001,广东,深圳,移动") << "seven-digit";
    QTest::addRow("letters") << QByteArray("13800a0,广东,深圳,移动") << "seven-digit";
    QTest::addRow("full number") << QByteArray("13800138000,广东,深圳,移动") << "seven-digit";
    // A segment repeated with different values is an error that names its first line; repeated
    // with the same values it is only dropped, as warnings() shows.
    QTest::addRow("other values again")
        << QByteArray("1380000,广东,广州,移动") << "again with other values (first at line 2)";
    QTest::addRow("other carrier again")
        << QByteArray("1380000,广东,深圳,联通") << "again with other values";
    QTest::addRow("no province") << QByteArray("1380001,,深圳,移动") << "province is empty";
    QTest::addRow("no city") << QByteArray("1380001,广东,,移动") << "city is empty";
    QTest::addRow("unknown province")
        << QByteArray("1380001,火星,奥林帕斯,移动") << "not a province";
    QTest::addRow("unknown carrier") << QByteArray("1380001,广东,深圳,火星通信") << "not a carrier";
    QTest::addRow("open quote") << QByteArray("1380001,广东,\"深圳,移动") << "unbalanced quotes";
    QTest::addRow("text after a quote")
        << QByteArray("1380001,广东,\"深圳\"x,移动") << "unbalanced quotes";
    QTest::addRow("too few fields") << QByteArray("1380001,广东") << "2 fields, 4 expected";
    QTest::addRow("not GBK") << QByteArray("1380001,广东,深圳\xF0\x9F\x98\x80,移动") << "GBK";
    // GBK bytes read as UTF-8 fail the encoding check.
    QTest::addRow("not UTF-8") << Gbk::encode(QStringLiteral("1380001,广东,深圳,移动"))
                               << "not UTF-8";
    // One field of 5000 bytes exceeds the limit on line length.
    QTest::addRow("too long") << QByteArray("1380001,广东,") + QByteArray(5000, 'x') + ",移动"
                              << "line longer than";
    // The explicit length, 29 bytes, keeps the NUL inside the array instead of ending the line
    // there.
    QTest::addRow("NUL byte") << QByteArray("1380001,广东,深\0圳,移动", 29) << "control";
}

void TestSegmentBuild::badLine()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, fault);
    // A good line before and after: the fault is found on its own line and nothing else.
    const QByteArray bytes =
        "num,province,city,carrier\n1380000,广东,深圳,移动\n" + line + "\n1380002,广东,深圳,移动\n";
    const SegmentTableBuilder builder = built(bytes);
    QCOMPARE(builder.errorCount(), qint64(1));
    QCOMPARE(builder.errors().front().line, qint64(3));
    QVERIFY2(builder.errors().front().text.contains(fault), qPrintable(firstError(builder)));
    // An error leaves the outline empty, so nothing can be written.
    QVERIFY(builder.outline().isEmpty());
}

void TestSegmentBuild::everyBadLineReportedNothingWritten()
{
    // A folder holding the files of an earlier build: a failed build leaves them as they were.
    const QString folder = path("failed");
    // A first good build leaves files to compare against after the failed one.
    QVERIFY(build(table({"1380000,广东,深圳,移动"}), folder).exitCode == 0);
    const QByteArray oldDb = readFile(folder + "/sms.db");
    const QByteArray oldDat = readFile(folder + "/sms.dat");

    QFile fixture(QStringLiteral(TEST_DATA_DIR "/segments-build/bad-lines.csv"));
    QVERIFY(fixture.open(QIODevice::ReadOnly));
    const Run run = build(fixture.readAll(), folder);
    QCOMPARE(run.exitCode, 1);
    QVERIFY(run.out.isEmpty());
    const QString err = utf8(run.err);
    // Every bad line of the fixture by its number, in order; the good and skipped ones not.
    QStringList reported;
    // The folder "failed" means its table is failed.csv, so each error starts "failed.csv:N: ".
    const QRegularExpression lineRef(QStringLiteral("failed\\.csv:(\\d+): "));
    for (auto match = lineRef.globalMatch(err); match.hasNext();)
        reported << match.next().captured(1);
    QCOMPARE(reported.join(','), QStringLiteral("3,4,5,6,8,9,10,11,12,13,14,15,16,17,18"));
    QVERIFY2(err.contains("warning: 2 segments skipped: in no valid block"), qPrintable(err));
    QVERIFY2(err.contains("nothing written"), qPrintable(err));
    QCOMPARE(readFile(folder + "/sms.db"), oldDb);
    QCOMPARE(readFile(folder + "/sms.dat"), oldDat);
    // Hidden files are listed too, so a temporary file left by the failed build would show.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden).join(','),
             QStringLiteral("sms.dat,sms.db"));
}

// Going by these rows, exit code 2 marks a wrong command line and 1 a table or file that cannot be
// used; "%1" in an argument is replaced with the test folder in usageErrors.
void TestSegmentBuild::usageErrors_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    const QString table = QStringLiteral("%1/usage.csv");
    QTest::addRow("no table") << QStringList{"segments", "build"} << 2 << "needs --from TABLE";
    QTest::addRow("missing table") << QStringList{"segments", "build", "--from", "%1/none.csv"} << 1
                                   << "none.csv: cannot read the file";
    QTest::addRow("folder as table")
        << QStringList{"segments", "build", "--from", "%1"} << 1 << "not a regular file";
    QTest::addRow("other encoding")
        << QStringList{"segments", "build", "--from", table, "--encoding", "big5"} << 2
        << "--encoding must be utf-8 or gbk";
    // A source of only a space counts as not being one line.
    QTest::addRow("empty source") << QStringList{"segments", "build",    "--from",
                                                 table,      "--source", " "}
                                  << 2 << "--source must be one line";
    QTest::addRow("date on two lines")
        << QStringList{"segments", "build", "--from", table, "--date", "2026\n01"} << 2
        << "--date must be one line";
    // --to names an existing file, so the folder cannot be made.
    QTest::addRow("file as folder")
        << QStringList{"segments", "build", "--from", table, "--to", table} << 1
        << "cannot make the folder";
    QTest::addRow("info and coverage")
        << QStringList{"segments", "--info", "--coverage"} << 2 << "exclude each other";
    QTest::addRow("header only") << QStringList{"segments", "build", "--from", "%1/header.csv"} << 1
                                 << "holds no segment";
    QTest::addRow("empty table") << QStringList{"segments", "build", "--from", "%1/empty.csv"} << 1
                                 << "the table is empty";
    QTest::addRow("no header") << QStringList{"segments", "build", "--from", "%1/noheader.csv"} << 1
                               << "noheader.csv:1: no header line";
}

void TestSegmentBuild::usageErrors()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    const QString folder = path("usage");
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(writeFile(folder + "/usage.csv", table({"1380000,广东,深圳,移动"})));
    QVERIFY(writeFile(folder + "/header.csv", "num,province,city,carrier\n"));
    QVERIFY(writeFile(folder + "/empty.csv", ""));
    QVERIFY(writeFile(folder + "/noheader.csv", "1380000,广东,深圳,移动\n"));
    // Fills the folder into arguments holding %1 and keeps the others.
    for (QString& arg : args)
        arg = arg.contains("%1") ? arg.arg(folder) : arg;
    // Run from the folder, so a build that wrongly went ahead would leave its files there.
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(QStringLiteral(CLI_PATH), args);
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), exitCode);
    const QString err = utf8(process.readAllStandardError());
    QVERIFY2(err.contains(message), qPrintable(err));
    QVERIFY(!QFile::exists(folder + "/sms.db"));
    QVERIFY(!QFile::exists(folder + "/sms.dat"));
}

void TestSegmentBuild::errorsAreCapped()
{
    QStringList lines;
    // Segments 1380000 to 1380099, distinct seven-digit values, so each line reports only the
    // unknown province.
    for (int i = 0; i < 100; ++i)
        lines << QStringLiteral("13800%1,火星,奥林帕斯,移动").arg(i, 2, 10, QLatin1Char('0'));
    const Run run = build(table(lines), path("capped"));
    QCOMPARE(run.exitCode, 1);
    const QString err = utf8(run.err);
    // Only maxReported errors are printed in full; the rest appear as one count, 100 - maxReported
    // more.
    QCOMPARE(err.count(QStringLiteral("not a province")), SegmentTableBuilder::maxReported);
    QVERIFY2(err.contains(QStringLiteral("capped.csv: %1 more errors")
                              .arg(100 - SegmentTableBuilder::maxReported)),
             qPrintable(err));
    // A build with errors writes no database.
    QVERIFY(!QFile::exists(path("capped/sms.db")));
}

void TestSegmentBuild::warnings()
{
    // Seven rows: two skipped, one dropped as a repeat and four kept, as the counts below check.
    const SegmentTableBuilder builder = built(table({
        "1380000,广东,深圳,移动",
        "1740000,广东,深圳,电信", // satellite: skipped
        "1440000,广东,深圳,移动", // 13-digit machine numbers: skipped
        "1349000,天津,天津,电信", // a satellite block now, a classic number all the same: kept
        "1380000,广东省,深圳市,中国移动", // the same again: dropped
        "1300000,广东,广州,移动",         // the plan says 联通: kept as the table says
        "1920000,广东,广州,",             // no carrier: the plan's
    }));
    QVERIFY2(builder.errors().empty(), qPrintable(firstError(builder)));
    QCOMPARE(builder.segmentCount(), 4);
    QCOMPARE(builder.skippedCount(), qint64(2));
    const QString warnings = builder.warnings().join('\n');
    QVERIFY2(warnings.contains("2 segments skipped: in no valid block (satellite, "
                               "machine-to-machine or unallocated) (line 3, 4)"),
             qPrintable(warnings));
    QVERIFY2(warnings.contains("1 segments name another carrier than the numbering plan's for "
                               "their block; written as the table says (line 7)"),
             qPrintable(warnings));
    QVERIFY2(warnings.contains("1 repeated rows dropped (same segment, same values) (line 6)"),
             qPrintable(warnings));

    const QString folder = path("warnings");
    QString reason;
    // write takes the target folder and three one-line metadata strings, and fills reason when it
    // fails.
    QVERIFY2(builder.write(folder, {"s", "d", "t"}, &reason), qPrintable(reason));
    QStringList rows;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "warnings");
        db.setDatabaseName(folder + "/sms.db");
        QVERIFY(db.open());
        QSqlQuery query("select num, cardtype, city, province from smssegment", db);
        while (query.next())
            rows << QStringList{query.value(0).toString(), query.value(1).toString(),
                                query.value(2).toString(), query.value(3).toString()}
                        .join(',');
    }
    QSqlDatabase::removeDatabase("warnings");
    // The cardtype column holds full carrier names: 1300000 keeps 中国移动 from its table as warned,
    // and 1920000, given no carrier, gets 中国广电 from the plan; places are written in their short
    // forms.
    QCOMPARE(rows, QStringList({"1300000,中国移动,广州,广东", "1349000,中国电信,天津,天津",
                                "1380000,中国移动,深圳,广东", "1920000,中国广电,广州,广东"}));
}

void TestSegmentBuild::sameRowsSameFiles()
{
    const QString one = path("libphonenumber-form");
    const QString two = path("vendor-form");
    const Run first = build(libphonenumberTable(), one);
    QVERIFY2(first.exitCode == 0, first.err.constData());
    const Run second = build(vendorTableGbk(), two, {"--encoding", "gbk"});
    QVERIFY2(second.exitCode == 0, second.err.constData());
    // sms.dat is compared as text for a readable diff on failure, sms.db as bytes since it is
    // binary.
    QCOMPARE(utf8(readFile(one + "/sms.dat")), utf8(readFile(two + "/sms.dat")));
    QVERIFY(readFile(one + "/sms.db") == readFile(two + "/sms.db"));
    // Decoded from GBK, the outline must equal placesOutline.
    QCOMPARE(Gbk::decode(readFile(one + "/sms.dat")), QString::fromUtf8(placesOutline));
}

void TestSegmentBuild::clashRule()
{
    const SegmentTableBuilder builder = built(table({
        "1380000,广东,朝阳,移动", // a city name two provinces use
        "1380001,辽宁省,朝阳市,移动",
        "1380002,青海,海南藏族自治州,移动", // a city named like another province
        "1380003,海南,海口,移动",
        "1380004,吉林,吉林,移动", // a city named like its own province stays
        "1380005,北京,北京,移动",
    }));
    QVERIFY2(builder.errors().empty(), qPrintable(firstError(builder)));
    // Three renames: each 朝阳 gets its province's name in front, giving 广东朝阳 and 辽宁朝阳, and 青海's 海南
    // (from 海南藏族自治州) becomes 青海海南 because a province is called 海南; 吉林 under 吉林 and 北京 under 北京
    // stay.
    QCOMPARE(builder.renamedCount(), 3);
    QCOMPARE(
        Gbk::decode(builder.outline()),
        QStringLiteral("北京\r\n    北京\r\n广东\r\n    广东朝阳\r\n海南\r\n    海口\r\n"
                       "吉林\r\n    吉林\r\n辽宁\r\n    辽宁朝阳\r\n青海\r\n    青海海南\r\n"));
}

void TestSegmentBuild::clashRemainsIsAnError()
{
    // 辽宁's 朝阳 becomes 辽宁朝阳, a name 广东 already gives one of its cities.
    const SegmentTableBuilder builder = built(table({
        "1380000,广东,朝阳,移动",
        "1380001,辽宁,朝阳,移动",
        "1380002,广东,辽宁朝阳,移动",
    }));
    QCOMPARE(builder.errorCount(), qint64(1));
    QVERIFY2(firstError(builder).contains("city '辽宁朝阳' is under several provinces"),
             qPrintable(firstError(builder)));
    QVERIFY(builder.outline().isEmpty());
}

void TestSegmentBuild::readBack()
{
    const QString folder = path("readback");
    const Run run = build(libphonenumberTable(), folder);
    QVERIFY2(run.exitCode == 0, run.err.constData());
    // Sixteen rows, 14 provinces and 15 cities, from the places table.
    QVERIFY2(utf8(run.out).contains("16 segments, 14 provinces, 15 cities"), run.out.constData());
    const QString db = folder + "/sms.db";
    QString reason;
    QVERIFY2(SegmentDatabase::verifyFile(db, &reason), qPrintable(reason));
    // Opened under the connection name "readback", which the lookups below use.
    QVERIFY(SegmentDatabase::open(db, QString(), QString(), "readback", &reason));
    bool ok = false;
    QCOMPARE(SegmentDatabase::segmentsOfCity("readback", "深圳", &ok),
             QStringList({"1380000", "1380001"}));
    QVERIFY(ok);
    // The renamed city is looked up by its new name.
    QCOMPARE(SegmentDatabase::segmentsOfCity("readback", "青海海南"), QStringList{"1393000"});
    const SegmentDatabase::Info info = SegmentDatabase::info("readback", &ok);
    QVERIFY(ok);
    QVERIFY(info.known);
    QCOMPARE(info.source, QStringLiteral("fixture"));
    // Source and date are build()'s fixed arguments.
    QCOMPARE(info.date, QStringLiteral("2026-01-02"));
    QCOMPARE(info.segments, qint64(16));
    QVERIFY(info.tool.startsWith("tessary-cli "));
    SegmentDatabase::close("readback");

    TreeModel tree(folder + "/sms.dat");
    // The first 30 characters hold exactly the first four provinces with their cities.
    QCOMPARE(dump(tree).left(30),
             QStringLiteral("北京(北京),广东(广州,深圳),广西(南宁),海南(海口)"));

    // Export by area files numbers under the built names.
    const QString numbers = folder + "/numbers.txt";
    // The first two numbers fall in 1380000 and 1380001 (深圳), the third in 1393000 (青海海南), the
    // fourth in 1330000 (北京), and the fifth in no segment, so it is filed under 其他.
    QVERIFY(writeFile(numbers, "13800000001\r\n13800010002\r\n13930000003\r\n13300000004\r\n"
                               "15000000005\r\n"));
    const Run exported =
        cli({"export", "city", "--to", folder + "/out", "--database", db, numbers});
    QVERIFY2(exported.exitCode == 0, exported.err.constData());
    // Each file is named after the --to prefix as prefix-city_<count>条.txt.
    QCOMPARE(utf8(exported.out).split('\n', Qt::SkipEmptyParts),
             QStringList({folder + "/out-其他_1条.txt", folder + "/out-北京_1条.txt",
                          folder + "/out-深圳_2条.txt", folder + "/out-青海海南_1条.txt"}));

    const Run shown = cli({"segments", "--info", "--database", db});
    QCOMPARE(shown.exitCode, 0);
    QVERIFY(utf8(shown.out).startsWith("source: fixture\ndate: 2026-01-02\nsegments: 16\n"));
}

void TestSegmentBuild::infoOfAnOldDatabase()
{
    const QString db = path("old.db");
    {
        QSqlDatabase fixture = QSqlDatabase::addDatabase("QSQLITE", "old");
        fixture.setDatabaseName(db);
        QVERIFY(fixture.open());
        QSqlQuery query(fixture);
        // An older database: only the segment table, with no metadata and one row repeated.
        QVERIFY(query.exec("create table smssegment(num text, cardtype text, city text, "
                           "province text)"));
        QVERIFY(query.exec("insert into smssegment values('1380000', '', '深圳', '广东'), "
                           "('1380000', '', '深圳', '广东'), ('1390000', '', '广州', '广东')"));
    }
    QSqlDatabase::removeDatabase("old");
    const Run run = cli({"segments", "--info", "--database", db});
    QCOMPARE(run.exitCode, 0);
    // Without metadata, source and date read 来源未知, and three rows count as 2 distinct segments.
    QCOMPARE(utf8(run.out), QStringLiteral("source: 来源未知\ndate: 来源未知\nsegments: 2\n"));
}

void TestSegmentBuild::infoIsOneLineEach()
{
    // Values from a downloaded file: a line break or an escape sequence in them must not make
    // lines of their own, nor a long one fill the screen.
    const QString folder = path("hostile-info");
    QVERIFY(build(table({"1380000,广东,深圳,移动"}), folder).exitCode == 0);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "hostile-info");
        db.setDatabaseName(folder + "/sms.db");
        QVERIFY(db.open());
        QSqlQuery query(db);
        QVERIFY(query.prepare("update smsinfo set value = :value where key = 'source'"));
        // A line feed, a carriage return, an escape sequence and 500 filler characters.
        query.bindValue(":value", QStringLiteral("a\nsegments: 999\r\x1b[2Jb") + QString(500, 'x'));
        QVERIFY(query.exec());
    }
    QSqlDatabase::removeDatabase("hostile-info");
    const Run run = cli({"segments", "--info", "--database", folder + "/sms.db"});
    QCOMPARE(run.exitCode, 0);
    const QStringList lines = utf8(run.out).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 4);
    // Each control character becomes a space, so the carriage return and the escape leave two
    // spaces, and the value is cut to keep the line at most 208 characters.
    QVERIFY(lines[0].startsWith("source: a segments: 999  [2Jbxxx"));
    QVERIFY(lines[0].size() <= 208);
    // The real count, unchanged by the text planted in the source.
    QCOMPARE(lines[2], QStringLiteral("segments: 1"));
}

void TestSegmentBuild::coverage()
{
    const QString folder = path("coverage");
    // Four segments: two in block 138, 1349000 and 1700000.
    QVERIFY(build(table({"1380000,广东,深圳,移动", "1380001,广东,深圳,移动",
                         "1349000,天津,天津,电信", "1700000,广东,深圳,电信"}),
                  folder)
                .exitCode == 0);
    const Run classic =
        cli({"segments", "--coverage", "--plan", "classic", "--database", folder + "/sms.db"});
    QCOMPARE(classic.exitCode, 0);
    const QStringList lines = utf8(classic.out).split('\n', Qt::SkipEmptyParts);
    // Under the classic plan 1349000 counts in block 134 and 1700000 lies outside every block.
    QCOMPARE(lines.first(), QStringLiteral("plan: classic"));
    QVERIFY(lines.contains("134: 1 of 10000 (0.0%)"));
    QVERIFY(lines.contains("138: 2 of 10000 (0.0%)"));
    QVERIFY(!lines.contains("170: 1 of 10000 (0.0%)"));
    QVERIFY(lines.contains("total: 3 of 290000 (0.0%)"));
    QCOMPARE(lines.last(), QStringLiteral("outside the plan: 1"));

    const Run current =
        cli({"segments", "--coverage", "--plan", "current", "--database", folder + "/sms.db"});
    const QStringList now = utf8(current.out).split('\n', Qt::SkipEmptyParts);
    // Under the current plan block 134 offers 9000 segments and 1349000 is no longer counted there
    // but outside the plan, while 170 and 199 are blocks.
    QVERIFY(now.contains("134: 0 of 9000 (0.0%)"));
    QVERIFY(now.contains("170: 1 of 10000 (0.0%)"));
    QVERIFY(now.contains("199: 0 of 10000 (0.0%)"));
    QCOMPARE(now.last(), QStringLiteral("outside the plan: 1"));
}

void TestSegmentBuild::libphonenumberBuildMatchesItsTable()
{
    // The build's own files from libphonenumber, dumped as a vendor would write them (short
    // names, English carriers, descending), give the same two files byte for byte.
    const QString built = QStringLiteral(SEGMENT_DATA_DIR "/sms.db");
    // The reference files exist only when the build generated them.
    if (!QFile::exists(built))
        QSKIP("no segment data in this build (python3-phonenumbers missing)");
    QString reason;
    QVERIFY2(SegmentDatabase::open(built, QString(), QString(), "libphonenumber", &reason),
             qPrintable(reason));
    bool ok = false;
    const SegmentDatabase::Info info = SegmentDatabase::info("libphonenumber", &ok);
    QVERIFY(ok && info.known);
    QStringList lines;
    {
        QSqlQuery query(QSqlDatabase::database("libphonenumber"));
        QVERIFY(query.exec("select num, province, city, cardtype from smssegment order by num "
                           "desc"));
        // Any other name maps to an empty carrier, which the build fills from the plan.
        const QHash<QString, QString> english{
            {"中国移动", "mobile"}, {"中国联通", "unicom"}, {"中国电信", "telecom"}};
        while (query.next())
            lines << QStringList{query.value(0).toString(), query.value(1).toString(),
                                 query.value(2).toString(),
                                 english.value(query.value(3).toString())}
                         .join(',');
    }
    SegmentDatabase::close("libphonenumber");
    // One line for each segment in the reference database.
    QCOMPARE(qint64(lines.size()), info.segments);
    const QString folder = path("from-table");
    // The comma expression writes the table, then passes its path; source and date come from the
    // reference database so that its metadata matches too.
    const Run run = cli({"segments", "build", "--from",
                         (writeFile(folder + ".csv", table(lines)), folder + ".csv"), "--to",
                         folder, "--source", info.source, "--date", info.date});
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QVERIFY(readFile(folder + "/sms.dat") == readFile(SEGMENT_DATA_DIR "/sms.dat"));
    QVERIFY(readFile(folder + "/sms.db") == readFile(built));
}

void TestSegmentBuild::importDialogUnderCurrentPlan()
{
    const QString folder = path("dialog");
    QVERIFY(
        build(table({"1380000,广东,深圳,移动", "1700000,广东,深圳,电信", "1990000,广东,深圳,电信"}),
              folder)
            .exitCode == 0);
    // The same files under two plans.
    ImportNum classic(nullptr, folder + "/sms.db", folder + "/sms.dat", Plan::Classic);
    ImportNum current(nullptr, folder + "/sms.db", folder + "/sms.dat", Plan::Current);
    // Under 现行规则 the range runs to the last block and takes every valid block.
    QCOMPARE(current.lineEdit_2->text(), QStringLiteral("1999999"));
    // Under the classic plan the range ends at 1899999.
    QCOMPARE(classic.lineEdit_2->text(), QStringLiteral("1899999"));
    const auto typed = [](QLineEdit* field, const QString& text) {
        field->clear();
        QTest::keyClicks(field, text);
        return field->text();
    };
    QCOMPARE(typed(current.lineEdit, "1700000"), QStringLiteral("1700000"));
    QCOMPARE(typed(current.lineEdit_2, "1990000"), QStringLiteral("1990000"));
    QCOMPARE(typed(current.lineEdit, "1920000"), QStringLiteral("1920000"));
    // Under the classic plan "17" is refused as it is typed, leaving "1".
    QCOMPARE(typed(classic.lineEdit, "1700000"), QStringLiteral("1"));
    // 1349 is a satellite block today, 174 too, 140 a machine block.
    QCOMPARE(typed(current.lineEdit, "1349"), QStringLiteral("134"));
    QCOMPARE(typed(current.lineEdit, "174"), QStringLiteral("17"));
    QCOMPARE(typed(current.lineEdit, "140"), QStringLiteral("14"));
    // The classic plan still accepts 1349.
    QCOMPARE(typed(classic.lineEdit, "1349"), QStringLiteral("1349"));

    // The range then lists the 17x and 19x segments of the city.
    current.radioButton_5->setChecked(true);
    // The lookup ends with lookupFinished, which the test waits on before reading the table.
    QSignalSpy finished(&current, &ImportNum::lookupFinished);
    current.treeView->expandAll();
    const QModelIndex province = current.treeView->model()->index(0, 0);
    // The table has one province and one city, so the first child of the first row is 深圳.
    const QModelIndex city = current.treeView->model()->index(0, 0, province);
    QCOMPARE(city.data().toString(), QStringLiteral("深圳"));
    typed(current.lineEdit, "1380000");
    typed(current.lineEdit_2, "1999999");
    current.selectNums(city);
    QVERIFY(finished.wait(60000));
    const QAbstractItemModel* shown = current.tableView->model();
    QVERIFY(shown);
    QStringList segments;
    // Cells are read column by column with empty ones skipped; the three segments inside the typed
    // range come out ascending.
    for (int column = 0; column < shown->columnCount(); ++column) {
        for (int row = 0; row < shown->rowCount(); ++row) {
            const QString cell = shown->index(row, column).data().toString();
            if (!cell.isEmpty())
                segments << cell;
        }
    }
    QCOMPARE(segments, QStringList({"1380000", "1700000", "1990000"}));
}

void TestSegmentBuild::importDialogSaysWhichData()
{
    const QString folder = path("which");
    QVERIFY(build(table({"1380000,广东,深圳,移动", "1380001,广东,深圳,移动"}), folder).exitCode ==
            0);
    {
        ImportNum dialog(nullptr, folder + "/sms.db", folder + "/sms.dat");
        // Source, date and segment count come from build()'s fixed metadata and the two rows.
        QCOMPARE(dialog.dataDescription(), QStringLiteral("数据：fixture，2026-01-02，2个号段"));
        auto* line = dialog.findChild<QLabel*>("label_5");
        QVERIFY(line);
        QCOMPARE(line->parentWidget(), &dialog);
        // Inside the dialog, under the count lines, left of the buttons.
        QVERIFY(QRect(QPoint(0, 0), dialog.size()).contains(line->geometry()));
        QVERIFY(line->geometry().top() >= dialog.label_4->geometry().bottom());
        QVERIFY(line->geometry().right() < dialog.pushButton->geometry().left());
        QVERIFY(!line->text().isEmpty());
    }
    // A database without its metadata: an older file.
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "strip");
        db.setDatabaseName(folder + "/sms.db");
        QVERIFY(db.open());
        QSqlQuery query(db);
        // Dropping the metadata table makes the file look like an older one.
        QVERIFY(query.exec("drop table smsinfo"));
    }
    QSqlDatabase::removeDatabase("strip");
    ImportNum dialog(nullptr, folder + "/sms.db", folder + "/sms.dat");
    // Without metadata only the count is shown.
    QCOMPARE(dialog.dataDescription(), QStringLiteral("数据：来源未知，2个号段"));
}

void TestSegmentBuild::databaseCarriesItsOutline()
{
    // A database downloaded alone, beside an outline of older data: the tree is the database's.
    const QString folder = path("downloaded");
    QVERIFY(build(libphonenumberTable(), folder).exitCode == 0);
    const QByteArray built = readFile(folder + "/sms.dat");
    // A stale outline beside the database.
    QVERIFY(writeFile(folder + "/sms.dat", Gbk::encode(QStringLiteral("广东\r\n    旧城\r\n"))));
    QVERIFY(SegmentDatabase::open(folder + "/sms.db", QString(), QString(), "carried"));
    // The database keeps the outline it was built with, equal to the sms.dat written with it.
    QCOMPARE(SegmentDatabase::outline("carried"), built);
    SegmentDatabase::close("carried");
    {
        ImportNum dialog(nullptr, folder + "/sms.db", folder + "/sms.dat");
        QCOMPARE(dump(*dialog.treeView->model()), dump(TreeModel(nullptr, built)));
        QVERIFY(writeFile(folder + "/built.dat", built));
        // A TreeModel made from bytes and one made from a file holding those bytes give the same
        // tree.
        QCOMPARE(dump(TreeModel(nullptr, built)), dump(TreeModel(folder + "/built.dat")));
        QVERIFY(dump(*dialog.treeView->model()).contains("青海(青海海南)"));
    }
    // Without it (an older database) the outline beside the program is the tree.
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "strip-outline");
        db.setDatabaseName(folder + "/sms.db");
        QVERIFY(db.open());
        QSqlQuery query(db);
        // Removing only the outline key leaves the rest of the metadata in place.
        QVERIFY(query.exec("delete from smsinfo where key = 'outline'"));
    }
    QSqlDatabase::removeDatabase("strip-outline");
    ImportNum dialog(nullptr, folder + "/sms.db", folder + "/sms.dat");
    QCOMPARE(dump(*dialog.treeView->model()), QStringLiteral("广东(旧城)"));
}

QTEST_MAIN(TestSegmentBuild)
#include "test_segmentbuild.moc"
