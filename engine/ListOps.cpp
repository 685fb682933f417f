#include "ListOps.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include <QHash>

#include "CodeSort.h"
#include "ImportOps.h"

namespace {

using Code = NumberList::Code;

// The classic C runtime rand(): a 15-bit output from a 32-bit linear congruential state.
// Starting from state 1 on every call reproduces the order a fresh runtime thread gives.
class RandomDraws
{
public:
    quint32 next()
    {
        m_state = m_state * 214013u + 2531011u;
        return (m_state >> 16) & 0x7FFFu;
    }

private:
    quint32 m_state = 1;
};

// Sorts the list's codes by their texts: plain codes by radix, the rare side entries by text,
// then one merge.
void sortCodes(NumberList& list)
{
    NumberList::Codes codes = list.takeCodes();
    std::vector<Code> side;
    const auto isPlain = [](Code c) { return NumberList::isPlain(c); };
    if (!std::all_of(codes.begin(), codes.end(), isPlain)) {
        auto firstSide = std::stable_partition(codes.begin(), codes.end(), isPlain);
        side.assign(firstSide, codes.end());
        codes.erase(firstSide, codes.end());
    }
    CodeSort::sort(codes.data(), codes.size());
    if (side.empty()) {
        list.assignCodes(std::move(codes));
        return;
    }
    std::sort(side.begin(), side.end(), [&list](Code a, Code b) { return list.compare(a, b) < 0; });
    NumberList::Codes merged;
    merged.reserve(codes.size() + side.size());
    std::merge(codes.begin(), codes.end(), side.begin(), side.end(), std::back_inserter(merged),
               [&list](Code a, Code b) { return list.compare(a, b) < 0; });
    list.assignCodes(std::move(merged));
}

// Counts per number of how many more occurrences the filter still removes, keyed by code. Open
// addressing: millions of lookups into a table of a million numbers.
class CodeCounts
{
public:
    explicit CodeCounts(size_t expected)
    {
        size_t size = 16;
        while (size < expected * 2)
            size <<= 1;
        m_keys.assign(size, empty);
        m_counts.assign(size, 0);
        m_mask = size - 1;
    }

    void add(Code code)
    {
        size_t i = slot(code);
        while (m_keys[i] != empty && m_keys[i] != code)
            i = (i + 1) & m_mask;
        if (m_keys[i] == empty) {
            m_keys[i] = code;
            ++m_live;
        }
        ++m_counts[i];
    }

    // Takes one occurrence of code when the filter still holds one.
    bool take(Code code)
    {
        size_t i = slot(code);
        for (;;) {
            const Code key = m_keys[i];
            if (key == code) {
                if (m_counts[i] == 0)
                    return false;
                if (--m_counts[i] == 0)
                    --m_live;
                return true;
            }
            if (key == empty)
                return false;
            i = (i + 1) & m_mask;
        }
    }

    bool exhausted() const { return m_live == 0; }

private:
    static constexpr Code empty = ~Code(0);

    size_t slot(Code code) const { return size_t((code * 0x9E3779B97F4A7C15ULL) >> 20) & m_mask; }

    std::vector<Code> m_keys;
    std::vector<quint32> m_counts;
    size_t m_mask = 0;
    size_t m_live = 0;
};

} // namespace

namespace ListOps {

void sortNum(NumberList& list)
{
    if (list.size() < 2)
        return;
    sortCodes(list);
}

void randomNum(NumberList& list)
{
    const int n = list.size();
    if (n < 2)
        return;
    RandomDraws draws;
    Code* entries = list.mutableCodes();
    for (int i = 1; i < n; ++i) {
        const quint32 k = static_cast<quint32>(i) + 1;
        quint32 r = draws.next();
        quint32 range = 0x7FFF;
        // One 15-bit draw cannot reach every index of a long list; widen it draw by draw.
        while (range < k && range != 0xFFFFFFFFu) {
            r = r * 0x8000u + draws.next();
            range = range * 0x8000u + 0x7FFF;
        }
        const int j = static_cast<int>(r % k);
        std::swap(entries[i], entries[j]);
    }
}

void repeatFilter(NumberList& list)
{
    // Each distinct number once, in ascending order: a sort and one pass is several times
    // faster than a hash set on tens of millions of entries, and the result is the same on
    // every run instead of following a per-process hash seed. Equal texts have equal codes.
    if (list.size() < 2)
        return;
    sortCodes(list);
    NumberList::Codes codes = list.takeCodes();
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
    list.assignCodes(std::move(codes));
    list.squeeze();
}

void filtNum(NumberList& list, const QString& filterText, Plan plan)
{
    filtNum(list, ImportOps::importWholeLines(filterText, plan));
}

void filtNum(NumberList& list, const NumberList& filterNumbers)
{
    // Removing the first remaining occurrence once per line is the same as removing the first
    // c occurrences of a number listed c times, so one pass over the list does it.
    if (filterNumbers.isEmpty() || list.isEmpty())
        return;
    CodeCounts plain(size_t(filterNumbers.size()));
    QHash<QString, int> side;
    for (int i = 0; i < filterNumbers.size(); ++i) {
        const Code code = filterNumbers.code(i);
        if (NumberList::isPlain(code))
            plain.add(code);
        else
            ++side[filterNumbers.sideText(code)];
    }

    const int n = list.size();
    Code* codes = list.mutableCodes();
    int kept = 0;
    int i = 0;
    for (; i < n; ++i) {
        const Code code = codes[i];
        bool remove;
        if (NumberList::isPlain(code)) {
            remove = plain.take(code);
        } else {
            const auto it = side.find(list.sideText(code));
            remove = it != side.end() && it.value() > 0;
            if (remove && --it.value() == 0)
                side.erase(it);
        }
        if (remove) {
            if (plain.exhausted() && side.isEmpty()) {
                ++i;
                break;
            }
            continue;
        }
        codes[kept++] = code;
    }
    // Nothing left to remove: the rest stays as it is.
    if (i < n && kept != i)
        std::move(codes + i, codes + n, codes + kept);
    kept += n - i;
    list.truncate(kept);
}

} // namespace ListOps
