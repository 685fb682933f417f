#include "CompareOps.h"

#include <algorithm>
#include <utility>
#include <vector>

#include <QDir>

#include "FileBatch.h"
#include "ImportOps.h"
#include "ListOps.h"
#include "NumberFile.h"

namespace CompareOps {

namespace {

using Code = NumberList::Code;

// Codes of different lists are comparable as numbers only when both are plain; otherwise their
// texts decide, in the same code-unit order the lists were sorted in.
int compareAcross(const NumberList& a, Code ca, const NumberList& b, Code cb)
{
    if (NumberList::isPlain(ca) && NumberList::isPlain(cb))
        return ca < cb ? -1 : (ca > cb ? 1 : 0);
    return a.text(ca).compare(b.text(cb));
}

bool stopped(const std::atomic<bool>* stop)
{
    return stop && stop->load();
}

// The operation's files put in place with one sync for them all, then reported: a file counts
// as written only when it is whole under its final name.
void finish(FileBatch& batch, Report& report)
{
    batch.commit();
    report.failed += batch.failed();
    if (report.written) {
        for (const QString& path : batch.written())
            report.written(path);
    }
}

// Each number followed by CR LF; an empty list as CR LF alone, so every result file exists.
void writeFile(const NumberList& numbers, const QString& path, FileBatch& batch)
{
    if (numbers.isEmpty())
        batch.add(path, QByteArrayLiteral("\r\n"));
    else
        NumberFile::writeNumbers(batch, path, numbers);
}

// The block saved with its count in the name ("_" + count + "条.txt"); an empty result as CR LF,
// counted 0.
void saveFile(const NumberList& numbers, QString path, FileBatch& batch)
{
    if (numbers.isEmpty()) {
        // What saving the text "\r\n" gives: two characters count as 0 numbers.
        path += QStringLiteral("_0条.txt");
        batch.add(path, QByteArrayLiteral("\r\n"));
    } else {
        NumberFile::saveNumberList(numbers, path, batch);
    }
}

bool makeFolder(const QString& folder, Report& report)
{
    // An existing folder is fine; missing parents are made too.
    if (QDir().mkpath(folder))
        return true;
    report.folderFailed = folder;
    return false;
}

// A refused or damaged input's message goes to the report.
bool readInput(const QString& path, NumberList& numbers, const std::atomic<bool>* stop, Plan plan,
               Report& report)
{
    QString error;
    const bool read = readNumberFile(path, numbers, stop, plan, &error);
    if (!error.isEmpty())
        report.readErrors.append(error);
    return read;
}

// Both files read and sorted; false when either cannot be read.
bool readBoth(const QString& file1, const QString& file2, NumberList& a, NumberList& b,
              const std::atomic<bool>* stop, Plan plan, Report& report)
{
    if (!readInput(file1, a, stop, plan, report) || !readInput(file2, b, stop, plan, report) ||
        stopped(stop))
        return false;
    ListOps::sortNum(a);
    ListOps::sortNum(b);
    return !stopped(stop);
}

} // namespace

bool readNumberFile(const QString& path, NumberList& numbers, const std::atomic<bool>* stop,
                    Plan plan, QString* error)
{
    numbers.clear();
    if (ImportOps::importFile(path, false, numbers, stop, plan, error))
        return true;
    numbers.clear();
    return false;
}

void splitSorted(const NumberList& a, const NumberList& b, NumberList* same, NumberList* aOnly,
                 NumberList* bOnly)
{
    NumberList::Codes common;
    NumberList::Codes onlyA;
    NumberList::Codes onlyB;
    // Each result is a run of one list's codes, so it keeps that list's side entries.
    const int n = a.size();
    const int m = b.size();
    int i = 0;
    int j = 0;
    while (i < n && j < m) {
        const int order = compareAcross(a, a.code(i), b, b.code(j));
        if (order < 0) {
            if (aOnly)
                onlyA.push_back(a.code(i));
            ++i;
        } else if (order > 0) {
            if (bOnly)
                onlyB.push_back(b.code(j));
            ++j;
        } else {
            if (same)
                common.push_back(a.code(i));
            ++i;
            ++j;
        }
    }
    if (aOnly) {
        for (; i < n; ++i)
            onlyA.push_back(a.code(i));
        *aOnly = a.withCodes(std::move(onlyA));
    }
    if (bOnly) {
        for (; j < m; ++j)
            onlyB.push_back(b.code(j));
        *bOnly = b.withCodes(std::move(onlyB));
    }
    if (same)
        *same = a.withCodes(std::move(common));
}

void splitByRuns(const NumberList& sorted, NumberList& once, NumberList& repeated)
{
    NumberList::Codes single;
    std::vector<std::pair<int, Code>> runs;
    const int n = sorted.size();
    for (int i = 0; i < n;) {
        int end = i + 1;
        // Equal texts have equal codes within one list.
        while (end < n && sorted.code(end) == sorted.code(i))
            ++end;
        if (end - i == 1)
            single.push_back(sorted.code(i));
        else
            runs.emplace_back(end - i, sorted.code(i));
        i = end;
    }
    // The runs are in number order already: a stable sort by length keeps it within a length.
    std::stable_sort(runs.begin(), runs.end(),
                     [](const std::pair<int, Code>& x, const std::pair<int, Code>& y) {
                         return x.first < y.first;
                     });
    NumberList::Codes multiple;
    multiple.reserve(runs.size());
    for (const auto& run : runs)
        multiple.push_back(run.second);
    once = sorted.withCodes(std::move(single));
    repeated = sorted.withCodes(std::move(multiple));
}

QString namePart(const QString& path)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? path : path.mid(slash);
}

