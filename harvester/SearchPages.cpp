/*
 * Turns search keywords into the result-page addresses a keyword crawl fetches: each keyword's GBK
 * bytes are percent-encoded and followed by pagesPerEngine offsets, first on the Baidu host with
 * wd and pn, then on the second host with q and start.
 */
#include "SearchPages.h"

#include "Gbk.h"

namespace SearchPages {

namespace {

QStringList pageUrls(const QStringList& keywords, const QString& prefix, const QString& pageKey)
{
    QStringList urls;
    urls.reserve(keywords.size() * pagesPerEngine);
    for (const QString& keyword : keywords) {
        const QString head = prefix + encodedKeyword(keyword) + pageKey;
        for (int page = 0; page < pagesPerEngine; ++page)
            urls << head + QString::number(page * 10);
    }
    return urls;
}

} // namespace

Hosts defaultHosts()
{
    return {QStringLiteral("www.baidu.com"), QStringLiteral("www.google.com.hk")};
}

QString encodedKeyword(const QString& keyword)
{
    // toPercentEncoding() leaves exactly the unreserved characters alone.
    return QString::fromLatin1(Gbk::encode(keyword).toPercentEncoding());
}

QStringList baiduPageUrls(const QStringList& keywords, const Hosts& hosts)
{
    return pageUrls(keywords, "http://" + hosts.baidu + "/s?wd=", QStringLiteral("&pn="));
}

QStringList googlePageUrls(const QStringList& keywords, const Hosts& hosts)
{
    return pageUrls(keywords, "http://" + hosts.second + "/search?q=", QStringLiteral("&start="));
}

QStringList resultPageUrls(const QStringList& keywords, const Hosts& hosts)
{
    return baiduPageUrls(keywords, hosts) + googlePageUrls(keywords, hosts);
}

} // namespace SearchPages
