#include "DownLoadHtml.h"

#include <QDebug>
#include <QMap>
#include <QUrl>

#include "Gbk.h"

DownLoadHtml::DownLoadHtml(QObject* parent, const QString& storePath,
                           const SearchPages::Hosts& hosts)
    : QThread(parent), m_storePath(storePath), m_hosts(hosts), m_settings(CrawlSettings::read())
{
    for (int i = 0; i < fetcherCount; ++i) {
        GetWebPtr fetcher = new GetWeb(m_storePath);
        fetcher->start();
        m_fetchers.push_back(fetcher);
    }
}

DownLoadHtml::~DownLoadHtml()
{
    stop();
    wait();
    // Stopped fetchers abandon their transfers, so these joins are short.
    for (const GetWebPtr& fetcher : m_fetchers)
        fetcher->getThreadControl().join();
}

void DownLoadHtml::setSettings(const CrawlSettings& settings)
{
    m_settings = settings;
    m_site.subdomains = settings.subdomains;
}

void DownLoadHtml::setKeywords(const QStringList& keywords)
{
    m_keywords = keywords;
    m_mode = 0;
}

void DownLoadHtml::setSiteUrl(const QString& url)
{
    const QString start = PageParser::normalizedStart(url);
    m_site = PageParser::siteOf(start);
    m_site.subdomains = m_settings.subdomains;
    qDebug() << m_site.host;
    queue(PageParser::crawlKey(start));
}

void DownLoadHtml::stop()
{
    m_stop.store(true);
    for (const GetWebPtr& fetcher : m_fetchers)
        fetcher->stop();
}

QStringList DownLoadHtml::baiduPageUrls() const
{
    return SearchPages::baiduPageUrls(m_keywords, m_hosts);
}

QStringList DownLoadHtml::googlePageUrls() const
{
    return SearchPages::googlePageUrls(m_keywords, m_hosts);
}

void DownLoadHtml::queue(const QString& url)
{
    // Each address once per crawl: a page linked from every page of its site, or from itself,
    // is fetched and examined once.
    if (m_seen.insert(url).second)
        m_pending.append(url);
}

DownLoadHtml::RobotsHost& DownLoadHtml::robotsFor(const QUrl& url)
{
    const QString key = RobotsTxt::addressFor(url);
    auto found = m_robots.find(key);
    if (found == m_robots.end()) {
        // On this thread, so the hand-out waits for it; its time-outs are short and stop ends
        // it at once.
        RobotsHost host;
        host.robots = RobotsTxt::fetch(url, &m_stop);
        found = m_robots.emplace(key, host).first;
    }
    return found->second;
}

QStringList DownLoadHtml::takeBatch()
{
    QStringList batch;
    while (batch.size() < fetcherCount && !m_pending.isEmpty() && !m_stop.load()) {
        if (m_requested >= m_settings.maxPages) {
            endCrawl(
                QStringLiteral("已达到页数上限 (MaxPages=%1)，停止搜索").arg(m_settings.maxPages));
            break;
        }
        // Keyword mode asks the search engines for exactly the result pages the user wants.
        if (m_mode != 0 && m_settings.obeyRobots) {
            const QUrl url(m_pending.first());
            RobotsHost& host = robotsFor(url);
            if (!host.robots.allows(url)) {
                qDebug() << "robots.txt:" << m_pending.first();
                m_pending.removeFirst();
                continue;
            }
            // The pacing gives a site about 50 requests a second; a slower Crawl-delay holds its
            // addresses back, and those behind them, to keep the order.
            const qint64 delay = qint64(host.robots.crawlDelay() * 1000);
            if (delay > 0) {
                if (m_clock.elapsed() < host.nextRequest)
                    break;
                host.nextRequest = m_clock.elapsed() + delay;
            }
        }
        batch.append(m_pending.takeFirst());
        ++m_requested;
    }
    return batch;
}

void DownLoadHtml::endCrawl(const QString& why)
{
    if (m_stop.load())
        return;
    // Not through updateLogText: the window counts each of its lines as a page examined.
    emit crawlEnded(why);
    stop();
}

void DownLoadHtml::parseLinks(const QString& text, const QString& url)
{
    for (const QString& link : PageParser::parseLinks(url, text, m_site))
        queue(link);
}

bool DownLoadHtml::parseNumbers(const QString& text, const QString& url)
{
    const QStringList numbers = PageParser::findNumbers(text);
    if (!numbers.isEmpty())
        emit updateNumList(numbers);
    return m_store->markParsed(url, PageParser::mobileText(numbers));
}

void DownLoadHtml::run()
{
    UrlStore store(m_storePath);
    if (!store.open())
        return;
    m_store = &store;
    m_clock.start();
    store.clearUrlList();
    if (m_mode == 0) {
        m_pending += baiduPageUrls();
        m_pending += googlePageUrls();
    }
    // A whole-site crawl requests nothing off the site, redirects included.
    if (m_mode != 0)
        for (const GetWebPtr& fetcher : m_fetchers)
            fetcher->setSite(m_site);
    while (!m_stop.load()) {
        // At most five addresses a cycle, all to the next fetcher in turn, so every cycle also
        // examines what has been stored.
        const QStringList batch = takeBatch();
        if (!batch.isEmpty()) {
            m_current = (m_current + 1) % fetcherCount;
            for (const QString& url : batch)
                m_fetchers[size_t(m_current)]->addUrl(url);
            if (m_handOut)
                m_handOut(m_current, batch);
        }
        const QMap<QString, QString> pages = store.getUnparsedPages();
        for (auto it = pages.cbegin(); it != pages.cend(); ++it) {
            qDebug() << "getNextUrl:" << it.key();
            if (m_mode != 0)
                parseLinks(it.value(), it.key());
            parseNumbers(it.value(), it.key());
            emit updateLogText(QStringLiteral("正在解析网址:") + it.key());
            emit loadUrl(it.key());
            m_downloaded += Gbk::encode(it.value()).size();
        }
        // Pages already on their way are still stored, so these bounds may be passed by what
        // five fetchers hold at once.
        if (m_downloaded >= m_settings.maxBytes)
            endCrawl(QStringLiteral("已达到下载量上限 (MaxBytes=%1)，停止搜索")
                         .arg(m_settings.maxBytes));
        if (m_clock.elapsed() >= m_settings.maxSeconds * 1000)
            endCrawl(QStringLiteral("已达到时间上限 (MaxSeconds=%1)，停止搜索")
                         .arg(m_settings.maxSeconds));
        msleep(100);
    }
    m_store = nullptr;
}
