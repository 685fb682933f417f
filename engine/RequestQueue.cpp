/*
 * Runs jobs strictly one at a time. submit() queues a Job and calls runNext() only when nothing is
 * running. runNext() performs direct changes inline until it reaches a worker request, then starts
 * that worker and returns. The worker's finished signal reaches onWorkerFinished(), which
 * schedules the worker's deletion and calls runNext() again. busyChanged is emitted only on the
 * idle/busy transitions.
 */
#include "RequestQueue.h"

RequestQueue::RequestQueue(NumberLists& lists, QObject* parent) : QObject(parent), m_lists(lists) {}

RequestQueue::~RequestQueue()
{
    shutdown();
}

void RequestQueue::shutdown()
{
    m_pending.clear();
    if (m_current) {
        NumProcessThread* worker = m_current;
        // Abandon before wait so a long request is cut short rather than waited out; the thread
        // has ended by the time it is deleted.
        worker->abandon();
        worker->wait();
        delete worker;
    }
    m_running = false;
}

bool RequestQueue::isBusy() const
{
    return m_running || !m_pending.empty();
}

void RequestQueue::submit(const WorkRequest& request)
{
    m_pending.push_back(Job{request, {}});
    if (!m_running)
        runNext();
}

void RequestQueue::submit(const std::function<void()>& change)
{
    m_pending.push_back(Job{WorkRequest(), change});
    if (!m_running)
        runNext();
}

void RequestQueue::runNext()
{
    // From onWorkerFinished() m_running is still true, so going straight into the next worker
    // emits nothing: three queued requests give one busyChanged(true) and one busyChanged(false).
    const bool wasBusy = m_running;
    while (!m_pending.empty()) {
        Job job = std::move(m_pending.front());
        m_pending.pop_front();
        if (job.change) {
            // Runs in this thread, and only after every earlier worker has finished, so it sees
            // their written-back lists.
            job.change();
            continue;
        }
        auto* worker = new NumProcessThread(job.request, &m_lists);
        connect(worker, qOverload<int>(&NumProcessThread::reflash), this, &RequestQueue::reflash);
        connect(worker, &NumProcessThread::setProcess, this, &RequestQueue::setProcess);
        connect(worker, &NumProcessThread::showError, this, &RequestQueue::showError);
        connect(worker, qOverload<const QString&>(&NumProcessThread::reflash), this,
                &RequestQueue::fileWritten);
        connect(worker, &NumProcessThread::statisticsReady, this, &RequestQueue::statisticsReady);
        connect(worker, &QThread::finished, this, &RequestQueue::onWorkerFinished);
        // The copy is taken now, after everything asked for earlier has landed.
        worker->setList(job.request.list ? m_lists.snapshot(*job.request.list) : NumberList());
        m_current = worker;
        m_running = true;
        if (!wasBusy)
            emit busyChanged(true);
        worker->start();
        // One worker at a time: the rest of the queue waits until onWorkerFinished() calls
        // runNext() again.
        return;
    }
    m_running = false;
    if (wasBusy)
        emit busyChanged(false);
}

void RequestQueue::onWorkerFinished()
{
    if (m_current) {
        // The worker's queued announcements were posted before finished, so they have been
        // delivered by now.
        m_current->deleteLater();
        m_current = nullptr;
    }
    runNext();
}
