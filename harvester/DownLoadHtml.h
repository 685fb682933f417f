#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <set>
#include <vector>

#include <QElapsedTimer>
#include <QStringList>
#include <QThread>

#include "CrawlSettings.h"
#include "GetWeb.h"
#include "PageParser.h"
#include "RobotsTxt.h"
#include "SearchPages.h"
#include "UrlStore.h"

// The crawl coordinator: hands addresses to five fetchers, examines the pages they store (links
// in a whole-site crawl, numbers always) and reports each page to the window. One per crawl.
class DownLoadHtml : public QThread
{
    Q_OBJECT
public:
    explicit DownLoadHtml(QObject* parent = nullptr,
                          const QString& storePath = UrlStore::defaultPath(),
                          const SearchPages::Hosts& hosts = SearchPages::defaultHosts());
    // Stops the crawl and waits for its threads.
    ~DownLoadHtml() override;

    // Replaces the settings read from "Kestrawl.ini" at construction. Set before start().
    void setSettings(const CrawlSettings& settings);
    const CrawlSettings& settings() const { return m_settings; }

    // Keyword search of these keywords.
    void setKeywords(const QStringList& keywords);
    // Whole-site search from this address.
    void setSiteUrl(const QString& url);
    // Returns at once; the current cycle finishes and the crawl winds down by itself.
    void stop();

    // The result-page addresses of the keywords.
    QStringList baiduPageUrls() const;
    QStringList googlePageUrls() const;

    static constexpr int fetcherCount = 5;

    // Called on the coordinator's thread with each batch handed to a fetcher (its index and the
    // addresses); for tests and benchmarks that watch the hand-out. Set before start().
    using HandOut = std::function<void(int fetcher, const QStringList& urls)>;
    void setHandOutObserver(const HandOut& observer) { m_handOut = observer; }

signals:
    void updateLogText(QString strLog);
    void loadUrl(QString str);
    void updateNumList(QStringList str);
    // The crawl ended by itself at one of its bounds, which why names; it stops as stop() does.
    void crawlEnded(QString why);

protected:
    void run() override;

private:
    // Queues the page's links that stay on the site, each address once per crawl.
    void parseLinks(const QString& text, const QString& url);
    // Reports the page's numbers and marks it examined.
    bool parseNumbers(const QString& text, const QString& url);
    void queue(const QString& url);
    // The next batch for a fetcher: at most fetcherCount addresses, within the page budget,
    // without what the site's robots.txt disallows, no faster than its Crawl-delay.
    QStringList takeBatch();
    // Ends the crawl as stop() does and says why; once.
    void endCrawl(const QString& why);
    struct RobotsHost
    {
        RobotsTxt robots;
        qint64 nextRequest = 0; // on m_clock, in ms
    };
    // The robots.txt of url's scheme, host and port, fetched the first time it is asked for.
    RobotsHost& robotsFor(const QUrl& url);

    std::atomic<bool> m_stop{false};
    QString m_storePath;
    SearchPages::Hosts m_hosts;
    UrlStore* m_store = nullptr;
    QStringList m_pending;
    std::set<QString> m_seen;
    std::vector<GetWebPtr> m_fetchers;
    int m_current = 0;
    int m_mode = 1;
    PageParser::Site m_site;
    QStringList m_keywords;
    HandOut m_handOut;

    CrawlSettings m_settings;
    QElapsedTimer m_clock; // since run() began
    qint64 m_requested = 0;
    qint64 m_downloaded = 0; // bytes of the pages examined
    std::map<QString, RobotsHost> m_robots;
};
