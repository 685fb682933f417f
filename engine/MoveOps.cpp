#include "MoveOps.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include <QRegExp>
#include <QStringList>

#include "NumberPatterns.h"

namespace {

using Code = NumberList::Code;
constexpr int plainLength = NumberList::plainLength;

// One entry under test. Conditions on plain entries work on the code or its eleven digits;
// the text is made only for a regular expression or a side-table entry.
class Entry
{
public:
    Entry(const NumberList& list, Code code) : m_list(list), m_code(code) {}

    bool isPlain() const { return NumberList::isPlain(m_code); }
    Code code() const { return m_code; }

    const char* digits() const
    {
        if (!m_hasDigits) {
            NumberList::formatPlain(m_code, m_digits);
            m_hasDigits = true;
        }
        return m_digits;
    }

    const QString& text() const
    {
        if (!m_hasText) {
            m_text = m_list.text(m_code);
            m_hasText = true;
        }
        return m_text;
    }

private:
    const NumberList& m_list;
    Code m_code;
    mutable char m_digits[plainLength];
    mutable bool m_hasDigits = false;
    mutable QString m_text;
    mutable bool m_hasText = false;
};

// One test of a narrowing step, built once per request.
class Condition
{
public:
    static Condition contains(const QString& text)
    {
        Condition c(Kind::Contains);
        c.m_low = text;
        c.m_ascii = text.toLatin1();
        // Only an ASCII needle can occur in the digits of a plain entry.
        c.m_asciiNeedle = true;
        for (const QChar ch : text) {
            if (ch.unicode() >= 0x80)
                c.m_asciiNeedle = false;
        }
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
        // A carrier of the current plan: plain numbers by their block, the rest by the pattern.
        if (syntax == QRegExp::RegExp) {
            c.m_carrier = NumberPlan::current().carrierOfPattern(pattern);
            if (c.m_carrier != NumberPlan::NoCarrier)
                c.m_kind = Kind::Block;
        }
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
        if (mask.size() != plainLength || mask.at(0) != QLatin1Char('1'))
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
        c.m_ascii = mask.toLatin1();
        for (int k = 0; k < plainLength; ++k) {
            if (mask.at(k) != QLatin1Char('?'))
                c.m_fixed.push_back({k, unsigned(mask.at(k).unicode() - '0')});
        }
        return c;
    }

    static Condition range(const QString& low, const QString& high)
    {
        Condition c(Kind::Range);
        c.m_low = low;
        c.m_high = high;
        c.m_plainRange =
            NumberList::plainCode(low, c.m_lowCode) && NumberList::plainCode(high, c.m_highCode);
        return c;
    }

    bool accepts(const Entry& entry) const
    {
        switch (m_kind) {
        case Kind::Contains:
            if (entry.isPlain()) {
                return m_asciiNeedle && m_ascii.size() <= plainLength &&
                       std::search(entry.digits(), entry.digits() + plainLength,
                                   m_ascii.constData(), m_ascii.constData() + m_ascii.size()) !=
                           entry.digits() + plainLength;
            }
            return entry.text().contains(m_low, Qt::CaseSensitive);
        case Kind::Pattern:
            return m_rx.indexIn(entry.text()) != -1;
        case Kind::Range:
            if (m_plainRange && entry.isPlain())
                return m_lowCode <= entry.code() && entry.code() <= m_highCode;
            return m_low <= entry.text() && entry.text() <= m_high;
        case Kind::Mask:
            if (entry.isPlain())
                return maskAt(entry.code());
            return containsMask(entry.text());
        case Kind::Prefix:
            if (entry.isPlain())
                return m_prefixes[size_t(entry.code() / 100000000u)];
            return NumberPatterns::matchesPrefix(m_prefixes, entry.text());
        case Kind::Block:
            if (entry.isPlain())
                return blockAt(entry.code());
            return m_rx.indexIn(entry.text()) != -1;
        case Kind::Never:
            break;
        }
        return false;
    }

    // Whether a plain entry can be tested on its code alone.
    bool codeOnly() const
    {
        return m_kind == Kind::Mask || m_kind == Kind::Prefix || m_kind == Kind::Block ||
               m_kind == Kind::Never || (m_kind == Kind::Range && m_plainRange);
    }

    // accepts() for a plain entry, when codeOnly().
    bool acceptsCode(Code code) const
    {
        switch (m_kind) {
        case Kind::Mask:
            return maskAt(code);
        case Kind::Prefix:
            return m_prefixes[size_t(code / 100000000u)];
        case Kind::Block:
            return blockAt(code);
        case Kind::Range:
            return m_lowCode <= code && code <= m_highCode;
        default:
            return false;
        }
    }

private:
    enum class Kind { Contains, Pattern, Range, Mask, Prefix, Block, Never };

    // Whether a plain number's block belongs to the carrier (plain codes are eleven digits).
    bool blockAt(Code code) const
    {
        const Code first4 = code / 10000000u;
        return first4 >= 1000 && first4 < 2000 &&
               NumberPlan::current().carrierAt(int(first4 - 1000)) == m_carrier;
    }

