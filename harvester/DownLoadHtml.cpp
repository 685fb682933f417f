#include "DownLoadHtml.h"

#include <QDebug>
#include <QMap>

DownLoadHtml::DownLoadHtml(QObject* parent, const QString& storePath,
                           const SearchPages::Hosts& hosts)
    : QThread(parent), m_storePath(storePath), m_hosts(hosts)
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

void DownLoadHtml::setKeywords(const QStringList& keywords)
{
    m_keywords = keywords;
    m_mode = 0;
}

void DownLoadHtml::setSiteUrl(const QString& url)
{
    const QString start = PageParser::normalizedStart(url);
    m_site = PageParser::siteOf(start);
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
    store.clearUrlList();
    if (m_mode == 0) {
        m_pending += baiduPageUrls();
        m_pending += googlePageUrls();
    }
    while (!m_stop.load()) {
        // At most five addresses a cycle, all to the next fetcher in turn, so every cycle also
        // examines what has been stored.
        if (!m_pending.isEmpty()) {
            m_current = (m_current + 1) % fetcherCount;
            QStringList batch;
            while (batch.size() < fetcherCount && !m_pending.isEmpty())
                batch.append(m_pending.takeFirst());
            for (const QString& url : qAsConst(batch))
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
        }
        msleep(100);
    }
    m_store = nullptr;
}
