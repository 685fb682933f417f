#pragma once

#include <atomic>

#include <curl/curl.h>

#include <QByteArray>
#include <QString>

// One libcurl transfer as both programs make it: libcurl set up once per process, the address
// handed over in GBK, redirects followed, http and https only (also for redirects), no signals
// (transfers run on worker threads), and an abort flag looked at while connecting and
// transferring. Each caller adds its own body handling
// and time-outs. The handle is cleaned up with the object.
class CurlEasy
{
public:
    // abort, when given, ends the transfer soon after it is set; it must outlive the transfer.
    explicit CurlEasy(const QString& url, const std::atomic<bool>* abort = nullptr);
    ~CurlEasy();
    CurlEasy(const CurlEasy&) = delete;
    CurlEasy& operator=(const CurlEasy&) = delete;

    // Sets one more option, its value as libcurl takes it (a long, a pointer, a function);
    // does nothing when libcurl gave no handle.
    template <typename Value> void set(CURLoption option, Value value)
    {
        if (m_curl)
            curl_easy_setopt(m_curl, option, value);
    }

    // Names the program in the requests' User-Agent: "<program>/<version>", then comment
    // when given ("Kestrawl/1.0 (+harvester)").
    void setUserAgent(const char* program, const char* comment = nullptr);

    // Runs the transfer; CURLE_FAILED_INIT when libcurl gave no handle.
    CURLcode perform();

    // After perform(): the status of the last response (0 when none came), and the absolute
    // address its Location header points to (empty when it is no redirect), as libcurl gives it.
    long responseCode() const;
    QByteArray redirectUrl() const;

    // The programs' version, as the build names it.
    static const char* version();

private:
    CURL* m_curl = nullptr;
};
