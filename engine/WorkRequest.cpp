/*
 * Builds typed requests in two ways. The factories set only the fields their operation reads.
 * fromMap() translates the protocol's text map through a static name table. reflash names the list
 * written back: 1 is source, 2 is destination, and 0 is used by moves and by compares and merges.
 * The static helpers group operations for the dispatcher.
 */
#include "WorkRequest.h"

#include <QHash>

#include "ExportOps.h"

namespace {

using Operation = WorkRequest::Operation;
using Which = NumberLists::Which;

// A table entry; from is empty for every operation except moves, so fromMap() then falls back to
// reflash to pick the list.
struct Named
{
    Operation operation;
    // Moves: the list they take from, which their names spell.
    std::optional<Which> from;
};

const QHash<QString, Named>& names()
{
    // Built once on first use. Each move operation has two names, told apart by from: "S2D" takes
    // from Source and "D2S" takes from Destination.
    static const QHash<QString, Named> table = {
        {QStringLiteral("importNum"), {Operation::Import, {}}},
        {QStringLiteral("sortNum"), {Operation::Sort, {}}},
        {QStringLiteral("randomNum"), {Operation::Shuffle, {}}},
        {QStringLiteral("Repeatfilter"), {Operation::Dedupe, {}}},
        {QStringLiteral("FiltNum"), {Operation::Filter, {}}},
        {QStringLiteral("MoveS2DByNum"), {Operation::MoveByNum, Which::Source}},
        {QStringLiteral("MoveD2SByNum"), {Operation::MoveByNum, Which::Destination}},
        {QStringLiteral("MoveS2DByType"), {Operation::MoveByType, Which::Source}},
        {QStringLiteral("MoveD2SByType"), {Operation::MoveByType, Which::Destination}},
        {QStringLiteral("MoveS2DBySP"), {Operation::MoveBySP, Which::Source}},
        {QStringLiteral("MoveD2SBySP"), {Operation::MoveBySP, Which::Destination}},
        {QStringLiteral("ExportAll"), {Operation::ExportAll, {}}},
        {QStringLiteral("ExportSP"), {Operation::ExportSP, {}}},
        {QStringLiteral("ExportByArea"), {Operation::ExportByArea, {}}},
        {QStringLiteral("ExportByBatch"), {Operation::ExportByBatch, {}}},
        {QStringLiteral("ExportByRepeat"), {Operation::ExportByRepeat, {}}},
        {QStringLiteral("ExportBySeg"), {Operation::ExportBySeg, {}}},
        {QStringLiteral("Export2File"), {Operation::Compare2, {}}},
        {QStringLiteral("Export3File"), {Operation::Compare3, {}}},
        {QStringLiteral("ZhengHe"), {Operation::Merge, {}}},
        {QStringLiteral("StatNum"), {Operation::Stats, {}}},
    };
    return table;
}

int reflashOf(Which which)
{
    // Anything not Source gives 2, matching the reflash codes.
    return which == Which::Source ? 1 : 2;
}

} // namespace

WorkRequest WorkRequest::importFile(const QString& path, bool pickup)
{
    WorkRequest r;
    r.operation = Operation::Import;
    // No list is set, so the worker starts from an empty list and its result is announced as the
    // source list.
    r.reflash = 1;
    r.path = path;
    r.pickup = pickup;
    return r;
}

WorkRequest WorkRequest::extractText(const QString& text)
{
    WorkRequest r;
    r.operation = Operation::Import;
    r.reflash = 1;
    r.text = text;
    r.pickup = true;
    return r;
}

WorkRequest WorkRequest::onList(Operation operation, Which which)
{
    WorkRequest r;
    r.operation = operation;
    r.list = which;
    r.reflash = reflashOf(which);
    return r;
}

WorkRequest WorkRequest::filterByFile(Which which, const QString& path)
{
    WorkRequest r = onList(Operation::Filter, which);
    r.path = path;
    return r;
}

