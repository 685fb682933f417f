#pragma once

#include <optional>

#include <QString>
#include <QStringList>

#include "FileFormat.h"
#include "NumberList.h"
#include "NumberLists.h"
#include "NumberPlan.h"
#include "Request.h"

// One operation for the worker and its options, typed. The window builds one per button
// through the factories below; the dispatcher reads it. The text map (Request) stays the
// protocol's written form and is read in one place, fromMap().
struct WorkRequest
{
    enum class Operation {
        None, // unknown or absent name: runs nothing, still announces
        Import,
        Sort,
        Shuffle,
        Dedupe,
        Filter,
        MoveByNum,
        MoveByType,
        MoveBySP,
        ExportAll,
        ExportSP,
        ExportByArea,
        ExportByBatch,
        ExportByRepeat,
        ExportBySeg,
        Compare2,
        Compare3,
        Merge,
        Stats, // figures of a list: reads it, writes nothing back
    };
    using Which = NumberLists::Which;

    Operation operation = Operation::None;
    // The list the worker gets a copy of (none: an empty list). A move takes from this list.
    std::optional<Which> list;
    // What the worker writes back and announces: 0 nothing (both views refresh), 1 the
    // source list, 2 the destination list.
    int reflash = 0;

    // Text to import or to filter with, or a move's criteria. Absent for a file import.
    std::optional<QString> text;
    // The file to import or to filter with; an export's path without extension; the output
    // folder of a compare or merge.
    QString path;
    bool pickup = false;     // import: extraction, not whole lines
    bool byProvince = false; // export by area
    int maxCount = 0;        // export in batches
    bool automatic = false;  // export in batches: all batches, not only the first
    int prefixDigits = 0;    // export by prefix
    // Every export: what its files are written as ("Format" "xlsx" in the map: workbooks).
    FileFormat format = FileFormat::Text;
    QString file1, file2; // compare: main and auxiliary file
    QStringList files;    // merge

    // Supplied by the requester, never read by the engine from files of its own.
    Plan plan = Plan::Classic;
    QString database; // the segment database, for export by area

    static WorkRequest importFile(const QString& path, bool pickup);
    static WorkRequest extractText(const QString& text);
    // Sort, Shuffle or Dedupe.
    static WorkRequest onList(Operation operation, Which which);
    static WorkRequest filterByFile(Which which, const QString& path);
    // MoveByNum, MoveByType or MoveBySP, from the list given to the other.
    static WorkRequest move(Operation operation, Which from, const QString& criteria);
    // Any export; the options it reads are set on the result.
    static WorkRequest exportList(Operation operation, Which which, const QString& path);
    // Compare2 or Compare3.
    static WorkRequest compare(Operation operation, const QString& file1, const QString& file2,
                               const QString& folder);
    static WorkRequest merge(const QStringList& files, const QString& folder);
    // 号码统计 of the list given.
    static WorkRequest statistics(Which which);

    // The map's meaning: "FunName" and its keys as the protocol gives them. A merge in that form
    // carries its file paths in the working list, which is why it is passed here.
    static WorkRequest fromMap(const Request& map, const NumberList& working = NumberList());

    static bool isMove(Operation operation);
    static bool isExport(Operation operation);
    static bool onFiles(Operation operation);
};
