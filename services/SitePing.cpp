#include "SitePing.h"

#include <algorithm>
#include <mutex>

#include <curl/curl.h>

#include <QByteArray>

#include "Gbk.h"

namespace SitePing {

namespace {

std::size_t discardBody(char*, std::size_t size, std::size_t count, void*)
{
    return size * count;
}

// libcurl asks at least once a second, also while connecting; non-zero ends the transfer.
int checkAbort(void* abort, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const auto* flag = static_cast<const std::atomic<bool>*>(abort);
    return flag && flag->load() ? 1 : 0;
}

void initialiseCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_ALL); });
}

} // namespace

bool ping(const QString& url, int timeoutMilliseconds, const std::atomic<bool>* abort)
{
    initialiseCurlOnce();
    CURL* curl = curl_easy_init();
    if (!curl)
        return false;

    const QByteArray urlBytes = Gbk::encode(url);
    // libcurl reads 0 as "no limit"; a ping must always give up.
    const long timeout = std::max(timeoutMilliseconds, 1);
    curl_easy_setopt(curl, CURLOPT_URL, urlBytes.constData());
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &discardBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, nullptr);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, timeout);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, timeout);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &checkAbort);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(abort));
    // Runs on a background thread: no SIGALRM-based resolver timeouts.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);

    const CURLcode result = curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    return result == CURLE_OK;
}

} // namespace SitePing
