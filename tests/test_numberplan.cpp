/*
 * Checks the two numbering plans against their references. The classic plan's validity and block
 * table are held to the QRegExp pattern. The current plan is held to the blocks parsed from
 * engine/numbering-plan.txt and to a digit-by-digit reference rule. Under the current plan, text
 * import, text extraction and the GBK byte scanner must agree, carrier patterns must select the
 * right numbers when moving, and export by carrier must write a fourth 中国广电 file. The pinned
 * libphonenumber differences and the build's report must name blocks as the data file does, and
 * plan names and parse errors are checked last.
 */
#include <QDir>
#include <QRandomGenerator>
#include <QRegExp>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include "ExportOps.h"
#include "FileHelpers.h"
#include "Gbk.h"
#include "ImportOps.h"
#include "MoveOps.h"
#include "NumberPatterns.h"
#include "NumberPlan.h"

// The two numbering plans: the classic one equal to its patterns, the current one equal to its
// data file; numbers, extraction, carriers and the fourth carrier's file under the current one.
class TestNumberPlan : public QObject
{
    Q_OBJECT

private:
    // Resolves a file two directories above TEST_DATA_DIR, which is where the data file and the
    // pinned cross-check are read from.
    static QString sourceFile(const char* name)
    {
        return QStringLiteral(TEST_DATA_DIR "/../../") + QLatin1String(name);
    }
    static QByteArray read(const QString& path)
    {
        QByteArray bytes;
        // The helper's success flag is dropped here; the tests that need a whole file check its
        // final newline or the parse error instead.
        FileHelpers::readWholeFile(path, bytes);
        return bytes;
    }

    // The current plan's rule, written out plainly from the data file's valid blocks.
    static bool currentReference(const QString& entry, const QSet<QString>& blocks)
    {
        if (entry.size() != 11 || entry.at(0) != QLatin1Char('1'))
            return false;
        // Digits two to four are held to the ASCII range, so a full-width digit there fails:
        // "13８12345678" is rejected.
        for (int i = 1; i < 4; ++i) {
            if (entry.at(i) < QLatin1Char('0') || entry.at(i) > QLatin1Char('9'))
                return false;
        }
        // Either the three- or the four-digit prefix may name the block, since the plan has rows
        // of both lengths, such as 146 and 1340.
        if (!blocks.contains(entry.left(3)) && !blocks.contains(entry.left(4)))
            return false;
        // The seven-digit tail uses isDigit, which accepts any Unicode decimal digit, so
        // "1921234567８" passes under block 192.
        for (int i = 4; i < 11; ++i) {
            if (!entry.at(i).isDigit())
                return false;
        }
        return true;
    }
    // "146" -> "中国联通 data": the data file's blocks as the cross-check names them.
    static QMap<QString, QString> planLines()
    {
        QMap<QString, QString> blocks;
        const QString text = QString::fromUtf8(read(sourceFile("engine/numbering-plan.txt")));
        for (const QString& line : text.split(QLatin1Char('\n'))) {
            // simplified() collapses runs of whitespace, so each row splits into exactly three
            // fields. Blank lines and longer comment lines drop out. For example, "146 联通 data"
            // becomes key "146" with value "中国联通 data".
            const QStringList fields = line.simplified().split(QLatin1Char(' '));
            if (fields.size() == 3 && !fields[0].startsWith(QLatin1Char('#')))
                blocks.insert(fields[0], QStringLiteral("中国") + fields[1] + ' ' + fields[2]);
        }
        return blocks;
    }
    // A cross-check line names a block of the plan as it stands, and says what can differ for
    // that block: a valid block rejected or given another carrier, an invalid one taken.
    static bool crossCheckLineHolds(const QString& line, const QMap<QString, QString>& blocks)
    {
        // Captures the prefix (1), the carrier (2), the kind (3) and the verdict (4). For a "says"
        // verdict it also captures the carrier libphonenumber names (5).
        static const QRegularExpression shape(QStringLiteral(
            "^(1\\d{2,3}) (中国\\S+) (\\S+): libphonenumber (takes it for a mobile number|rejects "
            "it|says (.+))$"));
        const QRegularExpressionMatch m = shape.match(line);
        // The line only holds if its block exists in the data file with exactly that carrier and
        // kind.
        if (!m.hasMatch() || blocks.value(m.captured(1)) != m.captured(2) + ' ' + m.captured(3))
            return false;
        // Only mobile, data and virtual blocks are valid; any other kind, such as satellite, is
        // not.
        const bool valid = QStringList{"mobile", "data", "virtual"}.contains(m.captured(3));
        // Being taken is a difference only for an invalid block, and being rejected only for a
        // valid one. A "says" line must name a carrier other than the plan's, so "says 中国联通" on a
        // 中国联通 block would not hold.
        if (m.captured(4).startsWith(QLatin1String("takes")))
            return !valid;
        if (m.captured(4).startsWith(QLatin1String("rejects")))
            return valid;
        return valid && m.captured(5) != m.captured(2);
    }

