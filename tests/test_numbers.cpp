/*
 * Tests the number rules called without a plan argument, holding validity, searching and
 * extraction to the QRegExp patterns in NumberPatterns through fixed rows, exhaustive prefixes and
 * seeded random text. Whole-line import splits on CRLF only, and the flag string given to
 * importNumbers chooses between it and extraction. The carrier prefix tables must answer as the
 * carrier patterns do. The list model lays numbers out column by column from its own copy, and
 * saving a number file renames it with its count.
 */
#include <QRegExp>
#include <QTemporaryDir>
#include <QtTest>

#include "FileHelpers.h"
#include "Gbk.h"
#include "ImportOps.h"
#include "NumModel.h"
#include "NumberFile.h"
#include "NumberPatterns.h"

// Numbers, patterns, import and extraction, the list model and number files.
class TestNumbers : public QObject
{
    Q_OBJECT

private:
    // The reference: the pattern as written, run through QRegExp.
    static NumberList extractWithRegExp(const QString& text)
    {
        QRegExp rx(NumberPatterns::numberSearch);
        NumberList found;
        int pos = rx.indexIn(text, 0);
        while (pos != -1) {
            found.append(rx.cap(0));
            // Resumes eleven characters after the match start, so matches never overlap and
            // "1380013800013900139000" yields two numbers.
            pos = rx.indexIn(text, pos + 11);
        }
        return found;
    }

private slots:
    // Import times itself on the debug output; thousands of calls here would drown the log.
    void initTestCase() { QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false")); }
    void validNumber_data();
    void validNumber();
    void validMatcherEqualsPatternOverPrefixes();
    void matchersEqualPatternsOnRandomText();
    void extraction_data();
    void extraction();
    void wholeLineImport_data();
    void wholeLineImport();
    void importModeFollowsPickupFlag();
    void carrierPatterns_data();
    void carrierPatterns();
    void carrierPrefixTablesEqualPatterns();
    void modelGeometry_data();
    void modelGeometry();
    void modelIsSnapshot();
    void saveNumberFile_data();
    void saveNumberFile();
};

void TestNumbers::validNumber_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("valid");
    // 146, 154, 181 and 184 are rejected here while 183 is accepted. The rows with a trailing
    // space, a newline or the 86 prefix show that the pattern must cover the whole entry.
    QTest::newRow("138") << "13800138000" << true;
    QTest::newRow("145") << "14512345678" << true;
    QTest::newRow("147") << "14712345678" << true;
    QTest::newRow("146") << "14612345678" << false;
    QTest::newRow("154") << "15412345678" << false;
    QTest::newRow("181") << "18112345678" << false;
    QTest::newRow("184") << "18412345678" << false;
    QTest::newRow("183") << "18312345678" << true;
    QTest::newRow("twelve digits") << "138001380001" << false;
    QTest::newRow("ten digits") << "1380013800" << false;
    QTest::newRow("trailing space") << "13800138000 " << false;
    QTest::newRow("country code") << "8613800138000" << false;
    QTest::newRow("trailing newline") << "13800138000\n" << false;
    QTest::newRow("empty") << "" << false;
    // QRegExp's \d is any Unicode decimal digit, so full-width digits after "13" count.
    QTest::newRow("full-width tail") << QStringLiteral("13８００１３８０００") << true;
    QTest::newRow("full-width head") << QStringLiteral("１3800138000") << false;
}

void TestNumbers::validNumber()
{
    QFETCH(QString, entry);
    QFETCH(bool, valid);
    QCOMPARE(NumberPatterns::isValidNumber(entry), valid);
    // Both the matcher and the pattern itself are held to each row.
    QCOMPARE(QRegExp(NumberPatterns::validNumber).indexIn(entry) != -1, valid);
}

void TestNumbers::validMatcherEqualsPatternOverPrefixes()
{
    // Every three- and four-digit prefix, padded to ten, eleven and twelve characters.
    QRegExp rx(NumberPatterns::validNumber);
    QRegExp search(NumberPatterns::numberSearch);
    int checked = 0;
    // Zero-padded prefixes such as "007" and "0123" are filled with '7' to 10, 11 and 12
    // characters. That gives (1000 + 10000) × 3 = 33000 entries, the count asserted at the end.
    for (int digits = 3; digits <= 4; ++digits) {
        const int limit = digits == 3 ? 1000 : 10000;
        for (int p = 0; p < limit; ++p) {
            const QString prefix = QStringLiteral("%1").arg(p, digits, 10, QLatin1Char('0'));
            for (int length : {10, 11, 12}) {
                const QString entry = prefix + QString(length - digits, QLatin1Char('7'));
                const bool expected = rx.indexIn(entry) != -1;
                if (NumberPatterns::isValidNumber(entry) != expected)
                    QFAIL(qPrintable(QStringLiteral("valid-number mismatch for ") + entry));
                // indexOfNumber must report the same first position as the search pattern,
                // including -1 when nothing is found.
                if (NumberPatterns::indexOfNumber(entry, 0) != search.indexIn(entry, 0))
                    QFAIL(qPrintable(QStringLiteral("search mismatch for ") + entry));
                ++checked;
            }
        }
    }
    QCOMPARE(checked, 33000);
}

