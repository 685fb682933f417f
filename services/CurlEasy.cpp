#include "CurlEasy.h"

#include <mutex>

#include "Gbk.h"

namespace {

void initialiseCurlOnce()
{
    // curl_global_init is not thread-safe, and several threads start their transfers at once.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_ALL); });
}

// libcurl asks at least once a second, also while connecting or waiting for data; non-zero ends
// the transfer.
int checkAbort(void* abort, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const auto* flag = static_cast<const std::atomic<bool>*>(abort);
    return flag && flag->load() ? 1 : 0;
}

} // namespace

CurlEasy::CurlEasy(const QString& url, const std::atomic<bool>* abort)
{
    initialiseCurlOnce();
    m_curl = curl_easy_init();
    // libcurl keeps a copy of the address.
    set(CURLOPT_URL, Gbk::encode(url).constData());
    set(CURLOPT_FOLLOWLOCATION, 1L);
    set(CURLOPT_NOPROGRESS, 0L);
    set(CURLOPT_XFERINFOFUNCTION, &checkAbort);
    set(CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(abort));
    // No SIGALRM-based resolver time-outs on a worker thread.
    set(CURLOPT_NOSIGNAL, 1L);
}

CurlEasy::~CurlEasy()
{
    if (m_curl)
        curl_easy_cleanup(m_curl);
}

CURLcode CurlEasy::perform()
{
    return m_curl ? curl_easy_perform(m_curl) : CURLE_FAILED_INIT;
}