WorkRequest WorkRequest::move(Operation operation, Which from, const QString& criteria)
{
    WorkRequest r;
    r.operation = operation;
    r.list = from;
    // A move writes both lists itself; both views refresh.
    r.reflash = 0;
    r.text = criteria;
    return r;
}

WorkRequest WorkRequest::exportList(Operation operation, Which which, const QString& path)
{
    WorkRequest r = onList(operation, which);
    r.path = path;
    return r;
}

WorkRequest WorkRequest::compare(Operation operation, const QString& file1, const QString& file2,
                                 const QString& folder)
{
    // Neither list nor reflash is set: the worker gets an empty list and names no view.
    WorkRequest r;
    r.operation = operation;
    r.file1 = file1;
    r.file2 = file2;
    r.path = folder;
    return r;
}

WorkRequest WorkRequest::merge(const QStringList& files, const QString& folder)
{
    WorkRequest r;
    r.operation = Operation::Merge;
    r.files = files;
    r.path = folder;
    return r;
}

WorkRequest WorkRequest::statistics(Which which)
{
    return onList(Operation::Stats, which);
}

WorkRequest WorkRequest::fromMap(const Request& map, const NumberList& working)
{
    WorkRequest r;
    // An unknown or absent "FunName" yields None with no from; e.g. "MoveD2SByType" yields
    // MoveByType from Destination.
    const Named named = names().value(map.value(QStringLiteral("FunName")), {Operation::None, {}});
    r.operation = named.operation;
    // An absent or non-numeric value reads as 0.
    r.reflash = map.value(QStringLiteral("reflash")).toInt();
    // A move's name outranks reflash; otherwise only reflash 1 or 2 names a list, so "0" or "3"
    // leaves list empty.
    if (named.from)
        r.list = named.from;
    else if (r.reflash == 1 || r.reflash == 2)
        r.list = r.reflash == 1 ? Which::Source : Which::Destination;

    const QString strString = QStringLiteral("strString");
    // Checked with contains() so an absent key leaves text unset, which is what marks a file
    // import, while an empty value stays an empty text.
    if (map.contains(strString))
        r.text = map.value(strString);
    r.path = map.value(QStringLiteral("Path"));
    // Whole lines only when "bPickup" is exactly "false".
    r.pickup = map.value(QStringLiteral("bPickup")) != QLatin1String("false");
    // Unlike bPickup, only the exact text "true" sets these flags; "True" or an absent key gives
    // false.
    r.byProvince = map.value(QStringLiteral("bProvince")) == QLatin1String("true");
    r.maxCount = map.value(QStringLiteral("nMaxCount")).toInt();
    r.automatic = map.value(QStringLiteral("bIsAuto")) == QLatin1String("true");
    r.prefixDigits = ExportOps::prefixLength(map.value(QStringLiteral("nIndex")));
    // Any other value, or none, keeps text files.
    if (map.value(QStringLiteral("Format")) == QLatin1String("xlsx"))
        r.format = FileFormat::Xlsx;
    r.file1 = map.value(QStringLiteral("File1"));
    r.file2 = map.value(QStringLiteral("File2"));
    // Only a merge reads the working list, whose entries are taken as the file paths.
    if (r.operation == Operation::Merge)
        r.files = working.toStringList();
    r.plan = NumberPlan::planNamed(map.value(QStringLiteral("Plan")));
    r.database = map.value(QStringLiteral("Database"));
    return r;
}

bool WorkRequest::isMove(Operation operation)
{
    return operation == Operation::MoveByNum || operation == Operation::MoveByType ||
           operation == Operation::MoveBySP;
}

bool WorkRequest::isExport(Operation operation)
{
    // Relies on the enum order: ExportAll through ExportBySeg are contiguous, so an operation
    // inserted between them would count as an export.
    return operation >= Operation::ExportAll && operation <= Operation::ExportBySeg;
}

bool WorkRequest::onFiles(Operation operation)
{
    // The operations whose inputs are files named in the request rather than a list.
    return operation == Operation::Compare2 || operation == Operation::Compare3 ||
           operation == Operation::Merge;
}