    static QSet<QString> validBlocks()
    {
        QSet<QString> blocks;
        // Only valid blocks are collected, so the reference treats invalid rows such as 174 as
        // absent.
        for (const NumberPlan::Block& b : NumberPlan::current().blocks()) {
            if (b.valid())
                blocks.insert(b.prefix);
        }
        return blocks;
    }

private slots:
    void classicPlanEqualsItsPattern();
    void currentPlanEqualsItsDataFile();
    void crossCheckReported();
    void numbersOfBothPlans_data();
    void numbersOfBothPlans();
    void scannerEqualsTextRulesUnderCurrentPlan();
    void carriersUnderCurrentPlan();
    void exportByCarrierWritesFourthFile();
    void planNames();
};

void TestNumberPlan::classicPlanEqualsItsPattern()
{
    // Every seven-digit block, against the pattern itself.
    QRegExp valid(NumberPatterns::validNumber);
    const NumberPatterns::BlockTable& table = NumberPatterns::blockTable(Plan::Classic);
    // Each seven-digit start from 1000000 to 1999999, followed by "0000", gives an eleven-digit
    // number, one million in all.
    for (int block = 1000000; block < 2000000; ++block) {
        const QString number = QString::number(block) + QStringLiteral("0000");
        const bool expected = valid.indexIn(number) != -1;
        // The table is indexed by the three digits after the leading 1: block 1381234 gives
        // 1381234 / 1000 = 1381, and 1381 % 1000 = 381. Each entry is therefore checked against a
        // thousand blocks, so it can only agree if the pattern ignores digits five to seven.
        if (NumberPatterns::isValidNumber(number, Plan::Classic) != expected ||
            table[size_t(block / 1000 % 1000)] != expected)
            QFAIL(qPrintable(number));
    }
}

