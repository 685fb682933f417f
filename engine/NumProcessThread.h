#pragma once

#include <QThread>

#include "NumberList.h"
#include "Request.h"

// Runs exactly one request on its own thread, writes the result back into the workbench's
// lists, then announces completion with reflash(int) and setProcess(100).
class NumProcessThread : public QThread
{
    Q_OBJECT
public:
    // tickIntervalMs paces the progress ticker; only tests change it.
    explicit NumProcessThread(const Request& request, int tickIntervalMs = 200);

    // The working list; set before start().
    void setList(const NumberList& list);

signals:
    void reflash(int nType);
    void reflash(const QString& file);
    // The ticker's values while the request runs, then 100, always last.
    void setProcess(int nPos);

protected:
    void run() override;

private:
    Request m_request;
    NumberList m_list;
    const int m_tickIntervalMs;
};
