#include "NumberScanner.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include <QByteArray>

#include "Gbk.h"
#include "NumberPatterns.h"

namespace {

using Code = NumberList::Code;

// Which (second, third) digit pairs may follow the leading "1" of a number.
struct PrefixPairs
{
    std::array<bool, 100> ok{};
    PrefixPairs()
    {
        for (int second = 0; second < 10; ++second) {
            for (int third = 0; third < 10; ++third) {
                bool v = false;
                switch (second) {
                case 3:
                    v = true;
                    break;
                case 4:
                    v = third == 5 || third == 7;
                    break;
                case 5:
                    v = third != 4;
                    break;
                case 8:
                    v = third != 1 && third != 4;
                    break;
                default:
                    break;
                }
                ok[size_t(second * 10 + third)] = v;
            }
        }
    }
};
const PrefixPairs prefixPairs;

inline bool isAsciiDigit(unsigned char b)
{
    return b >= '0' && b <= '9';
}

// Eleven ASCII digits at p forming a number of the plan (its block table), as a code.
inline bool plainNumberAt(const char* p, Code& code, const NumberPatterns::BlockTable& blocks)
{
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    // All eight bytes in '0'..'9'.
    if (((word & 0xF0F0F0F0F0F0F0F0ULL) |
         (((word + 0x0606060606060606ULL) & 0xF0F0F0F0F0F0F0F0ULL) >> 4)) != 0x3333333333333333ULL)
        return false;
    const auto b8 = static_cast<unsigned char>(p[8]);
    const auto b9 = static_cast<unsigned char>(p[9]);
    const auto b10 = static_cast<unsigned char>(p[10]);
    if (!isAsciiDigit(b8) || !isAsciiDigit(b9) || !isAsciiDigit(b10))
        return false;
    if (p[0] != '1' || !blocks[size_t((p[1] - '0') * 100 + (p[2] - '0') * 10 + (p[3] - '0'))])
        return false;
    // Eight digits at once (little-endian bytes, first digit lowest).
    word -= 0x3030303030303030ULL;
    word = (word * 10) + (word >> 8);
    word = (((word & 0x000000FF000000FFULL) * 0x000F424000000064ULL) +
            (((word >> 16) & 0x000000FF000000FFULL) * 0x0000271000000001ULL)) >>
           32;
    code = word * 1000 + (b8 - '0') * 100 + (b9 - '0') * 10 + (b10 - '0');
    return true;
}

// The character at p as GBK decoding sees it from a character start: its byte length, and
// whether it is a decimal digit (ASCII, or full-width A3 B0..B9).
inline int charAt(const char* p, const char* end, bool& digit)
{
    const auto b = static_cast<unsigned char>(*p);
    if (b < 0x80) {
        digit = isAsciiDigit(b);
        return 1;
    }
    digit = false;
    if (b == 0x80 || b == 0xFF || p + 1 >= end)
        return 1;
    const auto t = static_cast<unsigned char>(p[1]);
    if (t < 0x40 || t == 0x7F || t == 0xFF)
        return 1;
    digit = b == 0xA3 && t >= 0xB0 && t <= 0xB9;
    return 2;
}

// The digits of a number from its character `from` on, starting at q: the number's byte length
// from p, or 0 when a character is not a digit or the bytes end first.
int digitsFrom(const char* p, const char* q, const char* end, int from)
{
    bool digit = false;
    for (int i = from; i < NumberList::plainLength; ++i) {
        if (q >= end)
            return 0;
        q += charAt(q, end, digit);
        if (!digit)
            return 0;
    }
    return int(q - p);
}

// A number of the search pattern starting at the "1" at p, with one or more full-width digits:
// its byte length, or 0. Under the current plan the block's three digits are ASCII.
int wideNumberAt(const char* p, const char* end, Plan plan)
{
    if (end - p < 2)
        return 0;
    if (plan == Plan::Current) {
        if (end - p < 4 || !isAsciiDigit(static_cast<unsigned char>(p[1])) ||
            !isAsciiDigit(static_cast<unsigned char>(p[2])) ||
            !isAsciiDigit(static_cast<unsigned char>(p[3])) ||
            !NumberPlan::current().validAt((p[1] - '0') * 100 + (p[2] - '0') * 10 + (p[3] - '0')))
            return 0;
        return digitsFrom(p, p + 4, end, 4);
    }
    const char second = p[1];
    const char* q = p + 2;
    // The third character: any digit after "13", a fixed ASCII set after the others.
    if (second == '3') {
        if (q >= end)
            return 0;
        bool digit = false;
        q += charAt(q, end, digit);
        if (!digit)
            return 0;
    } else if (second == '4' || second == '5' || second == '8') {
        if (q >= end || !isAsciiDigit(static_cast<unsigned char>(*q)) ||
            !prefixPairs.ok[size_t((second - '0') * 10 + (*q - '0'))])
            return 0;
        ++q;
    } else {
        return 0;
    }
    return digitsFrom(p, q, end, 3);
}

// Longest byte run of one number: eleven characters of at most two bytes.
constexpr std::size_t maxNumberBytes = 2 * NumberList::plainLength;

} // namespace

