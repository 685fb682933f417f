#pragma once

#include <atomic>

#include <QString>

// One HTTP GET of url with redirects followed; the response is discarded. Gives up after
// timeoutMilliseconds in all (connection included), or soon after abort is set. True when a
// response arrived.
namespace SitePing {

bool ping(const QString& url, int timeoutMilliseconds, const std::atomic<bool>* abort = nullptr);

} // namespace SitePing
