#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

// Link and number extraction of a stored page, as plain functions on texts so the crawl
// coordinator stays a thin loop and the rules can be tested without threads or a store.
namespace PageParser {

// The site a whole-site crawl is held to: one host (and one port), reached by http or https.
// An address is on the site when its parsed host equals the host, case-insensitively, and its
// port is the same: two addresses without a port are on one port whatever their schemes, an
// explicit port is compared with the other's port or its scheme's default. An empty host has
// no address on it.
struct Site
{
    QString host;            // lower case, in its ASCII (punycode) form
    int port = -1;           // the start address's explicit port, -1 when it names none
    bool https = false;      // started at an https address: the site's https links are followed too
    bool subdomains = false; // hosts ending in "." + host count as well
};

// A start address typed without a scheme ("www.example.com") is taken as http.
QString normalizedStart(const QString& typed);

// Host, port and scheme of a start address (normalised first); subdomains off.
Site siteOf(const QString& startAddress);

// Whether an address is an http or https address on the site (any userinfo, path and query
// aside). Used for links and for the redirects of a whole-site crawl.
bool onSite(const QUrl& address, const Site& site);

// The address a crawl fetches and remembers: without its fragment, which never reaches the
// server, so "a.html#x" and "a.html" are one page.
QString crawlKey(const QUrl& address);
QString crawlKey(const QString& address);

// The links of a page that the crawl should queue, in page order, each once, as crawl keys.
// Images, archives and the like are dropped, as are links that do not resolve to an http
// address (or https, when the crawl started at https) and links off the site.
QStringList parseLinks(const QString& pageAddress, const QString& pageText, const Site& site);

// The mobile numbers of a page text in page order, duplicates kept.
QStringList findNumbers(const QString& pageText);

// The stored form of a page's numbers: each number followed by ",".
QString mobileText(const QStringList& numbers);

} // namespace PageParser
