/*
 * Checks the three list operations behind the move dialogs: each takes a list of entries and the
 * comma-joined criteria and splits the list into selected and unselected, both in list order.
 * moveByNum is table-tested and also compared with a wildcard search over random masks. moveByType
 * and moveBySP are checked per criterion, for the order in which criteria reject entries, for text
 * range comparison, and for empty, short or invalid criteria. No widgets are involved.
 */
#include <QtTest>

#include "MoveOps.h"
#include "NumberPatterns.h"

namespace {

// Criteria as the dialogs send them: fields joined with ",".
QString fields(const QStringList& parts)
{
    return parts.join(QLatin1Char(','));
}

// Shared columns for the three tables: input list, criteria string, and both expected halves of
// the split.
void addColumns()
{
    QTest::addColumn<NumberList>("list");
    QTest::addColumn<QString>("criteria");
    QTest::addColumn<NumberList>("selected");
    QTest::addColumn<NumberList>("unselected");
}

} // namespace

class TestMoveOps : public QObject
{
    Q_OBJECT

private slots:
    void moveByNum_data();
    void moveByNum();
    void digitMaskEqualsWildcardSearch();
    void moveByType_data();
    void moveByType();
    void moveBySP_data();
    void moveBySP();
};

void TestMoveOps::moveByNum_data()
{
    addColumns();
    // Nine commas split into ten empty fields, one per position 2 to 11.
    const QString nineCommas = QStringLiteral(",,,,,,,,,");

    // With every position free the search is "1" followed by any ten characters anywhere in the
    // entry: "1234" is too short and "abcdefghijk" has no 1, while "x12345678901" matches from its
    // first 1.
    QTest::addRow("nothing set: a 1 and ten more characters")
        << NumberList{"13800138000", "1234", "x12345678901", "abcdefghijk", "18912345678"}
        << nineCommas << NumberList{"13800138000", "x12345678901", "18912345678"}
        << NumberList{"1234", "abcdefghijk"};
    QTest::addRow("position 2 and position 11")
        << NumberList{"13800138008", "13800138000", "15800138008", "13912345678"}
        << QStringLiteral("3,,,,,,,,,8") << NumberList{"13800138008", "13912345678"}
        << NumberList{"13800138000", "15800138008"};
    QTest::addRow("middle positions")
        << NumberList{"13800138000", "13912345678", "15000130000"} << QStringLiteral(",,0,0,1,,,,,")
        << NumberList{"13800138000", "15000130000"} << NumberList{"13912345678"};
    QTest::addRow("found anywhere in the entry")
        << NumberList{"x13800000008y", "1380000000"} << QStringLiteral("3,,,,,,,,,8")
        << NumberList{"x13800000008y"} << NumberList{"1380000000"};
    // A field may hold a wildcard set; [35] lets position 2 be 3 or 5.
    QTest::addRow("bracket set") << NumberList{"13800138000", "15800138000", "18800138000"}
                                 << QStringLiteral("[35],,,,,,,,,")
                                 << NumberList{"13800138000", "15800138000"}
                                 << NumberList{"18800138000"};
    // A lone "[" leaves an unclosed set, so nothing matches, not even the entry that contains "[".
    QTest::addRow("broken wildcard selects nothing")
        << NumberList{"13800138000", "1[800138000"} << QStringLiteral("[,,,,,,,,,") << NumberList()
        << NumberList{"13800138000", "1[800138000"};
    // Missing positions are free: "3" is position 2 only, not the text "13" anywhere.
    QTest::addRow("too few fields")
        << NumberList{"13800138000", "18913000000", "15800138000"} << QStringLiteral("3")
        << NumberList{"13800138000"} << NumberList{"18913000000", "15800138000"};
    // An empty list gives two empty halves.
    QTest::addRow("empty list") << NumberList() << nineCommas << NumberList() << NumberList();
}

void TestMoveOps::moveByNum()
{
    QFETCH(NumberList, list);
    QFETCH(QString, criteria);
    QFETCH(NumberList, selected);
    QFETCH(NumberList, unselected);
    const MoveOps::MoveResult result = MoveOps::moveByNum(list, criteria);
    QCOMPARE(result.selected, selected);
    QCOMPARE(result.unselected, unselected);
}

