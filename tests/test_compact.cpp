/*
 * Randomised and table-driven Qt tests that hold NumberList, which keeps entries of eleven ASCII
 * digits as numeric codes and other texts aside, and the ListOps, MoveOps, ImportOps,
 * NumberScanner and NumberWriter paths built on it, against plain references. Seeded mt19937
 * generators feed small draw helpers that build entries, sort inputs, move criteria and byte
 * soups. Each slot gives one input to both the engine and its reference (QStringList operations,
 * QRegExp, std::sort and std::unique, or Gbk::decode followed by the text import) and compares the
 * results with QCOMPARE. The random loops report the round, criteria or bytes through qWarning and
 * stop at the first mismatch, so a fixed seed replays it.
 */
#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include <QLoggingCategory>
#include <QRegExp>
#include <QtTest>

#include "Gbk.h"
#include "ImportOps.h"
#include "ListOps.h"
#include "MoveOps.h"
#include "NumberFile.h"
#include "NumberList.h"
#include "NumberPatterns.h"
#include "NumberScanner.h"
#include "NumberWriter.h"

// The compact list and every fast path built on its codes, each held against a plain
// reference: a QStringList, QRegExp, std::sort, and decoding before scanning.
namespace {

using Random = std::mt19937;
using Code = NumberList::Code;

// Used as the exclusive upper end of drawn codes: the largest draw, plainLimit - 1 = 99999999999,
// still formats to eleven digits.
constexpr Code plainLimit = 100000000000ULL; // 10^11: every code of eleven digits is below

// ---- draws ----

int draw(Random& random, int low, int high)
{
    // Both ends are inclusive. A fresh distribution is made on each call, so all state lives in
    // the generator and the order of draws alone fixes the sequence a seed produces.
    return std::uniform_int_distribution<int>(low, high)(random);
}

Code drawCode(Random& random, Code low, Code high)
{
    // Same as draw but over the 64-bit-range Code type, which the eleven-digit limits need because
    // they exceed int.
    return std::uniform_int_distribution<Code>(low, high)(random);
}

bool chance(Random& random, int percent)
{
    // True when a draw from 1..100 falls at or below percent, so 0 never succeeds, 100 always
    // does, and 30 succeeds on 1..30.
    return draw(random, 1, 100) <= percent;
}

template <typename T> T pick(Random& random, std::initializer_list<T> from)
{
    // std::initializer_list has no operator[], so the element is reached through begin(). Each
    // call site passes a literal list with at least one element.
    return from.begin()[draw(random, 0, int(from.size()) - 1)];
}

QString pick(Random& random, const QStringList& from)
{
    // draw(0, size - 1) needs a non-empty list; callers that pick from the list under test check
    // isEmpty first.
    return from.at(draw(random, 0, from.size() - 1));
}

QString randomDigits(Random& random, int length, const char* alphabet = "0123456789")
{
    // Each character is drawn uniformly from alphabet, so an alphabet such as "0138" makes repeats
    // and mask hits frequent. A length of 0 gives an empty string.
    const int n = int(std::strlen(alphabet));
    QString out;
    for (int i = 0; i < length; ++i)
        out += QLatin1Char(alphabet[draw(random, 0, n - 1)]);
    return out;
}

// ---- entries ----

// The text of a plain code, made without the engine.
QString digitsOf(Code code)
{
    // Zero-padded to width 11, e.g. code 42 gives "00000000042"; codes below plainLimit never need
    // more than eleven characters.
    return QStringLiteral("%1").arg(code, 11, 10, QLatin1Char('0'));
}

QChar fullWidth(QChar digit)
{
    // Shifts an ASCII digit into the full-width block starting at U+FF10, e.g. '8' (0x38) becomes
    // U+FF18 '８'. Only '0'..'9' give full-width digits.
    return QChar(ushort(0xFF10 + digit.unicode() - '0'));
}

// The three-digit starts of a valid number, read off the pattern.
const QStringList& validPrefixes()
{
    // Built once, on first use. Each start 100..199 is padded with eight zeros to eleven
    // characters and kept if validNumber finds a match in it, so every number drawn later starts
    // with '1'.
    static const QStringList prefixes = [] {
        QStringList out;
        const QRegExp valid(NumberPatterns::validNumber);
        for (int p = 100; p < 200; ++p) {
            if (valid.indexIn(QString::number(p) + QStringLiteral("00000000")) != -1)
                out << QString::number(p);
        }
        return out;
    }();
    return prefixes;
}

QString randomNumber(Random& random)
{
    // A kept three-digit start plus eight random digits: always eleven ASCII digits.
    return pick(random, validPrefixes()) + randomDigits(random, 8);
}

// Some digits of a number made full-width where the pattern's \d still takes them: from the
// fourth character on, and the third after "13".
QString widened(Random& random, QString number, int percent = 30)
{
    // "13800138000" has '3' at index 1, so indexes 2..10 may widen; a number starting "15" may
    // widen only from index 3.
    const int from = number.at(1) == QLatin1Char('3') ? 2 : 3;
    for (int i = from; i < number.size(); ++i) {
        if (chance(random, percent))
            number[i] = fullWidth(number.at(i));
    }
    return number;
}

// Any entry a list meets: plain numbers, and texts of every kind the side table keeps.
QString randomEntry(Random& random)
{
    // Ten equally likely kinds. Cases 0 to 2 give eleven ASCII digits, which
    // plainOnlyForElevenAsciiDigits shows are held as codes; every other case gives a text that is
    // not plain: full-width digits, a wrong length, empty, a space, a digit from another script,
    // CJK text, or a neighbour of the ASCII digit range.
    switch (draw(random, 0, 9)) {
    case 0:
    case 1:
        return randomNumber(random);
    case 2: // eleven ASCII digits are plain whatever they say
        return chance(random, 50)
                   ? QString(pick(random, {"00000000000", "99999999999", "00000000001"}))
                   : randomDigits(random, 11);
    case 3:
        return widened(random, randomNumber(random), 40);
    case 4:
        // None of these lengths is eleven, so the result never counts as plain even though it
        // holds only ASCII digits.
        return randomDigits(random, pick(random, {0, 1, 10, 12, 19}));
    case 5:
        return QString();
    case 6: {
        const QString number = randomNumber(random);
        return pick(random,
                    {number + QLatin1Char(' '), QLatin1Char(' ') + number,
                     number.left(3) + QLatin1Char(' ') + number.mid(3), QStringLiteral(" ")});
    }
    case 7: { // a decimal digit from another script
        QString number = randomNumber(random);
        // Any of the eleven positions, the leading '1' included, may take U+0663.
        number[draw(random, 0, 10)] = QChar(0x0663);
        return number;
    }
    case 8:
        return pick(random,
                    {QStringLiteral("中国移动"), QStringLiteral("号码"), QStringLiteral("abc")});
    default: // a neighbour of '0'..'9' among the digits
        QString number = randomNumber(random);
        // '/' sits just below '0' and ':' just above '9' in ASCII, so a digit range test that is
        // one off at either end would take the text as plain.
        number[draw(random, 0, 10)] = pick(random, {QLatin1Char('/'), QLatin1Char(':')});
        return number;
    }
}

// ---- the list model ----

// a == b on the string lists themselves: the plain operator is ambiguous beside the list's own.
bool sameTexts(const QStringList& a, const QStringList& b)
{
    // Size first, then element by element; std::equal alone would read past the end of a shorter
    // b.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

// Everything a reader sees of list is what mirror shows.
void compareToMirror(const NumberList& list, const QStringList& mirror, const QStringList& probes)
{
    // Covers every read path: size, emptiness, conversion, join, both operand orders of == and !=
    // with a QStringList, iteration, first, last, indexing and contains.
    QCOMPARE(list.size(), mirror.size());
    QCOMPARE(list.isEmpty(), mirror.isEmpty());
    QCOMPARE(list.toStringList(), mirror);
    QCOMPARE(list.join(QLatin1Char('\n')), mirror.join(QLatin1Char('\n')));
    QVERIFY(list == mirror);
    QVERIFY(mirror == list);
    QVERIFY(!(list != mirror));
    int i = 0;
    for (const QString& entry : list)
        QCOMPARE(entry, mirror.at(i++));
    if (!mirror.isEmpty()) {
        QCOMPARE(list.first(), mirror.first());
        QCOMPARE(list.last(), mirror.last());
        // The middle entry: for five entries, index 5 / 2 = 2.
        QCOMPARE(list[mirror.size() / 2], mirror.at(mirror.size() / 2));
    }
    for (const QString& probe : probes)
        QCOMPARE(list.contains(probe), mirror.contains(probe));
}

// A copy changed through one of the mutating paths, the original alone; then the reverse.
void checkCopyOnWrite(NumberList& list, QStringList& mirror, const QString& entry, Random& random)
{
    // The copy starts out sharing the original's data; each case below changes only the copy, so
    // the original must stay equal to mirror afterwards.
    NumberList copy = list;
    QStringList expected = mirror;
    switch (draw(random, 0, 5)) {
    case 0:
        copy.append(entry);
        expected.append(entry);
        break;
    case 1: {
        const int n = draw(random, 0, expected.size());
        copy.truncate(n);
        // mid(0, n) models truncate; n may equal the size, which leaves the list unchanged.
        expected = expected.mid(0, n);
        break;
    }
    case 2:
        ListOps::sortNum(copy);
        // sortNum must order entries exactly as std::sort orders the QString texts, plain codes
        // and side texts together.
        std::sort(expected.begin(), expected.end());
        break;
    case 3:
        ListOps::repeatFilter(copy);
        std::sort(expected.begin(), expected.end());
        // repeatFilter is modelled as a sort followed by removing adjacent duplicates.
        expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
        break;
    case 4: {
        // Writing through the raw code array must not reach the original, whose codes the copy
        // shared before this call.
        Code* codes = copy.mutableCodes();
        std::reverse(codes, codes + copy.size());
        std::reverse(expected.begin(), expected.end());
        break;
    }
    default:
        copy.squeeze();
        // Squeezing the copy and then appending the original to it must leave the original as it
        // was.
        copy.append(list);
        expected += mirror;
        break;
    }
    compareToMirror(list, mirror, {entry});
    compareToMirror(copy, expected, {entry});
    // The reverse direction: changing the original after the copy was taken must not show in the
    // copy.
    list.append(entry);
    mirror.append(entry);
    compareToMirror(copy, expected, {entry});
}

// ---- sorting ----

enum Spread { AllEqual, Narrow, Mobile, Full, LeadingZeros, Skewed, SpreadCount };

// Indexed by Spread to label data rows; SpreadCount sizes the array, so every spread needs a name
// here.
const char* const spreadNames[SpreadCount] = {"all equal", "narrow",        "mobile",
                                              "full",      "leading zeros", "skewed"};

// size entries: plain codes of the spread, and `sides` side entries drawn from three texts, so
// that each comes several times.
QStringList sortInput(int size, int spread, int sides)
{
    // The seed comes from the row's own parameters, so a row builds the same input on every run
    // and the sort and repeat-filter rows see identical lists; e.g. size 65, Narrow (1), 9 sides
    // gives 65*31 + 7 + 9 = 2031.
    Random random(Random::result_type(size * 31 + spread * 7 + sides));
    // Leaves room below plainLimit for Narrow's offset of up to 300.
    const Code base = drawCode(random, 0, plainLimit - 1000);
    QStringList texts;
    texts.reserve(size);
    for (int i = 0; i < size - sides; ++i) {
        // AllEqual keeps base for every entry, and Skewed keeps it for about nine entries in ten.
        Code code = base;
        switch (spread) {
        case Narrow:
            code = base + drawCode(random, 0, 300);
            break;
        case Mobile:
            // Eleven-digit codes that all start with "1".
            code = drawCode(random, 13000000000ULL, 19999999999ULL);
            break;
        case Full:
            code = drawCode(random, 0, plainLimit - 1);
            break;
        case LeadingZeros:
            // Codes 0..99 format as nine or ten leading zeros, e.g. 7 gives "00000000007".
            code = drawCode(random, 0, 99);
            break;
        case Skewed:
            if (chance(random, 10))
                code = drawCode(random, 0, plainLimit - 1);
            break;
        default:
            break;
        }
        texts << digitsOf(code);
    }
    // Texts that sort before, among and after the numbers.
    QStringList sideTexts{QString(),
                          QStringLiteral("1380013800"),
                          QStringLiteral("13800138000 "),
                          QStringLiteral("13８00138000"),
                          QStringLiteral("0000000000"),
                          QStringLiteral("99999999999x"),
                          digitsOf(base).left(10) + QStringLiteral("/"),
                          QStringLiteral("\u0663"),
                          QStringLiteral("中国")};
    // Only the first three texts after the shuffle are inserted, so each row uses its own random
    // triple, and with up to nine side entries each of the three tends to recur.
    std::shuffle(sideTexts.begin(), sideTexts.end(), random);
    for (int i = 0; i < sides; ++i)
        texts.insert(draw(random, 0, texts.size()), sideTexts.at(draw(random, 0, 2)));
    return texts;
}

// ---- filtering ----

// The filter as written: each CR LF separated line that is a valid number removes the first
// occurrence of that number still in the list.
QStringList filtered(QStringList list, const QString& filterText)
{
    const QRegExp valid(NumberPatterns::validNumber);
    // Only "\r\n" separates lines, so a lone '\r' or '\n' stays inside a line and keeps it from
    // matching an entry exactly.
    for (const QString& line : filterText.split(QStringLiteral("\r\n"))) {
        // indexIn accepts a pattern match anywhere in the line, but removeOne then removes only an
        // entry equal to the whole line, and only its first occurrence.
        if (valid.indexIn(line) != -1)
            list.removeOne(line);
    }
    return list;
}

// ---- moves ----

using Step = std::function<bool(const QString&)>;

// The result of a move. Rejects are grouped by the step that rejected them: for entries a, b, c
// where the first step rejects c and the second rejects a, unselected is c, a.
struct Split
{
    QStringList selected;
    QStringList unselected;
};

// The conditions applied one after the other to what is still selected; each step's rejects
// join the unselected in list order.
Split narrowed(const QStringList& list, const std::vector<Step>& steps)
{
    // With no steps every entry stays selected and unselected stays empty.
    Split out{list, {}};
    for (const Step& accepts : steps) {
        QStringList kept;
        for (const QString& entry : qAsConst(out.selected))
            (accepts(entry) ? kept : out.unselected) << entry;
        // Later steps see only what earlier steps kept.
        out.selected = kept;
    }
    return out;
}

Step searchStep(const QString& pattern, QRegExp::PatternSyntax syntax = QRegExp::RegExp)
{
    // The step answers whatever QRegExp::indexIn reports for the pattern, including patterns such
    // as "(13" drawn by the criteria generators.
    QRegExp rx(pattern, Qt::CaseSensitive, syntax);
    // The regular expression is captured by value, so each step holds its own copy.
    return [rx](const QString& entry) mutable { return rx.indexIn(entry) != -1; };
}

// "1" and one wildcard character per digit position, "?" where the field is empty.
Split byNumReference(const QStringList& list, const QString& criteria)
{
    QStringList fields = criteria.split(QLatin1Char(','));
    // Missing fields read as empty; more than ten fields are all used.
    while (fields.size() < 10)
        fields << QString();
    QString mask = QStringLiteral("1");
    for (const QString& field : qAsConst(fields))
        mask += field.isEmpty() ? QStringLiteral("?") : field;
    // Searched with indexIn, so the mask may match inside a longer entry such as "x13800138000y".
    return narrowed(list, {searchStep(mask, QRegExp::Wildcard)});
}

// A substring, then regular expressions; empty fields set no condition.
Split byTypeReference(const QStringList& list, const QString& criteria)
{
    const QStringList fields = criteria.split(QLatin1Char(','));
    std::vector<Step> steps;
    // split always returns at least one field, so at(0) exists even for empty criteria.
    const QString needle = fields.at(0);
    if (!needle.isEmpty())
        steps.push_back([needle](const QString& entry) { return entry.contains(needle); });
    for (int i = 1; i < fields.size(); ++i) {
        if (!fields.at(i).isEmpty())
            steps.push_back(searchStep(fields.at(i)));
    }
    return narrowed(list, steps);
}

// Three carrier expressions, then a text range when both its ends are given.
Split bySPReference(const QStringList& list, const QString& criteria)
{
    const QStringList fields = criteria.split(QLatin1Char(','));
    std::vector<Step> steps;
    for (int i = 0; i < 3; ++i) {
        // value() gives an empty string past the end, so criteria with fewer than three fields set
        // fewer carrier conditions.
        if (!fields.value(i).isEmpty())
            steps.push_back(searchStep(fields.value(i)));
    }
    const QString low = fields.value(3);
    const QString high = fields.value(4);
    // Both ends are needed; the test is an inclusive QString comparison, so when low is greater
    // than high no entry passes.
    if (!low.isEmpty() && !high.isEmpty())
        steps.push_back(
            [low, high](const QString& entry) { return low <= entry && entry <= high; });
    return narrowed(list, steps);
}

// Numbers over few digits, so that masks, substrings and ranges often hit, and side entries
// that hold such numbers in longer text, with other digits, or cut short.
QString moveEntry(Random& random)
{
    // '1', one of 3/4/5/8, any digit, then eight digits from "0138": eleven ASCII digits. Five of
    // the thirteen cases return it unchanged.
    QString number = QLatin1Char('1') + randomDigits(random, 1, "3458") + randomDigits(random, 1) +
                     randomDigits(random, 8, "0138");
    switch (draw(random, 0, 12)) {
    case 5:
        return widened(random, number);
    case 6:
        return QLatin1Char('x') + number + QLatin1Char('y');
    case 7:
        // Any prefix up to ten characters, the empty one included.
        return number.left(draw(random, 0, 10));
    case 8:
        // Twelve to fourteen digits, so the number runs on and is no longer plain.
        return number + randomDigits(random, draw(random, 1, 3), "0138");
    case 9:
        // Positions 1..10 only, so the leading '1' that masks require stays.
        number[draw(random, 1, 10)] = QChar(0x0663);
        return number;
    case 10:
        return number.left(3) + QStringLiteral("中国移动");
    case 11:
        // Texts holding wildcard characters, a lone space, and a full-width digit after a plain
        // start.
        return pick(random, {QString(), QStringLiteral(" "), QStringLiteral("1?3*"),
                             QStringLiteral("13８")});
    case 12: // plain, but not starting with "1"
        // Rotates the first digit to the end, e.g. "13800138000" becomes "38001380001".
        return number.mid(1) + number.left(1);
    default:
        return number;
    }
}

QStringList moveList(Random& random)
{
    // Twenty distinct draws form the pool; up to forty picks from it make duplicates common, so
    // moves must keep repeats in order.
    QStringList pool;
    for (int i = 0; i < 20; ++i)
        pool << moveEntry(random);
    QStringList list;
    for (int i = draw(random, 0, 40); i > 0; --i)
        list << pick(random, pool);
    return list;
}

// Ten digit fields; half of the masks are read off an entry, so that they select something.
QString randomMask(Random& random, const QStringList& list)
{
    // With an empty list the model is empty, so fields read off it are all empty.
    const QString model = list.isEmpty() ? QString() : pick(random, list);
    const bool fromEntry = chance(random, 50);
    // Mostly ten fields; otherwise 0 to 12, so byNumReference's padding and its use of extra
    // fields are both exercised.
    const int count = chance(random, 85) ? 10 : draw(random, 0, 12);
    QStringList fields;
    for (int i = 0; i < count; ++i) {
        QString field;
        if (fromEntry) {
            // Field i stands for character i + 1, because the mask always starts with a literal
            // "1"; for model "13800138000", field 0 may be '3'.
            if (i + 1 < model.size() && chance(random, 40))
                field = model.at(i + 1);
        } else if (chance(random, 35)) {
            field = randomDigits(random, 1, "0138");
        } else if (chance(random, 5)) {
            // Wildcard syntax, a character class, two characters in one field, a full-width digit,
            // an unclosed bracket and a foreign digit.
            field = pick(random, {QStringLiteral("?"), QStringLiteral("*"), QStringLiteral("[38]"),
                                  QStringLiteral("38"), QStringLiteral("８"), QStringLiteral("["),
                                  QStringLiteral("\u0663")});
        }
        fields << field;
    }
    return fields.join(QLatin1Char(','));
}

const QStringList& expressionPool()
{
    // The empty string sets no condition in byTypeReference; the others include the program's
    // carrier patterns and texts with unbalanced parentheses or braces.
    static const QStringList pool{QString(),
                                  QStringLiteral("8{3}"),
                                  QStringLiteral("([0-9])\\1{2}"),
                                  QStringLiteral("^13"),
                                  QStringLiteral("8$"),
                                  QStringLiteral("(13"),
                                  QStringLiteral("\\d{2"),
                                  QStringLiteral("3}"),
                                  QStringLiteral("８"),
                                  QStringLiteral("\\d{11}"),
                                  QStringLiteral("^1[38]"),
                                  QStringLiteral("^13[4-9]"),
                                  NumberPatterns::mobileMove,
                                  NumberPatterns::mobileExport,
                                  NumberPatterns::unicom,
                                  NumberPatterns::telecom};
    return pool;
}

QString randomTypeCriteria(Random& random, const QStringList& list)
{
    QString needle;
    // Case 0 leaves no substring condition; cases 1 and 2 cut one from an entry, so it usually
    // selects something.
    switch (draw(random, 0, 4)) {
    case 1:
    case 2: {
        const QString entry = list.isEmpty() ? QString() : pick(random, list);
        if (!entry.isEmpty())
            needle = entry.mid(draw(random, 0, entry.size() - 1), draw(random, 1, 4));
        break;
    }
    case 3:
        needle = randomDigits(random, draw(random, 1, 3), "0138");
        break;
    case 4:
        needle = pick(random, {QStringLiteral("８"), QStringLiteral("中国"), QStringLiteral("x13"),
                               QStringLiteral("138001380001380"), QStringLiteral("?")});
        break;
    default:
        break;
    }
    QStringList fields{needle};
    // Zero to three expression fields; an empty one drawn from the pool adds no step.
    for (int i = draw(random, 0, 3); i > 0; --i)
        fields << pick(random, expressionPool());
    return fields.join(QLatin1Char(','));
}

QString randomSPCriteria(Random& random, const QStringList& list)
{
    QStringList fields;
    for (int i = 0; i < 3; ++i) {
        // Each of the three carrier fields is left empty half the time.
        fields << (chance(random, 50)
                       ? QString()
                       : pick(random, {NumberPatterns::mobileMove, NumberPatterns::mobileExport,
                                       NumberPatterns::unicom, NumberPatterns::telecom,
                                       QStringLiteral("^13"), QStringLiteral("^13["),
                                       QStringLiteral("8$")}));
    }
    // Range ends plain or not, mostly taken from the list so that the range holds entries.
    const auto bound = [&]() -> QString {
        switch (draw(random, 0, 4)) {
        case 0:
            return QString();
        case 1:
        case 2:
            return list.isEmpty() ? QString() : pick(random, list);
        case 3:
            return moveEntry(random);
        default:
            return pick(random, {QStringLiteral("138"), QStringLiteral("13800000000 "),
                                 QStringLiteral("13８"), QStringLiteral("2")});
        }
    };
    QString low = bound();
    QString high = bound();
    // Ends that arrive reversed are mostly swapped, so most ranges hold entries while some stay
    // empty.
    if (high < low && chance(random, 80))
        std::swap(low, high);
    fields << low << high;
    // Sometimes fewer fields: the missing ones read as empty.
    return fields.mid(0, chance(random, 85) ? 5 : draw(random, 0, 5)).join(QLatin1Char(','));
}

using Move = MoveOps::MoveResult (*)(const NumberList&, const QString&, MoveOps::Stop, bool);

// The move against the reference, with and without the unselected entries kept.
void compareMove(Move move, const QStringList& texts, const QString& criteria,
                 const Split& expected)
{
    // The same texts go to the engine, which must leave them unchanged.
    const NumberList list(texts);
    // nullptr for the MoveOps::Stop argument; true asks for the unselected entries as well.
    const MoveOps::MoveResult result = move(list, criteria, nullptr, true);
    QCOMPARE(result.selected.toStringList(), expected.selected);
    QCOMPARE(result.unselected.toStringList(), expected.unselected);
    // The parts may know side texts they do not hold.
    for (const QString& entry : texts) {
        // Checked for every input text, so a part must answer false for side texts it does not
        // hold.
        QCOMPARE(result.selected.contains(entry), expected.selected.contains(entry));
        QCOMPARE(result.unselected.contains(entry), expected.unselected.contains(entry));
    }
    // Without the unselected part the selection must be the same and nothing else may be returned.
    const MoveOps::MoveResult selectedOnly = move(list, criteria, nullptr, false);
    QCOMPARE(selectedOnly.selected.toStringList(), expected.selected);
    QVERIFY(selectedOnly.unselected.isEmpty());
    QCOMPARE(list.toStringList(), texts);
}

// ---- import ----

// One piece of the bytes an import meets.
QByteArray soupToken(Random& random)
{
    // Sixteen cases: numbers plain or GBK-encoded with full-width digits, line breaks of every
    // kind, CJK text, stray bytes, runs of digits that are too short or too long, and lead bytes
    // inside numbers.
    switch (draw(random, 0, 15)) {
    case 0:
    case 1:
        return randomNumber(random).toLatin1();
    case 2:
        // Full-width digits take two bytes each in GBK, so the number is longer than eleven bytes.
        return Gbk::encode(widened(random, randomNumber(random)));
    case 3: { // a full-width digit anywhere, also where the pattern refuses it
        QString number = randomNumber(random);
        const int i = draw(random, 0, 10);
        number[i] = fullWidth(number.at(i));
        return Gbk::encode(number);
    }
    case 4:
    case 5:
        // "\r\n" is listed twice, giving it twice the weight of each other break.
        return pick(random, {"\r\n", "\r\n", "\r", "\n", "\r\r\n", "\n\r"});
    case 6:
        return Gbk::encode(pick(random, {QStringLiteral("中"), QStringLiteral("国移动"),
                                         QStringLiteral("号码"), QStringLiteral("导入文件提取")}));
    case 7: // a lone lead byte
        return QByteArray(1, char(draw(random, 0x81, 0xFE))) +
               pick(random, {"0", "1", "3", "\r", "\n", "\r\n", "13800138000"});
    case 8:
        // A single byte: 0x80, 0xFF or NUL.
        return QByteArray(1, char(pick(random, {0x80, 0xFF, 0x00})));
    case 9: // a run of 10 to 13 digits from a number's start
        // Ten to thirteen characters from a number followed by two more digits; only a length of
        // eleven gives a plain number.
        return (randomNumber(random) + randomDigits(random, 2))
            .left(draw(random, 10, 13))
            .toLatin1();
    case 10: // a few digits, or eleven from a start no number has
        // Mostly one to three digits; otherwise '1' and ten random digits, whose start may be one
        // validNumber refuses.
        return chance(random, 70) ? randomDigits(random, draw(random, 1, 3)).toLatin1()
                                  : (QLatin1Char('1') + randomDigits(random, 10)).toLatin1();
    case 11:
        return QByteArray(1, char(draw(random, 0, 255)));
    case 12:
        return chance(random, 50)
                   ? Gbk::encode(QString(fullWidth(QLatin1Char(char('0' + draw(random, 0, 9))))))
                   : QByteArray("\xA3") + char(draw(random, 0, 255));
    case 13:
        return pick(random, {" ", "a", "x1"});
    case 14: { // a lone lead byte inside a number
        const QByteArray number = randomNumber(random).toLatin1();
        const int at = draw(random, 1, 10);
        // The lead byte goes after 1..10 digits, splitting the number in two.
        return number.left(at) + char(draw(random, 0x81, 0xFE)) + number.mid(at);
    }
    default:
        return "\r\n";
    }
}

QByteArray byteSoup(Random& random, int tokens)
{
    // Half the inputs mostly in lines, as number files are.
    const int lineBreaks = chance(random, 50) ? 40 : 0;
    QByteArray bytes;
    for (int i = 0; i < tokens; ++i) {
        bytes += soupToken(random);
        if (chance(random, lineBreaks))
            bytes += "\r\n";
    }
    // How the input ends: a lone lead byte, or part of a number, perhaps half a character.
    switch (draw(random, 0, 3)) {
    case 0:
        bytes += char(draw(random, 0x81, 0xFE));
        break;
    case 1:
        // The first 1..21 bytes of an encoded number, which may cut a two-byte character in half.
        bytes += Gbk::encode(widened(random, randomNumber(random))).left(draw(random, 1, 21));
        break;
    default:
        break;
    }
    return bytes;
}

// What an import of bytes must give: the text scans over the decoded bytes.
QStringList decodedImport(const QByteArray& bytes, bool pickup)
{
    // The reference decodes all bytes first, then runs the text import; importBytes must give the
    // same entries from the raw bytes.
    const QString text = Gbk::decode(bytes);
    // pickup selects ImportOps::extractNumbers; otherwise ImportOps::importWholeLines is used.
    return (pickup ? ImportOps::extractNumbers(text) : ImportOps::importWholeLines(text))
        .toStringList();
}

void compareImport(const QByteArray& bytes)
{
    // Both import modes are compared for the same bytes.
    for (const bool pickup : {false, true})
        QCOMPARE(ImportOps::importBytes(bytes, pickup).toStringList(),
                 decodedImport(bytes, pickup));
}

// bytes through scanAll, each read handing out 1 to maxChunk bytes and never reading across a
// split point.
void scanInChunks(const QByteArray& bytes, bool pickup, Random& random, int maxChunk,
                  const std::vector<int>& splits, QStringList& found)
{
    NumberList list;
    // The scanner appends what it finds to list, which is read once scanAll returns.
    NumberScanner scanner(pickup, list);
    int at = 0;
    const bool ok = scanner.scanAll([&](char* data, std::size_t size) -> long long {
        // At most maxChunk, the scanner's buffer size and the bytes left; once every byte is
        // handed out this is 0, which scanAll must take as the end of input.
        int n = std::min({draw(random, 1, maxChunk), int(size), bytes.size() - at});
        // A read never crosses a split: at 95 with a split at 100 and a draw of 40, only 5 bytes
        // are returned.
        for (const int split : splits) {
            if (at < split)
                n = std::min(n, split - at);
        }
        std::memcpy(data, bytes.constData() + at, std::size_t(n));
        at += n;
        return n;
    });
    QVERIFY(ok);
    // The scanner must have read to the end and not stopped early.
    QCOMPARE(at, bytes.size());
    found = list.toStringList();
}

// ---- writing ----

void compareWriter(const NumberList& list)
{
    // The default output must equal the GBK encoding of NumberFile::block.
    QCOMPARE(NumberWriter::bytes(list), Gbk::encode(NumberFile::block(list)));
    QString lfLines;
    for (const QString& entry : list)
        lfLines += entry + QLatin1Char('\n');
    // With false, each entry, the last one included, is followed by '\n'.
    QCOMPARE(NumberWriter::bytes(list, false), Gbk::encode(lfLines));
    // textLength reports the block's QString length, without encoding it.
    QCOMPARE(NumberWriter::textLength(list), qint64(NumberFile::block(list).size()));
}

} // namespace

// QtTest runs the private slots in declaration order; each _data slot supplies the rows of the
// slot that follows it.
class TestCompact : public QObject
{
    Q_OBJECT

private slots:
    // Import times itself on the debug output; thousands of calls here would drown the log.
    void initTestCase() { QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false")); }
    void listBehavesAsStringList();
    void midMatchesStringList_data();
    void midMatchesStringList();
    void sortNumMatchesStringSort_data();
    void sortNumMatchesStringSort();
    // Reuses the sort rows, so repeatFilter sees the same inputs as sortNum.
    void repeatFilterMatchesSortUnique_data() { sortNumMatchesStringSort_data(); }
    void repeatFilterMatchesSortUnique();
    void filtNumMatchesLineByLineRemoval();
    void moveByNumMatchesWildcardSearch();
    void moveByTypeMatchesStepwiseNarrowing();
    void moveBySPMatchesStepwiseNarrowing();
    void importBytesMatchesDecodedText();
    void importBytesOnEveryBytePair();
    void scanAllIgnoresChunkBoundaries();
    void scanAllLongLine();
    void writerMatchesEncodedBlock();
    void writerOnTextOutsideGbk_data();
    void writerOnTextOutsideGbk();
    void plainCodeRoundTrip();
    void plainOnlyForElevenAsciiDigits_data();
    void plainOnlyForElevenAsciiDigits();
};

// Random operations on two lists, each mirrored by a QStringList and compared after every step.
void TestCompact::listBehavesAsStringList()
{
    // 120 rounds of 60 steps, each round with a fresh pool of sixteen entries.
    Random random(11);
    for (int round = 0; round < 120; ++round) {
        QStringList pool;
        for (int i = 0; i < 16; ++i)
            pool << randomEntry(random);
        NumberList lists[2];
        QStringList mirrors[2];
        for (int step = 0; step < 60; ++step) {
            // w selects the list that is changed; the other one serves as the second operand.
            const int w = draw(random, 0, 1);
            NumberList& list = lists[w];
            QStringList& mirror = mirrors[w];
            NumberList& other = lists[1 - w];
            QStringList& otherMirror = mirrors[1 - w];
            // Operations that can double a list run only below 200 entries, so repeated appends
            // cannot grow without bound.
            const bool growing = mirror.size() < 200;
            const QString entry = pick(random, pool);
            const int op = draw(random, 0, 12);
            switch (op) {
            case 0:
                list.append(entry);
                mirror.append(entry);
                break;
            case 1:
                list << entry;
                mirror << entry;
                break;
            case 2: { // a view into longer text
                const QString longer = entry + QStringLiteral("13800138000");
                // The list must copy just the view's characters, not the longer string behind it.
                list.append(QStringView(longer).left(entry.size()));
                mirror.append(entry);
                break;
            }
            case 3:
                if (growing) {
                    list += other;
                    mirror += otherMirror;
                }
                break;
            case 4:
                if (growing) {
                    list = list + other;
                    mirror = mirror + otherMirror;
                }
                break;
            case 5:
                if (growing) {
                    list.append(list);
                    // The mirror appends a separate copy of itself while the list appends itself
                    // directly.
                    mirror += QStringList(mirror);
                }
                break;
            case 6: {
                // Positions and lengths from -3 to size + 2, so mid gets negative and out-of-range
                // arguments.
                const int pos = draw(random, -3, mirror.size() + 2);
                const int length = draw(random, -3, mirror.size() + 2);
                list = list.mid(pos, length);
                mirror = mirror.mid(pos, length);
                break;
            }
            case 7: {
                // Up to size + 1, so truncate is also asked to keep more entries than exist.
                const int n = draw(random, 0, mirror.size() + 1);
                list.truncate(n);
                mirror = mirror.mid(0, n);
                break;
            }
            case 8:
                list.clear();
                mirror.clear();
                break;
            case 9:
                // squeeze must change nothing a reader sees, so the mirror is left alone.
                list.squeeze();
                break;
            case 10: { // equal entries under other side codes
                // The pool is first fed in reverse and then dropped, so the texts appended next
                // may carry other side codes than in list; equality must still follow the texts.
                NumberList fresh;
                for (int i = pool.size() - 1; i >= 0; --i)
                    fresh.append(pool.at(i));
                fresh.truncate(0);
                for (const QString& text : qAsConst(mirror))
                    fresh.append(text);
                other = fresh;
                otherMirror = mirror;
                break;
            }
            case 11:
                // Plain assignment; the next changes to either list must not show in the other.
                other = list;
                otherMirror = mirror;
                break;
            default:
                // Only op 12 reaches here.
                checkCopyOnWrite(list, mirror, entry, random);
                break;
            }
            // Two probes from the pool and one fresh entry that may be in neither list.
            const QStringList probes{pick(random, pool), pick(random, pool), randomEntry(random)};
            compareToMirror(lists[0], mirrors[0], probes);
            compareToMirror(lists[1], mirrors[1], probes);
            const bool same = sameTexts(mirrors[0], mirrors[1]);
            // Comparing the two lists must agree with comparing their mirrors text by text.
            QCOMPARE(lists[0] == lists[1], same);
            QCOMPARE(lists[0] != lists[1], !same);
            if (QTest::currentTestFailed()) {
                qWarning("round %d, step %d, operation %d", round, step, op);
                return;
            }
        }
    }
}

void TestCompact::midMatchesStringList_data()
{
    QTest::addColumn<int>("pos");
    QTest::addColumn<int>("length");
    // On a list of five entries.
    const QVector<QPair<int, int>> cases{{0, -1}, {0, 5},  {0, 9},  {2, -1}, {2, 2},  {2, 0},
                                         {2, 9},  {5, -1}, {5, 1},  {6, -1}, {6, 2},  {-1, -1},
                                         {-1, 3}, {-2, 4}, {-2, 9}, {-9, 3}, {-3, 0}, {3, -4}};
    for (const auto& c : cases)
        QTest::addRow("mid(%d, %d)", c.first, c.second) << c.first << c.second;
}

void TestCompact::midMatchesStringList()
{
    QFETCH(int, pos);
    QFETCH(int, length);
    // A plain number, a full-width one, an empty text, zeros and CJK text, so mid must carry side
    // entries as well as codes.
    const QStringList texts{QStringLiteral("13800138000"), QStringLiteral("13８00138000"),
                            QString(), QStringLiteral("00000000000"), QStringLiteral("中国")};
    QCOMPARE(NumberList(texts).mid(pos, length).toStringList(), texts.mid(pos, length));
}

void TestCompact::sortNumMatchesStringSort_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("spread");
    QTest::addColumn<int>("sides");
    // Around the thresholds of the plain sort: small lists, the radix sort, the parallel one.
    for (const int size : {0, 1, 2, 63, 65, 1023, 1025, 5000, 70000}) {
        for (int spread = 0; spread < SpreadCount; ++spread) {
            QTest::addRow("%d %s", size, spreadNames[spread]) << size << spread << 0;
            if (size > 0) {
                const int sides = std::min(size, 9);
                QTest::addRow("%d %s, %d side entries", size, spreadNames[spread], sides)
                    << size << spread << sides;
            }
        }
    }
    // Large rows that only some spreads need, plus one with side entries.
    for (const int spread : {Mobile, Full, Skewed})
        QTest::addRow("300000 %s", spreadNames[spread]) << 300000 << spread << 0;
    QTest::addRow("300000 narrow, 9 side entries") << 300000 << int(Narrow) << 9;
}

void TestCompact::sortNumMatchesStringSort()
{
    QFETCH(int, size);
    QFETCH(int, spread);
    QFETCH(int, sides);
    QStringList expected = sortInput(size, spread, sides);
    // The list is built before expected is sorted, so both start from the same order.
    NumberList list(expected);
    std::sort(expected.begin(), expected.end());
    ListOps::sortNum(list);
    QCOMPARE(list.toStringList(), expected);
}

void TestCompact::repeatFilterMatchesSortUnique()
{
    QFETCH(int, size);
    QFETCH(int, spread);
    QFETCH(int, sides);
    QStringList expected = sortInput(size, spread, sides);
    NumberList list(expected);
    std::sort(expected.begin(), expected.end());
    expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
    ListOps::repeatFilter(list);
    QCOMPARE(list.toStringList(), expected);
    // Equality with a list built from the sorted texts must also hold.
    QVERIFY(list == NumberList(expected));
}

void TestCompact::filtNumMatchesLineByLineRemoval()
{
    // 600 rounds; the filter and the list are drawn from one entry set so lines often match
    // entries.
    Random random(31);
    for (int round = 0; round < 600; ++round) {
        // Now and then a long list with many distinct numbers in the filter.
        const bool large = round % 100 == 0;
        QStringList entries;
        for (int i = large ? 800 : 5; i > 0; --i)
            entries << randomNumber(random);
        // Near-copies of the first five numbers that must not be removed by the plain number:
        // widened, with a foreign digit, and with a trailing space.
        for (int i = 0; i < 5; ++i) {
            QString arabic = entries.at(i);
            // Positions 3..10, past the part that decides the number's start.
            arabic[draw(random, 3, 10)] = QChar(0x0663);
            entries << widened(random, entries.at(i), 50) << arabic
                    << entries.at(i) + QLatin1Char(' ');
        }
        // A fixed eleven-digit text, an empty entry and a ten-digit one.
        entries << QStringLiteral("14612345678") << QString() << QStringLiteral("1380013800");

        QStringList list;
        for (int i = draw(random, 0, large ? 3000 : 40); i > 0; --i)
            list << pick(random, entries);
        QStringList lines;
        for (int i = draw(random, 0, large ? 1000 : 25); i > 0; --i) {
            QString line = chance(random, 85) ? pick(random, entries) : randomNumber(random);
            switch (draw(random, 0, 9)) {
            // Once joined, the line ends in "\r\r\n", so the '\r' stays part of it.
            case 0: // a stray CR: "\r\r\n"
                line += QLatin1Char('\r');
                break;
            case 1:
                line += QLatin1Char('\n');
                break;
            case 2:
                // A '\n' at the start keeps the line from equalling any entry.
                line.prepend(QLatin1Char('\n'));
                break;
            case 3:
                line.clear();
                break;
            default:
                break;
            }
            lines << line;
        }
        QString filter = lines.join(QStringLiteral("\r\n"));
        // A trailing "\r\n" yields a final empty line, which must remove nothing.
        if (chance(random, 50))
            filter += QStringLiteral("\r\n");

        NumberList filteredList(list);
        ListOps::filtNum(filteredList, filter);
        QCOMPARE(filteredList.toStringList(), filtered(list, filter));
    }
}

void TestCompact::moveByNumMatchesWildcardSearch()
{
    Random random(41);
    for (int round = 0; round < 1500; ++round) {
        const QStringList list = moveList(random);
        const QString criteria = randomMask(random, list);
        // The same criteria drive the engine and the reference.
        compareMove(MoveOps::moveByNum, list, criteria, byNumReference(list, criteria));
        if (QTest::currentTestFailed()) {
            // The criteria alone, with the seed, are enough to replay the failing round.
            qWarning("criteria \"%s\"", qPrintable(criteria));
            return;
        }
    }
}

void TestCompact::moveByTypeMatchesStepwiseNarrowing()
{
    Random random(42);
    for (int round = 0; round < 1500; ++round) {
        const QStringList list = moveList(random);
        const QString criteria = randomTypeCriteria(random, list);
        compareMove(MoveOps::moveByType, list, criteria, byTypeReference(list, criteria));
        if (QTest::currentTestFailed()) {
            qWarning("criteria \"%s\"", qPrintable(criteria));
            return;
        }
    }
}

void TestCompact::moveBySPMatchesStepwiseNarrowing()
{
    Random random(43);
    for (int round = 0; round < 1500; ++round) {
        const QStringList list = moveList(random);
        const QString criteria = randomSPCriteria(random, list);
        compareMove(MoveOps::moveBySP, list, criteria, bySPReference(list, criteria));
        if (QTest::currentTestFailed()) {
            qWarning("criteria \"%s\"", qPrintable(criteria));
            return;
        }
    }
}

void TestCompact::importBytesMatchesDecodedText()
{
    Random random(51);
    for (int round = 0; round < 4000; ++round) {
        // Zero to forty tokens per soup, so the empty input is also tried.
        const QByteArray bytes = byteSoup(random, draw(random, 0, 40));
        compareImport(bytes);
        if (QTest::currentTestFailed()) {
            // The bytes are printed as hex because they are rarely valid text.
            qWarning("bytes %s", bytes.toHex(' ').constData());
            return;
        }
    }
}

// Every byte after every byte of 0x80 and above: the pair as a digit of a number, as the end
// of a line, right before a number and right before a line break; and the first byte alone
// after a number, before the line break.
void TestCompact::importBytesOnEveryBytePair()
{
    for (int lead = 0x80; lead <= 0xFF; ++lead) {
        // Each block opens with a number followed by the lone first byte, before the line break.
        QByteArray bytes = "13800138000" + QByteArray(1, char(lead)) + "\r\n";
        // All 256 second bytes, each placed five ways, compared as one block per first byte.
        for (int trail = 0; trail <= 0xFF; ++trail) {
            const QByteArray pair = QByteArray(1, char(lead)) + char(trail);
            bytes += "13" + pair + "00138000\r\n";
            bytes += "1380013800" + pair + "\r\n";
            bytes += pair + "13800138000" + pair + "\r\n";
            bytes += pair + "3800138000\r\n";
            bytes += pair + "\n13800138000\r\n";
        }
        compareImport(bytes);
        if (QTest::currentTestFailed()) {
            qWarning("first byte %02X", lead);
            return;
        }
    }
}

void TestCompact::scanAllIgnoresChunkBoundaries()
{
    Random random(61);
    for (int round = 0; round < 100; ++round) {
        // 300 tokens each, read in chunks of 1 to 40 bytes, in both modes.
        const QByteArray bytes = byteSoup(random, 300);
        for (const bool pickup : {false, true}) {
            QStringList found;
            scanInChunks(bytes, pickup, random, 40, {}, found);
            // Compared with the decoded reference directly, so boundaries must change nothing.
            QCOMPARE(found, decodedImport(bytes, pickup));
        }
    }
}

// A line far longer than any number streams past in pieces; the lines after it still count.
void TestCompact::scanAllLongLine()
{
    Random random(71);
    QByteArray line;
    // At least 100000 bytes of tokens, far longer than any number.
    while (line.size() < 100000)
        line += soupToken(random);
    // Repeats because one pass can make a new pair: "\r\r\n" becomes "\r\n". The long line ends up
    // holding no "\r\n".
    while (line.contains("\r\n"))
        line.replace("\r\n", "\n");
    QByteArray bytes = line + "\r\n";
    const int lineEnd = bytes.size() - 1; // between its CR and LF
    for (int i = 0; i < 20; ++i)
        bytes += Gbk::encode(widened(random, randomNumber(random))) + "\r\n";
    // The last number has no line break, so input ends inside it.
    bytes += randomNumber(random).toLatin1();

    for (const bool pickup : {false, true}) {
        const QStringList expected = decodedImport(bytes, pickup);
        // At least the twenty widened numbers and the final plain one.
        QVERIFY(expected.size() >= 21); // the lines after the long one
        QCOMPARE(ImportOps::importBytes(bytes, pickup).toStringList(), expected);
        // Reads that end just before the long line's CR, between its CR and LF, and after.
        for (int run = 0; run < 3; ++run) {
            QStringList found;
            scanInChunks(bytes, pickup, random, 40, {lineEnd}, found);
            QCOMPARE(found, expected);
            // With runs 0, 1 and 2 the split lands at lineEnd - 1, lineEnd and lineEnd + 1, and
            // reads of up to 4096 bytes carry the long line in few large pieces.
            scanInChunks(bytes, pickup, random, 4096, {lineEnd + run - 1}, found);
            QCOMPARE(found, expected);
        }
    }
}

void TestCompact::writerMatchesEncodedBlock()
{
    Random random(81);
    for (int round = 0; round < 300; ++round) {
        NumberList list;
        // Up to forty entries of every kind, so side entries and plain codes mix in one output.
        for (int i = draw(random, 0, 40); i > 0; --i)
            list.append(randomEntry(random));
        compareWriter(list);
        if (QTest::currentTestFailed())
            return;
    }
    // Past the writer's 1 MB block, with a side entry longer than a block.
    NumberList big;
    // About one entry in a hundred is a side entry; the rest are plain numbers.
    for (int i = 0; i < 120000; ++i)
        big.append(chance(random, 1) ? randomEntry(random) : randomNumber(random));
    // U+4E2D takes two bytes in GBK, so this one entry encodes to 1200000 bytes.
    big.append(QString(600000, QChar(0x4E2D)));
    big.append(randomNumber(random));
    compareWriter(big);
}

void TestCompact::writerOnTextOutsideGbk_data()
{
    // Texts GBK cannot encode; whatever Gbk::encode makes of them, the writer must give the same
    // bytes.
    QTest::addColumn<QString>("text");
    QTest::addRow("euro sign") << QStringLiteral("\u20AC");
    QTest::addRow("Arabic-Indic digit") << QStringLiteral("1\u0663");
    QTest::addRow("private use") << QStringLiteral("\uE000");
    QTest::addRow("NUL") << QString(QChar(0)) + QStringLiteral("1");
    QTest::addRow("surrogate pair") << QStringLiteral("a\U0001F600");
    QTest::addRow("lone low surrogate") << QStringLiteral("a") + QChar(0xDC00);
    QTest::addRow("lone high surrogate inside") << QString(QChar(0xD800)) + QStringLiteral("a");
    QTest::addRow("lone high surrogate at the end") << QStringLiteral("a") + QChar(0xD800);
}

// Each entry written on its own must give the bytes of the whole text.
void TestCompact::writerOnTextOutsideGbk()
{
    QFETCH(QString, text);
    // The text appears on both sides of a plain number, so its encoding at an entry's start and
    // end must match the encoding of the joined block.
    compareWriter(NumberList{text, QStringLiteral("13800138000"), text});
}

void TestCompact::plainCodeRoundTrip()
{
    Random random(91);
    // Codes at the edges: zero, one, each side of 10^8 and 10^10, a typical number, and the
    // largest.
    std::vector<Code> codes{
        0,         1,          9,           10,          99999999,      100000000,
        100000001, 9999999999, 10000000000, 13800138000, plainLimit - 1};
    for (int i = 0; i < 20000; ++i) {
        Code limit = 1;
        // A digit count of 1..11 is drawn first, so short codes with many leading zeros are as
        // common as long ones: three digits gives 0..999.
        for (int digits = draw(random, 1, 11); digits > 0; --digits)
            limit *= 10;
        codes.push_back(drawCode(random, 0, limit - 1));
    }
    for (const Code code : codes) {
        // Exactly plainLength bytes with no terminator, hence the explicit length to fromLatin1.
        char digits[NumberList::plainLength];
        NumberList::formatPlain(code, digits);
        const QString text = QString::fromLatin1(digits, NumberList::plainLength);
        QCOMPARE(text, digitsOf(code));
        QCOMPARE(NumberList::plainText(code), text);
        // All ones beforehand, so a success that leaves back unwritten fails the compare.
        Code back = ~Code(0);
        QVERIFY(NumberList::plainCode(digits, back));
        QCOMPARE(back, code);
        back = ~Code(0);
        QVERIFY(NumberList::plainCode(QStringView(text), back));
        QCOMPARE(back, code);
    }
    // Any byte but a digit at any position makes eleven bytes no code.
    for (int at = 0; at < NumberList::plainLength; ++at) {
        for (int byte = 0; byte <= 0xFF; ++byte) {
            // Each of the eleven positions takes each of the 256 byte values; only '0'..'9' keep
            // the bytes a code.
            QByteArray bytes("13800138000");
            bytes[at] = char(byte);
            // Left unset; only the return value is checked here.
            Code code;
            QCOMPARE(NumberList::plainCode(bytes.constData(), code), byte >= '0' && byte <= '9');
        }
    }
}

void TestCompact::plainOnlyForElevenAsciiDigits_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("plain");
    QTest::addRow("number") << QStringLiteral("13800138000") << true;
    QTest::addRow("zeros") << QStringLiteral("00000000000") << true;
    QTest::addRow("nines") << QStringLiteral("99999999999") << true;
    QTest::addRow("ten digits") << QStringLiteral("1380013800") << false;
    QTest::addRow("twelve digits") << QStringLiteral("138001380000") << false;
    QTest::addRow("empty") << QString() << false;
    QTest::addRow("slash") << QStringLiteral("1380013800/") << false;
    QTest::addRow("colon") << QStringLiteral(":3800138000") << false;
    QTest::addRow("full-width digit") << QStringLiteral("13８00138000") << false;
    QTest::addRow("Arabic-Indic digit") << QStringLiteral("1380013800\u0663") << false;
    // Low byte '0': a conversion that drops the high byte would take it for a digit.
    QTest::addRow("U+0130") << QStringLiteral("1380013800\u0130") << false;
    QTest::addRow("U+FF30") << QStringLiteral("\uFF303800138000") << false;
    QTest::addRow("trailing space") << QStringLiteral("13800138000 ") << false;
}

void TestCompact::plainOnlyForElevenAsciiDigits()
{
    QFETCH(QString, text);
    QFETCH(bool, plain);
    // A side entry comes first, so the text under test lands at index 1.
    NumberList list{QStringLiteral("中国")};
    list.append(text);
    // Whether the stored code is plain must agree with plainCode on the same text, and at(1) must
    // give the text back either way.
    QCOMPARE(NumberList::isPlain(list.code(1)), plain);
    QCOMPARE(list.at(1), text);
    Code code;
    QCOMPARE(NumberList::plainCode(QStringView(text), code), plain);
}

// Runs the slots with a QCoreApplication and no GUI; the moc include provides the Q_OBJECT code
// for a class declared in this file.
QTEST_GUILESS_MAIN(TestCompact)
#include "test_compact.moc"
