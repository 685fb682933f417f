/*
 * Runs one libcurl transfer through CurlEasy with the body thrown away and a fixed user agent. The
 * connect limit and the whole-transfer limit get the same clamped timeout, and success means
 * libcurl returned CURLE_OK.
 */
#include "SitePing.h"

#include <algorithm>

#include <curl/curl.h>

#include "CurlEasy.h"

namespace SitePing {

namespace {

std::size_t discardBody(char*, std::size_t size, std::size_t count, void*)
{
    // Reporting every byte as taken keeps the transfer going; any other count makes libcurl stop
    // it with a write error.
    return size * count;
}

} // namespace

bool ping(const QString& url, int timeoutMilliseconds, const std::atomic<bool>* abort)
{
    CurlEasy transfer(url, abort);
    // libcurl reads 0 as "no limit"; a ping must always give up.
    const long timeout = std::max(timeoutMilliseconds, 1);
    transfer.setUserAgent("Tessary");
    transfer.set(CURLOPT_WRITEFUNCTION, &discardBody);
    transfer.set(CURLOPT_WRITEDATA, nullptr);
    transfer.set(CURLOPT_TIMEOUT_MS, timeout);
    transfer.set(CURLOPT_CONNECTTIMEOUT_MS, timeout);
    return transfer.perform() == CURLE_OK;
}

} // namespace SitePing
