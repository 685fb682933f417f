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

} // namespace

bool isValidNumber(QStringView entry)
{
    return entry.size() == 11 && numberAt(entry.data());
}

int indexOfNumber(const QString& text, int from)
{
    const int n = text.size();
    if (from < 0)
        from = 0;
    const QChar* s = text.constData();
    for (int p = from; p + 11 <= n; ++p) {
        if (s[p].unicode() == '1' && numberAt(s + p))
            return p;
    }
    return -1;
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
        if (u < '0' || u > '9')
            return false;
        index = index * 10 + (u - '0');
    }
    return table[size_t(index)];
}

} // namespace NumberPatterns
