#pragma once

#include <atomic>
#include <optional>

#include <QThread>

#include "ListStats.h"
#include "NumberList.h"
#include "Request.h"
#include "WorkRequest.h"

class NumberLists;

// Runs exactly one request on its own thread, writes the result back into the lists it was
// given, then announces completion with reflash(int) and setProcess(100).
class NumProcessThread : public QThread
{
    Q_OBJECT
public:
    // lists is where the result goes (null: nowhere). tickIntervalMs paces the progress
    // ticker; only tests change it.
    NumProcessThread(const WorkRequest& request, NumberLists* lists, int tickIntervalMs = 200);
    // A request in its text form, read when the worker starts (a merge's files are its list).
    NumProcessThread(const Request& request, NumberLists* lists, int tickIntervalMs = 200);

    // The working list; set before start().
    void setList(const NumberList& list);

    // Abandons the request: a long operation ends early and nothing is written back. The
    // completion signals still come.
    void abandon();

signals:
    void reflash(int nType);
    void reflash(const QString& file);
    // The ticker's values while the request runs, then 100, always last.
    void setProcess(int nPos);
    // An error the user must see, as a critical box titled "错误"; before reflash(int).
    void showError(const QString& text);
    // A statistics request's figures; before reflash(int).
    void statisticsReady(const ListStats& stats);

protected:
    void run() override;

private:
    WorkRequest m_request;
    std::optional<Request> m_map;
    NumberList m_list;
    NumberLists* const m_lists;
    const int m_tickIntervalMs;
    std::atomic<bool> m_stop{false};
};
