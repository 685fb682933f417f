/*
 * Builds a ListStats summary of a NumberList: total, distinct and repeated numbers, and counts by
 * carrier, by three-digit block and, when a lookup is given, by province and city. of() makes one
 * pass that counts each plain code under its seven-digit segment and lists the segments present in
 * ascending order. From then on it works per segment rather than per entry: countRepeats finds
 * repeats, carriers and blocks come from the segment number, and places come from one lookup call
 * over all segments. Side entries, which are not plain codes, are counted by code and classified
 * by their text.
 */
#include "ListStats.h"

#include <algorithm>
#include <array>
#include <map>
#include <unordered_map>

#include <QHash>

#include "CarrierClassifier.h"

namespace {

using Code = NumberList::Code;

// Segments "1000000" to "1999999", where every number of a plan lies, are counted in a table;
// any other segment (entries the patterns would not take) in a hash.
constexpr quint32 tableLow = 1000000;
// A plain code divided by segmentSize is its seven-digit segment, so the table has one quint32
// counter for each of 1000000 to 1999999, four megabytes in all.
constexpr quint32 tableSize = 1000000;
constexpr quint32 segmentSize = 10000;
// Two bits for each number of a segment: seen, and seen again.
constexpr size_t wordsPerSegment = (segmentSize + 63) / 64;

// A segment present in the list and how many plain entries fall in it.
struct Segment
{
    quint32 segment;
    qint64 count;
};

bool stopped(const std::atomic<bool>* stop)
{
    return stop && stop->load(std::memory_order_relaxed);
}

// A side entry's segment: its first seven characters when they are ASCII digits.
bool sideSegment(const QString& text, quint32& segment)
{
    // Fewer than seven characters, or a non-digit among the first seven, gives no segment.
    // "1380013abcd" gives 1380013.
    if (text.size() < 7)
        return false;
    quint32 value = 0;
    for (int i = 0; i < 7; ++i) {
        const ushort u = text.at(i).unicode();
        if (u < '0' || u > '9')
            return false;
        value = value * 10 + (u - '0');
    }
    segment = value;
    return true;
}

bool largerFirst(const ListStats::Count& a, const ListStats::Count& b)
{
    // Larger counts come first, and ties go by name, so equal counts list the same way on every
    // run.
    return a.count != b.count ? a.count > b.count : a.name < b.name;
}

// Distinct numbers and numbers that repeat among the plain codes, given each segment's count.
// A sorted list needs one walk.
void countRepeats(const NumberList& list, bool sorted, std::vector<quint32>& table,
                  std::unordered_map<quint32, quint32>& outside,
                  const std::vector<Segment>& segments, qint64& duplicates, qint64& repeated,
                  const std::atomic<bool>* stop)
{
    const Code* codes = list.codes();
    const int n = list.size();
    // In a sorted list equal codes are adjacent once side entries are skipped. For A A A B,
    // duplicates gets 2 (each entry after the first of a run) and repeated gets 1 (once per run
    // that reaches two).
    if (sorted) {
        bool have = false;
        Code previous = 0;
        qint64 run = 0;
        for (int i = 0; i < n; ++i) {
            const Code code = codes[i];
            if (!NumberList::isPlain(code))
                continue;
            if (have && code == previous) {
                ++duplicates;
                if (++run == 2)
                    ++repeated;
            } else {
                run = 1;
            }
            previous = code;
            have = true;
        }
        return;
    }
    // Otherwise the last four digits of each entry are gathered by segment (two bytes an entry,
    // a quarter of the list's own size), and each segment with more than one entry is checked
    // against a bitmap of its ten thousand numbers. The count table becomes each segment's
    // cursor into the gathered digits.
    std::vector<quint32> start(segments.size() + 1, 0);
    // start[k] is where segment k's digits begin: counts 3, 1, 2 give starts 0, 3, 4 and an end of
    // 6. table and outside are overwritten with these offsets, so they no longer hold counts
    // afterwards.
    for (size_t k = 0; k < segments.size(); ++k) {
        start[k + 1] = start[k] + quint32(segments[k].count);
        const quint32 at = segments[k].segment - tableLow;
        if (at < tableSize)
            table[at] = start[k];
        else
            outside[segments[k].segment] = start[k];
    }
    if (stopped(stop))
        return;
    // One slot per plain entry. After this loop each segment's cursor has advanced to start[k +
    // 1].
    std::vector<quint16> digits(start.back());
    for (int i = 0; i < n; ++i) {
        const Code code = codes[i];
        if (!NumberList::isPlain(code))
            continue;
        const quint32 segment = quint32(code / segmentSize);
        const quint32 at = segment - tableLow;
        quint32& cursor = at < tableSize ? table[at] : outside[segment];
        // The last four digits of the code, 0 to 9999, fit a quint16.
        digits[cursor++] = quint16(code - Code(segment) * segmentSize);
    }
    if (stopped(stop))
        return;
    // 157 words cover a segment's 10,000 numbers. The same two bitmaps serve every segment and are
    // cleared after each one.
    std::vector<quint64> seen(wordsPerSegment, 0), again(wordsPerSegment, 0);
    for (size_t k = 0; k < segments.size(); ++k) {
        // A segment with a single entry cannot hold a repeat and leaves the bitmaps untouched.
        if (segments[k].count < 2)
            continue;
        const quint16* first = digits.data() + start[k];
        const quint16* last = digits.data() + start[k + 1];
        for (const quint16* d = first; d != last; ++d) {
            const size_t word = *d >> 6;
            const quint64 mask = quint64(1) << (*d & 63);
            // A bit already in seen makes the entry a duplicate. The again bit makes repeated
            // count each number once, however often it occurs.
            if (seen[word] & mask) {
                ++duplicates;
                if (!(again[word] & mask)) {
                    again[word] |= mask;
                    ++repeated;
                }
            } else {
                seen[word] |= mask;
            }
        }
        // Cleared word by word for a few entries, at once for many.
        if (last - first > 512) {
            std::fill(seen.begin(), seen.end(), 0);
            std::fill(again.begin(), again.end(), 0);
        } else {
            for (const quint16* d = first; d != last; ++d) {
                seen[*d >> 6] = 0;
                again[*d >> 6] = 0;
            }
        }
    }
}

ListStats::Counts sortedCounts(const QHash<QString, qint64>& counts)
{
    ListStats::Counts out;
    out.reserve(size_t(counts.size()));
    // Copied out of the hash and ordered by largerFirst, so the hash's own order never reaches the
    // result.
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        out.push_back({it.key(), it.value()});
    std::sort(out.begin(), out.end(), largerFirst);
    return out;
}

// Provinces and their cities from each segment's count and place.
void countPlaces(const std::vector<quint32>& asked, const std::vector<qint64>& askedCounts,
                 qint64 unknownCount, const ListStats::Places& places, ListStats& stats)
{
    const QString unknown = ListStats::unknownName();
    const auto nameOf = [&](qint32 id) {
        return id >= 0 && id < places.names.size() ? places.names.at(id) : unknown;
    };
    // By name ids first (few distinct pairs among many segments), then by name.
    std::map<std::pair<qint32, qint32>, qint64> byIds;
    for (size_t i = 0; i < asked.size(); ++i) {
        // The lookup's province and city ids run parallel to asked. An index it did not fill reads
        // as -1, and so as 未知.
        const qint32 p = i < places.province.size() ? places.province[i] : -1;
        const qint32 c = i < places.city.size() ? places.city[i] : -1;
        byIds[{p, c}] += askedCounts[i];
    }
    QHash<QString, QHash<QString, qint64>> cities;
    for (const auto& [ids, count] : byIds) {
        // Different ids that carry the same name add up under that one name.
        cities[nameOf(ids.first)][nameOf(ids.second)] += count;
    }
    // Side entries with no seven-digit segment go under 未知 as both province and city.
    if (unknownCount > 0)
        cities[unknown][unknown] += unknownCount;
    for (auto it = cities.cbegin(); it != cities.cend(); ++it) {
        ListStats::Province province;
        province.name = it.key();
        province.cities = sortedCounts(it.value());
        for (const ListStats::Count& c : province.cities)
            province.count += c.count;
        stats.provinces.push_back(std::move(province));
    }
    std::sort(stats.provinces.begin(), stats.provinces.end(),
              [](const ListStats::Province& a, const ListStats::Province& b) {
                  return a.count != b.count ? a.count > b.count : a.name < b.name;
              });
}

} // namespace

