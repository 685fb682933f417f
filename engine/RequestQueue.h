#pragma once

#include <deque>
#include <functional>
#include <optional>

#include <QObject>
#include <QPointer>

#include "NumProcessThread.h"
#include "NumberLists.h"
#include "WorkRequest.h"

// Runs a window's requests and direct list changes one after another, in the order they were
// asked for. A request takes its copy of the list when it starts, not when it is asked for,
// and a direct change (clear, move all, segment append) waits behind a running request. So no
// change a user makes is ever undone or doubled by a request that started before it.
class RequestQueue : public QObject
{
    Q_OBJECT
public:
    explicit RequestQueue(NumberLists& lists, QObject* parent = nullptr);
    // Abandons the running request and waits for its thread; pending work is dropped.
    ~RequestQueue() override;

    // A worker request on a copy of its list (none: an empty working list).
    void submit(const WorkRequest& request);
    // A change made in this thread; at once when nothing runs or waits.
    void submit(const std::function<void()>& change);

    // A request runs or work waits.
    bool isBusy() const;
    // The running worker, if any.
    NumProcessThread* current() const { return m_current; }
    // Abandons the running request and drops what waits, then waits for the worker's thread.
    void shutdown();

signals:
    // The running worker's announcements, delivered in this object's thread.
    void reflash(int nType);
    void setProcess(int nPos);
    void showError(const QString& text);
    // A file a compare or merge has written.
    void fileWritten(const QString& path);
    void busyChanged(bool busy);
    // A statistics request's figures.
    void statisticsReady(const ListStats& stats);

private:
    struct Job
    {
        WorkRequest request;
        std::function<void()> change; // set for a direct change
    };

    void runNext();
    void onWorkerFinished();

    NumberLists& m_lists;
    std::deque<Job> m_pending;
    QPointer<NumProcessThread> m_current;
    bool m_running = false;
};