    // Digit k (0 first) of an eleven-digit code; a constant divisor in every branch, so no
    // division instruction.
    static unsigned digitAt(Code code, int k)
    {
        switch (k) {
        case 0:
            return unsigned(code / 10000000000ULL % 10);
        case 1:
            return unsigned(code / 1000000000ULL % 10);
        case 2:
            return unsigned(code / 100000000ULL % 10);
        case 3:
            return unsigned(code / 10000000ULL % 10);
        case 4:
            return unsigned(code / 1000000ULL % 10);
        case 5:
            return unsigned(code / 100000ULL % 10);
        case 6:
            return unsigned(code / 10000ULL % 10);
        case 7:
            return unsigned(code / 1000ULL % 10);
        case 8:
            return unsigned(code / 100ULL % 10);
        case 9:
            return unsigned(code / 10ULL % 10);
        default:
            return unsigned(code % 10);
        }
    }

    // An eleven-digit entry can hold the eleven-character mask only at its start.
    bool maskAt(Code code) const
    {
        for (const Fixed& f : m_fixed) {
            if (digitAt(code, f.position) != f.digit)
                return false;
        }
        return true;
    }

    // A search: the mask may match at any position, "?" standing for any one character.
    bool containsMask(const QString& entry) const
    {
        const QChar* e = entry.constData();
        const QChar* m = m_low.constData();
        for (int p = 0; p + plainLength <= entry.size(); ++p) {
            if (e[p] != m[0])
                continue;
            int k = 1;
            while (k < plainLength && (m[k] == QLatin1Char('?') || m[k] == e[p + k]))
                ++k;
            if (k == plainLength)
                return true;
        }
        return false;
    }

    explicit Condition(Kind kind) : m_kind(kind) {}

    struct Fixed
    {
        int position;
        unsigned digit;
    };

    Kind m_kind;
    std::vector<Fixed> m_fixed; // a mask's fixed digits
    QString m_low;
    QString m_high;
    QByteArray m_ascii;
    bool m_asciiNeedle = false;
    bool m_plainRange = false;
    Code m_lowCode = 0;
    Code m_highCode = 0;
    QRegExp m_rx;
    NumberPatterns::PrefixTable m_prefixes{};
    NumberPlan::Carrier m_carrier = NumberPlan::NoCarrier;
};

// Applies the conditions one after the other to what is still selected. An entry's fate
// depends only on the first condition it fails, so one pass that notes that step per entry,
// then one pass that places every entry, gives the same lists as narrowing step by step, with
// each list allocated once at its final size.
MoveOps::MoveResult narrow(const NumberList& list, const std::vector<Condition>& conditions,
                           MoveOps::Stop stop, bool keepUnselected)
{
    MoveOps::MoveResult result;
    if (conditions.empty()) {
        result.selected = list;
        return result;
    }
    const size_t n = size_t(list.size());
    const Code* codes = list.codes();
    const size_t selectedStep = conditions.size();
    std::vector<quint16> steps(n);
    std::vector<size_t> counts(selectedStep + 1, 0);
    // Plain entries under code-only conditions (digit mask, carrier, plain range) never
    // become text.
    const bool codeOnly = std::all_of(conditions.begin(), conditions.end(),
                                      [](const Condition& c) { return c.codeOnly(); });
    for (size_t i = 0; i < n; ++i) {
        if ((i & 0xFFF) == 0 && stop && stop->load(std::memory_order_relaxed))
            return result;
        const Code code = codes[i];
        size_t step = 0;
        if (codeOnly && NumberList::isPlain(code)) {
            while (step < selectedStep && conditions[step].acceptsCode(code))
                ++step;
        } else {
            const Entry entry(list, code);
            while (step < selectedStep && conditions[step].accepts(entry))
                ++step;
        }
        steps[i] = quint16(step);
        ++counts[step];
    }

    NumberList::Codes selected(counts[selectedStep]);
    NumberList::Codes unselected(keepUnselected ? n - counts[selectedStep] : 0);
    // Where each rejecting step's entries start in the unselected list.
    std::vector<size_t> next(selectedStep + 1, 0);
    for (size_t step = 1; step < selectedStep; ++step)
        next[step] = next[step - 1] + counts[step - 1];
    size_t s = 0;
    for (size_t i = 0; i < n; ++i) {
        const size_t step = steps[i];
        if (step == selectedStep)
            selected[s++] = codes[i];
        else if (keepUnselected)
            unselected[next[step]++] = codes[i];
    }
    result.selected = list.withCodes(std::move(selected));
    result.unselected = list.withCodes(std::move(unselected));
    return result;
}

// Digit positions 2 to 11; the first digit is always "1".
constexpr int maskedPositions = 10;

} // namespace

namespace MoveOps {

MoveResult moveByNum(const NumberList& list, const QString& criteria, Stop stop,
                     bool keepUnselected)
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
    return narrow(list, {Condition::mask(mask)}, stop, keepUnselected);
}

MoveResult moveBySP(const NumberList& list, const QString& criteria, Stop stop, bool keepUnselected)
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
    // A fourth carrier (中国广电, under the current plan) after the range.
    if (!fields.value(5).isEmpty())
        conditions.push_back(Condition::pattern(fields.value(5), QRegExp::RegExp));
    return narrow(list, conditions, stop, keepUnselected);
}

MoveResult moveByType(const NumberList& list, const QString& criteria, Stop stop,
                      bool keepUnselected)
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
    return narrow(list, conditions, stop, keepUnselected);
}

} // namespace MoveOps
