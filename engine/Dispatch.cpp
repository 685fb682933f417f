#include "Dispatch.h"

#include <QHash>
#include <QThread>

#include "CompareOps.h"
#include "ExportOps.h"
#include "ImportOps.h"
#include "ListOps.h"
#include "MoveOps.h"
#include "NumberFile.h"
#include "NumberLists.h"
#include "SegmentDatabase.h"

namespace {

using Which = NumberLists::Which;

struct Context
{
    Context(const Request& r, NumberList& w, const Dispatch::FileWritten& f,
            const std::atomic<bool>* s)
        : request(r), working(w), fileWritten(f), stop(s)
    {
    }

    const Request& request;
    NumberList& working;
    const Dispatch::FileWritten& fileWritten;
    const std::atomic<bool>* stop;
    // What the exports wrote and could not write; an error the user must see.
    ExportOps::Written written;
    QString error;
    // Numbers to append to the source list at write-back time ("importNum").
    NumberList imported;
    bool hasImport = false;
    // A selective move's result, written into both lists at write-back time.
    MoveOps::MoveResult moved;
    enum class Move { None, SourceToDestination, DestinationToSource } move = Move::None;
    // The operation only read its list: writing it back could only undo later changes.
    bool readOnly = false;
};

using Operation = void (*)(Context&);

const QString strString = QStringLiteral("strString");
const QString pathKey = QStringLiteral("Path");

// The numbering plan a request names ("Plan": "classic" or "current"); classic when absent.
Plan plan(const Context& c)
{
    return NumberPlan::planNamed(c.request.value(QStringLiteral("Plan")));
}

void importNum(Context& c)
{
    // The window hands over the file's path rather than its text, and the bytes are scanned
    // as they are read; a request with text (the clipboard) scans the text.
    if (c.request.contains(strString)) {
        c.imported = ImportOps::importNumbers(c.request.value(strString),
                                              c.request.value(QStringLiteral("bPickup")), plan(c));
    } else {
        const bool pickup = c.request.value(QStringLiteral("bPickup")) != QLatin1String("false");
        ImportOps::importFile(c.request.value(pathKey), pickup, c.imported, c.stop, plan(c));
    }
    c.hasImport = true;
}

QString text(const Context& c)
{
    return c.request.value(strString);
}

void sortNum(Context& c)
{
    ListOps::sortNum(c.working);
}

void randomNum(Context& c)
{
    ListOps::randomNum(c.working);
}

void repeatFilter(Context& c)
{
    ListOps::repeatFilter(c.working);
}

void filtNum(Context& c)
{
    if (c.request.contains(strString)) {
        ListOps::filtNum(c.working, text(c), plan(c));
        return;
    }
    // An unreadable filter file removes nothing.
    NumberList filter;
    if (ImportOps::importFile(c.request.value(pathKey), false, filter, c.stop, plan(c)))
        ListOps::filtNum(c.working, filter);
}

template <MoveOps::MoveResult (*select)(const NumberList&, const QString&, MoveOps::Stop, bool),
          Context::Move way>
void move(Context& c)
{
    c.moved = select(c.working, text(c), c.stop, true);
    c.move = way;
}

QString path(const Context& c)
{
    return c.request.value(pathKey);
}

void exportAll(Context& c)
{
    ExportOps::exportAll(c.working, path(c), c.written);
    c.readOnly = true;
}

void exportSP(Context& c)
{
    ExportOps::exportSP(c.working, path(c), c.written, plan(c));
}

void exportByArea(Context& c)
{
    c.readOnly = true;
    // A connection of this thread's own: the segment dialog may hold the path's name.
    const QString database = SegmentDatabase::databasePath();
    const QString connection =
        database + QStringLiteral("#worker-%1").arg(quintptr(QThread::currentThreadId()));
    if (!SegmentDatabase::open(database, QString(), QString(), connection)) {
        c.error = Dispatch::databaseFailedText();
        return;
    }
    const bool province = c.request.value(QStringLiteral("bProvince")) == QLatin1String("true");
    // Every segment's area read once, not one query per number.
    const QHash<QString, QString> areas = SegmentDatabase::areas(connection, province);
    SegmentDatabase::close(connection);
    ExportOps::exportByArea(c.working, path(c), areas, c.written);
}

void exportByBatch(Context& c)
{
    c.readOnly = true;
    ExportOps::exportByBatch(
        c.working, path(c), c.request.value(QStringLiteral("nMaxCount")).toInt(),
        c.request.value(QStringLiteral("bIsAuto")) == QLatin1String("true"), c.written);
}

void exportByRepeat(Context& c)
{
    ExportOps::exportByRepeat(c.working, path(c), c.written);
}

void exportBySeg(Context& c)
{
    c.readOnly = true;
    ExportOps::exportBySeg(c.working, path(c),
                           ExportOps::prefixLength(c.request.value(QStringLiteral("nIndex"))),
                           c.written);
}

// The compare and merge operations work on files; their working list, if any, names them.
template <void (*op)(Context&, CompareOps::Report&)> void onFiles(Context& c)
{
    c.readOnly = true;
    CompareOps::Report report;
    report.written = c.fileWritten;
    op(c, report);
    if (!report.folderFailed.isEmpty())
        c.error = Dispatch::folderFailedText(report.folderFailed);
    c.written.failed += report.failed;
}

void export2File(Context& c, CompareOps::Report& report)
{
    CompareOps::export2File(c.request.value(QStringLiteral("File1")),
                            c.request.value(QStringLiteral("File2")), path(c), report, c.stop,
                            plan(c));
}

void export3File(Context& c, CompareOps::Report& report)
{
    CompareOps::export3File(c.request.value(QStringLiteral("File1")),
                            c.request.value(QStringLiteral("File2")), path(c), report, c.stop,
                            plan(c));
}

void zhengHe(Context& c, CompareOps::Report& report)
{
    CompareOps::zhengHe(c.working.toStringList(), path(c), report, c.stop, plan(c));
}

constexpr Context::Move S2D = Context::Move::SourceToDestination;
constexpr Context::Move D2S = Context::Move::DestinationToSource;

const QHash<QString, Operation>& operations()
{
    static const QHash<QString, Operation> table = {
        {QStringLiteral("importNum"), &importNum},
        {QStringLiteral("sortNum"), &sortNum},
        {QStringLiteral("randomNum"), &randomNum},
        {QStringLiteral("Repeatfilter"), &repeatFilter},
        {QStringLiteral("FiltNum"), &filtNum},
        {QStringLiteral("MoveS2DByNum"), &move<MoveOps::moveByNum, S2D>},
        {QStringLiteral("MoveD2SByNum"), &move<MoveOps::moveByNum, D2S>},
        {QStringLiteral("MoveS2DByType"), &move<MoveOps::moveByType, S2D>},
        {QStringLiteral("MoveD2SByType"), &move<MoveOps::moveByType, D2S>},
        {QStringLiteral("MoveS2DBySP"), &move<MoveOps::moveBySP, S2D>},
        {QStringLiteral("MoveD2SBySP"), &move<MoveOps::moveBySP, D2S>},
        {QStringLiteral("ExportAll"), &exportAll},
        {QStringLiteral("ExportSP"), &exportSP},
        {QStringLiteral("ExportByArea"), &exportByArea},
        {QStringLiteral("ExportByBatch"), &exportByBatch},
        {QStringLiteral("ExportByRepeat"), &exportByRepeat},
        {QStringLiteral("ExportBySeg"), &exportBySeg},
        {QStringLiteral("Export2File"), &onFiles<export2File>},
        {QStringLiteral("Export3File"), &onFiles<export3File>},
        {QStringLiteral("ZhengHe"), &onFiles<zhengHe>},
    };
    return table;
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

bool knows(const QString& funName)
{
    return operations().contains(funName);
}

void run(const Request& request, NumberList& working, NumberLists* lists,
         const FileWritten& fileWritten, const std::atomic<bool>* stop, const ErrorShown& error)
{
    Context context(request, working, fileWritten, stop);
    const Operation op = operations().value(request.value(QStringLiteral("FunName")));
    if (op)
        op(context);
    // A file that could not be written is never passed off as exported.
    if (context.error.isEmpty() && !context.written.failed.isEmpty())
        context.error = writeFailedText(context.written.failed);
    if (!context.error.isEmpty()) {
        if (error)
            error(context.error);
        else
            qWarning("%s", qPrintable(context.error));
    }
    if (stop && stop->load())
        return;

    const int target = request.value(QStringLiteral("reflash")).toInt();
    if (!lists) {
        if (context.hasImport)
            working += context.imported;
        return;
    }
    if (context.readOnly)
        return;
    // One lock for reading the current lists and writing back, so two requests that finish
    // together both land.
    NumberList replaced; // freed after the lock is released
    lists->update([&](NumberList& source, NumberList& destination) {
        if (context.move == Context::Move::SourceToDestination) {
            replaced = source;
            source = context.moved.unselected;
            destination += context.moved.selected;
        } else if (context.move == Context::Move::DestinationToSource) {
            replaced = destination;
            destination = context.moved.unselected;
            source += context.moved.selected;
        }
        if (context.hasImport) {
            working = source;
            working += context.imported;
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