QString ListStats::share(qint64 count, qint64 total)
{
    // A percentage with two decimals: 1 of 3 gives "33.33%". A total of zero or less gives "-".
    return total > 0
               ? QString::number(100.0 * double(count) / double(total), 'f', 2) + QLatin1Char('%')
               : QStringLiteral("-");
}

QString ListStats::csvField(const QString& text)
{
    // Text with a comma, double quote, CR or LF is quoted and its quotes doubled, so a"b becomes
    // "a""b". Any other text is returned unchanged.
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) &&
        !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString ListStats::otherName()
{
    return QStringLiteral("其他");
}

QString ListStats::unknownName()
{
    return QStringLiteral("未知");
}

ListStats::Counts ListStats::cities() const
{
    // Cities of the same name in different provinces merge into one count.
    QHash<QString, qint64> merged;
    for (const Province& p : provinces) {
        for (const Count& c : p.cities)
            merged[c.name] += c.count;
    }
    return sortedCounts(merged);
}

const ListStats::Province* ListStats::province(const QString& name) const
{
    // Returns the first province of that name. The pointer points into provinces and stays valid
    // only while that vector is unchanged.
    for (const Province& p : provinces) {
        if (p.name == name)
            return &p;
    }
    return nullptr;
}

ListStats::Counts ListStats::folded(const Counts& counts, int keep)
{
    const QString other = otherName();
    Counts out;
    qint64 rest = 0;
    bool folding = false;
    // Keeps the first keep entries not named 其他 and sums the rest, including an existing 其他 entry,
    // into one trailing 其他. For example, [A 5, B 3, 其他 2, C 1] with keep 2 gives [A 5, B 3, 其他 3].
    // Nothing is appended when nothing was folded.
    for (const Count& c : counts) {
        if (c.name != other && int(out.size()) < keep) {
            out.push_back(c);
        } else {
            rest += c.count;
            folding = true;
        }
    }
    if (folding)
        out.push_back({other, rest});
    return out;
}

