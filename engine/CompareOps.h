#pragma once

#include <atomic>
#include <functional>

#include <QString>
#include <QStringList>

#include "NumberList.h"
#include "NumberPlan.h"

// Comparing and merging number files on disk: "Export2File", "Export3File" and "ZhengHe".
// Lists are multisets: sorted once, then walked side by side in one pass.
namespace CompareOps {

// What an operation wrote, file by file as it went, and what went wrong.
struct Report
{
    // Called with each file's full name right after it was written.
    std::function<void(const QString& path)> written;
    // The files that could not be written; set instead of written for each of them.
    QStringList failed;
    // The output folder, when it could not be created (then nothing was written).
    QString folderFailed;
    // For each input refused or found damaged (a binary format, a broken workbook), the
    // message that names it; a file that is merely missing is not listed.
    QStringList readErrors;
};

// The valid numbers of a number file's CR LF lines, in file order, duplicates kept. False when
// the file cannot be read (numbers then empty); error (when given) then holds the message for
// a file refused or found damaged.
bool readNumberFile(const QString& path, NumberList& numbers,
                    const std::atomic<bool>* stop = nullptr, Plan plan = Plan::Classic,
                    QString* error = nullptr);

// a and b sorted ascending. same = their multiset intersection (min of the two counts);
// aOnly = a minus b, bOnly = b minus a (max(0, difference)); each ascending. Any may be null.
void splitSorted(const NumberList& a, const NumberList& b, NumberList* same, NumberList* aOnly,
                 NumberList* bOnly);

// The sorted list's numbers that occur exactly once, and those that occur more than once, each
// such number once, ordered by how often it occurs and then by number.
void splitByRuns(const NumberList& sorted, NumberList& once, NumberList& repeated);

// F from its last "/" on (the "/" included), or all of F; and that without its last 4
// characters.
QString namePart(const QString& path);
QString stem(const QString& path);

// The folder the two-file operations write to: path + namePart(file1), cut before its last "/".
QString outputFolder(const QString& path, const QString& file1);

// "Export2File": the numbers of file1 also in file2, and those not in it. Nothing is written
// when either file cannot be read; false then.
bool export2File(const QString& file1, const QString& file2, const QString& path, Report& report,
                 const std::atomic<bool>* stop = nullptr, Plan plan = Plan::Classic);

// "Export3File": the common numbers, then each file's numbers without them, each saved with its
// count in its name.
bool export3File(const QString& file1, const QString& file2, const QString& path, Report& report,
                 const std::atomic<bool>* stop = nullptr, Plan plan = Plan::Classic);

// "ZhengHe": every number of the files once, the numbers seen once, and the numbers seen more
// than once, into the folder path. Unreadable files are skipped.
void zhengHe(const QStringList& files, const QString& path, Report& report,
             const std::atomic<bool>* stop = nullptr, Plan plan = Plan::Classic);

} // namespace CompareOps
