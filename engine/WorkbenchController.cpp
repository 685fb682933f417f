#include "WorkbenchController.h"

#include <QFile>
#include <QFileInfo>

#include "ImportOps.h"
#include "RequestQueue.h"

WorkbenchController::WorkbenchController(QObject* parent)
    : QObject(parent), m_queue(new RequestQueue(m_lists, this))
{
    connect(m_queue, &RequestQueue::reflash, this, &WorkbenchController::changed);
    connect(m_queue, &RequestQueue::setProcess, this, &WorkbenchController::progress);
    connect(m_queue, &RequestQueue::showError, this, &WorkbenchController::error);
    connect(m_queue, &RequestQueue::fileWritten, this, &WorkbenchController::fileWritten);
    connect(m_queue, &RequestQueue::busyChanged, this, &WorkbenchController::busyChanged);
    connect(m_queue, &RequestQueue::statisticsReady, this, &WorkbenchController::statisticsReady);
    // The empty lists are the first step of the history.
    m_history.record(NumberList(), NumberList());
}

WorkbenchController::~WorkbenchController()
{
    // A worker writes into m_lists when it ends, so none may outlive them; a long one is
    // abandoned rather than waited for.
    shutdown();
}

void WorkbenchController::setPlanSource(const std::function<Plan()>& source)
{
    m_planSource = source;
}

Plan WorkbenchController::plan() const
{
    return m_planSource ? m_planSource() : Plan::Classic;
}

void WorkbenchController::setDatabasePath(const QString& path)
{
    m_databasePath = path;
}

bool WorkbenchController::isBusy() const
{
    return m_queue->isBusy();
}

NumProcessThread* WorkbenchController::currentWorker() const
{
    return m_queue->current();
}

void WorkbenchController::shutdown()
{
    m_queue->shutdown();
}

QString WorkbenchController::countText(Which which, int size)
{
    return (which == Which::Source ? QStringLiteral("当前原始号码共计")
                                   : QStringLiteral("当前目标号码共计")) +
           QString::number(size) + QStringLiteral("个号码");
}

void WorkbenchController::submit(WorkRequest request)
{
    request.plan = plan();
    request.database = m_databasePath;
    m_queue->submit(request);
}

bool WorkbenchController::importFile(const QString& path, bool pickup)
{
    // The worker reads the file itself and scans its bytes as they come, so nobody holds a copy
    // of it. One that cannot be read (a folder, no permission) starts nothing, and neither does
    // a pipe or device, whose opening alone could hang the window.
    if (!QFileInfo(path).isFile() || !QFile(path).open(QIODevice::ReadOnly))
        return false;
    submit(WorkRequest::importFile(path, pickup));
    return true;
}

QStringList WorkbenchController::importFiles(const QStringList& paths)
{
    QStringList unreadable;
    for (const QString& path : paths) {
        if (!importFile(path, false))
            unreadable << path;
    }
    return unreadable;
}

void WorkbenchController::extractText(const QString& text)
{
    submit(WorkRequest::extractText(text));
}

void WorkbenchController::requestStatistics(Which which)
{
    submit(WorkRequest::statistics(which));
}

void WorkbenchController::appendSegments(const QStringList& segments)
{
    m_queue->submit([this, segments] {
        m_lists.append(Which::Source, ImportOps::expandSegments(segments));
        changed(1);
    });
}

void WorkbenchController::appendToSource(const NumberList& numbers)
{
    m_queue->submit([this, numbers] {
        m_lists.append(Which::Source, numbers);
        changed(1);
    });
}

void WorkbenchController::clear(Which which)
{
    m_queue->submit([this, which] {
        m_lists.replace(which, NumberList());
        changed(which == Which::Source ? 1 : 2);
    });
}

void WorkbenchController::moveAll(Which from)
{
    m_queue->submit([this, from] {
        bool moved = false;
        m_lists.update([&](NumberList& source, NumberList& destination) {
            NumberList& a = from == Which::Source ? source : destination;
            NumberList& b = from == Which::Source ? destination : source;
            if (a.isEmpty())
                return;
            b += a;
            a.clear();
            moved = true;
        });
        if (moved)
            changed(0);
    });
}

void WorkbenchController::undo()
{
    m_queue->submit([this] { restoreStep(false); });
}

void WorkbenchController::redo()
{
    m_queue->submit([this] { restoreStep(true); });
}

void WorkbenchController::withListText(Which which,
                                       const std::function<void(const QString&)>& deliver)
{
    m_queue->submit([this, which, deliver] { deliver(m_lists.snapshot(which).join('\n')); });
}

void WorkbenchController::changed(int nType)
{
    // Every change ends here: the lists as they are now are the newest step (no step when
    // nothing changed, as after an export that only read its list).
    m_history.record(m_lists.snapshot(Which::Source), m_lists.snapshot(Which::Destination));
    emit listsChanged(nType);
}

void WorkbenchController::restoreStep(bool forward)
{
    if (forward ? !m_history.canRedo() : !m_history.canUndo()) {
        // A step the memory or step limit dropped is gone: say so rather than do nothing.
        if (!forward && m_history.dropped()) {
            const QString text = QStringLiteral("无法撤销：更早的步骤超出撤销记录的容量，未保存");
            emit stepTaken(text, text);
        }
        return;
    }
    const int sourceBefore = m_lists.size(Which::Source);
    const int destinationBefore = m_lists.size(Which::Destination);
    const UndoHistory::State& state = forward ? m_history.redo() : m_history.undo();
    m_lists.replace(Which::Source, state.source);
    m_lists.replace(Which::Destination, state.destination);
    const int sourceAfter = state.source.size();
    const int destinationAfter = state.destination.size();
    // Recording the restored state is no new step: it is the history's current one.
    emit listsChanged(0);
    const QString verb = forward ? QStringLiteral("已重做") : QStringLiteral("已撤销");
    const auto say = [&verb](int before, int after) {
        return before == after ? QString()
                               : verb + QStringLiteral("：%1 → %2个号码").arg(before).arg(after);
    };
    emit stepTaken(say(sourceBefore, sourceAfter), say(destinationBefore, destinationAfter));
}
