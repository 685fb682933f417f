#include "NumProcessThread.h"

#include "CreateProcessThread.h"
#include "Dispatch.h"
#include "NumberLists.h"

NumProcessThread::NumProcessThread(const WorkRequest& request, NumberLists* lists,
                                   int tickIntervalMs)
    : m_request(request), m_lists(lists), m_tickIntervalMs(tickIntervalMs)
{
    // Figures cross to the requester's thread by value.
    qRegisterMetaType<ListStats>();
}

NumProcessThread::NumProcessThread(const Request& request, NumberLists* lists, int tickIntervalMs)
    : m_map(request), m_lists(lists), m_tickIntervalMs(tickIntervalMs)
{
    qRegisterMetaType<ListStats>();
}

void NumProcessThread::setList(const NumberList& list)
{
    m_list = list;
}

void NumProcessThread::abandon()
{
    m_stop.store(true);
}

void NumProcessThread::run()
{
    CreateProcessThread ticker(m_tickIntervalMs);
    // Forwarded from the ticker's thread; receivers get them queued in their own threads.
    connect(&ticker, &CreateProcessThread::setProcess, this, &NumProcessThread::setProcess,
            Qt::DirectConnection);
    ticker.start();

    if (m_map) {
        m_request = WorkRequest::fromMap(*m_map, m_list);
        m_map.reset();
    }
    Dispatch::run(
        m_request, m_list, m_lists, [this](const QString& file) { emit reflash(file); }, &m_stop,
        [this](const QString& text) { emit showError(text); },
        [this](const ListStats& stats) { emit statisticsReady(stats); });

    emit reflash(m_request.reflash);
    // The request may carry a whole text and the list millions of numbers: free them here
    // rather than in the requester's thread when this object is deleted.
    m_request = WorkRequest();
    m_list.clear();

    // The ticker is joined before the final 100 so no late tick can follow it.
    ticker.stop();
    ticker.wait();
    emit setProcess(100);
}