QString stem(const QString& path)
{
    return namePart(path).chopped(std::min(4, int(namePart(path).size())));
}

QString outputFolder(const QString& path, const QString& file1)
{
    const QString joined = path + namePart(file1);
    const int slash = joined.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? joined : joined.left(slash);
}

bool export2File(const QString& file1, const QString& file2, const QString& path, Report& report,
                 const std::atomic<bool>* stop, Plan plan)
{
    NumberList a;
    NumberList b;
    if (!readBoth(file1, file2, a, b, stop, plan, report))
        return false;
    NumberList same;
    NumberList different;
    splitSorted(a, b, &same, &different, nullptr);
    a.clear();
    b.clear();
    const QString folder = outputFolder(path, file1);
    if (!makeFolder(folder, report))
        return true;
    const QString name = folder + stem(file1);
    FileBatch batch;
    writeFile(same, name + QStringLiteral("-相同号码文件.txt"), batch);
    writeFile(different, name + QStringLiteral("-不同号码文件.txt"), batch);
    finish(batch, report);
    return true;
}

bool export3File(const QString& file1, const QString& file2, const QString& path, Report& report,
                 const std::atomic<bool>* stop, Plan plan)
{
    NumberList a;
    NumberList b;
    if (!readBoth(file1, file2, a, b, stop, plan, report))
        return false;
    NumberList common;
    NumberList onlyA;
    NumberList onlyB;
    splitSorted(a, b, &common, &onlyA, &onlyB);
    a.clear();
    b.clear();
    const QString folder = outputFolder(path, file1);
    if (!makeFolder(folder, report))
        return true;
    FileBatch batch;
    saveFile(common, folder + QStringLiteral("/文件交集"), batch);
    saveFile(onlyA, folder + stem(file1) + QStringLiteral("-去除文件交集"), batch);
    saveFile(onlyB, folder + stem(file2) + QStringLiteral("-去除文件交集"), batch);
    finish(batch, report);
    return true;
}

void zhengHe(const QStringList& files, const QString& path, Report& report,
             const std::atomic<bool>* stop, Plan plan)
{
    NumberList all;
    for (const QString& file : files) {
        // A file that cannot be read adds nothing.
        NumberList numbers;
        readInput(file, numbers, stop, plan, report);
        if (stopped(stop))
            return;
        all += numbers;
    }
    ListOps::sortNum(all);
    if (stopped(stop))
        return;
    NumberList once;
    NumberList repeated;
    splitByRuns(all, once, repeated);
    // The union as de-duplication gives it: each number once, ascending. Equal texts have
    // equal codes within one list.
    NumberList::Codes codes = all.takeCodes();
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
    all.assignCodes(std::move(codes));
    if (!makeFolder(path, report))
        return;
    FileBatch batch;
    writeFile(all, path + QStringLiteral("/文件并集.txt"), batch);
    writeFile(once, path + QStringLiteral("/只出现过一次数据.txt"), batch);
    writeFile(repeated, path + QStringLiteral("/至少重复一次号码文件.txt"), batch);
    finish(batch, report);
}

} // namespace CompareOps
