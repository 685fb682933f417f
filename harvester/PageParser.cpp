#include "PageParser.h"

#include <string>

#include <QRegExp>
#include <QSet>

#include <htmlcxx/html/ParserDom.h>

#include "Gbk.h"

namespace PageParser {

namespace {

// Files the crawl has no use for. Case-sensitive, and "." matches any character, so a path
// ending in "/zip" is dropped as well.
const QString skippedLink = QStringLiteral(
    ".gif$|.jpg$|.doc$|.rar$|.exe$|.bmp$|.ico$|.png$|.swf$|.mp3$|.wmv$|.avi$|.js$|.pdf$|.zip$");

const QString numberPattern =
    QStringLiteral("13\\d{9}|14[57]\\d{8}|15[012356789]\\d{8}|18[0256789]\\d{8}");

// The href of every anchor in document order. A parser exception keeps what was found so far.
QStringList anchorHrefs(const QString& pageText)
{
    QStringList hrefs;
    try {
        htmlcxx::HTML::ParserDom parser;
        const tree<htmlcxx::HTML::Node>& dom =
            parser.parseTree(Gbk::encode(pageText).toStdString());
        for (auto it = dom.begin(); it != dom.end(); ++it) {
            if (!it->isTag() || QString::fromStdString(it->tagName())
                                        .compare(QLatin1String("a"), Qt::CaseInsensitive) != 0)
                continue;
            htmlcxx::HTML::Node anchor = *it;
            anchor.parseAttributes();
            // A named anchor without href is no link (it would only point back at the page).
            const auto href = anchor.attribute("href");
            if (href.first)
                hrefs << Gbk::decode(QByteArray::fromStdString(href.second));
        }
    } catch (...) {
    }
    return hrefs;
}

bool isHttp(const QUrl& address)
{
    const QString scheme = address.scheme();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

// A port as compared: the explicit one, else the scheme's default.
int effectivePort(int explicitPort, bool https)
{
    return explicitPort != -1 ? explicitPort : (https ? 443 : 80);
}

// "127.0.0.1" or "[::1]": an address has no subdomains.
bool isIpAddress(const QString& host)
{
    return host.startsWith(QLatin1Char('[')) ||
           QRegExp(QStringLiteral("^[0-9.]+$")).exactMatch(host);
}

bool hasAcceptedScheme(const QString& address, const Site& site)
{
    return address.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
           (site.https && address.startsWith(QLatin1String("https://"), Qt::CaseInsensitive));
}

} // namespace

QString normalizedStart(const QString& typed)
{
    const QString address = typed.trimmed();
    // Only "scheme://" counts as a scheme: "host:port/..." would otherwise read as one.
    if (address.isEmpty() ||
        QRegExp(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://")).indexIn(address) == 0)
        return address;
    if (address.startsWith(QLatin1String("//")))
        return QStringLiteral("http:") + address;
    return QStringLiteral("http://") + address;
}

Site siteOf(const QString& startAddress)
{
    const QUrl url(normalizedStart(startAddress));
    Site site;
    site.host = url.host(QUrl::FullyEncoded).toLower();
    site.port = url.port();
    site.https = url.scheme() == QLatin1String("https");
    return site;
}

bool onSite(const QUrl& address, const Site& site)
{
    if (site.host.isEmpty() || !address.isValid() || !isHttp(address))
        return false;
    const QString host = address.host(QUrl::FullyEncoded).toLower();
    const bool sameHost = host == site.host || (site.subdomains && !isIpAddress(site.host) &&
                                                host.endsWith(QLatin1Char('.') + site.host));
    if (!sameHost)
        return false;
    // "http://h/" and "https://h/" are one site; "h:8080" and "h" are not.
    if (address.port() == -1 && site.port == -1)
        return true;
    return effectivePort(address.port(), address.scheme() == QLatin1String("https")) ==
           effectivePort(site.port, site.https);
}

QString crawlKey(const QUrl& address)
{
    // Fully encoded: the text goes to libcurl as bytes and must not depend on how an escape
    // was written in the page.
    return address.adjusted(QUrl::RemoveFragment).toString(QUrl::FullyEncoded);
}

QString crawlKey(const QString& address)
{
    return crawlKey(QUrl(address));
}

QStringList parseLinks(const QString& pageAddress, const QString& pageText, const Site& site)
{
    const QUrl base(pageAddress);
    const QRegExp skipped(skippedLink);
    QStringList links;
    QSet<QString> seen;
    for (const QString& href : anchorHrefs(pageText)) {
        // An empty href is a link to the page itself and stays one.
        const QUrl resolved = base.resolved(QUrl(href.trimmed()));
        const QString link = crawlKey(resolved);
        if (!hasAcceptedScheme(link, site) || skipped.indexIn(link) != -1 ||
            !onSite(resolved, site) || seen.contains(link))
            continue;
        seen.insert(link);
        links << link;
    }
    return links;
}

QStringList findNumbers(const QString& pageText)
{
    const QRegExp number(numberPattern);
    QStringList numbers;
    for (int at = number.indexIn(pageText); at != -1; at = number.indexIn(pageText, at + 11))
        numbers << number.cap(0);
    return numbers;
}

QString mobileText(const QStringList& numbers)
{
    QString text;
    text.reserve(numbers.size() * 12);
    for (const QString& number : numbers)
        text += number + QLatin1Char(',');
    return text;
}

} // namespace PageParser
