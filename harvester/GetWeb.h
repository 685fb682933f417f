#pragma once

#include <atomic>
#include <deque>

#include <IceUtil/Handle.h>
#include <IceUtil/Monitor.h>
#include <IceUtil/Mutex.h>
#include <IceUtil/Thread.h>

#include <QString>

#include "PageParser.h"
#include "UrlStore.h"

// One of the harvester's fetcher threads: takes addresses handed to it, downloads each page with
// libcurl and stores pages longer than ten characters in the page store. Held to a site (in a
// whole-site crawl), it requests nothing off the site: a redirect off it ends the fetch and
// nothing is stored; a page reached by redirects on the site is stored under the address that
// was handed over.
class GetWeb : public IceUtil::Thread
{
public:
    explicit GetWeb(const QString& storePath = UrlStore::defaultPath());

    // Queues url, unless the fetcher has been stopped.
    void addUrl(const QString& url);
    // Holds the fetches that follow to the site.
    void setSite(const PageParser::Site& site);
    // Ends the fetcher; returns at once, also in the middle of a transfer, which is abandoned.
    void stop();

    void run() override;

    // One transfer: the page decoded from GBK, empty when nothing arrived. Gives up on a server
    // that does not connect or that stalls, and keeps at most maxBodyBytes of a body. abort,
    // when set, ends the transfer at the next chance.
    static QString downloadPage(const QString& url, const std::atomic<bool>* abort = nullptr);
    // The same, following redirects only on the site (up to maxRedirects of them): empty when
    // the address or a redirect leaves it.
    static QString downloadPage(const QString& url, const PageParser::Site& site,
                                const std::atomic<bool>* abort = nullptr);

    // Enough for any real site's chain; a redirect loop ends with an error instead of going
    // round.
    static constexpr long maxRedirects = 10;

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
    bool m_held = false; // to m_site
    PageParser::Site m_site;
    std::atomic<bool> m_abort{false};
};

using GetWebPtr = IceUtil::Handle<GetWeb>;