NumberScanner::NumberScanner(bool pickup, NumberList& out, Plan plan)
    : m_pickup(pickup), m_out(out), m_plan(plan), m_blocks(NumberPatterns::blockTable(plan))
{
}

std::size_t NumberScanner::scan(const char* data, std::size_t size, bool atEnd)
{
    const std::size_t done = m_pickup ? scanText(data, size, atEnd) : scanLines(data, size, atEnd);
    flush();
    return done;
}

void NumberScanner::addLine(const char* line, std::size_t size, bool lastOfAll)
{
    Code code;
    if (size == NumberList::plainLength) {
        if (plainNumberAt(line, code, m_blocks))
            add(code);
        return;
    }
    // Only a line with a full-width digit can hold eleven characters in 12 to 22 bytes.
    if (size < NumberList::plainLength || size > maxNumberBytes || line[0] != '1')
        return;
    // Decoded on its own, a lead byte at the end of the line would vanish; in the whole text
    // it is followed by CR and becomes a replacement character. Only at the very end of the
    // input does it vanish.
    QByteArray bytes(line, int(size));
    if (!lastOfAll)
        bytes.append('\r');
    QString text = Gbk::decode(bytes);
    if (!lastOfAll)
        text.chop(1);
    if (NumberPatterns::isValidNumber(text, m_plan))
        addText(text);
}

std::size_t NumberScanner::scanLines(const char* data, std::size_t size, bool atEnd)
{
    const char* p = data;
    const char* const end = data + size;
    Code code;
    for (;;) {
        // The common line: eleven digits and CR LF.
        while (!m_lineTooLong && end - p >= 13 && p[11] == '\r' && p[12] == '\n' &&
               plainNumberAt(p, code, m_blocks)) {
            add(code);
            p += 13;
        }
        // Otherwise find the next CR LF.
        const char* search = p;
        const char* lineEnd = nullptr;
        while (search < end) {
            const auto* lf =
                static_cast<const char*>(std::memchr(search, '\n', size_t(end - search)));
            if (!lf)
                break;
            if (lf > p && lf[-1] == '\r') {
                lineEnd = lf - 1;
                break;
            }
            search = lf + 1;
        }
        if (!lineEnd) {
            if (atEnd) {
                if (p < end && !m_lineTooLong)
                    addLine(p, size_t(end - p), true);
                m_lineTooLong = false;
                return size;
            }
            // A line longer than any number is dropped as it streams past (a file with LF
            // line ends is one such line); the last byte may be the CR of the CR LF.
            if (end - p > std::ptrdiff_t(maxNumberBytes) + 1) {
                m_lineTooLong = true;
                return size - 1;
            }
            return size_t(p - data);
        }
        if (lineEnd > p && !m_lineTooLong)
            addLine(p, size_t(lineEnd - p), false);
        m_lineTooLong = false;
        p = lineEnd + 2;
    }
}

std::size_t NumberScanner::scanText(const char* data, std::size_t size, bool atEnd)
{
    const char* p = data;
    const char* const end = data + size;
    // A candidate must have all its bytes here unless this is the end.
    const char* const last = atEnd ? end : (size > maxNumberBytes ? end - maxNumberBytes : data);
    Code code;
    while (p < last) {
        const auto* one = static_cast<const char*>(std::memchr(p, '1', size_t(last - p)));
        if (!one)
            break;
        if (end - one >= NumberList::plainLength && plainNumberAt(one, code, m_blocks)) {
            add(code);
            p = one + NumberList::plainLength;
            continue;
        }
        const int length = wideNumberAt(one, end, m_plan);
        if (length > NumberList::plainLength) {
            const QString text = Gbk::decode(QByteArray(one, length));
            addText(text);
            p = one + length;
            continue;
        }
        p = one + 1;
    }
    if (atEnd)
        return size;
    return size_t((p > last ? p : last) - data);
}

bool NumberScanner::scanAll(const Read& read)
{
    std::vector<char> buffer(std::size_t(8) << 20);
    std::size_t held = 0;
    for (;;) {
        if (held == buffer.size())
            buffer.resize(buffer.size() * 2); // one line longer than the buffer
        const long long got = read(buffer.data() + held, buffer.size() - held);
        if (got < 0)
            return false;
        const bool atEnd = got == 0;
        held += std::size_t(got);
        const std::size_t done = scan(buffer.data(), held, atEnd);
        if (atEnd)
            return true;
        std::memmove(buffer.data(), buffer.data() + done, held - done);
        held -= done;
    }
}
