#include <algorithm>
#include <random>

#include <QtTest>

#include "ListOps.h"

namespace {

// Entries "0" to "n - 1", so a shuffled entry tells where it came from.
NumberList countingList(int n)
{
    NumberList list;
    list.reserve(n);
    for (int i = 0; i < n; ++i)
        list.append(QString::number(i));
    return list;
}

// The reference: a plain string sort.
NumberList sorted(const NumberList& list)
{
    QStringList texts = list;
    std::sort(texts.begin(), texts.end());
    return texts;
}

} // namespace

class TestListOps : public QObject
{
    Q_OBJECT

private slots:
    void sortNum_data();
    void sortNum();
    void sortNumMatchesCodeUnitOrder();
    void randomNumKnownOrder_data();
    void randomNumKnownOrder();
    void randomNumLongList();
    void repeatFilter_data();
    void repeatFilter();
    void filtNum_data();
    void filtNum();
};

void TestListOps::sortNum_data()
{
    QTest::addColumn<NumberList>("list");
    QTest::addColumn<NumberList>("expected");

    QTest::addRow("empty") << NumberList() << NumberList();
    QTest::addRow("one entry") << NumberList{"13800138000"} << NumberList{"13800138000"};
    QTest::addRow("numbers with repeats")
        << NumberList{"18912345678", "13800138000", "14512345678", "13800138000", "13000000000"}
        << NumberList{"13000000000", "13800138000", "13800138000", "14512345678", "18912345678"};
    // Text order, not numeric: a prefix comes before its extensions and "9" after "10".
    QTest::addRow("digits of different lengths")
        << NumberList{"9", "138", "", "1380", "10", "13", "123456789012345678"}
        << NumberList{"", "10", "123456789012345678", "13", "138", "1380", "9"};
    // Letters, spaces, a digit run too long for a numeric key, and a non-ASCII digit.
    QTest::addRow("mixed text")
        << NumberList{"b", "13800138000", "1234567890123456789", " 1",
                      "A", "1\u0663",     "13800138000 "}
        << NumberList{" 1", "1234567890123456789", "13800138000", "13800138000 ", "1\u0663", "A",
                      "b"};
}

void TestListOps::sortNum()
{
    QFETCH(NumberList, list);
    QFETCH(NumberList, expected);
    ListOps::sortNum(list);
    QCOMPARE(list, expected);
}

// Digit texts of every length up to the longest with a numeric key, plus one longer: the
// result must be plain code unit order either way.
void TestListOps::sortNumMatchesCodeUnitOrder()
{
    std::mt19937 random(7);
    for (const int longest : {18, 19}) {
        NumberList list;
        for (int i = 0; i < 5000; ++i) {
            QString text;
            const int length = static_cast<int>(random() % (longest + 1));
            for (int c = 0; c < length; ++c)
                text += QLatin1Char(static_cast<char>('0' + random() % 3));
            list.append(text);
        }
        const NumberList expected = sorted(list);
        ListOps::sortNum(list);
        QCOMPARE(list, expected);
    }
}

void TestListOps::randomNumKnownOrder_data()
{
    QTest::addColumn<NumberList>("list");
    QTest::addColumn<NumberList>("expected");

    // The generator (state 1, state = state * 214013 + 2531011, output bits 16 to 30) draws
    // 41, 18467, 6334, 26500, 19169. Step i (from 1) takes one draw r and swaps positions i
    // and r mod (i + 1):
    //   i = 1: 41 mod 2 = 1, no change      i = 2: 18467 mod 3 = 2, no change
    //   i = 3: 6334 mod 4 = 2, swap 3 and 2  -> a b d c e f
    //   i = 4: 26500 mod 5 = 0, swap 4 and 0 -> e b d c a f
    //   i = 5: 19169 mod 6 = 5, no change
    QTest::addRow("empty") << NumberList() << NumberList();
    QTest::addRow("one entry") << NumberList{"a"} << NumberList{"a"};
    QTest::addRow("three entries") << NumberList{"a", "b", "c"} << NumberList{"a", "b", "c"};
    QTest::addRow("four entries") << NumberList{"a", "b", "c", "d"}
                                  << NumberList{"a", "b", "d", "c"};
    QTest::addRow("five entries") << NumberList{"a", "b", "c", "d", "e"}
                                  << NumberList{"e", "b", "d", "c", "a"};
    QTest::addRow("six entries") << NumberList{"a", "b", "c", "d", "e", "f"}
                                 << NumberList{"e", "b", "d", "c", "a", "f"};
}

