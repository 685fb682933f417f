#pragma once

#include <atomic>
#include <vector>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

// A site's robots.txt as it applies to Kestrawl: the rules of the groups naming Kestrawl's
// product token (any case), else those of "*"; Allow and Disallow by longest match, Allow
// winning a tie, with "*" and a final "$" as wildcards; and the Crawl-delay. A default object,
// like a file that could not be read, allows everything.
class RobotsTxt
{
public:
    static constexpr const char* agentToken = "Kestrawl";
    // Larger files are read only this far, as big crawlers do.
    static constexpr long maxBytes = 512 * 1024;
    static constexpr long connectTimeoutSeconds = 5;
    static constexpr long timeoutSeconds = 10;
    // A longer delay is taken as this: past it a site is crawled too slowly to be of use, and
    // the time budget ends the crawl anyway.
    static constexpr double maxCrawlDelay = 60;

    RobotsTxt() = default;

    static RobotsTxt parse(const QByteArray& text,
                           const QString& agent = QLatin1String(agentToken));
    // "scheme://host[:port]/robots.txt" of the page's site.
    static QString addressFor(const QUrl& page);
    // Fetches and parses the robots.txt of the page's site. A failure (no connection, time-out,
    // an HTTP error) allows everything. abort ends the transfer early, also allowing everything.
    static RobotsTxt fetch(const QUrl& page, const std::atomic<bool>* abort = nullptr);

    bool allows(const QUrl& page) const;
    // pathAndQuery percent-encoded, as it goes to the server ("/a/b?c=d").
    bool allowsPath(const QByteArray& pathAndQuery) const;
    // Seconds between two requests the site asks for; 0 when it asks nothing.
    double crawlDelay() const { return m_crawlDelay; }

private:
    struct Rule
    {
        QList<QByteArray> pieces; // the pattern split at "*", without a final "$"
        bool anchored;            // it ended in "$"
        int length;               // of the whole pattern, for the longest match
        bool allow;
    };
    std::vector<Rule> m_rules;
    double m_crawlDelay = 0;
};
