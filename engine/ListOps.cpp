#include "ListOps.h"

#include <algorithm>
#include <utility>
#include <vector>

#include <QHash>
#include <QStringView>

#include "NumberPatterns.h"

namespace {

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

// Longest all-digit text whose order key fits 64 bits: 11^18 < 2^64.
constexpr int maxKeyDigits = 18;

// An order-preserving key for ASCII digit texts of up to maxKeyDigits characters: digits
// count 1 to 10 in base 11 and missing characters 0, so a prefix sorts before its
// extensions, as in code unit comparison. Returns false for any other text.
bool digitKey(const QString& text, quint64& key)
{
    const int n = text.size();
    if (n > maxKeyDigits)
        return false;
    const QChar* s = text.constData();
    quint64 k = 0;
    for (int i = 0; i < maxKeyDigits; ++i) {
        quint64 c = 0;
        if (i < n) {
            const ushort u = s[i].unicode();
            if (u < '0' || u > '9')
                return false;
            c = u - '0' + 1;
        }
        k = k * 11 + c;
    }
    key = k;
    return true;
}

struct KeyedEntry
{
    quint64 key;
    QString text;
};

// Sorting by a precomputed integer key avoids chasing two string pointers per comparison,
// which dominates for millions of entries. Leaves the list untouched and returns false when
// some entry has no key.
bool sortByDigitKey(NumberList& list)
{
    std::vector<quint64> keys(static_cast<size_t>(list.size()));
    for (int i = 0; i < list.size(); ++i) {
        if (!digitKey(list.at(i), keys[static_cast<size_t>(i)]))
            return false;
    }
    std::vector<KeyedEntry> entries;
    entries.reserve(keys.size());
    auto it = list.begin();
    for (size_t i = 0; i < keys.size(); ++i, ++it)
        entries.push_back({keys[i], std::move(*it)});
    keys = std::vector<quint64>();
    // Equal keys mean equal texts, so the order among them does not matter.
    std::sort(entries.begin(), entries.end(),
              [](const KeyedEntry& a, const KeyedEntry& b) { return a.key < b.key; });
    it = list.begin();
    for (KeyedEntry& e : entries)
        *it++ = std::move(e.text);
    return true;
}

} // namespace

namespace ListOps {

void sortNum(NumberList& list)
{
    if (list.size() < 2)
        return;
    if (!sortByDigitKey(list))
        std::sort(list.begin(), list.end());
}

void randomNum(NumberList& list)
{
    const int n = list.size();
    if (n < 2)
        return;
    RandomDraws draws;
    auto entries = list.begin();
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
    // every run instead of following a per-process hash seed.
    sortNum(list);
    list.erase(std::unique(list.begin(), list.end()), list.end());
}

void filtNum(NumberList& list, const QString& filterText)
{
    // How many more occurrences of each number the filter still removes. Removing the first
    // remaining occurrence once per line is the same as removing the first c occurrences of
    // a number listed c times, so one pass over the list does it.
    QHash<QStringView, int> pending;
    const QChar* data = filterText.constData();
    const int size = filterText.size();
    const QString lineBreak = QStringLiteral("\r\n");
    int start = 0;
    while (start < size) {
        int end = filterText.indexOf(lineBreak, start);
        if (end < 0)
            end = size;
        if (end > start) {
            const QString line = QString::fromRawData(data + start, end - start);
            if (NumberPatterns::isValidNumber(line))
                ++pending[QStringView(data + start, end - start)];
        }
        start = end + lineBreak.size();
    }
    if (pending.isEmpty())
        return;

    NumberList kept;
    kept.reserve(list.size());
    for (int i = 0; i < list.size(); ++i) {
        const QString& entry = list.at(i);
        if (entry.size() == 11) {
            const auto it = pending.find(QStringView(entry));
            if (it != pending.end()) {
                if (--it.value() == 0)
                    pending.erase(it);
                if (pending.isEmpty()) {
                    for (++i; i < list.size(); ++i)
                        kept.append(list.at(i));
                    break;
                }
                continue;
            }
        }
        kept.append(entry);
    }
    list.swap(kept);
}

} // namespace ListOps
