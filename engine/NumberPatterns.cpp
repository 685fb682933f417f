/*
 * Keeps the regular-expression texts and answers the hot questions by hand: isValidNumber and
 * indexOfNumber test the eleven characters at a position, with fixed per-block rules under the
 * classic plan and the table of NumberPlan::current() under the current one. blockTable and
 * prefixTable precompute answers for all thousand three-digit indices, the first from those same
 * rules and the second by running a carrier regular expression on each index, so later matching is
 * one array lookup.
 */
#include "NumberPatterns.h"

#include <QRegExp>

namespace NumberPatterns {

const QString validNumber =
    QStringLiteral("^13\\d{9}$|^14[57]\\d{8}$|^15[012356789]\\d{8}$|^18[02356789]\\d{8}$");
const QString numberSearch =
    QStringLiteral("13\\d{9}|14[57]\\d{8}|15[012356789]\\d{8}|18[02356789]\\d{8}");
const QString mobileExport = QStringLiteral("^13[4-9]|^15[012789]|^18[2378]|^147");
const QString unicom = QStringLiteral("^13[012]|^15[56]|^18[56]|^145");
const QString telecom = QStringLiteral("^13[3]|^15[3]|^18[09]");
const QString mobileMove = QStringLiteral("^13[4-9]|^15[012789]|^18[278]|^147");
const QString numberPrefix =
    QStringLiteral("^13\\d{9}|^14[57]\\d{8}|^15[012356789]\\d{8}|^18[02356789]\\d{8}");
const QString segment =
    QStringLiteral("^13\\d{5}|^14[57]\\d{4}|^15[012356789]\\d{4}|^18[02356789]\\d{4}$");

namespace {

// QRegExp's \d is QChar::isDigit(): any Unicode decimal digit, not only ASCII.
inline bool isDigit(QChar c)
{
    // ASCII, nearly every input, is decided without QChar's Unicode lookup.
    const ushort u = c.unicode();
    if (u < 0x80)
        return u >= '0' && u <= '9';
    return c.isDigit();
}

// The third character allowed after "1" and the second character, per carrier block;
// 0 marks a second character that starts no number.
inline bool thirdAllowed(ushort second, QChar third)
{
    const ushort t = third.unicode();
    switch (second) {
    case '3':
        // After "13" any decimal digit may follow, as \d allows; the other blocks accept ASCII
        // characters only, as their bracket classes do.
        return isDigit(third);
    case '4':
        return t == '5' || t == '7';
    case '5':
        return t >= '0' && t <= '9' && t != '4';
    case '8':
        return t >= '0' && t <= '9' && t != '1' && t != '4';
    default:
        return false;
    }
}

// Whether the 11 characters at s are a number of the pattern.
inline bool numberAt(const QChar* s)
{
    if (s[0].unicode() != '1' || !thirdAllowed(s[1].unicode(), s[2]))
        return false;
    for (int i = 3; i < 11; ++i) {
        if (!isDigit(s[i]))
            return false;
    }
    return true;
}

// The same under the current plan: the block by three ASCII digits, then seven digits.
inline bool currentNumberAt(const QChar* s)
{
    if (s[0].unicode() != '1')
        return false;
    // Unlike the classic rules, the block digits here must be ASCII so they can index the plan's
    // table, while the remaining seven follow \d.
    int index = 0;
    for (int i = 1; i < 4; ++i) {
        const ushort u = s[i].unicode();
        if (u < '0' || u > '9')
            return false;
        index = index * 10 + (u - '0');
    }
    if (!NumberPlan::current().validAt(index))
        return false;
    for (int i = 4; i < 11; ++i) {
        if (!isDigit(s[i]))
            return false;
    }
    return true;
}

BlockTable makeTable(Plan plan)
{
    BlockTable table{};
    for (int index = 0; index < 1000; ++index) {
        if (plan == Plan::Current) {
            table[size_t(index)] = NumberPlan::current().validAt(index);
        } else {
            // Index 349 gives "1349"; its second and third characters, '3' and '4', decide, and
            // the fourth is not checked because any digit may follow there.
            const QString digits = QStringLiteral("1%1").arg(index, 3, 10, QLatin1Char('0'));
            table[size_t(index)] = thirdAllowed(digits.at(1).unicode(), digits.at(2));
        }
    }
    return table;
}

} // namespace

bool isValidNumber(QStringView entry, Plan plan)
{
    if (entry.size() != 11)
        return false;
    return plan == Plan::Current ? currentNumberAt(entry.data()) : numberAt(entry.data());
}

int indexOfNumber(const QString& text, int from, Plan plan)
{
    const int n = text.size();
    if (from < 0)
        from = 0;
    const QChar* s = text.constData();
    const bool current = plan == Plan::Current;
    for (int p = from; p + 11 <= n; ++p) {
        // Testing for '1' first skips most positions without a call, and the loop stops once fewer
        // than 11 characters remain.
        if (s[p].unicode() == '1' && (current ? currentNumberAt(s + p) : numberAt(s + p)))
            return p;
    }
    return -1;
}

const BlockTable& blockTable(Plan plan)
{
    // Each table is built once, on first use.
    static const BlockTable classic = makeTable(Plan::Classic);
    static const BlockTable current = makeTable(Plan::Current);
    return plan == Plan::Current ? current : classic;
}

bool isCarrierPattern(const QString& pattern)
{
    return pattern == mobileExport || pattern == mobileMove || pattern == unicom ||
           pattern == telecom;
}

PrefixTable prefixTable(const QString& carrierPattern)
{
    QRegExp rx(carrierPattern);
    PrefixTable table{};
    for (int p = 0; p < 1000; ++p)
        table[size_t(p)] = rx.indexIn(QStringLiteral("%1").arg(p, 3, 10, QLatin1Char('0'))) == 0;
    return table;
}

bool matchesPrefix(const PrefixTable& table, QStringView entry)
{
    if (entry.size() < 3)
        return false;
    int index = 0;
    for (int i = 0; i < 3; ++i) {
        const ushort u = entry.at(i).unicode();
        // Anything other than three ASCII digits at the start is not a match.
        if (u < '0' || u > '9')
            return false;
        index = index * 10 + (u - '0');
    }
    return table[size_t(index)];
}

} // namespace NumberPatterns
