#include "Dispatch.h"

#include <QHash>
#include <QThread>

#include "CompareOps.h"
#include "ExportOps.h"
#include "ImportOps.h"
#include "ListOps.h"
#include "MoveOps.h"
#include "NumberLists.h"
#include "SegmentDatabase.h"
#include "SegmentPlaces.h"

namespace {

using Which = NumberLists::Which;
using Operation = WorkRequest::Operation;

// What an operation leaves for the write-back.
struct Outcome
{
    // What the exports wrote and could not write; an error the user must see.
    ExportOps::Written written;
    QString error;
    // Numbers to append to the source list at write-back time (import).
    NumberList imported;
    bool hasImport = false;
    // A selective move's result, written into both lists at write-back time.
    MoveOps::MoveResult moved;
    bool hasMove = false;
    // The operation only read its list: writing it back could only undo later changes.
    bool readOnly = false;
    // A statistics request's figures.
    ListStats stats;
    bool hasStats = false;
};

void exportByArea(const WorkRequest& r, const NumberList& working, Outcome& out,
                  const std::atomic<bool>* stop)
{
    // A connection of this thread's own: the segment dialog may hold the path's name.
    const QString connection =
        r.database + QStringLiteral("#worker-%1").arg(quintptr(QThread::currentThreadId()));
    // A file refused by the checks, or a query stopped by its bound, exports nothing.
    QString reason = QStringLiteral("no database named");
    bool ok = !r.database.isEmpty() &&
              SegmentDatabase::open(r.database, QString(), QString(), connection, &reason);
    QHash<QString, QString> areas;
    if (ok) {
        // Every segment's area read once, not one query per number.
        areas = SegmentDatabase::areas(connection, r.byProvince, &ok, &reason);
        SegmentDatabase::close(connection);
    }
    if (!ok) {
        qWarning("%s: %s", qPrintable(r.database), qPrintable(reason));
        out.error = Dispatch::databaseFailedText();
        return;
    }
    ExportOps::exportByArea(working, r.path, areas, out.written, r.format, stop);
}

void onFiles(const WorkRequest& r, const Dispatch::FileWritten& fileWritten,
             const std::atomic<bool>* stop, Outcome& out)
{
    CompareOps::Report report;
    report.written = fileWritten;
    if (r.operation == Operation::Compare2)
        CompareOps::export2File(r.file1, r.file2, r.path, report, stop, r.plan);
    else if (r.operation == Operation::Compare3)
        CompareOps::export3File(r.file1, r.file2, r.path, report, stop, r.plan);
    else
        CompareOps::zhengHe(r.files, r.path, report, stop, r.plan);
    if (!report.folderFailed.isEmpty())
        out.error = Dispatch::folderFailedText(report.folderFailed);
    else if (!report.readErrors.isEmpty())
        out.error = report.readErrors.join(QLatin1Char('\n'));
    out.written.failed += report.failed;
}

MoveOps::MoveResult move(const WorkRequest& r, const NumberList& working,
                         const std::atomic<bool>* stop)
{
    const QString criteria = r.text.value_or(QString());
    switch (r.operation) {
    case Operation::MoveByNum:
        return MoveOps::moveByNum(working, criteria, stop, true);
    case Operation::MoveByType:
        return MoveOps::moveByType(working, criteria, stop, true);
    default:
        return MoveOps::moveBySP(working, criteria, stop, true);
    }
}

void operate(const WorkRequest& r, NumberList& working, const Dispatch::FileWritten& fileWritten,
             const std::atomic<bool>* stop, Outcome& out)
{
    switch (r.operation) {
    case Operation::None:
        break;
    case Operation::Import:
        // A file is scanned as its bytes are read; text (the clipboard) is scanned whole.
        if (r.text)
            out.imported = ImportOps::importNumbers(
                *r.text, r.pickup ? QStringLiteral("true") : QStringLiteral("false"), r.plan);
        else
            ImportOps::importFile(r.path, r.pickup, out.imported, stop, r.plan, &out.error);
        out.hasImport = true;
        break;
    case Operation::Sort:
        ListOps::sortNum(working);
        break;
    case Operation::Shuffle:
        ListOps::randomNum(working);
        break;
    case Operation::Dedupe:
        ListOps::repeatFilter(working);
        break;
    case Operation::Filter:
        if (r.text) {
            ListOps::filtNum(working, *r.text, r.plan);
        } else {
            // An unreadable filter file removes nothing.
            NumberList filter;
            // A refused or damaged workbook removes nothing either, and says why.
            if (ImportOps::importFile(r.path, false, filter, stop, r.plan, &out.error))
                ListOps::filtNum(working, filter);
        }
        break;
    case Operation::MoveByNum:
    case Operation::MoveByType:
    case Operation::MoveBySP:
        out.moved = move(r, working, stop);
        out.hasMove = true;
        break;
    case Operation::ExportAll:
        out.readOnly = true;
        ExportOps::exportAll(working, r.path, out.written, r.format, stop);
        break;
    case Operation::ExportSP:
        ExportOps::exportSP(working, r.path, out.written, r.plan, r.format, stop);
        break;
    case Operation::ExportByArea:
        out.readOnly = true;
        exportByArea(r, working, out, stop);
        break;
    case Operation::ExportByBatch:
        out.readOnly = true;
        ExportOps::exportByBatch(working, r.path, r.maxCount, r.automatic, out.written, r.format,
                                 stop);
        break;
    case Operation::ExportByRepeat:
        ExportOps::exportByRepeat(working, r.path, out.written, r.format, stop);
        break;
    case Operation::ExportBySeg:
        out.readOnly = true;
        ExportOps::exportBySeg(working, r.path, r.prefixDigits, out.written, r.format, stop);
        break;
    case Operation::Compare2:
    case Operation::Compare3:
    case Operation::Merge:
        out.readOnly = true;
        onFiles(r, fileWritten, stop, out);
        break;
    case Operation::Stats:
        out.readOnly = true;
        out.stats = ListStats::of(working, r.plan,
                                  r.database.isEmpty() ? ListStats::PlaceLookup()
                                                       : SegmentPlaces::lookup(r.database),
                                  stop);
        out.hasStats = true;
        break;
    }
}

} // namespace

