#pragma once

#include <QString>

// What bounds and steers one crawl, from the [Crawl] section of "Kestrawl.ini". A missing file
// or key, or a value that does not read as one, keeps the default.
class CrawlSettings
{
public:
    // Beside the program, or the user's copy when installed.
    static QString defaultPath();
    // The settings of iniPath; the defaults when it cannot be read.
    static CrawlSettings read(const QString& iniPath = defaultPath());

    // Pages requested per crawl: a large site's worth, not a web's.
    qint64 maxPages = 100000;
    // Bytes downloaded per crawl.
    qint64 maxBytes = 2LL << 30;
    // Length of a crawl: an afternoon.
    qint64 maxSeconds = 4 * 3600;
    bool obeyRobots = true;
    // A whole-site crawl also follows the start host's subdomains.
    bool subdomains = false;
};
