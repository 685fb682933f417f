#pragma once

#include <atomic>
#include <deque>

#include <IceUtil/Handle.h>
#include <IceUtil/Monitor.h>
#include <IceUtil/Mutex.h>
#include <IceUtil/Thread.h>

#include <QString>

#include "UrlStore.h"

// One of the harvester's fetcher threads: takes addresses handed to it, downloads each page with
// libcurl and stores pages longer than ten characters in the page store.
class GetWeb : public IceUtil::Thread
{
public:
    explicit GetWeb(const QString& storePath = UrlStore::defaultPath());

    // Queues url, unless the fetcher has been stopped.
    void addUrl(const QString& url);
    // Ends the fetcher; returns at once, also in the middle of a transfer, which is abandoned.
    void stop();

    void run() override;

    // One transfer: the page decoded from GBK, empty when nothing arrived. Gives up on a server
    // that does not connect or that stalls, and keeps at most maxBodyBytes of a body. abort,
    // when set, ends the transfer at the next chance.
    static QString downloadPage(const QString& url, const std::atomic<bool>* abort = nullptr);

    static constexpr long connectTimeoutSeconds = 15;
    // A transfer slower than lowSpeedBytes a second for lowSpeedSeconds is abandoned.
    static constexpr long lowSpeedBytes = 16;
    static constexpr long lowSpeedSeconds = 30;
    static constexpr long maxBodyBytes = 4L << 20;

private:
    IceUtil::Monitor<IceUtil::Mutex> m_monitor;
    bool m_stop = false;
    std::deque<QString> m_queue;
    QString m_storePath;
    std::atomic<bool> m_abort{false};
};

using GetWebPtr = IceUtil::Handle<GetWeb>;