namespace Dispatch {

QString databaseFailedText()
{
    return QStringLiteral("数据库连接失败！");
}

QString writeFailedText(const QStringList& files)
{
    return QStringLiteral("无法写入文件：\n") + files.join(QLatin1Char('\n'));
}

QString folderFailedText(const QString& folder)
{
    return QStringLiteral("无法创建文件夹：\n") + folder;
}

void run(const Request& request, NumberList& working, NumberLists* lists,
         const FileWritten& fileWritten, const std::atomic<bool>* stop, const ErrorShown& error)
{
    run(WorkRequest::fromMap(request, working), working, lists, fileWritten, stop, error);
}

void run(const WorkRequest& request, NumberList& working, NumberLists* lists,
         const FileWritten& fileWritten, const std::atomic<bool>* stop, const ErrorShown& error,
         const StatsReady& statsReady)
{
    Outcome out;
    operate(request, working, fileWritten, stop, out);
    // A file that could not be written is never passed off as exported, and the numbers it
    // should have held stay in the list: an export that takes numbers out of its list (by
    // carrier) or reorders it (by repeat count) changes nothing unless every file was written.
    if (!out.written.failed.isEmpty()) {
        out.readOnly = true;
        if (out.error.isEmpty())
            out.error = writeFailedText(out.written.failed);
    }
    if (!out.error.isEmpty()) {
        if (error)
            error(out.error);
        else
            qWarning("%s", qPrintable(out.error));
    }
    if (stop && stop->load())
        return;
    if (out.hasStats && statsReady)
        statsReady(out.stats);

    if (!lists) {
        if (out.hasImport)
            working += out.imported;
        return;
    }
    if (out.readOnly)
        return;
    const int target = request.reflash;
    // One lock for reading the current lists and writing back, so two requests that finish
    // together both land.
    NumberList replaced; // freed after the lock is released
    lists->update([&](NumberList& source, NumberList& destination) {
        if (out.hasMove) {
            const bool fromSource = request.list.value_or(Which::Source) == Which::Source;
            NumberList& from = fromSource ? source : destination;
            NumberList& to = fromSource ? destination : source;
            replaced = from;
            from = out.moved.unselected;
            to += out.moved.selected;
        }
        if (out.hasImport) {
            working = source;
            working += out.imported;
        }
        if (target == 1) {
            replaced = source;
            source = working;
        } else if (target == 2) {
            replaced = destination;
            destination = working;
        }
    });
}

} // namespace Dispatch
