/*
 * Checks the list figures ListStats::of produces (totals, carriers, three-digit blocks, provinces
 * and cities) against a plain reference built one entry at a time. It then follows the same
 * figures through the request dispatch, the workbench controller, the stats window and its panes,
 * and the command-line tool. Places come either from an in-memory lookup over a fixed segment
 * table or from SQLite files, built from that table or from rows a test writes. initTestCase must
 * run first: it builds the shared fixture database inside a temporary directory that lives as long
 * as the test object, and later tests and CLI runs read it. Helpers flatten ordered counts into
 * name maps so figures compare regardless of order.
 */
#include <algorithm>
#include <random>

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QClipboard>
#include <QComboBox>
#include <QHorizontalBarSeries>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPieSeries>
#include <QPieSlice>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegExp>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include "Dispatch.h"
#include "ExportOps.h"
#include "FileDialog.h"
#include "FileHelpers.h"
#include "Gbk.h"
#include "HostileSegmentDb.h"
#include "ListStats.h"
#include "MessageBox.h"
#include "NumberPatterns.h"
#include "SegmentPlaces.h"
#include "StatsPane.h"
#include "StatsWindow.h"
#include "Tessary.h"
#include "WorkbenchController.h"

using namespace QtCharts;

namespace {

using Places = QHash<QString, QPair<QString, QString>>; // segment -> province, city
using Tally = QMap<QString, qint64>;

// The figures worked out the plain way: one entry at a time, by the patterns' text.
struct Reference
{
    // repeated counts values that occur more than once, not their extra copies: for {a, a, a, b}
    // total is 4, distinct 2, repeated 1.
    qint64 total = 0, distinct = 0, repeated = 0;
    // Keyed by display name; carriers also holds zero entries for carriers no entry belongs to, so
    // the key set matches what ListStats lists.
    Tally carriers, provinces, cities, blocks;
};

// True only for exactly eleven ASCII digits; a full-width digit such as '０' lies outside '0'..'9'
// by code point, so "1380013800０" fails and lands in the 其他 block.
bool elevenDigits(const QString& e)
{
    if (e.size() != 11)
        return false;
    for (const QChar c : e) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

// Builds the expected figures the slow way so ListStats::of has something independent to agree
// with; places is null when the run has no places, leaving provinces and cities empty.
Reference reference(const QStringList& list, Plan plan, const Places* places)
{
    Reference r;
    r.total = list.size();
    // Occurrence count per exact string; its size gives distinct, and its entries above one give
    // repeated.
    QHash<QString, int> seen;
    for (const QString& e : list)
        ++seen[e];
    r.distinct = seen.size();
    for (int n : seen)
        r.repeated += n > 1 ? 1 : 0;
    // Every carrier of the plan is seeded with zero, plus 其他, because the figures list all of them
    // even when empty.
    const QString other = QStringLiteral("其他"), unknown = QStringLiteral("未知");
    QStringList carriers{"中国移动", "中国联通", "中国电信"};
    if (plan == Plan::Current)
        carriers << "中国广电";
    for (const QString& c : carriers)
        r.carriers[c] = 0;
    r.carriers[other] = 0;
    for (const QString& e : list) {
        QString carrier = other;
        // In the classic plan the patterns are tried in this order and the first match decides, so
        // an entry matching two patterns goes to the earlier carrier.
        if (plan == Plan::Classic) {
            if (QRegExp(NumberPatterns::mobileExport).indexIn(e) != -1)
                carrier = "中国移动";
            else if (QRegExp(NumberPatterns::unicom).indexIn(e) != -1)
                carrier = "中国联通";
            else if (QRegExp(NumberPatterns::telecom).indexIn(e) != -1)
                carrier = "中国电信";
        } else {
            // The current plan asks the number plan directly; NoCarrier leaves the entry under 其他.
            const NumberPlan::Carrier c = NumberPlan::current().carrierOf(e);
            if (c != NumberPlan::NoCarrier)
                carrier = NumberPlan::carrierName(c);
        }
        ++r.carriers[carrier];
        // Anything not eleven ASCII digits shares the single 其他 block, while a well-formed entry
        // is keyed by its first three digits, e.g. "18912345678" under "189".
        ++r.blocks[elevenDigits(e) ? e.left(3) : other];
        if (places) {
            // Keyed by the first seven characters even for malformed entries, so "1380013800"
            // still finds 广东; a segment missing from the table gives 未知 for both.
            const auto place = places->value(e.left(7), {unknown, unknown});
            // An empty name in the table also counts as 未知, e.g. "1700123" gives province 上海 and
            // city 未知.
            ++r.provinces[place.first.isEmpty() ? unknown : place.first];
            ++r.cities[place.second.isEmpty() ? unknown : place.second];
        }
    }
    return r;
}

// Flattens ordered counts into a name map; a name listed twice is warned about and summed, so the
// warning is what shows a duplicate the map would hide.
Tally tally(const ListStats::Counts& counts)
{
    Tally t;
    for (const ListStats::Count& c : counts) {
        if (t.contains(c.name))
            qWarning("%s listed twice", qPrintable(c.name));
        t[c.name] += c.count;
    }
    return t;
}

// Sums province totals by name, ignoring the order ListStats puts them in.
Tally provinceTally(const ListStats& s)
{
    Tally t;
    for (const ListStats::Province& p : s.provinces)
        t[p.name] += p.count;
    return t;
}

// A lookup over a table, that also records what it was asked.
ListStats::PlaceLookup lookupOver(const Places& table, QList<std::vector<quint32>>* asked = nullptr)
{
    // The lambda copies the table, so it stays valid after the caller's table goes; asked, when
    // given, must outlive every call.
    return
        [table, asked](const std::vector<quint32>& segments, ListStats::Places& places, QString&) {
            if (asked)
                asked->append(segments);
            // Names are numbered in first-seen order in places.names, shared between provinces and
            // cities, so 北京 as both province and city gets one index.
            QHash<QString, qint32> ids;
            const auto id = [&](const QString& name) -> qint32 {
                // An empty name yields -1, the same mark as a segment missing from the table.
                if (name.isEmpty())
                    return -1;
                if (!ids.contains(name)) {
                    ids.insert(name, places.names.size());
                    places.names << name;
                }
                return ids.value(name);
            };
            for (quint32 segment : segments) {
                // Each segment becomes a seven-character zero-padded decimal key to match the
                // table, e.g. 1380013 gives "1380013".
                const QString key = QStringLiteral("%1").arg(segment, 7, 10, QLatin1Char('0'));
                const auto it = table.find(key);
                // province and city grow in step with segments, one entry each per segment asked,
                // in the order asked.
                places.province.push_back(it == table.end() ? -1 : id(it->first));
                places.city.push_back(it == table.end() ? -1 : id(it->second));
            }
            // This lookup never reports failure and leaves the error text untouched.
            return true;
        };
}

const Places& fixturePlaces()
{
    // Built once on first use; the entry with an empty city lets the tests see an empty name
    // turned into 未知.
    static const Places places = {
        {"1380013", {"广东", "深圳"}}, {"1891234", {"广东", "广州"}}, {"1391234", {"湖南", "长沙"}},
        {"1860000", {"北京", "北京"}}, {"1831234", {"江苏", "南京"}}, {"1999999", {"四川", "成都"}},
        {"1700123", {"上海", ""}},
    };
    return places;
}

void makeDatabase(const QString& path, const QList<QStringList>& rows)
{
    {
        // The inner scope destroys the connection and query before removeDatabase, which Qt warns
        // about while a connection object is still alive.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "stats-fixture");
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery q(db);
        // Columns num, cardtype, city, province, in the order each fixture row lists its values.
        QVERIFY(q.exec("create table smssegment (num text, cardtype text, city text, "
                       "province text)"));
        QVERIFY(q.exec("create index segment on smssegment (num)"));
        db.transaction();
        q.prepare("insert into smssegment values (?, ?, ?, ?)");
        // row.value(i) gives an empty string for a missing column, so shorter rows still bind four
        // values.
        for (const QStringList& row : rows) {
            for (int i = 0; i < 4; ++i)
                q.bindValue(i, row.value(i));
            QVERIFY(q.exec());
        }
        // All inserts go in one transaction, which keeps the 6000-row fixture of databasePlaces
        // quick.
        db.commit();
        db.close();
    }
    QSqlDatabase::removeDatabase("stats-fixture");
}

// The fixture places as database rows: num, cardtype, city, province.
QList<QStringList> fixtureRows()
{
    QList<QStringList> rows;
    // Row order follows the hash's iteration order, which no test relies on.
    for (auto it = fixturePlaces().cbegin(); it != fixturePlaces().cend(); ++it)
        rows << QStringList{it.key(), "", it.value().second, it.value().first};
    return rows;
}

QStringList csvLines(const QByteArray& bytes)
{
    // Splits on CRLF and drops the empty piece after the final terminator: "a\r\nb\r\n" gives
    // ["a", "b"].
    QStringList lines = QString::fromUtf8(bytes).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

// Qt runs the private slots in the order declared, so initTestCase's fixture database exists
// before any test that reads m_database.
class TestStats : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void figures_data();
    void figures();
    void oneLookupPerSegment();
    void repeatsInManySegments();
    void carriersWhereExportPutsThem_data();
    void carriersWhereExportPutsThem();
    void folding();
    void databasePlaces_data();
    void databasePlaces();
    void databaseRefused();
    void hostileDatabase_data();
    void hostileDatabase();
    void requestReadsOnly();
    void windowShowsFigures();
    void blockAxisStaysReadable_data();
    void blockAxisStaysReadable();
    void windowWithoutDatabase();
    void windowRefusesEmptyList();
    void tableCopiesAndSaves();
    void cliJsonAndCsv_data();
    void cliJsonAndCsv();
    void cliTableAligned();
    void cliUsage_data();
    void cliUsage();

private:
    // Holds the fixture database for the whole run; its removal at destruction deletes the file.
    QTemporaryDir m_dir;
    // Path of the database built from fixturePlaces, used by the controller and CLI tests.
    QString m_database;
};

void TestStats::initTestCase()
{
    // Debug output from the code under test would flood the log of these long runs.
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
    QVERIFY(m_dir.isValid());
    m_database = m_dir.filePath("sms.db");
    // The same places fixturePlaces gives the in-memory lookup, so database-backed and
    // lookup-backed figures can share one reference.
    makeDatabase(m_database, fixtureRows());
}

void TestStats::figures_data()
{
    QTest::addColumn<QStringList>("list");
    // The plan travels as an int and is cast back to Plan in figures.
    QTest::addColumn<int>("plan");
    QTest::addColumn<bool>("places");
    const QStringList mixed = {"13800138000", "18312345678", "14512345678", "14712345678",
                               "15312345678", "18912345678", "13012345678", "18600001234",
                               "13912341234", "17001231234", "19999999999", "16612345678",
                               "19212345678", "13491234567"};
    // Every case runs under both plans, since carriers and their order differ between them.
    for (const int plan : {int(Plan::Classic), int(Plan::Current)}) {
        const char* name = plan == int(Plan::Classic) ? "classic" : "current";
        // "mixed" spans the carriers of both plans; 18312345678 has its own place (江苏) in the
        // fixture.
        QTest::addRow("%s: every carrier, 183 among them", name) << mixed << plan << true;
        QTest::addRow("%s: empty list", name) << QStringList() << plan << true;
        QTest::addRow("%s: repeats, unsorted", name)
            << QStringList{"13800138000", "13912341234", "13800138000", "13800138000",
                           "18912345678", "13912341234", "13800138001"}
            << plan << true;
        QTest::addRow("%s: repeats, sorted", name)
            << QStringList{"13800138000", "13800138000", "13800138001", "13912341234",
                           "13912341234", "13912341234", "18912345678"}
            << plan << true;
        QTest::addRow("%s: unknown segments", name)
            << QStringList{"13700000000", "15000000000", "13800138000", "18000000001"} << plan
            << true;
        // Entries no import makes, which a list may still hold: other lengths, other first
        // digits, full-width digits; some repeat.
        QTest::addRow("%s: entries that are not eleven digits", name)
            << QStringList{"1380013800",   "138001380001", "23800138000", "23800138000",
                           "1380013800０", "1380013800０", "abc",         "13800138000",
                           "03800138000",  "99999999999"}
            << plan << true;
        // Same list with no lookup, to check that provinces stay empty and hasPlaces is false.
        QTest::addRow("%s: without places", name) << mixed << plan << false;
    }
}

void TestStats::figures()
{
    QFETCH(QStringList, list);
    QFETCH(int, plan);
    QFETCH(bool, places);
    const NumberList numbers(list);
    const NumberList before = numbers;
    // With places off, no lookup is passed, and the reference gets no table either.
    const ListStats s =
        ListStats::of(numbers, Plan(plan), places ? lookupOver(fixturePlaces()) : nullptr);
    const Reference r = reference(list, Plan(plan), places ? &fixturePlaces() : nullptr);
    QCOMPARE(s.total, r.total);
    QCOMPARE(s.distinct, r.distinct);
    QCOMPARE(s.repeated, r.repeated);
    QCOMPARE(tally(s.carriers), r.carriers);
    // Carriers in the plan's order, then 其他.
    QStringList order;
    for (const ListStats::Count& c : s.carriers)
        order << c.name;
    // Named carriers come first in the plan's order, then 其他 last, whether or not any entry falls
    // in them.
    QCOMPARE(order, plan == int(Plan::Classic)
                        ? QStringList({"中国移动", "中国联通", "中国电信", "其他"})
                        : QStringList({"中国移动", "中国联通", "中国电信", "中国广电", "其他"}));
    QCOMPARE(tally(s.blocks), r.blocks);
    // Blocks must ascend; 其他 is skipped only as the later name, and since "其他" compares greater
    // than any digit string, it can only stand last.
    for (size_t i = 1; i < s.blocks.size(); ++i) {
        if (s.blocks[i].name != QLatin1String("其他"))
            QVERIFY(s.blocks[i - 1].name < s.blocks[i].name);
    }
    QCOMPARE(s.hasPlaces, places);
    if (places) {
        QCOMPARE(provinceTally(s), r.provinces);
        QCOMPARE(tally(s.cities()), r.cities);
        // Provinces are ordered by count, largest first; ties may fall in any order.
        for (size_t i = 1; i < s.provinces.size(); ++i)
            QVERIFY(s.provinces[i - 1].count >= s.provinces[i].count);
        // Each province's own cities add up to that province's count, 未知 included.
        for (const ListStats::Province& p : s.provinces) {
            qint64 sum = 0;
            for (const ListStats::Count& c : p.cities)
                sum += c.count;
            QCOMPARE(sum, p.count);
        }
    } else {
        QVERIFY(s.provinces.empty());
    }
    // The list is only read.
    QCOMPARE(numbers.storage(), before.storage());
    // The list still holds exactly the strings it was built from.
    QCOMPARE(numbers, list);
}

void TestStats::oneLookupPerSegment()
{
    // Seven entries in three segments: 1380013 four times (one entry ten digits long), 1391234
    // twice and 2380013 once.
    const QStringList list = {"13800138000", "13800138999", "13800138000", "13912341234",
                              "1380013800",  "13912340000", "23800138000"};
    QList<std::vector<quint32>> asked;
    const ListStats s =
        ListStats::of(NumberList(list), Plan::Classic, lookupOver(fixturePlaces(), &asked));
    // The lookup is called once for the whole list, not once per entry or per segment.
    QCOMPARE(asked.size(), 1);
    // Every segment once, ascending, the side entry's among them.
    const std::vector<quint32> expected = {1380013, 1391234, 2380013};
    QCOMPARE(asked.first(), expected);
    // Worked from the list: four entries in 1380013 give 广东 4, two in 1391234 give 湖南 2, and
    // 2380013 is not in the table, so 未知 1.
    QCOMPARE(provinceTally(s), (Tally{{"广东", 4}, {"湖南", 2}, {"未知", 1}}));
}

void TestStats::repeatsInManySegments()
{
    // Many segments holding repeats, in random order; neighbouring segments share their last
    // four digits, so a segment's marks must not carry over to the next, whether it holds a few
    // entries or many.
    std::mt19937 rng(20261213);
    // Segment 1500001 takes every low part 0..699, its neighbours every third one, so marks left
    // over from one segment would collide with the next.
    NumberList list;
    for (NumberList::Code segment : {1500000ULL, 1500001ULL, 1500002ULL}) {
        for (NumberList::Code low = 0; low < 700; ++low)
            list.appendCode(segment * 10000 + low * (segment == 1500001 ? 1 : 3));
    }
    // 15000000005 is new (5 is no multiple of 3); 15000010005 repeats an entry already in segment
    // 1500001.
    list.appendCode(15000000005ULL);
    list.appendCode(15000010005ULL);
    QHash<NumberList::Code, int> counts;
    // Forty thousand segments, each with one number copied one to three times and one more near
    // 9999 that is usually distinct.
    for (quint64 segment = 1300000; segment < 1340000; ++segment) {
        // The generator's fixed seed keeps the list the same on every run.
        const int copies = 1 + int(rng() % 3);
        const quint64 number = segment * 10000 + rng() % 10000;
        for (int i = 0; i < copies; ++i)
            list.appendCode(number);
        counts[number] += copies;
        list.appendCode(segment * 10000 + 9999 - rng() % 10);
    }
    // The codes are taken out, shuffled and put back, so ListStats sees them in no particular
    // order.
    NumberList::Codes codes = list.takeCodes();
    std::shuffle(codes.begin(), codes.end(), rng);
    // Counts are taken again from the final codes, so a random number that lands on its segment's
    // 99xx entry is counted correctly.
    counts.clear();
    for (const NumberList::Code code : codes)
        ++counts[code];
    list.assignCodes(std::move(codes));
    qint64 repeated = 0;
    for (int n : counts)
        repeated += n > 1 ? 1 : 0;
    // No lookup is given, so only the totals are looked at here.
    const ListStats s = ListStats::of(list, Plan::Classic);
    QCOMPARE(s.total, qint64(list.size()));
    QCOMPARE(s.distinct, qint64(counts.size()));
    QCOMPARE(s.repeated, repeated);
}

void TestStats::carriersWhereExportPutsThem_data()
{
    QTest::addColumn<int>("plan");
    QTest::addRow("classic") << int(Plan::Classic);
    QTest::addRow("current") << int(Plan::Current);
}

void TestStats::carriersWhereExportPutsThem()
{
    QFETCH(int, plan);
    // Every three-digit block, twice, and some entries of other shapes.
    QStringList list;
    // Blocks 100..199, two eleven-digit entries each, 200 in all, covering every block either plan
    // might assign.
    for (int block = 100; block < 200; ++block)
        list << QString::number(block) + "12345678" << QString::number(block) + "00000001";
    // A ten-digit entry and one starting with 2, neither of which any carrier takes.
    list << "1380013800"
         << "23800138000";
    NumberList numbers(list);
    const ListStats s = ListStats::of(numbers, Plan(plan));
    QTemporaryDir dir;
    ExportOps::Written written;
    // exportSP takes the carriers' entries out of numbers into files under "out", and written
    // lists the files and any failures.
    ExportOps::exportSP(numbers, dir.filePath("out"), written, Plan(plan));
    QVERIFY(written.failed.isEmpty());
    // Each carrier's file holds as many lines as the figures say; no file for none.
    const QHash<QString, QString> files = {{"_移动号码_", "中国移动"},
                                           {"_联通号码_", "中国联通"},
                                           {"_电信号码_", "中国电信"},
                                           {"_广电号码_", "中国广电"}};
    Tally exported;
    for (const QString& file : written.files) {
        QByteArray bytes;
        QVERIFY(FileHelpers::readWholeFile(file, bytes));
        for (auto it = files.cbegin(); it != files.cend(); ++it) {
            if (file.contains(it.key()))
                exported[it.value()] += bytes.count("\r\n");
        }
    }
    // What no carrier takes stays in the list.
    exported["其他"] = numbers.size();
    Tally figures = tally(s.carriers);
    // Carriers with zero entries get no file, so their zero figures are dropped before comparing;
    // 其他 stays even at zero.
    for (auto it = figures.begin(); it != figures.end();) {
        if (it.value() == 0 && it.key() != QLatin1String("其他"))
            it = figures.erase(it);
        else
            ++it;
    }
    QCOMPARE(figures, exported);
}

void TestStats::folding()
{
    const ListStats::Counts counts = {{"a", 9}, {"b", 7}, {"其他", 2}, {"c", 5}, {"d", 1}};
    // Keeps the two largest named counts and merges the rest, plus the existing 其他, into one 其他 at
    // the end: 2 + 5 + 1 = 8.
    const ListStats::Counts folded = ListStats::folded(counts, 2);
    QCOMPARE(tally(folded), (Tally{{"a", 9}, {"b", 7}, {"其他", 8}}));
    QCOMPARE(folded.back().name, QStringLiteral("其他"));
    // A list already within the limit comes back unchanged, with no empty 其他 added.
    QCOMPARE(tally(ListStats::folded({{"a", 1}}, 2)), (Tally{{"a", 1}}));
}

void TestStats::databasePlaces_data()
{
    QTest::addColumn<int>("extraSegments");
    // Few segments are looked up one by one; many are read in one pass over the table.
    QTest::addRow("one by one") << 0;
    QTest::addRow("whole table") << 6000;
}

void TestStats::databasePlaces()
{
    QFETCH(int, extraSegments);
    QTemporaryDir dir;
    const QString path = dir.filePath("sms.db");
    // The last two rows hold names the tally refuses: "../x" as a city and a province of a hundred
    // 广 characters; each counts as 未知.
    QList<QStringList> rows = {
        {"1380013", "", "深圳", "广东"},
        {"1391234", "", "长沙", "湖南"},
        {"1391234", "", "株洲", "湖南"}, // the last row wins
        {"1860000", "", "../x", "北京"}, // a name export by area would not use
        {"1891234", "", "广州", QString(100, QChar(0x5e7f))},
    };
    // Extra segments 1500000 onward, one entry each, all in 江苏/扬州, push the lookup past its
    // one-by-one size.
    for (int i = 0; i < extraSegments; ++i)
        rows << QStringList{QString::number(1500000 + i), "", "扬州", "江苏"};
    makeDatabase(path, rows);
    QStringList list = {"13800138000", "13912341234", "18600001234", "18912345678", "13000000000"};
    for (int i = 0; i < extraSegments; ++i)
        list << QString::number(1500000 + i) + "0000";
    // Entries from 1380013, 1391234, 1860000 and 1891234, plus 13000000000, whose segment has no
    // row.
    const ListStats s = ListStats::of(NumberList(list), Plan::Classic, SegmentPlaces::lookup(path));
    QVERIFY2(s.hasPlaces, qPrintable(s.placesError));
    // Worked from the rows: 18912345678's long province becomes 未知, and with 13000000000 that
    // makes 未知 2; its city 广州 is kept.
    Tally provinces{{"广东", 1}, {"湖南", 1}, {"北京", 1}, {"未知", 2}};
    // Cities: 株洲 won for 1391234, 北京's "../x" becomes 未知, and with 13000000000 that gives 未知 2.
    Tally cities{{"深圳", 1}, {"株洲", 1}, {"未知", 2}, {"广州", 1}};
    if (extraSegments) {
        provinces["江苏"] = extraSegments;
        cities["扬州"] = extraSegments;
    }
    QCOMPARE(provinceTally(s), provinces);
    QCOMPARE(tally(s.cities()), cities);
    // Within a province, its own cities.
    QVERIFY(s.province("湖南"));
    // 湖南 holds only 株洲, showing the duplicate segment resolved to one row, not counted twice.
    QCOMPARE(tally(s.province("湖南")->cities), (Tally{{"株洲", 1}}));
    // 北京's single entry has its refused city name counted as 未知 within that province.
    QCOMPARE(tally(s.province("北京")->cities), (Tally{{"未知", 1}}));
}

void TestStats::databaseRefused()
{
    QTemporaryDir dir;
    const QString notDatabase = dir.filePath("sms.db");
    // Four kilobytes of 'x' fill a file that exists but SQLite cannot open as a database; the
    // second path does not exist at all.
    QVERIFY(FileHelpers::writeWholeFile(notDatabase, QByteArray(4096, 'x')));
    for (const QString& path : {notDatabase, dir.filePath("missing.db")}) {
        const ListStats s =
            ListStats::of(NumberList({"13800138000"}), Plan::Classic, SegmentPlaces::lookup(path));
        QVERIFY(!s.hasPlaces);
        QVERIFY(!s.placesError.isEmpty());
        QVERIFY(s.provinces.empty());
        // The rest of the figures still come.
        QCOMPARE(s.total, 1);
        QCOMPARE(tally(s.carriers).value("中国移动"), 1);
    }
}

void TestStats::hostileDatabase_data()
{
    QTest::addColumn<QString>("kind");
    // One row per kind HostileSegmentDb lists, named by the kind.
    for (const QString& kind : HostileSegmentDb::hostileKinds())
        QTest::newRow(qPrintable(kind)) << kind;
}

// A database the checks refuse gives no places, and ends (a recursive view would otherwise run
// without end); the request in its text form still brings the other figures.
void TestStats::hostileDatabase()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    const QString db = dir.filePath("sms.db");
    // An empty error means the hostile file was built; "no such module" is SQLite's message when
    // its build lacks a module the kind needs, so that case is skipped.
    const QString error = HostileSegmentDb::make(kind, db);
    if (error.contains("no such module"))
        QSKIP(qPrintable(error));
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // Three entries, one of them twice, so total 3 and repeated 1 need no database.
    NumberList working{"13800138000", "13900000001", "13900000001"};
    ListStats stats;
    // The request is built from the same keyed map a text request carries, and must map to the
    // Stats operation.
    const WorkRequest request =
        WorkRequest::fromMap(Request{{"FunName", "StatNum"}, {"Database", db}, {"reflash", "2"}});
    QCOMPARE(request.operation, WorkRequest::Operation::Stats);
    // Figures reach the test only through the callback; stats keeps its defaults if it is never
    // called.
    Dispatch::run(request, working, nullptr, {}, nullptr, {},
                  [&](const ListStats& s) { stats = s; });
    QCOMPARE(stats.total, 3);
    QCOMPARE(stats.repeated, 1);
    QVERIFY(!stats.hasPlaces);
    QVERIFY(!stats.placesError.isEmpty());
    QVERIFY(stats.provinces.empty());
    QCOMPARE(tally(stats.carriers).value("中国移动"), 3);
}

void TestStats::requestReadsOnly()
{
    WorkbenchController controller;
    controller.setDatabasePath(m_database);
    // statisticsReady carries the ListStats as its first argument, read back below.
    QSignalSpy ready(&controller, &WorkbenchController::statisticsReady);
    controller.appendToSource(NumberList({"13800138000", "13800138000"}));
    QTRY_VERIFY(!controller.isBusy());
    // Asked for while an extraction is still to run: the figures come after it has landed.
    controller.extractText(QStringLiteral("电话 18912345678，手机 13800138000。"));
    controller.requestStatistics(NumberLists::Which::Source);
    QTRY_COMPARE_WITH_TIMEOUT(ready.count(), 1, 30000);
    QTRY_VERIFY(!controller.isBusy());
    const ListStats s = ready.first().first().value<ListStats>();
    // Worked: 13800138000 three times and 18912345678 once give total 4, distinct 2 and repeated
    // 1; both segments are 广东 in the fixture.
    QCOMPARE(s.total, 4);
    QCOMPARE(s.distinct, 2);
    QCOMPARE(s.repeated, 1);
    QCOMPARE(provinceTally(s), (Tally{{"广东", 4}}));
    const NumberList before = controller.lists().snapshot(NumberLists::Which::Source);
    // A second request on an unchanged list must leave the snapshot's storage as it was.
    controller.requestStatistics(NumberLists::Which::Source);
    QTRY_COMPARE_WITH_TIMEOUT(ready.count(), 2, 30000);
    QTRY_VERIFY(!controller.isBusy());
    // Same storage: not even rewritten with an equal copy.
    QCOMPARE(controller.lists().snapshot(NumberLists::Which::Source).storage(), before.storage());
    // No undo step: undo takes back the extraction, then the append.
    controller.undo();
    QTRY_VERIFY(!controller.isBusy());
    QCOMPARE(controller.count(NumberLists::Which::Source), 2);
    controller.undo();
    QTRY_VERIFY(!controller.isBusy());
    QCOMPARE(controller.count(NumberLists::Which::Source), 0);
}

void TestStats::windowWithoutDatabase()
{
    Tessary window(nullptr, QUrl("about:blank"));
    // The database path points at a file that does not exist, so places are refused.
    window.setSegmentData(m_dir.filePath("missing.db"), QString());
    window.lists().replace(NumberLists::Which::Destination,
                           NumberList({"13800138000", "18912345678"}));
    // The list acted on is 目标号码, the one chosen at start, which is why the destination list is
    // filled.
    QTest::mouseClick(window.form().pushButton_34, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(window.statsWindow() && window.statsWindow()->isVisible(), 30000);
    StatsWindow* stats = window.statsWindow();
    // Said in the window; the figures that need no database are there.
    QVERIFY(!stats->placesNote()->isHidden());
    QVERIFY(stats->placesNote()->text().contains(QStringLiteral("号段数据库")));
    QVERIFY(stats->totalsLabel()->text().contains(QStringLiteral("目标号码")));
    // Three carrier rows and 其他, with no province rows, and two block rows for 138 and 189.
    QCOMPARE(stats->carrierPane()->table()->rowCount(), 4);
    QCOMPARE(stats->provincePane()->table()->rowCount(), 0);
    QCOMPARE(stats->blockPane()->table()->rowCount(), 2);
}

void TestStats::windowShowsFigures()
{
    Tessary window(nullptr, QUrl("about:blank"));
    QStringList list;
    // Eighteen provinces of different sizes, so the chart folds its tail.
    QList<QStringList> rows;
    // Province p gets p + 1 entries in segment 1350000 + p, so 省17 is largest with 18 and no two
    // provinces tie.
    for (int p = 0; p < 18; ++p) {
        const QString segment = QString::number(1350000 + p);
        const QString province = QStringLiteral("省%1").arg(p, 2, 10, QLatin1Char('0'));
        rows << QStringList{segment, "", QStringLiteral("市%1").arg(p), province};
        for (int i = 0; i <= p; ++i)
            list << segment + QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0'));
    }
    // Three more entries in 广东 (two for 深圳, one for 广州) make the total 171 + 3 = 174.
    list << "13800138000"
         << "13800138000"
         << "18912345678";
    QTemporaryDir dir;
    makeDatabase(dir.filePath("sms.db"), rows + fixtureRows());
    window.setSegmentData(dir.filePath("sms.db"), QString());
    window.lists().replace(NumberLists::Which::Source, NumberList(list));
    // radioButton chooses the source list, whose name 原始号码 the totals label must show.
    window.form().radioButton->setChecked(true);
    QCOMPARE(window.form().pushButton_34->text(), QStringLiteral("号码统计"));
    QTest::mouseClick(window.form().pushButton_34, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(window.statsWindow() && window.statsWindow()->isVisible(), 30000);
    // The window may appear before its work is done; figures are read only after nothing is
    // pending.
    QTRY_VERIFY(!window.hasPendingWork());
    StatsWindow* stats = window.statsWindow();
    const qint64 total = list.size();
    QVERIFY(stats->totalsLabel()->text().contains(QString::number(total)));
    QVERIFY(stats->totalsLabel()->text().contains(QStringLiteral("原始号码")));
    QVERIFY(stats->placesNote()->isHidden());

    // Carriers: a slice and a row each, with the same figures.
    auto* pie =
        qobject_cast<QPieSeries*>(stats->carrierPane()->chartView()->chart()->series().value(0));
    QVERIFY(pie);
    QTableWidget* carrierTable = stats->carrierPane()->table();
    QCOMPARE(pie->count(), carrierTable->rowCount());
    QCOMPARE(carrierTable->rowCount(), 4);
    qint64 sum = 0;
    for (int row = 0; row < carrierTable->rowCount(); ++row) {
        // Each slice's label begins with its row's name and its value equals the row's count, and
        // the counts add to the total, since every entry has one carrier.
        QVERIFY(pie->slices().at(row)->label().startsWith(carrierTable->item(row, 0)->text()));
        QCOMPARE(qint64(pie->slices().at(row)->value()),
                 carrierTable->item(row, 1)->text().toLongLong());
        sum += carrierTable->item(row, 1)->text().toLongLong();
    }
    QCOMPARE(sum, total);

    // Provinces: every one in the table, the largest fifteen and 其他 in the chart.
    QTableWidget* provinceTable = stats->provincePane()->table();
    // Eighteen numbered provinces plus 广东; none is 未知, since every entry's segment has a row.
    QCOMPARE(provinceTable->rowCount(), 19);
    QCOMPARE(provinceTable->item(0, 0)->text(), QStringLiteral("省17"));
    QCOMPARE(provinceTable->item(0, 1)->text(), QStringLiteral("18"));
    auto* bars = qobject_cast<QHorizontalBarSeries*>(
        stats->provincePane()->chartView()->chart()->series().value(0));
    QVERIFY(bars);
    QBarSet* set = bars->barSets().value(0);
    QVERIFY(set);
    // The chart keeps StatsPane::maxBars bars and folds the rest into one more bar for 其他.
    QCOMPARE(set->count(), StatsPane::maxBars + 1);
    // Drawn bottom up: the largest is the last bar.
    QCOMPARE(set->at(set->count() - 1), 18.0);
    const ListStats::Counts& charted = stats->provincePane()->charted();
    QCOMPARE(charted.back().name, QStringLiteral("其他"));
    qint64 chartedSum = 0;
    for (const ListStats::Count& c : charted)
        chartedSum += c.count;
    // Folding moves counts into 其他 without losing any, so the charted bars still add to 174.
    QCOMPARE(chartedSum, total);

    // Cities follow the province chosen.
    QComboBox* choice = stats->provinceChoice();
    QCOMPARE(choice->count(), 19);
    // The choice opens on the largest province, and the city pane follows it: 省17 shows 市17.
    QCOMPARE(choice->currentText(), QStringLiteral("省17"));
    QCOMPARE(stats->cityPane()->table()->item(0, 0)->text(), QStringLiteral("市17"));
    choice->setCurrentIndex(choice->findText(QStringLiteral("广东")));
    QTableWidget* cityTable = stats->cityPane()->table();
    // 广东 has two cities here, 深圳 first with its two copies of 13800138000.
    QCOMPARE(cityTable->rowCount(), 2);
    QCOMPARE(cityTable->item(0, 0)->text(), QStringLiteral("深圳"));
    QCOMPARE(cityTable->item(0, 1)->text(), QStringLiteral("2"));

    // Blocks in block order.
    QTableWidget* blockTable = stats->blockPane()->table();
    // Blocks 135, 138 and 189 in ascending order.
    QCOMPARE(blockTable->rowCount(), 3);
    QCOMPARE(blockTable->item(0, 0)->text(), QStringLiteral("135"));
    QCOMPARE(blockTable->item(2, 0)->text(), QStringLiteral("189"));
    QVERIFY(!stats->blockPane()->chartView()->chart()->series().isEmpty());

    // The list is untouched; a second request refreshes the same window.
    QCOMPARE(window.lists().snapshot(NumberLists::Which::Source), list);
    window.lists().replace(NumberLists::Which::Source, NumberList({"13800138000"}));
    QTest::mouseClick(window.form().pushButton_34, Qt::LeftButton);
    // The refreshed figures arrive asynchronously, so the first carrier row is polled until it
    // reads 1.
    QTRY_COMPARE_WITH_TIMEOUT(stats->carrierPane()->table()->item(0, 1)->text(),
                              QStringLiteral("1"), 30000);
    QCOMPARE(window.statsWindow(), stats);
}

void TestStats::windowRefusesEmptyList()
{
    Tessary window(nullptr, QUrl("about:blank"));
    window.lists().replace(NumberLists::Which::Source, NumberList({"13800138000"}));
    // 目标号码 is chosen at start, and it is empty.
    const int boxes = MessageBox::count();
    // The next message box is answered in advance so the click does not wait on a modal dialog.
    MessageBox::setNextAnswer(QMessageBox::Close);
    QTest::mouseClick(window.form().pushButton_34, Qt::LeftButton);
    QCOMPARE(MessageBox::count(), boxes + 1);
    QCOMPARE(MessageBox::lastText(), QStringLiteral("目标号码为空！"));
    QVERIFY(!window.hasPendingWork());
    // The refusal happens before any work starts, so no window is created.
    QVERIFY(!window.statsWindow());
}

void TestStats::tableCopiesAndSaves()
{
    StatsPane pane(QStringLiteral("省份"), StatsPane::Chart::HorizontalBars);
    // Names with a comma and with quotes test CSV quoting; the zero row tests a zero share. The
    // pane is given 4 as the total.
    const ListStats::Counts counts = {{"广东", 3}, {"北京, 东城", 1}, {"\"引号\"", 0}};
    pane.setCounts(counts, 4);

    pane.copyTable();
    // Clipboard text is tab-separated; empty pieces are skipped so a trailing newline does not add
    // a line.
    const QStringList lines = QApplication::clipboard()->text().split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines[0], QStringLiteral("省份\t号码数\t占比"));
    // Shares are counted against the given total: 3 of 4 gives 75.00%.
    QCOMPARE(lines[1], QStringLiteral("广东\t3\t75.00%"));

    QTemporaryDir dir;
    const QString path = dir.filePath("省份.csv");
    FileDialog::setNextFileName(path);
    pane.saveTable();
    QByteArray bytes;
    QVERIFY(FileHelpers::readWholeFile(path, bytes));
    // The file starts with the UTF-8 byte order mark, stripped before splitting the CRLF lines.
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    const QStringList rows = csvLines(bytes.mid(3));
    QCOMPARE(rows.size(), 4);
    QCOMPARE(rows[0], QStringLiteral("省份,号码数,占比"));
    QCOMPARE(rows[1], QStringLiteral("广东,3,75.00%"));
    // A comma or quote in a name is quoted, so the columns stay three.
    QCOMPARE(rows[2], QStringLiteral("\"北京, 东城\",1,25.00%"));
    // Quotes inside a name are doubled and the whole field quoted, and 0 of 4 gives 0.00%.
    QCOMPARE(rows[3], QStringLiteral("\"\"\"引号\"\"\",0,0.00%"));

    // A file that cannot be written is named in the message.
    const int boxes = MessageBox::count();
    MessageBox::setNextAnswer(QMessageBox::Close);
    // The directory "missing" does not exist, so the save fails.
    FileDialog::setNextFileName(dir.filePath("missing/a.csv"));
    pane.saveTable();
    QCOMPARE(MessageBox::count(), boxes + 1);
    QVERIFY(MessageBox::lastText().contains(dir.filePath("missing/a.csv")));
}

void TestStats::cliJsonAndCsv_data()
{
    QTest::addColumn<QString>("plan");
    // Each plan name is passed to --plan and turned into a Plan by NumberPlan::planNamed for the
    // reference.
    QTest::addRow("classic") << "classic";
    QTest::addRow("current") << "current";
}

void TestStats::cliJsonAndCsv()
{
    QFETCH(QString, plan);
    QTemporaryDir dir;
    const QStringList numbers = {"13800138000", "13800138000", "18312345678", "19912345678",
                                 "13912341234", "18600001234", "17001231234", "13000000000"};
    // Lines that are not one valid number: dropped by the import, counted as invalid.
    const QByteArray text = "13800138000\r\n13800138000\r\n18312345678\r\n19912345678\r\nabc\r\n"
                            "\r\n13912341234\r\n18600001234 \r\n18600001234\r\n17001231234\r\n"
                            "1380013800\r\n13000000000";
    const QString input = dir.filePath("numbers.txt");
    QVERIFY(FileHelpers::writeWholeFile(input, text));
    const Plan p = NumberPlan::planNamed(plan);
    QStringList valid;
    // Only the entries the plan accepts go into the reference, which is what the CLI keeps after
    // import.
    for (const QString& n : numbers) {
        if (NumberPatterns::isValidNumber(n, p))
            valid << n;
    }
    const qint64 lines = 12 - 1; // the empty line is no line
    const Reference r = reference(valid, p, &fixturePlaces());

    QProcess cli;
    cli.start(CLI_PATH,
              {"stats", "--format", "json", "--plan", plan, "--database", m_database, input});
    QVERIFY(cli.waitForFinished(30000));
    QCOMPARE(cli.exitCode(), 0);
    QJsonParseError error;
    const QJsonObject json = QJsonDocument::fromJson(cli.readAllStandardOutput(), &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(json.value("total").toInt(), r.total);
    QCOMPARE(json.value("distinct").toInt(), r.distinct);
    QCOMPARE(json.value("repeated").toInt(), r.repeated);
    // invalid is every non-empty line minus what was kept: at least the three malformed lines,
    // plus any number the plan rejects.
    QCOMPARE(json.value("invalid").toInt(), lines - r.total);
    // Turns one JSON object of name to count into a Tally for comparing with the reference.
    const auto tallyOf = [&](const char* key) {
        Tally t;
        const QJsonObject o = json.value(key).toObject();
        for (auto it = o.begin(); it != o.end(); ++it)
            t[it.key()] = it.value().toInt();
        return t;
    };
    QCOMPARE(tallyOf("carrier"), r.carriers);
    QCOMPARE(tallyOf("province"), r.provinces);
    QCOMPARE(tallyOf("city"), r.cities);
    QCOMPARE(tallyOf("block"), r.blocks);

    // CSV: the same figures, group,name,count under a header.
    cli.start(CLI_PATH,
              {"stats", "--format", "csv", "--plan", plan, "--database", m_database, input});
    QVERIFY(cli.waitForFinished(30000));
    QCOMPARE(cli.exitCode(), 0);
    const QStringList rows = csvLines(cli.readAllStandardOutput());
    QCOMPARE(rows.value(0), QStringLiteral("group,name,count"));
    QMap<QString, Tally> groups;
    // Every row must split into exactly three fields and name each entry only once within its
    // group.
    for (const QString& row : rows.mid(1)) {
        const QStringList f = row.split(',');
        QCOMPARE(f.size(), 3);
        QVERIFY(!groups[f[0]].contains(f[1]));
        groups[f[0]][f[1]] = f[2].toLongLong();
    }
    // The total group carries four rows: total, distinct, repeated and invalid.
    QCOMPARE(groups.value("total"), (Tally{{"total", r.total},
                                           {"distinct", r.distinct},
                                           {"repeated", r.repeated},
                                           {"invalid", lines - r.total}}));
    QCOMPARE(groups.value("carrier"), r.carriers);
    QCOMPARE(groups.value("province"), r.provinces);
    QCOMPARE(groups.value("city"), r.cities);
    QCOMPARE(groups.value("block"), r.blocks);

    // One group asked for, only that one; no database needed for carriers.
    cli.start(CLI_PATH, {"stats", "--by", "carrier", "--format", "json", "--plan", plan,
                         "--database", dir.filePath("none.db"), input});
    QVERIFY(cli.waitForFinished(30000));
    QCOMPARE(cli.exitCode(), 0);
    const QJsonObject one = QJsonDocument::fromJson(cli.readAllStandardOutput()).object();
    QVERIFY(one.contains("carrier"));
    QVERIFY(!one.contains("province"));
    QVERIFY(!one.contains("block"));
}

void TestStats::cliTableAligned()
{
    QTemporaryDir dir;
    const QString input = dir.filePath("numbers.txt");
    QVERIFY(FileHelpers::writeWholeFile(
        input, "13800138000\r\n18912345678\r\n18912345678\r\n13912341234\r\n13000000000\r\n"));
    QProcess cli;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A UTF-8 locale is set so the CJK names come out as UTF-8, which fromUtf8 expects.
    env.insert("LC_ALL", "C.UTF-8");
    cli.setProcessEnvironment(env);
    // The output is split on LF alone below.
    cli.start(CLI_PATH, {"stats", "--lf", "--database", m_database, input});
    QVERIFY(cli.waitForFinished(30000));
    QCOMPARE(cli.exitCode(), 0);
    const QString out = QString::fromUtf8(cli.readAllStandardOutput());
    QVERIFY(out.contains(QStringLiteral("广东")));
    // Within each block of lines, every line ends in the same column, CJK counted twice.
    const auto width = [](const QString& line) {
        int w = 0;
        for (const QChar c : line)
            w += c.unicode() >= 0x2E80 ? 2 : 1;
        return w;
    };
    // Blank lines separate the tables; within each, every line must be padded to the width of its
    // first.
    for (const QString& block : out.split("\n\n")) {
        const QStringList lines = block.split('\n', Qt::SkipEmptyParts);
        QVERIFY(!lines.isEmpty());
        for (const QString& line : lines)
            QVERIFY2(width(line) == width(lines.first()), qPrintable(block));
    }
}

void TestStats::cliUsage_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    // Usage errors, an unknown group or format, exit with 2; a missing input file or a refused
    // database exits with 1.
    QTest::addRow("unknown group") << QStringList{"stats", "--by", "country"} << 2;
    QTest::addRow("unknown format") << QStringList{"stats", "--format", "xml"} << 2;
    QTest::addRow("missing file") << QStringList{"stats", "--by", "block", "/nonexistent/x.txt"}
                                  << 1;
    QTest::addRow("database refused")
        << QStringList{"stats", "--by", "province", "--database", "/nonexistent/sms.db"} << 1;
}

void TestStats::cliUsage()
{
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QProcess cli;
    cli.start(CLI_PATH, args);
    QVERIFY(cli.waitForStarted());
    // Closing standard input gives the process end of input at once, so a run without a file
    // argument cannot wait on it.
    cli.closeWriteChannel();
    QVERIFY(cli.waitForFinished(30000));
    QCOMPARE(cli.exitCode(), status);
    // Every failure is reported on standard error alone, with nothing written to standard output.
    QVERIFY(cli.readAllStandardOutput().isEmpty());
    QVERIFY(!cli.readAllStandardError().isEmpty());
}

void TestStats::blockAxisStaysReadable_data()
{
    QTest::addColumn<QStringList>("blocks");
    // Thirty blocks 130..159 plus 180 and 其他 are too many to name singly; runs sharing two digits
    // become 13x, 14x and 15x.
    QTest::addColumn<QStringList>("labels"); // under the bars, left to right
    QTest::addRow("few blocks, each named")
        << QStringList{"135", "139", "189"} << QStringList{"135", "139", "189"};
    QStringList many;
    for (int b = 130; b <= 159; ++b)
        many << QString::number(b);
    many << "180"
         << "其他";
    QTest::addRow("many blocks, named by their first two digits")
        << many << QStringList{"13x", "14x", "15x", "180", "其他"};
}

void TestStats::blockAxisStaysReadable()
{
    // Qt Charts elides every name to "..." once bars are narrower than their text, turned on
    // end or not: past a few blocks the axis names runs of blocks instead.
    QFETCH(QStringList, blocks);
    QFETCH(QStringList, labels);
    StatsPane pane(QStringLiteral("号段"), StatsPane::Chart::Bars);
    ListStats::Counts counts;
    for (const QString& b : blocks)
        counts.push_back({b, 10});
    // Each block gets ten, so all bars are equal and only the axis labels differ between rows.
    pane.setCounts(counts, 10 * blocks.size());
    QCOMPARE(pane.table()->rowCount(), blocks.size());
    const QList<QAbstractAxis*> bottom = pane.chartView()->chart()->axes(Qt::Horizontal);
    QCOMPARE(bottom.size(), 1);
    QStringList shown;
    // A range axis names runs of blocks and may pad its labels, hence the trimming; otherwise each
    // bar has its own category.
    if (auto* named = qobject_cast<QCategoryAxis*>(bottom.first())) {
        for (const QString& label : named->categoriesLabels())
            shown << label.trimmed();
    } else {
        auto* each = qobject_cast<QBarCategoryAxis*>(bottom.first());
        QVERIFY(each);
        shown = each->categories();
    }
    QCOMPARE(shown, labels);
}

// QTEST_MAIN creates the application object the widgets and clipboard need, then runs the private
// slots in turn.
QTEST_MAIN(TestStats)
#include "test_stats.moc"