void TestNumberPlan::currentPlanEqualsItsDataFile()
{
    QString error;
    // The data file is parsed afresh, and current() must equal the result row for row, in the same
    // order.
    const NumberPlan parsed =
        NumberPlan::parse(QString::fromUtf8(read(sourceFile("engine/numbering-plan.txt"))), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const NumberPlan& plan = NumberPlan::current();
    QCOMPARE(plan.blocks().size(), parsed.blocks().size());
    int valid = 0;
    for (size_t i = 0; i < plan.blocks().size(); ++i) {
        const NumberPlan::Block& block = plan.blocks()[i];
        QCOMPARE(block.prefix, parsed.blocks()[i].prefix);
        // Pads with '5' to eleven characters, so "146" becomes "14655555555" and "1340" becomes
        // "13405555555"; each block is probed with a number carrying its own prefix.
        const QString number = block.prefix.leftJustified(11, QLatin1Char('5'));
        QCOMPARE(NumberPatterns::isValidNumber(number, Plan::Current), block.valid());
        // Invalid blocks must report no carrier at all.
        QCOMPARE(plan.carrierOf(number), block.valid() ? block.carrier : NumberPlan::NoCarrier);
        valid += block.valid() ? 1 : 0;
    }
    // 77 rows: 72 valid (with 1340-1348 and 1700-1709 split out), 5 not (1349, 174 and the
    // three 13-digit ranges).
    QCOMPARE(int(plan.blocks().size()), 77);
    QCOMPARE(valid, 72);
    // Every 4-digit prefix is valid exactly when a valid block covers it.
    const QSet<QString> blocks = validBlocks();
    // Covers "1000" + "1234567" through "1999" + "1234567", so every three- and four-digit prefix
    // meets the reference rule.
    for (int prefix = 1000; prefix < 2000; ++prefix) {
        const QString number = QString::number(prefix) + QStringLiteral("1234567");
        QCOMPARE(NumberPatterns::isValidNumber(number, Plan::Current),
                 currentReference(number, blocks));
    }
}

void TestNumberPlan::crossCheckReported()
{
    // The build compares the plan with libphonenumber and reports what Debian's data says
    // against the pinned differences: a data update changes the report, not this test's
    // outcome. Ours to keep right: the pinned lines match the plan, and so does the report,
    // which accounts for every pinned line.
    const QMap<QString, QString> blocks = planLines();
    // The map is keyed by prefix, so a duplicated prefix in the file would bring this count below
    // the plan's 77 rows.
    QCOMPARE(blocks.size(), 77);
    QStringList pinned;
    const QString pinnedText =
        QString::fromUtf8(read(sourceFile("tools/numbering-plan-pinned.txt")));
    // A missing final newline would mean the file was not read whole.
    QVERIFY(pinnedText.endsWith(QLatin1Char('\n')));
    for (const QString& line : pinnedText.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (line.startsWith(QLatin1Char('#')))
            continue;
        QVERIFY2(crossCheckLineHolds(line, blocks), qPrintable("pinned: " + line));
        pinned << line;
    }
    // The pinned list must already be sorted and free of duplicates; comparing it with a sorted,
    // deduplicated copy catches both faults.
    QStringList sorted = pinned;
    sorted.sort();
    sorted.removeDuplicates();
    QCOMPARE(pinned, sorted);

    const QString report =
        QString::fromUtf8(read(QStringLiteral(SEGMENT_DATA_DIR "/numbering-plan-check.txt")));
    QVERIFY2(report.endsWith(QLatin1Char('\n')), "no whole report beside the segment data");
    QString version, status;
    QStringList accounted, changes;
    for (const QString& line : report.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1String("phonenumbers: "))) {
            // The header order is fixed: one "phonenumbers: " line, then one "status: " line.
            // mid(14) and mid(8) strip those labels.
            QVERIFY(version.isEmpty() && status.isEmpty());
            version = line.mid(14);
            continue;
        }
        if (line.startsWith(QLatin1String("status: "))) {
            QVERIFY(!version.isEmpty() && status.isEmpty());
            status = line.mid(8);
            continue;
        }
        QVERIFY2(!status.isEmpty(), qPrintable("before the status: " + line));
        // Each later line is a mark, a space and a cross-check line, and the cross-check line must
        // itself hold against the plan.
        const QChar mark = line.at(0);
        QVERIFY2(line.size() > 2 && QStringLiteral("=+-").contains(mark) &&
                     line.at(1) == QLatin1Char(' '),
                 qPrintable(line));
        QVERIFY2(crossCheckLineHolds(line.mid(2), blocks), qPrintable("reported: " + line));
        // Lines marked '=' and '-' must together reproduce the pinned list in order, while '+'
        // lines fall outside it. '+' and '-' lines count as changes, so a report made only of '='
        // lines must say "as pinned".
        if (mark != QLatin1Char('+'))
            accounted << line.mid(2);
        if (mark != QLatin1Char('='))
            changes << line;
    }
    QVERIFY(!version.isEmpty());
    QCOMPARE(accounted, pinned);
    QCOMPARE(status, changes.isEmpty() ? QStringLiteral("as pinned") : QStringLiteral("changed"));
    // Changes are only logged and never fail the test.
    if (!changes.isEmpty())
        qInfo().noquote() << "libphonenumber" << version
                          << "differs from the pinned cross-check:" << changes.join("; ");
}