// The digit mask is matched by hand; over random masks and entries it must select exactly
// what QRegExp's wildcard search selects.
void TestMoveOps::digitMaskEqualsWildcardSearch()
{
    // A fixed seed keeps the random cases the same on every run. Each mask position is 3 or 8 in
    // about one case in three and free otherwise; the same mask is written as a wildcard of "1"
    // plus that digit or "?" per position.
    QRandomGenerator random(20261212);
    // Repeating 1, 3 and 8 makes matches common; the space, the letter and the non-ASCII character
    // give positions no mask digit may match.
    const QString entryAlphabet = QStringLiteral("11333888 0x٣");
    for (int round = 0; round < 3000; ++round) {
        QStringList mask;
        for (int i = 0; i < 10; ++i)
            mask << (random.bounded(3) == 0 ? QString::number(random.bounded(10) % 2 ? 3 : 8)
                                            : QString());
        QString wildcard = QStringLiteral("1");
        for (const QString& digit : qAsConst(mask))
            wildcard += digit.isEmpty() ? QStringLiteral("?") : digit;
        const QRegExp rx(wildcard, Qt::CaseSensitive, QRegExp::Wildcard);

        NumberList list;
        NumberList expected;
        for (int e = 0; e < 20; ++e) {
            QString entry;
            // Lengths of 9 to 14 fall on both sides of the eleven characters a match needs.
            const int length = 9 + random.bounded(6);
            for (int i = 0; i < length; ++i)
                entry += entryAlphabet.at(random.bounded(entryAlphabet.size()));
            list << entry;
            if (rx.indexIn(entry) != -1)
                expected << entry;
        }
        // expected is built in list order, so the comparison also checks that order is kept.
        QCOMPARE(MoveOps::moveByNum(list, fields(mask)).selected, expected);
    }
}

// Slots: substring, run expression, count expression, user expression, applied in that order, with
// empty slots setting no condition.
void TestMoveOps::moveByType_data()
{
    addColumns();
    const NumberList runs{"13800000123", "13912345555", "13812345678", "13888012345"};

    QTest::addRow("three 8s in a row")
        << NumberList{"13888012345", "18080808080"} << fields({"", "", "8{3}", ""})
        << NumberList{"13888012345"} << NumberList{"18080808080"};
    // Three or more equal digits before the condition fails: 13800000123 has five zeros and
    // 13912345555 four fives, while 13888012345 has only three eights.
    QTest::addRow("run of four equal digits")
        << runs << fields({"", "([0-9])\\1{3}", "", ""}) << NumberList{"13800000123", "13912345555"}
        << NumberList{"13812345678", "13888012345"};
    QTest::addRow("substring") << runs << fields({"888", "", "", ""}) << NumberList{"13888012345"}
                               << NumberList{"13800000123", "13912345555", "13812345678"};
    QTest::addRow("user expression")
        << runs << fields({"", "", "", "^139"}) << NumberList{"13912345555"}
        << NumberList{"13800000123", "13812345678", "13888012345"};
    // Rejected by the substring: 13912345678, 13512345678; then by the run: 13881234567.
    QTest::addRow("unselected grouped by rejecting step")
        << NumberList{"13881234567", "13912345678", "13880001234", "13512345678", "18888888888"}
        << fields({"88", "([0-9])\\1{2}", "", ""}) << NumberList{"13880001234", "18888888888"}
        << NumberList{"13912345678", "13512345678", "13881234567"};
    QTest::addRow("nothing set moves everything")
        << runs << fields({"", "", "", ""}) << runs << NumberList();
    // An empty criteria string also sets no condition, so every entry is selected.
    QTest::addRow("too few fields") << runs << QString() << runs << NumberList();
    // A single field without commas is taken as the substring.
    QTest::addRow("substring only") << runs << QStringLiteral("0000") << NumberList{"13800000123"}
                                    << NumberList{"13912345555", "13812345678", "13888012345"};
    QTest::addRow("invalid expression selects nothing")
        << runs << fields({"", "", "", "(13"}) << NumberList() << runs;
    // \d{2,3} typed as the expression arrives as the two invalid expressions \d{2 and 3}.
    QTest::addRow("comma inside the expression")
        << runs << fields({"", "", "", "\\d{2", "3}"}) << NumberList() << runs;
    QTest::addRow("empty list") << NumberList() << fields({"88", "", "", ""}) << NumberList()
                                << NumberList();
}

void TestMoveOps::moveByType()
{
    QFETCH(NumberList, list);
    QFETCH(QString, criteria);
    QFETCH(NumberList, selected);
    QFETCH(NumberList, unselected);
    const MoveOps::MoveResult result = MoveOps::moveByType(list, criteria);
    QCOMPARE(result.selected, selected);
    QCOMPARE(result.unselected, unselected);
}

