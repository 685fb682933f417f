/*
 * Stores each entry as one 64-bit code: an entry of eleven ASCII digits becomes its value, and any
 * other text is stored once in a per-list side table and coded as the side bit plus its index.
 * Changes go through d, which detaches a shared block first, while reads go through c() and never
 * copy. Entries that move between lists pass through appendFrom, which re-encodes side codes,
 * because an index means nothing outside its own table.
 */
#include "NumberList.h"

#include <cstdint>

namespace {

// Four digits at a time: formatting millions of numbers is most of an export's work.
struct DigitQuads
{
    // Ten thousand zero-padded groups back to back: group i starts at 4 * i, so 42 sits as "0042"
    // at offset 168.
    char quads[40000];
    constexpr DigitQuads() : quads()
    {
        for (int i = 0; i < 10000; ++i) {
            quads[4 * i] = char('0' + i / 1000);
            quads[4 * i + 1] = char('0' + i / 100 % 10);
            quads[4 * i + 2] = char('0' + i / 10 % 10);
            quads[4 * i + 3] = char('0' + i % 10);
        }
    }
};
constexpr DigitQuads digitQuads;

// Every eleven-digit value is below this, and far below the side bit, so a plain code never has
// bit 63 set.
constexpr NumberList::Code plainLimit = 100000000000ULL; // 10^11

} // namespace

NumberList::NumberList() : d(new Data) {}

NumberList::NumberList(std::initializer_list<QString> entries) : d(new Data)
{
    d->codes.reserve(entries.size());
    for (const QString& e : entries)
        append(e);
}

NumberList::NumberList(const QStringList& entries) : d(new Data)
{
    d->codes.reserve(size_t(entries.size()));
    for (const QString& e : entries)
        append(e);
}

QStringList NumberList::toStringList() const
{
    QStringList out;
    out.reserve(size());
    for (const Code code : c()->codes)
        out.append(text(code));
    return out;
}

void NumberList::clear()
{
    // A fresh block: the old one may be shared with a snapshot.
    d = QSharedDataPointer<Data>(new Data);
}

void NumberList::reserve(qsizetype n)
{
    if (n > 0)
        d->codes.reserve(size_t(n));
}

void NumberList::squeeze()
{
    // Appending through appendFrom into an empty list re-adds only the texts that some entry still
    // uses, so unused texts and their index entries are dropped.
    if (hasSideEntries() || !c()->side.empty()) {
        NumberList fresh;
        fresh.reserve(size());
        for (const Code code : c()->codes)
            fresh.appendFrom(*this, code);
        swap(fresh);
    }
    // Shrinking copies the array, so only when it frees a good part of it.
    const size_t size = c()->codes.size();
    // With 100 entries, a capacity of 130 shrinks because 130 > 125, while a capacity of 120
    // stays.
    if (c()->codes.capacity() > size + size / 4)
        d->codes.shrink_to_fit();
}

NumberList NumberList::mid(int pos, int length) const
{
    // QList::mid's rules, negative positions and lengths included.
    const int n = size();
    if (pos > n)
        return NumberList();
    if (pos < 0) {
        // With a negative pos, a negative length or one that reaches the end takes everything; pos
        // -3 with length 5 in a list of 10 becomes pos 0, length 2.
        if (length < 0 || length + pos >= n)
            return *this;
        if (length + pos <= 0)
            return NumberList();
        length += pos;
        pos = 0;
    } else if (uint(length) > uint(n - pos)) {
        length = n - pos;
    }
    NumberList out;
    out.reserve(length);
    for (int i = pos; i < pos + length; ++i)
        out.appendFrom(*this, code(i));
    return out;
}

bool NumberList::contains(const QString& entry) const
{
    Code plain;
    // Text that parses as plain is only ever stored as a plain code, so only plain codes need
    // checking.
    if (plainCode(entry, plain)) {
        for (const Code code : c()->codes) {
            if (code == plain)
                return true;
        }
        return false;
    }
    // A text missing from the index was never appended. One that is present may belong to no entry
    // after truncate or assignCodes, hence the scan.
    const auto it = c()->sideIndex.constFind(entry);
    if (it == c()->sideIndex.constEnd())
        return false;
    const Code side = sideBit | it.value();
    for (const Code code : c()->codes) {
        if (code == side)
            return true;
    }
    return false;
}

NumberList::Code NumberList::encode(QStringView text)
{
    Code plain;
    if (plainCode(text, plain))
        return plain;
    const QString key = text.toString();
    // Lookups read through c(), so a known text costs no detach; a new text gets the table size
    // before the push as its index.
    const auto it = c()->sideIndex.constFind(key);
    if (it != c()->sideIndex.constEnd())
        return sideBit | it.value();
    const quint32 index = quint32(c()->side.size());
    d->side.push_back(key);
    d->sideIndex.insert(key, index);
    return sideBit | index;
}

void NumberList::append(QStringView entry)
{
    const Code code = encode(entry);
    d->codes.push_back(code);
}

void NumberList::append(const NumberList& other)
{
    if (other.isEmpty())
        return;
    if (isEmpty() && c()->side.empty()) {
        // Shares the other list's storage.
        d = other.d;
        return;
    }
    // other may be this list: read through a copy that keeps its block alive.
    const NumberList from = other;
    // Taking a mutable reference detaches this block when it is shared with from, so from keeps
    // reading the block unchanged.
    Codes& codes = d->codes;
    if (!from.hasSideEntries()) {
        codes.insert(codes.end(), from.c()->codes.begin(), from.c()->codes.end());
        return;
    }
    codes.reserve(codes.size() + from.c()->codes.size());
    for (const Code code : from.c()->codes)
        appendFrom(from, code);
}