void TestNumberPlan::numbersOfBothPlans_data()
{
    // One number per row, with its validity under each plan. The full-width block digit is valid
    // under the classic plan because QRegExp's \d takes it, but not under the current plan.
    QTest::addColumn<QString>("number");
    QTest::addColumn<bool>("classic");
    QTest::addColumn<bool>("current");
    QTest::addRow("138") << "13812345678" << true << true;
    QTest::addRow("1349 satellite") << "13491234567" << true << false;
    QTest::addRow("1340") << "13401234567" << true << true;
    QTest::addRow("140 m2m") << "14012345678" << false << false;
    QTest::addRow("146 data") << "14612345678" << false << true;
    QTest::addRow("154 unallocated") << "15412345678" << false << false;
    QTest::addRow("162 virtual") << "16212345678" << false << true;
    QTest::addRow("166") << "16612345678" << false << true;
    QTest::addRow("1703 virtual") << "17031234567" << false << true;
    QTest::addRow("174 satellite") << "17412345678" << false << false;
    QTest::addRow("181") << "18112345678" << false << true;
    QTest::addRow("184") << "18412345678" << false << true;
    QTest::addRow("192 broadnet") << "19212345678" << false << true;
    QTest::addRow("194 unallocated") << "19412345678" << false << false;
    QTest::addRow("full-width tail") << QStringLiteral("1921234567８") << false << true;
    QTest::addRow("full-width block digit") << QStringLiteral("13８12345678") << true << false;
    QTest::addRow("ten digits") << "1921234567" << false << false;
}

void TestNumberPlan::numbersOfBothPlans()
{
    QFETCH(QString, number);
    QFETCH(bool, classic);
    QFETCH(bool, current);
    QCOMPARE(NumberPatterns::isValidNumber(number, Plan::Classic), classic);
    QCOMPARE(NumberPatterns::isValidNumber(number, Plan::Current), current);
    // Whole-line import and extraction, from text and from GBK bytes, agree.
    const QString text = number + QStringLiteral("\r\n");
    for (const Plan plan : {Plan::Classic, Plan::Current}) {
        const bool expected = plan == Plan::Classic ? classic : current;
        // The number must be found either alone or not at all. Wrapping it in "电话" and "。" checks
        // that extraction finds it inside running text.
        const QStringList one = expected ? QStringList{number} : QStringList{};
        QCOMPARE(QStringList(ImportOps::importWholeLines(text, plan)), one);
        // The importBytes flag picks the mode: false imports whole lines and true extracts,
        // matching the text functions each result is compared with. After GBK encoding, the
        // full-width rows carry two-byte digits that the byte path must read as the text path
        // does.
        QCOMPARE(QStringList(ImportOps::importBytes(Gbk::encode(text), false, plan)), one);
        QCOMPARE(QStringList(ImportOps::extractNumbers("电话" + number + "。", plan)), one);
        QCOMPARE(
            QStringList(ImportOps::importBytes(Gbk::encode("电话" + number + "。"), true, plan)),
            one);
    }
}

void TestNumberPlan::scannerEqualsTextRulesUnderCurrentPlan()
{
    // Random text of the characters that matter: the byte scanner finds what the text rules
    // find, and the text rules are the plain reference.
    const QString alphabet = QStringLiteral("1111669977004523 \r\nx８中");
    const QSet<QString> blocks = validBlocks();
    QRandomGenerator random(20261212);
    for (int round = 0; round < 20000; ++round) {
        QString text;
        const int length = random.bounded(50);
        for (int i = 0; i < length; ++i)
            text += alphabet.at(random.bounded(alphabet.size()));
        QStringList expected;
        // The reference takes the leftmost eleven-character window that passes, then skips past it
        // (p += 10 plus the loop's ++p), so found numbers never overlap.
        for (int p = 0; p + 11 <= text.size(); ++p) {
            if (currentReference(text.mid(p, 11), blocks)) {
                expected << text.mid(p, 11);
                p += 10;
            }
        }
        const QStringList found = ImportOps::extractNumbers(text, Plan::Current).toStringList();
        // Compared as text: NumberList's comparison would make QStringList's ambiguous.
        if (found.join('|') != expected.join('|'))
            QFAIL(qPrintable("extraction differs on " + text));
        const QStringList bytesFound =
            ImportOps::importBytes(Gbk::encode(text), true, Plan::Current).toStringList();
        if (bytesFound.join('|') != found.join('|'))
            QFAIL(qPrintable("byte extraction differs on " + text));
        // Whole-line byte import is compared with text whole-line import, not with the reference
        // rule.
        const QStringList lines =
            ImportOps::importBytes(Gbk::encode(text), false, Plan::Current).toStringList();
        if (lines.join('|') !=
            ImportOps::importWholeLines(text, Plan::Current).toStringList().join('|'))
            QFAIL(qPrintable("byte import differs on " + text));
    }
}

