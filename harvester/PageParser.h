#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

// Link and number extraction of a stored page, as plain functions on texts so the crawl
// coordinator stays a thin loop and the rules can be tested without threads or a store.
namespace PageParser {

// The site a whole-site crawl is held to. The host is used as a case-sensitive QRegExp
// (its dots match any character); an empty host matches every address.
struct Site
{
    QString host;
    bool https = false; // started at an https address: the site's https links are followed too
};

// A start address typed without a scheme ("www.example.com") is taken as http.
QString normalizedStart(const QString& typed);

// Host and scheme of a start address (normalised first).
Site siteOf(const QString& startAddress);

// The address a crawl fetches and remembers: without its fragment, which never reaches the
// server, so "a.html#x" and "a.html" are one page.
QString crawlKey(const QUrl& address);
QString crawlKey(const QString& address);

// The links of a page that the crawl should queue, in page order, each once, as crawl keys.
// Images, archives and the like are dropped, as are links that do not resolve to an http
// address (or https, when the crawl started at https) and links without a match of the
// site's host.
QStringList parseLinks(const QString& pageAddress, const QString& pageText, const Site& site);

// The mobile numbers of a page text in page order, duplicates kept.
QStringList findNumbers(const QString& pageText);

// The stored form of a page's numbers: each number followed by ",".
QString mobileText(const QStringList& numbers);

} // namespace PageParser
