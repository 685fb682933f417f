#include "GetWeb.h"

#include <mutex>

#include <curl/curl.h>

#include <QByteArray>

#include "Gbk.h"

namespace {

// Enough for any real site's chain; a redirect loop ends with an error instead of going round.
constexpr long maxRedirects = 10;

void initialiseCurlOnce()
{
    // curl_global_init is not thread-safe and five fetchers reach it at once.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_ALL); });
}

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

// libcurl asks at least once a second, also while connecting or waiting for data; non-zero ends
// the transfer.
int checkAbort(void* abort, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const auto* flag = static_cast<const std::atomic<bool>*>(abort);
    return flag && flag->load() ? 1 : 0;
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
    initialiseCurlOnce();
    CURL* curl = curl_easy_init();
    if (!curl)
        return QString();

    QByteArray body;
    const QByteArray urlBytes = Gbk::encode(url);
    curl_easy_setopt(curl, CURLOPT_URL, urlBytes.constData());
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, maxRedirects);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &collectBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, connectTimeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, lowSpeedBytes);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, lowSpeedSeconds);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &checkAbort);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(abort));
    // Runs on a fetcher thread: no SIGALRM-based resolver timeouts.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);

    // Whatever arrived counts, also after an error or a cut at the cap.
    curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    return Gbk::decode(body);
}
