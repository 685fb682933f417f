#pragma once

#include <atomic>
#include <functional>
#include <set>
#include <vector>

#include <QStringList>
#include <QThread>

#include "GetWeb.h"
#include "PageParser.h"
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

protected:
    void run() override;

private:
    // Queues the page's links that stay on the site, each address once per crawl.
    void parseLinks(const QString& text, const QString& url);
    // Reports the page's numbers and marks it examined.
    bool parseNumbers(const QString& text, const QString& url);
    void queue(const QString& url);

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
};
