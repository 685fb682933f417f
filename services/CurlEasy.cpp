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
    // Pages name any address; only web addresses are fetched, never files, ftp or the like.
    set(CURLOPT_PROTOCOLS_STR, "http,https");
    set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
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

void CurlEasy::setUserAgent(const char* program, const char* comment)
{
    QByteArray agent = QByteArray(program) + '/' + version();
    if (comment)
        agent += QByteArray(" ") + comment;
    // libcurl keeps a copy.
    set(CURLOPT_USERAGENT, agent.constData());
}

long CurlEasy::responseCode() const
{
    long code = 0;
    if (m_curl)
        curl_easy_getinfo(m_curl, CURLINFO_RESPONSE_CODE, &code);
    return code;
}

QByteArray CurlEasy::redirectUrl() const
{
    char* location = nullptr;
    if (m_curl)
        curl_easy_getinfo(m_curl, CURLINFO_REDIRECT_URL, &location);
    return location ? QByteArray(location) : QByteArray();
}

const char* CurlEasy::version()
{
    return TESSARY_VERSION;
}
