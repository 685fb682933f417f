#include "GetWeb.h"

#include <curl/curl.h>

#include <QByteArray>

#include "CurlEasy.h"
#include "Gbk.h"

namespace {

// Enough for any real site's chain; a redirect loop ends with an error instead of going round.
constexpr long maxRedirects = 10;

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
        {
            IceUtil::Monitor<IceUtil::Mutex>::Lock lock(m_monitor);
            while (!m_stop && m_queue.empty())
                m_monitor.wait();
            if (m_stop)
                return;
            url = m_queue.front();
            m_queue.pop_front();
        }
        // Six connections open a new file at once when a crawl starts, and one of them may meet
        // a lock it cannot wait for; by the first page the file is settled, so try again. Without
        // its store a fetcher has nowhere to put a page: the address is dropped unfetched.
        if (!stored)
            stored = store.open();
        if (!stored)
            continue;
        const QString text = downloadPage(url, &m_abort);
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
    transfer.set(CURLOPT_MAXREDIRS, maxRedirects);
    transfer.set(CURLOPT_WRITEFUNCTION, &collectBody);
    transfer.set(CURLOPT_WRITEDATA, &body);
    transfer.set(CURLOPT_CONNECTTIMEOUT, connectTimeoutSeconds);
    transfer.set(CURLOPT_LOW_SPEED_LIMIT, lowSpeedBytes);
    transfer.set(CURLOPT_LOW_SPEED_TIME, lowSpeedSeconds);

    // Whatever arrived counts, also after an error or a cut at the cap.
    transfer.perform();
    return Gbk::decode(body);
}
