#include "MoveOps.h"

#include <vector>

#include <QRegExp>
#include <QStringList>

#include "NumberPatterns.h"

namespace {

// One test of a narrowing step, built once per request.
class Condition
{
public:
    static Condition contains(const QString& text)
    {
        Condition c(Kind::Contains);
        c.m_low = text;
        return c;
    }

    static Condition pattern(const QString& pattern, QRegExp::PatternSyntax syntax)
    {
        if (syntax == QRegExp::RegExp && NumberPatterns::isCarrierPattern(pattern)) {
            Condition c(Kind::Prefix);
            c.m_prefixes = NumberPatterns::prefixTable(pattern);
            return c;
        }
        Condition c(Kind::Pattern);
        c.m_rx = QRegExp(pattern, Qt::CaseSensitive, syntax);
        // An expression that does not compile matches nothing.
        if (!c.m_rx.isValid())
            c.m_kind = Kind::Never;
        return c;
    }

    // A wildcard mask of "1" and ten characters that are each a digit or "?": the shape
    // every digit-mask request has. Matched by hand, it gives what QRegExp's wildcard search
    // gives, without the regular-expression engine on each of millions of entries.
    static bool isSimpleMask(const QString& mask)
    {
        if (mask.size() != 11 || mask.at(0) != QLatin1Char('1'))
            return false;
        for (const QChar c : mask) {
            if (c != QLatin1Char('?') && (c < QLatin1Char('0') || c > QLatin1Char('9')))
                return false;
        }
        return true;
    }

    static Condition mask(const QString& mask)
    {
        if (!isSimpleMask(mask))
            return pattern(mask, QRegExp::Wildcard);
        Condition c(Kind::Mask);
        c.m_low = mask;
        return c;
    }

    static Condition range(const QString& low, const QString& high)
    {
        Condition c(Kind::Range);
        c.m_low = low;
        c.m_high = high;
        return c;
    }

    bool accepts(const QString& entry) const
    {
        switch (m_kind) {
        case Kind::Contains:
            return entry.contains(m_low, Qt::CaseSensitive);
        case Kind::Pattern:
            return m_rx.indexIn(entry) != -1;
        case Kind::Range:
            return m_low <= entry && entry <= m_high;
        case Kind::Mask:
            return containsMask(entry);
        case Kind::Prefix:
            return NumberPatterns::matchesPrefix(m_prefixes, entry);
        case Kind::Never:
            break;
        }
        return false;
    }

private:
    enum class Kind { Contains, Pattern, Range, Mask, Prefix, Never };

    // A search: the mask may match at any position, "?" standing for any one character.
    bool containsMask(const QString& entry) const
    {
        const QChar* e = entry.constData();
        const QChar* m = m_low.constData();
        for (int p = 0; p + 11 <= entry.size(); ++p) {
            if (e[p] != m[0])
                continue;
            int k = 1;
            while (k < 11 && (m[k] == QLatin1Char('?') || m[k] == e[p + k]))
                ++k;
            if (k == 11)
                return true;
        }
        return false;
    }

    explicit Condition(Kind kind) : m_kind(kind) {}

    Kind m_kind;
    QString m_low;
    QString m_high;
    QRegExp m_rx;
    NumberPatterns::PrefixTable m_prefixes{};
};

// Applies the conditions one after the other to what is still selected. An entry's fate
// depends only on the first condition it fails, so one pass with a bucket per condition
// gives the same lists as narrowing step by step.
MoveOps::MoveResult narrow(const NumberList& list, const std::vector<Condition>& conditions)
{
    MoveOps::MoveResult result;
    std::vector<NumberList> rejected(conditions.size());
    for (const QString& entry : list) {
        size_t step = 0;
        while (step < conditions.size() && conditions[step].accepts(entry))
            ++step;
        if (step == conditions.size())
            result.selected.append(entry);
        else
            rejected[step].append(entry);
    }
    int rejectedCount = 0;
    for (const NumberList& part : rejected)
        rejectedCount += part.size();
    result.unselected.reserve(rejectedCount);
    for (const NumberList& part : rejected)
        result.unselected += part;
    return result;
}

// Digit positions 2 to 11; the first digit is always "1".
constexpr int maskedPositions = 10;

} // namespace

namespace MoveOps {

MoveResult moveByNum(const NumberList& list, const QString& criteria)
{
    // "1" then one wildcard character per digit position, "?" where the position is free.
    // Positions missing from a short criteria string are free too, so the mask always
    // spans a whole number.
    QStringList digits = criteria.split(QLatin1Char(','), Qt::KeepEmptyParts);
    while (digits.size() < maskedPositions)
        digits.append(QString());
    QString mask = QStringLiteral("1");
    for (const QString& digit : qAsConst(digits))
        mask += digit.isEmpty() ? QStringLiteral("?") : digit;
    return narrow(list, {Condition::mask(mask)});
}

MoveResult moveBySP(const NumberList& list, const QString& criteria)
{
    // Fields keep their positions; missing ones read as empty, so a short string cannot
    // reach past the end.
    const QStringList fields = criteria.split(QLatin1Char(','), Qt::KeepEmptyParts);
    std::vector<Condition> conditions;
    for (int i = 0; i < 3; ++i) {
        const QString carrier = fields.value(i);
        if (!carrier.isEmpty())
            conditions.push_back(Condition::pattern(carrier, QRegExp::RegExp));
    }
    const QString low = fields.value(3);
    const QString high = fields.value(4);
    if (!low.isEmpty() && !high.isEmpty())
        conditions.push_back(Condition::range(low, high));
    return narrow(list, conditions);
}

MoveResult moveByType(const NumberList& list, const QString& criteria)
{
    const QStringList fields = criteria.split(QLatin1Char(','), Qt::KeepEmptyParts);
    std::vector<Condition> conditions;
    for (int i = 0; i < fields.size(); ++i) {
        const QString& text = fields.at(i);
        if (text.isEmpty())
            continue;
        // The first field is plain text; a comma typed into it or into the expression makes
        // further fields, and those are expressions too.
        conditions.push_back(i == 0 ? Condition::contains(text)
                                    : Condition::pattern(text, QRegExp::RegExp));
    }
    return narrow(list, conditions);
}

} // namespace MoveOps