// Slots: mobile, unicom, telecom, range start, range end; carriers filter first, then the range,
// whose ends are both included.
void TestMoveOps::moveBySP_data()
{
    addColumns();
    const NumberList carriers{"18312345678", "13812345678", "13012345678", "18912345678",
                              "18712345678", "14712345678", "13312345678"};

    // NumberPatterns::mobileMove has no 183 prefix, so 18312345678 stays unselected.
    QTest::addRow("mobile leaves 183 behind")
        << carriers << fields({NumberPatterns::mobileMove, "", "", "", ""})
        << NumberList{"13812345678", "18712345678", "14712345678"}
        << NumberList{"18312345678", "13012345678", "18912345678", "13312345678"};
    QTest::addRow("unicom") << carriers << fields({"", NumberPatterns::unicom, "", "", ""})
                            << NumberList{"13012345678"}
                            << NumberList{"18312345678", "13812345678", "18912345678",
                                          "18712345678", "14712345678", "13312345678"};
    QTest::addRow("telecom") << carriers << fields({"", "", NumberPatterns::telecom, "", ""})
                             << NumberList{"18912345678", "13312345678"}
                             << NumberList{"18312345678", "13812345678", "13012345678",
                                           "18712345678", "14712345678"};
    QTest::addRow("range") << NumberList{"13799999999", "13800000000", "13855555555", "13899999999",
                                         "13900000000"}
                           << fields({"", "", "", "13800000000", "13899999999"})
                           << NumberList{"13800000000", "13855555555", "13899999999"}
                           << NumberList{"13799999999", "13900000000"};
    // Compared as text: an entry sorts after its own prefix.
    QTest::addRow("range compares text")
        << NumberList{"1385", "13912345678", "1390"} << fields({"", "", "", "138", "139"})
        << NumberList{"1385"} << NumberList{"13912345678", "1390"};
    // With the start after the end no entry can fall between them.
    QTest::addRow("inverted range selects nothing")
        << carriers << fields({"", "", "", "13900000000", "13800000000"}) << NumberList()
        << carriers;
    // A range needs both ends; one alone adds no condition, as in "range end missing" below.
    QTest::addRow("half a range sets no condition")
        << carriers << fields({"", "", "", "13800000000", ""}) << carriers << NumberList();
    // Rejected by the carrier: 13312345678, 13012345678; then by the range: 13912345678.
    QTest::addRow("carrier before range")
        << NumberList{"13312345678", "13912345678", "13812345678", "13012345678"}
        << fields({NumberPatterns::mobileMove, "", "", "13800000000", "13899999999"})
        << NumberList{"13812345678"} << NumberList{"13312345678", "13012345678", "13912345678"};
    QTest::addRow("nothing chosen moves everything")
        << carriers << fields({"", "", "", "", ""}) << carriers << NumberList();
    QTest::addRow("no fields at all") << carriers << QString() << carriers << NumberList();
    QTest::addRow("range end missing")
        << carriers << fields({"", "", "", "13800000000"}) << carriers << NumberList();
    // A lone field lands in the first slot yet still selects the telecom numbers, so the
    // expression, not its slot, decides what is selected.
    QTest::addRow("carrier field only")
        << carriers << NumberPatterns::telecom << NumberList{"18912345678", "13312345678"}
        << NumberList{"18312345678", "13812345678", "13012345678", "18712345678", "14712345678"};
    // A malformed carrier expression matches nothing, so every entry stays unselected.
    QTest::addRow("invalid expression selects nothing")
        << carriers << fields({"^13[", "", "", "", ""}) << NumberList() << carriers;
    QTest::addRow("empty list") << NumberList()
                                << fields({NumberPatterns::mobileMove, "", "", "", ""})
                                << NumberList() << NumberList();
}

void TestMoveOps::moveBySP()
{
    QFETCH(NumberList, list);
    QFETCH(QString, criteria);
    QFETCH(NumberList, selected);
    QFETCH(NumberList, unselected);
    const MoveOps::MoveResult result = MoveOps::moveBySP(list, criteria);
    QCOMPARE(result.selected, selected);
    QCOMPARE(result.unselected, unselected);
}

// QTEST_APPLESS_MAIN runs the slots without an application object, which these widget-free tests
// do not need.
QTEST_APPLESS_MAIN(TestMoveOps)
#include "test_moveops.moc"