void TestNumberPlan::carriersUnderCurrentPlan()
{
    const NumberPlan& plan = NumberPlan::current();
    const NumberList list{"19812345678", "17051234567", "17001234567", "16712345678",
                          "19212345678", "13812345678", "18112345678", "14612345678"};
    struct Case
    {
        NumberPlan::Carrier carrier;
        QStringList selected;
    };
    for (const Case& c : {Case{NumberPlan::Mobile, {"19812345678", "17051234567", "13812345678"}},
                          Case{NumberPlan::Unicom, {"16712345678", "14612345678"}},
                          Case{NumberPlan::Telecom, {"17001234567", "18112345678"}},
                          Case{NumberPlan::Broadnet, {"19212345678"}}}) {
        // The dialog's criteria: 中国广电 comes as the sixth field.
        QStringList fields{"", "", "", "", "", ""};
        // Broadnet's pattern goes in the sixth field; every other carrier uses its enum value as
        // the field index, and the remaining fields stay empty.
        fields[c.carrier == NumberPlan::Broadnet ? 5 : int(c.carrier)] =
            plan.carrierPattern(c.carrier);
        const MoveOps::MoveResult moved = MoveOps::moveBySP(list, fields.join(','));
        // The selection keeps the list's order: for Mobile it is 198, 1705 and 138, in the order
        // they appear.
        QCOMPARE(QStringList(moved.selected), c.selected);
        // The two counts together must equal the list's size, so no number is lost from the move.
        QCOMPARE(moved.selected.size() + moved.unselected.size(), list.size());
        for (const QString& number : c.selected)
            QCOMPARE(plan.carrierOf(number), c.carrier);
    }
}

void TestNumberPlan::exportByCarrierWritesFourthFile()
{
    QTemporaryDir dir;
    NumberList list{"19212345678", "13812345678", "19912345678", "16612345678", "15412345678"};
    ExportOps::Written written;
    // Writes one file per carrier that has numbers, named prefix_carrier号码_count条.txt, in the
    // order 联通, 电信, 移动, 广电.
    ExportOps::exportSP(list, dir.path() + "/p", written, Plan::Current);
    QStringList names;
    for (const QString& file : written.files)
        names << QFileInfo(file).fileName();
    QCOMPARE(names, (QStringList{"p_联通号码_1条.txt", "p_电信号码_1条.txt", "p_移动号码_1条.txt",
                                 "p_广电号码_1条.txt"}));
    // Each exported number is followed by CRLF.
    QCOMPARE(read(dir.path() + "/p_广电号码_1条.txt"), QByteArray("19212345678\r\n"));
    // Exported numbers are removed from the list, leaving only 154, which no carrier takes.
    QCOMPARE(QStringList(list), QStringList{"15412345678"});
    // No 中国广电 number: no fourth file, as for the other three.
    NumberList classicOnly{"13812345678"};
    ExportOps::Written none;
    ExportOps::exportSP(classicOnly, dir.path() + "/q", none, Plan::Current);
    // Only the 移动 file is written.
    QCOMPARE(none.files.size(), 1);
}

void TestNumberPlan::planNames()
{
    // The name must be exactly lowercase "current"; the empty string and "Current" both fall back
    // to Classic.
    QCOMPARE(NumberPlan::planNamed("current"), Plan::Current);
    QCOMPARE(NumberPlan::planNamed("classic"), Plan::Classic);
    QCOMPARE(NumberPlan::planNamed(""), Plan::Classic);
    QCOMPARE(NumberPlan::planNamed("Current"), Plan::Classic);
    QCOMPARE(NumberPlan::nameOf(Plan::Current), QStringLiteral("current"));
    QString error;
    // A bad block on the second row makes parse return no blocks at all, not even the good first
    // row, and the error counts lines from 1.
    QVERIFY(NumberPlan::parse("130 联通 mobile\n19x 广电 mobile\n", &error).blocks().empty());
    QVERIFY(error.contains("line 2"));
}

QTEST_GUILESS_MAIN(TestNumberPlan)
#include "test_numberplan.moc"
