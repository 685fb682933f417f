/*
 * Splits a number list into files by carrier, area, batch, repeat count or leading digits, or
 * writes it whole. Each export sorts its entries into code vectors, wraps each one with
 * list.withCodes and saves it through a Files batch. finish then commits the batch and reports
 * what was written. Groups keys plain entries by a number and builds a group's text name only when
 * that key is first seen. The carrier and repeat exports also change the caller's list: the first
 * keeps only the entries left unclassified, the second leaves the list sorted.
 */
#include "ExportOps.h"

#include <algorithm>
#include <map>
#include <unordered_map>
#include <vector>

#include <QDebug>
#include <QElapsedTimer>

#include "CarrierClassifier.h"
#include "FileBatch.h"
#include "ListOps.h"
#include "NumberFile.h"

namespace {

using Code = NumberList::Code;
constexpr int plainLength = NumberList::plainLength;
// Entry k is 10 to the power k. Dividing a plain code by entry plainLength - n keeps its first n
// digits, as the prefix and segment exports below do.
const Code powersOfTen[12] = {1ULL,         10ULL,         100ULL,         1000ULL,
                              10000ULL,     100000ULL,     1000000ULL,     10000000ULL,
                              100000000ULL, 1000000000ULL, 10000000000ULL, 100000000000ULL};

// An export's files, all in the one format the user chose; once stopped, no more are written
// and none is put in place.
struct Files : FileBatch
{
    Files(FileFormat format, const std::atomic<bool>* stop) : format(format), stop(stop) {}
    // The same flag is read before every file and again before the commit, so a stop set midway
    // leaves later files unwritten.
    bool stopped() const { return stop && stop->load(); }
    const FileFormat format;
    const std::atomic<bool>* const stop;
};

void save(const NumberList& numbers, const QString& name, Files& files)
{
    // Once stopped, no more files are added to the batch.
    if (files.stopped())
        return;
    QString path = name;
    NumberFile::saveNumberList(numbers, path, files, files.format, files.stop);
}

// An export's files put in place with one sync for them all, then reported: a file is listed
// as written only when it is whole under its final name.
void finish(Files& files, ExportOps::Written& written)
{
    // Abandoned: the temporary files go with the batch.
    if (files.stopped())
        return;
    // Each file is listed either as written or as failed only after the commit, and both lists are
    // appended to what earlier exports reported.
    files.commit();
    written.files += files.written();
    written.failed += files.failed();
}

// Entries sorted into groups named by text, each keeping list order; plain entries are grouped
// by a number that stands for their group's name, so most entries never become text.
class Groups
{
public:
    explicit Groups(const NumberList& list) : m_list(list) {}

    // Adds the plain entry code to the group numbered key, named name() when first seen.
    template <typename Name> void addPlain(Code code, quint64 key, const Name& name)
    {
        // The name callback runs only for a key not seen before. Two keys whose names are equal
        // still share one group through group(), which is how every unusable area name ends up in
        // a single 其他 file.
        auto it = m_byKey.find(key);
        if (it == m_byKey.end())
            it = m_byKey.emplace(key, group(name())).first;
        m_codes[it->second].push_back(code);
    }

    void addNamed(Code code, const QString& name) { m_codes[group(name)].push_back(code); }

    // Saves every non-empty group as prefix + its name, names in ascending order.
    void save(const QString& prefix, Files& files)
    {
        // The codes of each group are moved out as it is saved, so a Groups can be saved only
        // once.
        std::map<QString, size_t> order(m_byName.begin(), m_byName.end());
        for (const auto& [name, index] : order) {
            const NumberList numbers = m_list.withCodes(std::move(m_codes[index]));
            ::save(numbers, prefix + name, files);
        }
    }

private:
    size_t group(const QString& name)
    {
        const auto it = m_byName.find(name);
        if (it != m_byName.end())
            return it->second;
        // A new name gets the next index in m_codes, and the group keeps its entries in the order
        // they were added.
        m_byName.emplace(name, m_codes.size());
        m_codes.emplace_back();
        return m_codes.size() - 1;
    }

    const NumberList& m_list;
    std::unordered_map<quint64, size_t> m_byKey;
    std::map<QString, size_t> m_byName;
    std::vector<NumberList::Codes> m_codes;
};

} // namespace