void TestNumbers::matchersEqualPatternsOnRandomText()
{
    // Text built from the characters that matter: the leading digits, other digits,
    // Unicode digits, separators and line ends.
    const QString alphabet = QStringLiteral("1111333455788029 \r\nax８٣中-");
    QRegExp valid(NumberPatterns::validNumber);
    QRandomGenerator random(20261212);
    for (int round = 0; round < 20000; ++round) {
        const int length = random.bounded(60);
        QString text;
        for (int i = 0; i < length; ++i)
            text += alphabet.at(random.bounded(alphabet.size()));
        QCOMPARE(ImportOps::extractNumbers(text), extractWithRegExp(text));
        // Takes the first 11 or 12 characters, or fewer when the text is short, so validity also
        // sees heads that are too long or too short.
        const QString head = text.left(11 + random.bounded(2));
        if (NumberPatterns::isValidNumber(head) != (valid.indexIn(head) != -1))
            QFAIL(qPrintable(QStringLiteral("valid-number mismatch for ") + head));
    }
    // Runs of candidate digits, where matches overlap and resumption matters.
    for (int round = 0; round < 5000; ++round) {
        QString text;
        // 11 to 50 characters drawn only from 1, 3, 4, 5 and 8, where many windows start with a
        // valid prefix and the point at which the search resumes decides the result.
        const int length = 11 + random.bounded(40);
        for (int i = 0; i < length; ++i)
            text += QLatin1Char("13458"[random.bounded(5)]);
        QCOMPARE(ImportOps::extractNumbers(text), extractWithRegExp(text));
    }
}

void TestNumbers::extraction_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("numbers");
    QTest::newRow("two glued numbers")
        << "1380013800013900139000" << QStringList{"13800138000", "13900139000"};
    QTest::newRow("no numbers") << "abc" << QStringList{};
    // The search is not anchored on digit boundaries, so a leading zero or an 86 before a number
    // still yields the number.
    QTest::newRow("leading zero") << "tel:013800138000x" << QStringList{"13800138000"};
    QTest::newRow("trailing space") << "13800138000 " << QStringList{"13800138000"};
    QTest::newRow("country code") << "8613800138000" << QStringList{"13800138000"};
    QTest::newRow("duplicates stay")
        << "13800138000,13800138000" << QStringList{"13800138000", "13800138000"};
    QTest::newRow("running Chinese text")
        << QStringLiteral("联系人张三电话18612345678，备用15912345678。")
        << QStringList{"18612345678", "15912345678"};
    QTest::newRow("too short") << "1380013800" << QStringList{};
    // The invalid 154 number is passed over and the 138 number after it is found.
    QTest::newRow("invalid block then valid")
        << "1541234567813800138000" << QStringList{"13800138000"};
}

void TestNumbers::extraction()
{
    QFETCH(QString, text);
    QFETCH(QStringList, numbers);
    QCOMPARE(ImportOps::extractNumbers(text), numbers);
}

void TestNumbers::wholeLineImport_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("numbers");
    QTest::newRow("CR LF lines") << "13800138000\r\n14512345678\r\n"
                                 << QStringList{"13800138000", "14512345678"};
    QTest::newRow("no final line end") << "13800138000" << QStringList{"13800138000"};
    // Only CRLF separates lines, so LF-only text is one 23-character part and fails.
    QTest::newRow("LF only is one part") << "13800138000\n13900139000\n" << QStringList{};
    QTest::newRow("trailing space skipped") << "13800138000 \r\n13900139000\r\n"
                                            << QStringList{"13900139000"};
    QTest::newRow("country code skipped") << "8613800138000\r\n" << QStringList{};
    QTest::newRow("empty lines dropped") << "\r\n\r\n13800138000\r\n\r\n"
                                         << QStringList{"13800138000"};
    QTest::newRow("duplicates stay") << "13800138000\r\n13800138000\r\n"
                                     << QStringList{"13800138000", "13800138000"};
    // The first part keeps its stray CR, "13800138000\r", and is rejected.
    QTest::newRow("stray CR") << "13800138000\r\r\n13900139000" << QStringList{"13900139000"};
    QTest::newRow("empty text") << "" << QStringList{};
}

