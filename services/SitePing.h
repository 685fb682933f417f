#pragma once

#include <QString>

// One HTTP GET of url with redirects followed; the response is discarded. Gives up after
// timeoutMilliseconds in all (connection included). True when a response arrived.
namespace SitePing {

bool ping(const QString& url, int timeoutMilliseconds);

} // namespace SitePing