ListStats ListStats::of(const NumberList& list, Plan plan, const PlaceLookup& lookup,
                        const std::atomic<bool>* stop)
{
    ListStats stats;
    const int n = list.size();
    stats.total = n;
    const Code* codes = list.codes();

    // One pass: every entry counted under its segment.
    std::vector<quint32> table(tableSize, 0);
    std::unordered_map<quint32, quint32> outside;
    std::unordered_map<Code, qint64> side;
    // sorted stays true only while plain codes never decrease, ignoring side entries. When it
    // holds, countRepeats walks the list once instead of gathering by segment.
    bool sorted = true;
    Code previous = 0;
    qint64 plain = 0;
    for (int i = 0; i < n; ++i) {
        const Code code = codes[i];
        if (NumberList::isPlain(code)) {
            const quint32 segment = quint32(code / segmentSize);
            // For a segment below tableLow the unsigned subtraction wraps to a large value, so
            // that segment also lands in outside.
            const quint32 at = segment - tableLow;
            if (at < tableSize)
                ++table[at];
            else
                ++outside[segment];
            sorted &= code >= previous;
            previous = code;
            ++plain;
        } else {
            // Side entries are counted per code, and each distinct code adds one to distinct
            // below.
            ++side[code];
        }
    }
    // A stop here returns only total. A later stop returns whatever had been filled by then.
    if (stopped(stop))
        return stats;

    // The segments present, ascending.
    std::vector<Segment> segments;
    // Outside segments below 1000000 go first, then the table's segments in index order, then the
    // remaining outside segments, which keeps the whole list ascending.
    std::vector<std::pair<quint32, quint32>> others(outside.begin(), outside.end());
    std::sort(others.begin(), others.end());
    auto other = others.cbegin();
    for (; other != others.cend() && other->first < tableLow; ++other)
        segments.push_back({other->first, other->second});
    for (quint32 at = 0; at < tableSize; ++at) {
        if (table[at] != 0)
            segments.push_back({tableLow + at, table[at]});
    }
    for (; other != others.cend(); ++other)
        segments.push_back({other->first, other->second});

    qint64 duplicates = 0, repeated = 0;
    countRepeats(list, sorted, table, outside, segments, duplicates, repeated, stop);
    // The table now holds countRepeats' cursors rather than counts. Releasing it frees four
    // megabytes before the later steps.
    table = std::vector<quint32>();
    // For example, 10 plain entries with 3 duplicates and 2 distinct side codes give 9 distinct.
    stats.distinct = plain - duplicates + qint64(side.size());
    stats.repeated = repeated;
    for (const auto& entry : side)
        stats.repeated += entry.second >= 2 ? 1 : 0;
    if (stopped(stop))
        return stats;

    // Carriers and blocks: the same for every number of a segment.
    const CarrierClassifier classifier(plan);
    std::array<qint64, 4> byCarrier{};
    qint64 noCarrier = 0;
    std::array<qint64, 1000> byBlock{};
    qint64 otherBlock = 0;
    for (const Segment& s : segments) {
        // segment / 1000 is the number's first four digits and segment / 10000 its first three:
        // segment 1380013 is classified by 1380 and counted in block 138.
        const NumberPlan::Carrier carrier = classifier.ofFirstFour(s.segment / 1000);
        (carrier == NumberPlan::NoCarrier ? noCarrier : byCarrier[size_t(carrier)]) += s.count;
        byBlock[s.segment / segmentSize] += s.count;
    }
    for (const auto& [code, count] : side) {
        // Side entries are classified by their text and always counted in the 其他 block.
        const NumberPlan::Carrier carrier = classifier.ofText(list.sideText(code));
        (carrier == NumberPlan::NoCarrier ? noCarrier : byCarrier[size_t(carrier)]) += count;
        otherBlock += count;
    }
    // Carriers come in the plan's order, with 其他 last even at zero. Blocks appear only where
    // nonzero, as three zero-padded digits, so block 5 shows as "005".
    for (const NumberPlan::Carrier carrier : CarrierClassifier::carriers(plan))
        stats.carriers.push_back({NumberPlan::carrierName(carrier), byCarrier[size_t(carrier)]});
    stats.carriers.push_back({otherName(), noCarrier});
    for (size_t b = 0; b < byBlock.size(); ++b) {
        if (byBlock[b] != 0)
            stats.blocks.push_back(
                {QStringLiteral("%1").arg(int(b), 3, 10, QLatin1Char('0')), byBlock[b]});
    }
    if (otherBlock != 0)
        stats.blocks.push_back({otherName(), otherBlock});

    // Without a lookup the result keeps its carriers and blocks, and hasPlaces stays false.
    if (!lookup)
        return stats;
    // Places: one lookup for each segment present, side entries' segments among them.
    std::map<quint32, qint64> sideSegments;
    qint64 noSegment = 0;
    // Side entries with seven leading digits join the segment those digits name; the rest go to
    // noSegment and later to 未知.
    for (const auto& [code, count] : side) {
        quint32 segment;
        if (sideSegment(list.sideText(code), segment))
            sideSegments[segment] += count;
        else
            noSegment += count;
    }
    std::vector<quint32> asked;
    std::vector<qint64> askedCounts;
    asked.reserve(segments.size() + sideSegments.size());
    askedCounts.reserve(asked.capacity());
    auto sideIt = sideSegments.cbegin();
    // Merges the ascending side segments into the ascending segments, so asked stays ascending and
    // holds each segment once. For example, plain 1380013 with 5 entries and side 1380013 with 2
    // make one asked entry of 7.
    for (const Segment& s : segments) {
        for (; sideIt != sideSegments.cend() && sideIt->first < s.segment; ++sideIt) {
            asked.push_back(sideIt->first);
            askedCounts.push_back(sideIt->second);
        }
        qint64 count = s.count;
        if (sideIt != sideSegments.cend() && sideIt->first == s.segment)
            count += (sideIt++)->second;
        asked.push_back(s.segment);
        askedCounts.push_back(count);
    }
    for (; sideIt != sideSegments.cend(); ++sideIt) {
        asked.push_back(sideIt->first);
        askedCounts.push_back(sideIt->second);
    }
    Places places;
    QString error;
    // On failure the message goes to placesError, and the carriers and blocks already counted are
    // still returned.
    if (!lookup(asked, places, error)) {
        stats.placesError = error;
        return stats;
    }
    stats.hasPlaces = true;
    countPlaces(asked, askedCounts, noSegment, places, stats);
    return stats;
}