void TestNumbers::wholeLineImport()
{
    QFETCH(QString, text);
    QFETCH(QStringList, numbers);
    QCOMPARE(ImportOps::importWholeLines(text), numbers);
    // The reference: split, drop empty parts, keep what the pattern accepts.
    QRegExp rx(NumberPatterns::validNumber);
    QStringList expected;
    for (const QString& part : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        if (rx.indexIn(part) != -1)
            expected.append(part);
    }
    QCOMPARE(numbers, expected);
}

void TestNumbers::importModeFollowsPickupFlag()
{
    const QString text = QStringLiteral("x13800138000\r\n13900139000\r\n");
    // "false" selects whole-line import, so "x13800138000" is dropped. "true" and the empty string
    // both extract, so it is found.
    QCOMPARE(ImportOps::importNumbers(text, "false"), QStringList{"13900139000"});
    const QStringList both{"13800138000", "13900139000"};
    QCOMPARE(ImportOps::importNumbers(text, "true"), both);
    QCOMPARE(ImportOps::importNumbers(text, ""), both);
}

void TestNumbers::carrierPatterns_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("exportCarrier");
    QTest::addColumn<QString>("moveCarrier");
    QTest::newRow("183") << "18312345678"
                         << "mobile"
                         << "none";
    QTest::newRow("182") << "18212345678"
                         << "mobile"
                         << "mobile";
    QTest::newRow("147") << "14712345678"
                         << "mobile"
                         << "mobile";
    QTest::newRow("145") << "14512345678"
                         << "unicom"
                         << "unicom";
    QTest::newRow("186") << "18612345678"
                         << "unicom"
                         << "unicom";
    QTest::newRow("189") << "18912345678"
                         << "telecom"
                         << "telecom";
    QTest::newRow("153") << "15312345678"
                         << "telecom"
                         << "telecom";
    QTest::newRow("not a number prefix") << "17012345678"
                                         << "none"
                                         << "none";
}

void TestNumbers::carrierPatterns()
{
    QFETCH(QString, number);
    QFETCH(QString, exportCarrier);
    QFETCH(QString, moveCarrier);
    // Joins every pattern that matches with '+', so a number taken by two carriers would show as
    // "mobile+unicom" and fail. The mobile pattern is a parameter because export and move use
    // different ones: 183 is mobile for export but matches none for move.
    auto carrier = [&](const QString& mobile) {
        QStringList hits;
        if (QRegExp(mobile).indexIn(number) != -1)
            hits << "mobile";
        if (QRegExp(NumberPatterns::unicom).indexIn(number) != -1)
            hits << "unicom";
        if (QRegExp(NumberPatterns::telecom).indexIn(number) != -1)
            hits << "telecom";
        return hits.isEmpty() ? QStringLiteral("none") : hits.join('+');
    };
    QCOMPARE(carrier(NumberPatterns::mobileExport), exportCarrier);
    QCOMPARE(carrier(NumberPatterns::mobileMove), moveCarrier);
}

void TestNumbers::carrierPrefixTablesEqualPatterns()
{
    // Every string of up to four characters over digits and a few look-alikes, then random
    // longer text: the table answers as the pattern does.
    const QString alphabet = QStringLiteral("0123456789٣４ a");
    // Builds samples layer by layer: every string of one to three characters over the 14-character
    // alphabet, then four-character strings ending in a digit (isDigit includes ٣ and ４). That
    // makes 14 + 196 + 2744 + 32928 samples, plus the empty string.
    QStringList samples{QString()};
    QStringList layer{QString()};
    for (int length = 1; length <= 4; ++length) {
        QStringList next;
        for (const QString& head : qAsConst(layer)) {
            for (QChar c : alphabet) {
                if (length == 4 && !c.isDigit())
                    continue;
                next << head + c;
            }
        }
        samples += next;
        layer = next;
    }
    // Adds 2000 random strings of up to 14 characters, with a fixed seed.
    QRandomGenerator random(7);
    for (int i = 0; i < 2000; ++i) {
        QString text;
        for (int k = random.bounded(15); k > 0; --k)
            text += alphabet.at(random.bounded(alphabet.size()));
        samples << text;
    }
    for (const QString& pattern : {NumberPatterns::mobileExport, NumberPatterns::mobileMove,
                                   NumberPatterns::unicom, NumberPatterns::telecom}) {
        // Each shipped carrier pattern must be recognised, and its prefix table must answer
        // exactly as the regex does on every sample.
        QVERIFY(NumberPatterns::isCarrierPattern(pattern));
        const NumberPatterns::PrefixTable table = NumberPatterns::prefixTable(pattern);
        QRegExp rx(pattern);
        for (const QString& sample : qAsConst(samples)) {
            if (NumberPatterns::matchesPrefix(table, sample) != (rx.indexIn(sample) != -1))
                QFAIL(qPrintable(pattern + QStringLiteral(" differs on ") + sample));
        }
    }
    // A plain "^13" is not accepted as a carrier pattern.
    QVERIFY(!NumberPatterns::isCarrierPattern(QStringLiteral("^13")));
}

