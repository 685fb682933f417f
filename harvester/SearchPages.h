#pragma once

#include <QString>
#include <QStringList>

// The result-page addresses of a keyword search.
namespace SearchPages {

// The two search engines' web search hosts (host or host:port). Configurable so that tests
// and the window's INI setting can point them elsewhere, e.g. at a loopback server.
struct Hosts
{
    QString baidu;
    QString second;
};

Hosts defaultHosts();

// Offsets 0, 10, ... 750 of each engine's result pages.
constexpr int pagesPerEngine = 76;

// The keyword as its GBK bytes, every byte outside the unreserved set percent-encoded, so
// spaces, "&" and "#" cannot break the address.
QString encodedKeyword(const QString& keyword);

// Keyword by keyword, offsets ascending.
QStringList baiduPageUrls(const QStringList& keywords, const Hosts& hosts = defaultHosts());
QStringList googlePageUrls(const QStringList& keywords, const Hosts& hosts = defaultHosts());

// What a keyword search queues: all Baidu addresses, then all of the second engine.
QStringList resultPageUrls(const QStringList& keywords, const Hosts& hosts = defaultHosts());

} // namespace SearchPages