NumberList& NumberList::operator+=(const NumberList& other)
{
    append(other);
    return *this;
}

NumberList& NumberList::operator+=(const QString& entry)
{
    append(entry);
    return *this;
}

NumberList NumberList::operator+(const NumberList& other) const
{
    NumberList out = *this;
    out.append(other);
    return out;
}

QString NumberList::join(QChar sep) const
{
    const int n = size();
    if (n == 0)
        return QString();
    // Each separator takes one character and each plain entry exactly plainLength, so two plain
    // entries joined by ',' need 1 + 11 + 11 = 23.
    qsizetype total = n - 1;
    for (const Code code : c()->codes)
        total += isPlain(code) ? plainLength : sideText(code).size();
    QString out(int(total), Qt::Uninitialized);
    QChar* w = out.data();
    char digits[plainLength];
    for (int i = 0; i < n; ++i) {
        if (i > 0)
            *w++ = sep;
        const Code code = c()->codes[size_t(i)];
        if (isPlain(code)) {
            formatPlain(code, digits);
            for (char ch : digits)
                *w++ = QLatin1Char(ch);
        } else {
            const QString& t = sideText(code);
            std::copy(t.constBegin(), t.constEnd(), w);
            w += t.size();
        }
    }
    return out;
}

bool NumberList::operator==(const NumberList& other) const
{
    if (d == other.d)
        return true;
    if (size() != other.size())
        return false;
    if (!hasSideEntries() && !other.hasSideEntries())
        return c()->codes == other.c()->codes;
    for (int i = 0; i < size(); ++i) {
        const Code a = code(i);
        const Code b = other.code(i);
        if (isPlain(a) && isPlain(b)) {
            if (a != b)
                return false;
        } else if (isPlain(a) != isPlain(b) || sideText(a) != other.sideText(b)) {
            return false;
        }
    }
    return true;
}

bool operator==(const NumberList& a, const QStringList& b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        if (a.at(i) != b.at(i))
            return false;
    }
    return true;
}

bool operator==(const QStringList& a, const NumberList& b)
{
    return b == a;
}

NumberList NumberList::withCodes(Codes&& codes) const
{
    NumberList out;
    // The side table is copied so that side codes among codes still name the same texts in out.
    if (!c()->side.empty()) {
        out.d->side = c()->side;
        out.d->sideIndex = c()->sideIndex;
    }
    out.d->codes = std::move(codes);
    return out;
}

void NumberList::truncate(int n)
{
    // A negative n empties the list, and an n at or past the size changes nothing; side texts stay
    // until squeeze.
    if (n < size())
        d->codes.resize(size_t(n < 0 ? 0 : n));
}

void NumberList::assignCodes(Codes&& codes)
{
    d->codes = std::move(codes);
}

NumberList::Codes NumberList::takeCodes()
{
    Codes out;
    out.swap(d->codes);
    return out;
}

QString NumberList::text(Code code) const
{
    return isPlain(code) ? plainText(code) : sideText(code);
}

bool NumberList::hasSideEntries() const
{
    if (c()->side.empty())
        return false;
    for (const Code code : c()->codes) {
        if (!isPlain(code))
            return true;
    }
    return false;
}

int NumberList::compare(Code a, Code b) const
{
    // Digit strings of equal length order as their values, so plain pairs skip building text.
    if (isPlain(a) && isPlain(b))
        return a < b ? -1 : (a > b ? 1 : 0);
    return text(a).compare(text(b));
}

bool NumberList::plainCode(const char* p, Code& code)
{
    Code v = 0;
    for (int i = 0; i < plainLength; ++i) {
        // A character below '0' wraps to a large unsigned value, so one test rejects both sides of
        // the range; eleven nines, 99999999999, stay under plainLimit.
        const unsigned digit = unsigned(static_cast<unsigned char>(p[i])) - '0';
        if (digit > 9)
            return false;
        v = v * 10 + digit;
    }
    code = v;
    return true;
}

bool NumberList::plainCode(QStringView text, Code& code)
{
    if (text.size() != plainLength)
        return false;
    Code v = 0;
    for (const QChar ch : text) {
        const unsigned digit = unsigned(ch.unicode()) - '0';
        if (digit > 9)
            return false;
        v = v * 10 + digit;
    }
    code = v;
    return true;
}

void NumberList::formatPlain(Code code, char* out)
{
    Q_ASSERT(code < plainLimit);
    // Three leading digits, then two groups of four.
    const auto high = unsigned(code / 100000000u);
    const auto low = std::uint32_t(code % 100000000u);
    std::memcpy(out, digitQuads.quads + 4 * high + 1, 3);
    std::memcpy(out + 3, digitQuads.quads + 4 * (low / 10000), 4);
    std::memcpy(out + 7, digitQuads.quads + 4 * (low % 10000), 4);
}

QString NumberList::plainText(Code code)
{
    char digits[plainLength];
    formatPlain(code, digits);
    return QString::fromLatin1(digits, plainLength);
}

qint64 NumberList::storageBytes() const
{
    qint64 bytes = qint64(c()->codes.capacity()) * qint64(sizeof(Code));
    for (const QString& text : c()->side)
        bytes += qint64(sizeof(QString)) + qint64(text.capacity()) * 2 + 32;
    return bytes;
}
