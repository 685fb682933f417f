#include "Dispatch.h"

#include <QHash>

#include "ImportOps.h"
#include "ListOps.h"
#include "MoveOps.h"
#include "NumberFile.h"
#include "NumberLists.h"

namespace {

struct Context
{
    Context(const Request& r, NumberList& w, NumberLists* l, const Dispatch::FileWritten& f)
        : request(r), working(w), lists(l), fileWritten(f)
    {
    }

    const Request& request;
    NumberList& working;
    NumberLists* lists;
    const Dispatch::FileWritten& fileWritten;
    // Numbers to append to the source list at write-back time ("importNum").
    NumberList imported;
    bool hasImport = false;
    // A selective move's result, written into both lists at write-back time.
    MoveOps::MoveResult moved;
    enum class Move { None, SourceToDestination, DestinationToSource } move = Move::None;
};

using Operation = void (*)(Context&);

void importNum(Context& c)
{
    c.imported = ImportOps::importNumbers(c.request.value(QStringLiteral("strString")),
                                          c.request.value(QStringLiteral("bPickup")));
    c.hasImport = true;
}

QString text(const Context& c)
{
    return c.request.value(QStringLiteral("strString"));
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
    ListOps::filtNum(c.working, text(c));
}

template <MoveOps::MoveResult (*select)(const NumberList&, const QString&), Context::Move way>
void move(Context& c)
{
    c.moved = select(c.working, text(c));
    c.move = way;
}

void exportAll(Context& c)
{
    QString path = c.request.value(QStringLiteral("Path"));
    NumberFile::saveNumberFile(NumberFile::block(c.working), path);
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
    };
    return table;
}

} // namespace

namespace Dispatch {

bool knows(const QString& funName)
{
    return operations().contains(funName);
}

void run(const Request& request, NumberList& working, NumberLists* lists,
         const FileWritten& fileWritten)
{
    Context context(request, working, lists, fileWritten);
    const Operation op = operations().value(request.value(QStringLiteral("FunName")));
    if (op)
        op(context);

    const int target = request.value(QStringLiteral("reflash")).toInt();
    if (!lists) {
        if (context.hasImport)
            working += context.imported;
        return;
    }
    // One lock for reading the current lists and writing back, so two requests that finish
    // together both land.
    IceUtil::RecMutex::Lock lock(lists->mutex);
    if (context.move == Context::Move::SourceToDestination) {
        lists->source = context.moved.unselected;
        lists->destination += context.moved.selected;
    } else if (context.move == Context::Move::DestinationToSource) {
        lists->destination = context.moved.unselected;
        lists->source += context.moved.selected;
    }
    if (context.hasImport)
        working = lists->source + context.imported;
    if (target == 1)
        lists->source = working;
    else if (target == 2)
        lists->destination = working;
}

} // namespace Dispatch