namespace ExportOps {

void exportAll(const NumberList& list, const QString& path, Written& written, FileFormat format,
               const std::atomic<bool>* stop)
{
    Files files(format, stop);
    save(list, path, files);
    finish(files, written);
}

namespace {

// By today's carrier of each block: the three files in the classic order, then 中国广电's.
void exportCurrentSP(NumberList& list, const QString& path, Written& written, FileFormat format,
                     const std::atomic<bool>* stop)
{
    // Each entry is classified by its plain code or, for a side entry, by its text. Entries that
    // no carrier claims stay in rest, and rest becomes the list once the files are queued.
    const CarrierClassifier classifier(Plan::Current);
    NumberList::Codes blocks[4];
    NumberList::Codes rest;
    const Code* codes = list.codes();
    for (int i = 0; i < list.size(); ++i) {
        const Code code = codes[i];
        const NumberPlan::Carrier carrier = NumberList::isPlain(code)
                                                ? classifier.ofPlain(code)
                                                : classifier.ofText(list.sideText(code));
        (carrier == NumberPlan::NoCarrier ? rest : blocks[carrier]).push_back(code);
    }
    Files files(format, stop);
    // Four files in a fixed order whatever the entry order: 联通, 电信, 移动, then 广电.
    save(list.withCodes(std::move(blocks[NumberPlan::Unicom])), path + QStringLiteral("_联通号码"),
         files);
    save(list.withCodes(std::move(blocks[NumberPlan::Telecom])), path + QStringLiteral("_电信号码"),
         files);
    save(list.withCodes(std::move(blocks[NumberPlan::Mobile])), path + QStringLiteral("_移动号码"),
         files);
    save(list.withCodes(std::move(blocks[NumberPlan::Broadnet])),
         path + QStringLiteral("_广电号码"), files);
    finish(files, written);
    list = list.withCodes(std::move(rest));
}

} // namespace

void exportSP(NumberList& list, const QString& path, Written& written, Plan plan, FileFormat format,
              const std::atomic<bool>* stop)
{
    if (plan == Plan::Current) {
        exportCurrentSP(list, path, written, format, stop);
        return;
    }
    QElapsedTimer timer;
    timer.start();
    // The three passes in one: an entry goes to the first carrier whose pattern it matches.
    const CarrierClassifier classifier(Plan::Classic);
    // Classic classification yields indices 0 to 2. Any other value, including a negative one,
    // sends the entry to rest, which replaces the caller's list at the end.
    NumberList::Codes blocks[3];
    NumberList::Codes rest;
    const Code* codes = list.codes();
    for (int i = 0; i < list.size(); ++i) {
        const Code code = codes[i];
        const int carrier = NumberList::isPlain(code) ? classifier.ofPlain(code)
                                                      : classifier.ofText(list.sideText(code));
        (carrier >= 0 && carrier < 3 ? blocks[carrier] : rest).push_back(code);
    }
    qDebug("Time ExportBySPM: %d ms", int(timer.elapsed()));
    qDebug("Time ExportBySP2: %d ms", int(timer.elapsed()));
    qDebug("Time ExportBySP3: %d ms", int(timer.elapsed()));
    Files files(format, stop);
    // Saved in the order 联通 (block 1), 电信 (block 2), 移动 (block 0).
    save(list.withCodes(std::move(blocks[1])), path + QStringLiteral("_联通号码"), files);
    qDebug("Time ExportBySP4: %d ms", int(timer.elapsed()));
    save(list.withCodes(std::move(blocks[2])), path + QStringLiteral("_电信号码"), files);
    qDebug("Time ExportBySP5: %d ms", int(timer.elapsed()));
    save(list.withCodes(std::move(blocks[0])), path + QStringLiteral("_移动号码"), files);
    finish(files, written);
    qDebug("Time ExportBySP6: %d ms", int(timer.elapsed()));
    list = list.withCodes(std::move(rest));
}

bool usableAreaName(const QString& name)
{
    // The name becomes part of a file path, so an empty name, one over 64 characters, "." or "..",
    // and any name holding a slash, a backslash or a control character are refused.
    constexpr int maxAreaName = 64;
    if (name.isEmpty() || name.size() > maxAreaName || name == QLatin1String(".") ||
        name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

namespace {

QString areaFileName(const QString& name, const QString& other)
{
    return usableAreaName(name) ? name : other;
}

} // namespace

void exportByArea(const NumberList& list, const QString& path, const QHash<QString, QString>& areas,
                  Written& written, FileFormat format, const std::atomic<bool>* stop)
{
    const QString other = QStringLiteral("其他");
    // Seven-digit segments looked up by number in a table over their range; any other key is
    // only ever matched by the text of an entry.
    quint64 low = ~quint64(0), high = 0;
    for (auto it = areas.cbegin(); it != areas.cend(); ++it) {
        Code value;
        const QString& key = it.key();
        // A seven-digit key is padded with four zeros and divided by 10000, the same division
        // applied below to each plain code. Both therefore index one table, which spans the lowest
        // to the highest such segment.
        if (key.size() == 7 && NumberList::plainCode(key + QStringLiteral("0000"), value)) {
            low = std::min<quint64>(low, value / 10000);
            high = std::max<quint64>(high, value / 10000);
        }
    }
    std::vector<qint32> table;
    QStringList names;
    QHash<QString, int> nameIndex;
    // Areas with equal names share one index. names holds the file-safe form, and an unusable name
    // is stored as 其他.
    const auto indexOf = [&](const QString& name) {
        auto it = nameIndex.find(name);
        if (it == nameIndex.end()) {
            it = nameIndex.insert(name, names.size());
            names.append(areaFileName(name, other));
        }
        return it.value();
    };
    // With no seven-digit key, low stays above high and the table stays empty. The range test
    // below then fails for every code, so every plain entry goes to 其他.
    if (low <= high) {
        // Slots left at -1 are segments in the range that no key names. For example, keys at
        // segments 1300000 and 1300002 give three slots, and the middle one stays -1.
        table.assign(size_t(high - low + 1), -1);
        for (auto it = areas.cbegin(); it != areas.cend(); ++it) {
            Code value;
            if (it.key().size() == 7 &&
                NumberList::plainCode(it.key() + QStringLiteral("0000"), value))
                table[size_t(value / 10000 - low)] = indexOf(it.value());
        }
    }

    Groups groups(list);
    const Code* codes = list.codes();
    for (int i = 0; i < list.size(); ++i) {
        const Code code = codes[i];
        if (NumberList::isPlain(code)) {
            const quint64 segment = code / 10000;
            const qint32 area =
                segment >= low && segment <= high ? table[size_t(segment - low)] : -1;
            // Area -1 maps to key 0, so every plain entry without an area shares one group, and
            // the area at index i uses key i + 1.
            groups.addPlain(code, quint64(area + 1),
                            [&] { return area < 0 ? other : names.at(area); });
        } else {
            // A side entry is looked up by its first seven characters. A missing or unusable area
            // name sends it to 其他.
            groups.addNamed(code,
                            areaFileName(areas.value(list.sideText(code).left(7), other), other));
        }
    }
    Files files(format, stop);
    groups.save(path + QLatin1Char('-'), files);
    finish(files, written);
}

void exportByBatch(const NumberList& list, const QString& path, int maxCount, bool isAuto,
                   Written& written, FileFormat format, const std::atomic<bool>* stop)
{
    // A count below 1 writes nothing and reports nothing.
    if (maxCount < 1)
        return;
    const qint64 n = list.size();
    // Every file name carries the total entry count in brackets, for example path[25] in single
    // mode or path[25_2] in automatic mode.
    const QString head = path + QLatin1Char('[') + QString::number(n);
    const Code* codes = list.codes();
    const auto slice = [&](qint64 begin, qint64 end) {
        return list.withCodes(NumberList::Codes(codes + begin, codes + end));
    };
    Files files(format, stop);
    if (!isAuto) {
        save(slice(0, std::min<qint64>(maxCount, n)), head + QLatin1Char(']'), files);
        finish(files, written);
        return;
    }
    // This is the ceiling of n / maxCount. For n = 25 and maxCount = 10: 2 + 1 - 0 = 3 batches.
    // For n = 20: 2 + 1 - 1 = 2. For an empty list no file is written.
    const qint64 batches = n / maxCount + 1 - (n % maxCount == 0 ? 1 : 0);
    for (qint64 i = 1; i <= batches; ++i) {
        const qint64 begin = maxCount * (i - 1);
        const qint64 end = std::min<qint64>(maxCount * i, n);
        save(slice(begin, end), head + QLatin1Char('_') + QString::number(i) + QLatin1Char(']'),
             files);
    }
    finish(files, written);
}

void exportByRepeat(NumberList& list, const QString& path, Written& written, FileFormat format,
                    const std::atomic<bool>* stop)
{
    // The caller's list stays sorted afterwards, which is why this export is not read-only.
    ListOps::sortNum(list);
    // After the sort equal entries are neighbours, and equal texts have equal codes.
    std::map<qint64, NumberList::Codes> byCount;
    const Code* codes = list.codes();
    const int n = list.size();
    for (int i = 0; i < n;) {
        int j = i + 1;
        while (j < n && codes[j] == codes[i])
            ++j;
        // Each distinct number appears once, in the file for the number of times it occurs. For A,
        // A, B, C, C, C the result is B in 重复1次, A in 重复2次 and C in 重复3次, with files in ascending
        // count order.
        byCount[j - i].push_back(codes[i]);
        i = j;
    }
    Files files(format, stop);
    for (auto& [count, numbers] : byCount) {
        save(list.withCodes(std::move(numbers)),
             path + QStringLiteral("-重复") + QString::number(count) + QStringLiteral("次"), files);
    }
    finish(files, written);
}

int prefixLength(const QString& nIndex)
{
    bool ok = false;
    const int length = nIndex.toInt(&ok);
    // Text that is not an integer gives 0.
    return ok ? length : 0;
}

namespace {

// Prefixes of up to seven digits of a list without side entries: counted in a table over every
// possible prefix, whose ascending walk is also the names' order, then placed in one array.
// Hundreds of thousands of prefixes cost no more than a few.
void exportByShortPrefix(const NumberList& list, const QString& path, int nIndex,
                         ExportOps::Written& written, FileFormat format,
                         const std::atomic<bool>* stop)
{
    // For nIndex 3, keys is 1000 and each code's bucket is its first three digits, code / divisor.
    // The table holds keys + 1 counters, so nIndex is bounded at 7 by the caller.
    const Code divisor = powersOfTen[plainLength - nIndex];
    const size_t keys = size_t(powersOfTen[nIndex]);
    const Code* codes = list.codes();
    const size_t n = size_t(list.size());
    // start[k + 1] first counts the codes in bucket k. The running sum then turns start[k] into
    // the offset where bucket k begins, and start[keys] into n.
    std::vector<quint32> start(keys + 1, 0);
    for (size_t i = 0; i < n; ++i)
        ++start[size_t(codes[i] / divisor) + 1];
    for (size_t k = 1; k <= keys; ++k)
        start[k] += start[k - 1];
    NumberList::Codes grouped(n);
    {
        // Codes are written in list order, so each bucket keeps the list's order within it.
        std::vector<quint32> next(start.begin(), start.end() - 1);
        for (size_t i = 0; i < n; ++i)
            grouped[next[size_t(codes[i] / divisor)]++] = codes[i];
    }
    char digits[plainLength];
    const QString head = path + QLatin1Char('-');
    Files files(format, stop);
    for (size_t k = 0; k < keys; ++k) {
        // Buckets with no codes write no file.
        if (start[k] == start[k + 1])
            continue;
        // The bucket number times the divisor formats as the prefix followed by zeros, and only
        // the first nIndex digits are used as the name.
        NumberList::formatPlain(Code(k) * divisor, digits);
        const NumberList part = list.withCodes(
            NumberList::Codes(grouped.begin() + start[k], grouped.begin() + start[k + 1]));
        save(part, head + QString::fromLatin1(digits, nIndex), files);
    }
    finish(files, written);
}

} // namespace

void exportBySeg(const NumberList& list, const QString& path, int nIndex, Written& written,
                 FileFormat format, const std::atomic<bool>* stop)
{
    // The counting table needs every entry to be a plain code and at most 10^7 buckets. Any other
    // case falls back to grouping with Groups.
    if (nIndex > 0 && nIndex <= 7 && !list.hasSideEntries()) {
        exportByShortPrefix(list, path, nIndex, written, format, stop);
        return;
    }
    Groups groups(list);
    // A negative nIndex, or one of at least the full length, groups plain entries by the whole
    // number: with divisor 1 each distinct number gets its own file.
    const bool whole = nIndex < 0 || nIndex >= plainLength;
    const Code divisor = whole ? 1 : powersOfTen[plainLength - nIndex];
    const Code* codes = list.codes();
    char digits[plainLength];
    for (int i = 0; i < list.size(); ++i) {
        const Code code = codes[i];
        if (NumberList::isPlain(code)) {
            groups.addPlain(code, code / divisor, [&] {
                NumberList::formatPlain(code, digits);
                return QString::fromLatin1(digits, whole ? plainLength : nIndex);
            });
        } else {
            const QString& text = list.sideText(code);
            // A side entry is grouped by its whole text when nIndex is negative, and otherwise by
            // its first nIndex characters.
            groups.addNamed(code, nIndex < 0 ? text : text.left(nIndex));
        }
    }
    Files files(format, stop);
    groups.save(path + QLatin1Char('-'), files);
    finish(files, written);
}

} // namespace ExportOps
