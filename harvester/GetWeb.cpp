#include "GetWeb.h"

#include <curl/curl.h>

#include <QByteArray>
#include <QDebug>
#include <QUrl>

#include "CurlEasy.h"
#include "Gbk.h"

namespace {

// Collects raw bytes: a GBK character may be split between two chunks, so decoding waits for the
// whole body. Past the cap, returning less than was offered makes libcurl end the transfer.
std::size_t collectBody(char* data, std::size_t size, std::size_t count, void* user)
{
    auto* body = static_cast<QByteArray*>(user);
    const std::size_t offered = size * count;
    const std::size_t room =
        static_cast<std::size_t>(GetWeb::maxBodyBytes) - static_cast<std::size_t>(body->size());
    if (offered > room) {
        body->append(data, static_cast<int>(room));
        return 0;
    }
    body->append(data, static_cast<int>(offered));
    return offered;
}

// The set-up every transfer of a fetcher shares; the caller adds the address's own.
void setUp(CurlEasy& transfer, QByteArray* body)
{
    transfer.setUserAgent("Kestrawl", "(+harvester)");
    transfer.set(CURLOPT_MAXREDIRS, GetWeb::maxRedirects);
    transfer.set(CURLOPT_WRITEFUNCTION, &collectBody);
    transfer.set(CURLOPT_WRITEDATA, body);
    transfer.set(CURLOPT_CONNECTTIMEOUT, GetWeb::connectTimeoutSeconds);
    transfer.set(CURLOPT_LOW_SPEED_LIMIT, GetWeb::lowSpeedBytes);
    transfer.set(CURLOPT_LOW_SPEED_TIME, GetWeb::lowSpeedSeconds);
}

} // namespace

GetWeb::GetWeb(const QString& storePath) : m_storePath(storePath) {}

void GetWeb::addUrl(const QString& url)
{
    IceUtil::Monitor<IceUtil::Mutex>::Lock lock(m_monitor);
    if (m_stop)
        return;
    if (m_queue.empty())
        m_monitor.notify();
    m_queue.push_back(url);
}

void GetWeb::setSite(const PageParser::Site& site)
{
    IceUtil::Monitor<IceUtil::Mutex>::Lock lock(m_monitor);
    m_site = site;
    m_held = true;
}

void GetWeb::stop()
{
    IceUtil::Monitor<IceUtil::Mutex>::Lock lock(m_monitor);
    m_stop = true;
    // The transfer runs outside the monitor, so this lock is never held for long; the flag
    // reaches the transfer through its progress callback.
    m_abort = true;
    m_monitor.notify();
}

void GetWeb::run()
{
    // Opened here: a store connection belongs to the thread that opened it.
    UrlStore store(m_storePath);
    bool stored = store.open();
    for (;;) {
        QString url;
        bool held = false;
        PageParser::Site site;
        {
            IceUtil::Monitor<IceUtil::Mutex>::Lock lock(m_monitor);
            while (!m_stop && m_queue.empty())
                m_monitor.wait();
            if (m_stop)
                return;
            url = m_queue.front();
            m_queue.pop_front();
            held = m_held;
            site = m_site;
        }
        // Six connections open a new file at once when a crawl starts, and one of them may meet
        // a lock it cannot wait for; by the first page the file is settled, so try again. Without
        // its store a fetcher has nowhere to put a page: the address is dropped unfetched.
        if (!stored)
            stored = store.open();
        if (!stored)
            continue;
        const QString text = held ? downloadPage(url, site, &m_abort) : downloadPage(url, &m_abort);
        // An abandoned transfer leaves a partial page, which is not worth keeping.
        if (m_abort)
            return;
        if (text.size() > 10)
            store.storePage(url, text);
    }
}

QString GetWeb::downloadPage(const QString& url, const std::atomic<bool>* abort)
{
    QByteArray body;
    CurlEasy transfer(url, abort);
    setUp(transfer, &body);
    // Whatever arrived counts, also after an error or a cut at the cap.
    transfer.perform();
    return Gbk::decode(body);
}

QString GetWeb::downloadPage(const QString& url, const PageParser::Site& site,
                             const std::atomic<bool>* abort)
{
    // libcurl cannot be held to a host, so the redirects are followed here, each checked before
    // it is requested.
    QString address = url;
    for (long hop = 0; hop <= maxRedirects; ++hop) {
        if (!PageParser::onSite(QUrl(address), site)) {
            qDebug() << "off the site, not fetched:" << address << "for" << url;
            return {};
        }
        QByteArray body;
        CurlEasy transfer(address, abort);
        setUp(transfer, &body);
        transfer.set(CURLOPT_FOLLOWLOCATION, 0L);
        transfer.perform();
        const QByteArray location = transfer.redirectUrl();
        const long status = transfer.responseCode();
        if (location.isEmpty() || status < 300 || status > 399)
            return Gbk::decode(body);
        // libcurl sends addresses in GBK (see CurlEasy), so the Location goes back the same way.
        address = Gbk::decode(location);
    }
    qDebug() << "too many redirects:" << url;
    return {};
}