void TestNumbers::modelGeometry_data()
{
    QTest::addColumn<int>("rowsPerColumn");
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("columns");
    // The column count is entries / rowsPerColumn rounded up, so 31 entries at 15 per column give
    // 3 columns.
    QTest::newRow("empty") << 5 << 0 << 0 << 0;
    QTest::newRow("three") << 5 << 3 << 3 << 1;
    QTest::newRow("five") << 5 << 5 << 5 << 1;
    QTest::newRow("twelve") << 5 << 12 << 5 << 3;
    QTest::newRow("segments, seven") << 15 << 7 << 15 << 1;
    QTest::newRow("segments, three") << 15 << 3 << 3 << 1;
    QTest::newRow("segments, thirty-one") << 15 << 31 << 15 << 3;
}

void TestNumbers::modelGeometry()
{
    QFETCH(int, rowsPerColumn);
    QFETCH(int, entries);
    QFETCH(int, rows);
    QFETCH(int, columns);
    NumberList list;
    for (int i = 0; i < entries; ++i)
        list.append(QString::number(13800000000LL + i));
    NumModel model(rowsPerColumn, list);
    QCOMPARE(model.rowCount(), rows);
    QCOMPARE(model.columnCount(), columns);
    // Filled column by column; cells past the end are empty.
    for (int c = 0; c < columns; ++c) {
        for (int r = 0; r < rows; ++r) {
            // Positions run down each column first: with 5 rows per column, row 1 of column 2
            // holds entry 11. Cells past the last entry return an invalid QVariant.
            const int pos = c * rowsPerColumn + r;
            const QVariant cell = model.data(model.index(r, c));
            if (pos < entries)
                QCOMPARE(cell.toString(), list.at(pos));
            else
                QVERIFY(!cell.isValid());
        }
    }
    if (entries > 0)
        QVERIFY(!model.data(model.index(0, 0), Qt::EditRole).isValid());
}

void TestNumbers::modelIsSnapshot()
{
    NumberList list{"13800138000", "13900139000"};
    NumModel model(5, list);
    // Changes made after construction do not reach the model, which still shows two rows and the
    // original first number.
    list.append("13700137000");
    list[0] = "15000000000";
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.data(model.index(0, 0)).toString(), QStringLiteral("13800138000"));
}

void TestNumbers::saveNumberFile_data()
{
    QTest::addColumn<QStringList>("numbers");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expectedName");
    QTest::addColumn<bool>("result");
    QTest::addColumn<bool>("written");
    QTest::newRow("three numbers") << QStringList{"13800138000", "13900139000", "15000000000"}
                                   << "list" << QStringLiteral("list_3条.txt") << true << true;
    QTest::newRow("two numbers") << QStringList{"13800138000", "13900139000"} << "二号"
                                 << QStringLiteral("二号_2条.txt") << true << true;
    QTest::newRow("empty content")
        << QStringList{} << "none" << QStringLiteral("none_0条.txt") << true << false;
}

void TestNumbers::saveNumberFile()
{
    QFETCH(QStringList, numbers);
    QFETCH(QString, name);
    QFETCH(QString, expectedName);
    QFETCH(bool, result);
    QFETCH(bool, written);
    QTemporaryDir dir;
    // saveNumberFile takes the path by reference and rewrites it to name_count条.txt, so "list"
    // becomes "list_3条.txt".
    QString path = dir.path() + '/' + name;
    const QString content = NumberFile::block(numbers);
    // Empty content still returns true and renames the path to "none_0条.txt", but no file is
    // created.
    QCOMPARE(NumberFile::saveNumberFile(content, path), result);
    QCOMPARE(path, dir.path() + '/' + expectedName);
    QCOMPARE(QFile::exists(path), written);
    if (written) {
        QByteArray bytes;
        QVERIFY(FileHelpers::readWholeFile(path, bytes));
        // The file holds each number followed by CRLF, compared as Latin-1 bytes.
        QCOMPARE(bytes, (numbers.join("\r\n") + "\r\n").toLatin1());
    }
}

QTEST_GUILESS_MAIN(TestNumbers)
#include "test_numbers.moc"