void TestListOps::randomNumKnownOrder()
{
    QFETCH(NumberList, list);
    QFETCH(NumberList, expected);
    NumberList again = list;
    ListOps::randomNum(list);
    QCOMPARE(list, expected);
    // A second request starts the generator afresh.
    ListOps::randomNum(again);
    QCOMPARE(again, expected);
}

// From position 32767 on one draw cannot reach every index, so draws are combined
// (r = r * 32768 + next draw). The expected entries come from an independent model of the
// generator and that rule; values above 32767 at the front show that combined draws reach
// past the 15-bit range.
void TestListOps::randomNumLongList()
{
    const NumberList original = countingList(40000);
    NumberList list = original;
    ListOps::randomNum(list);
    QCOMPARE(sorted(list), sorted(original));
    QCOMPARE(list.mid(0, 5), (NumberList{"37063", "11857", "34858", "23420", "13979"}));
    QCOMPARE(list.at(32767), QStringLiteral("30511"));
    QCOMPARE(list.at(32768), QStringLiteral("15960"));
    QCOMPARE(list.at(39999), QStringLiteral("18148"));

    NumberList again = original;
    ListOps::randomNum(again);
    QCOMPARE(again, list);
}

void TestListOps::repeatFilter_data()
{
    QTest::addColumn<NumberList>("list");
    QTest::addColumn<NumberList>("distinct");

    QTest::addRow("empty") << NumberList() << NumberList();
    QTest::addRow("one repeat") << NumberList{"13800138000", "13900139000", "13800138000"}
                                << NumberList{"13800138000", "13900139000"};
    QTest::addRow("all the same") << NumberList{"13800138000", "13800138000", "13800138000"}
                                  << NumberList{"13800138000"};
    QTest::addRow("near misses stay apart")
        << NumberList{"13800138000", "13800138000 ", "1380013800", "13800138000", ""}
        << NumberList{"", "1380013800", "13800138000", "13800138000 "};
}

// Each distinct entry once, ascending.
void TestListOps::repeatFilter()
{
    QFETCH(NumberList, list);
    QFETCH(NumberList, distinct);
    ListOps::repeatFilter(list);
    QCOMPARE(list, distinct);
}

void TestListOps::filtNum_data()
{
    QTest::addColumn<NumberList>("list");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<NumberList>("expected");

    const QString a = QStringLiteral("13800138000");
    const QString b = QStringLiteral("13900139000");
    const QString c = QStringLiteral("18912345678");
    const QString invalid = QStringLiteral("14612345678");

    QTest::addRow("one removal per line, first occurrence")
        << NumberList{a, b, a, c, a} << a + "\r\n" + a + "\r\n"
        << NumberList{b, c, a};
    QTest::addRow("more lines than occurrences")
        << NumberList{b, a, c} << a + "\r\n" + a + "\r\n" + a << NumberList{b, c};
    QTest::addRow("other entries keep their order")
        << NumberList{a, b, c, b, a} << b + "\r\n" + a + "\r\n"
        << NumberList{c, b, a};
    QTest::addRow("empty filter") << NumberList{a, b} << QString() << NumberList{a, b};
    QTest::addRow("empty list") << NumberList() << a << NumberList();
    QTest::addRow("LF-only lines remove nothing") << NumberList{a, b} << a + "\n" + b + "\n"
                                                  << NumberList{a, b};
    QTest::addRow("LF-only file of one line") << NumberList{a, b} << a << NumberList{b};
    QTest::addRow("empty lines dropped") << NumberList{a, b} << "\r\n\r\n" + b + "\r\n\r\n"
                                         << NumberList{a};
    QTest::addRow("lines that are not valid numbers ignored")
        << NumberList{invalid, a, "12345", a + " "} << invalid + "\r\n12345\r\n" + a + " \r\n"
        << NumberList{invalid, a, "12345", a + " "};
    QTest::addRow("stray CR keeps a line invalid")
        << NumberList{a, b} << a + "\r\r\n" + b << NumberList{a};
}

void TestListOps::filtNum()
{
    QFETCH(NumberList, list);
    QFETCH(QString, filter);
    QFETCH(NumberList, expected);
    ListOps::filtNum(list, filter);
    QCOMPARE(list, expected);
}

QTEST_APPLESS_MAIN(TestListOps)
#include "test_listops.moc"
