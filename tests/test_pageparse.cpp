/*
 * Data-driven Qt tests for the page parser and the search-result address builder. Each *_data slot
 * fills a table of named rows. Its paired slot fetches one row at a time, makes one static call
 * and compares the result with the expected value, so a new case only needs a new row. The
 * PageParser checks cover several steps: normalising a typed start address and deriving its Site,
 * deciding whether an address belongs to that Site, and pulling links and mobile numbers out of
 * page text. The SearchPages checks fix the order, count and query encoding of the result-page
 * addresses built from keywords.
 */
#include <QtTest>

#include "PageParser.h"
#include "SearchPages.h"

class TestPageParse : public QObject
{
    Q_OBJECT
private slots:
    void parseLinks_data();
    void parseLinks();
    void unparsableHtmlKeepsEarlierLinks();
    void normalizedStart_data();
    void normalizedStart();
    void siteOf();
    void onSite_data();
    void onSite();
    void crawlKey();
    void findNumbers_data();
    void findNumbers();
    void mobileText();
    void resultPageOrder();
    void encodedKeyword_data();
    void encodedKeyword();
    void keywordAddressIsWellFormed();
    void configurableHosts();
};

// Builds a minimal document with one anchor per href, in the given order, after a link-free
// paragraph. Hrefs are pasted in unescaped, so a href must not contain a double quote.
static QString page(const QStringList& hrefs)
{
    QString html = "<html><body><p>links</p>";
    for (const QString& href : hrefs)
        html += "<a href=\"" + href + "\">x</a>";
    return html + "</body></html>";
}

// Each row pairs a crawl start and the address the page came from with its markup. The expected
// list is the parser's output in page order: resolved, deduplicated and limited to the start's
// site.
void TestPageParse::parseLinks_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("pageAddress");
    QTest::addColumn<QString>("html");
    QTest::addColumn<QStringList>("expected");

    const QString start = "http://www.site.cn/";
    const QString at = "http://www.site.cn/dir/a.html";
    // Relative hrefs resolve against the page address. From /dir/a.html, b.html stays in /dir,
    // ../up.html climbs to the root, and /root.html keeps its query.
    QTest::addRow("relative") << start << at << page({"b.html", "../up.html", "/root.html?x=1"})
                              << QStringList{"http://www.site.cn/dir/b.html",
                                             "http://www.site.cn/up.html",
                                             "http://www.site.cn/root.html?x=1"};
    QTest::addRow("absolute, page order kept")
        << start << at << page({"c.html", "http://www.site.cn/abs.html", "d.html"})
        << QStringList{"http://www.site.cn/dir/c.html", "http://www.site.cn/abs.html",
                       "http://www.site.cn/dir/d.html"};
    // Scheme, tag and attribute names match without regard to case, and single-quoted attributes
    // count. The scheme comes back lower-cased.
    QTest::addRow("upper-case scheme, tag and attribute")
        << start << at << "<A HREF='HTTP://www.site.cn/x.html'>x</A>"
        << QStringList{"http://www.site.cn/x.html"};
    // On an http start, an https link to the same host is dropped, along with mailto, javascript
    // and ftp links.
    QTest::addRow("https and other schemes on an http crawl")
        << start << at
        << page({"https://www.site.cn/s.html", "mailto:boss@site.cn", "javascript:void(0)",
                 "ftp://www.site.cn/f"})
        << QStringList{};
    // Image, PDF and script addresses and the dl/zip path are dropped, even with a fragment. The
    // upper-case .JPG and a .js followed by a query are kept.
    QTest::addRow("files") << start << at
                           << page({"p.gif", "p.png", "a.pdf", "s.js", "dl/zip", "p.gif#big",
                                    "photo.JPG", "page.js?v=2"})
                           << QStringList{"http://www.site.cn/dir/photo.JPG",
                                          "http://www.site.cn/dir/page.js?v=2"};
    // An empty href and a bare fragment both resolve to the page's own address, which is returned
    // once.
    QTest::addRow("self-link") << start << at << page({"", "#top"}) << QStringList{at};
    // Fragments and the case of scheme and host are normalised before comparing, so all four
    // spellings collapse into the first one seen.
    QTest::addRow("fragments are one address")
        << start << at
        << page({"b.html#one", "b.html", "b.html#two", "HTTP://www.site.cn/dir/b.html"})
        << QStringList{"http://www.site.cn/dir/b.html"};
    QTest::addRow("anchor without href is no link")
        << start << at << "<a name=\"top\">t</a><a href=\"b.html\">b</a>"
        << QStringList{"http://www.site.cn/dir/b.html"};
    // Only the host itself is compared, never the address's text.
    QTest::addRow("other hosts naming the site host")
        << start << at
        << page({"http://other.com/?from=www.site.cn", "http://wwwXsiteYcn.net/",
                 "http://www.site.cn.evil.test/", "http://www.site.cn@evil.test/",
                 "http://evil.test/www.site.cn/", "http://other.com/"})
        << QStringList{};
    QTest::addRow("host compared without case")
        << start << at << page({"http://WWW.Site.CN/u.html", "http://user@www.site.cn/v.html"})
        << QStringList{"http://www.site.cn/u.html", "http://user@www.site.cn/v.html"};
    QTest::addRow("subdomains and parents are other hosts")
        << start << at << page({"http://a.www.site.cn/", "http://site.cn/", "//www.site.cn/w"})
        << QStringList{"http://www.site.cn/w"};
    QTest::addRow("port of a host with a port")
        << "http://127.0.0.1:8080/"
        << "http://127.0.0.1:8080/a"
        << page({"http://127.0.0.12:8080/", "http://127.0.0.1/", "http://127.0.0.1:808/",
                 "http://127.0.0.1:80801/", "b", "http://127.0.0.1:8080/c"})
        << QStringList{"http://127.0.0.1:8080/b", "http://127.0.0.1:8080/c"};
    // Non-ASCII path text comes back percent-encoded in the returned address.
    QTest::addRow("GBK link text") << start << at << page({"/手机.html"})
                                   << QStringList{"http://www.site.cn/%E6%89%8B%E6%9C%BA.html"};
    // On an https start, plain http links to the same host are also kept, but mailto links and
    // other hosts are not.
    QTest::addRow("https start") << "https://www.site.cn"
                                 << "https://www.site.cn/a/"
                                 << page({"b.html", "https://www.site.cn/c.html",
                                          "http://www.site.cn/d.html", "mailto:x@site.cn",
                                          "https://other.com/"})
                                 << QStringList{"https://www.site.cn/a/b.html",
                                                "https://www.site.cn/c.html",
                                                "http://www.site.cn/d.html"};
    // A start with no scheme still yields a Site for its host, so http links to that host match.
    QTest::addRow("start without scheme")
        << "www.site.cn"
        << "http://www.site.cn/" << page({"x.html", "http://other.com/"})
        << QStringList{"http://www.site.cn/x.html"};
}

void TestPageParse::parseLinks()
{
    QFETCH(QString, start);
    QFETCH(QString, pageAddress);
    QFETCH(QString, html);
    QFETCH(QStringList, expected);
    // The start goes through siteOf first, so each row covers start parsing as well as link
    // extraction.
    QCOMPARE(PageParser::parseLinks(pageAddress, html, PageParser::siteOf(start)), expected);
}

void TestPageParse::unparsableHtmlKeepsEarlierLinks()
{
    // Broken markup must neither throw nor lose what came before it.
    const QString html = "<a href=\"b.html\">b</a><a href=\"c.html\" <<<\"<!-- unterminated";
    // Only the link before the broken tag is required; the outcome for c.html is left open.
    const QStringList links =
        PageParser::parseLinks("http://h.cn/", html, PageParser::siteOf("h.cn"));
    QVERIFY(links.contains("http://h.cn/b.html"));
}

void TestPageParse::normalizedStart_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");
    QTest::addRow("no scheme") << "www.example.com"
                               << "http://www.example.com";
    QTest::addRow("trimmed") << "  www.example.com/p  "
                             << "http://www.example.com/p";
    QTest::addRow("host and port") << "localhost:8080/x"
                                   << "http://localhost:8080/x";
    // A scheme-relative entry gets only the http: prefix, not a second pair of slashes.
    QTest::addRow("scheme-relative") << "//h.cn/x"
                                     << "http://h.cn/x";
    QTest::addRow("http kept") << "http://h.cn"
                               << "http://h.cn";
    QTest::addRow("https kept") << "HTTPS://h.cn/a"
                                << "HTTPS://h.cn/a";
    QTest::addRow("empty") << ""
                           << "";
}

void TestPageParse::normalizedStart()
{
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    QCOMPARE(PageParser::normalizedStart(typed), expected);
}

// A bare host gives an http Site with port -1 (no port written) and subdomains off. A full address
// gives the lower-cased host, the https flag and the explicit port, with the path dropped.
void TestPageParse::siteOf()
{
    PageParser::Site site = PageParser::siteOf("www.example.com");
    QCOMPARE(site.host, QString("www.example.com"));
    QVERIFY(!site.https);
    QCOMPARE(site.port, -1);
    QVERIFY(!site.subdomains);
    site = PageParser::siteOf("HTTPS://Example.COM:8443/a");
    QCOMPARE(site.host, QString("example.com"));
    QVERIFY(site.https);
    QCOMPARE(site.port, 8443);
}

// Each row builds the Site from start, overrides its subdomains flag and asks whether one address
// belongs to it.
void TestPageParse::onSite_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<bool>("subdomains");
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("expected");

    const QString site = "www.example.com";
    QTest::addRow("same host") << site << false << "http://www.example.com/a?b" << true;
    QTest::addRow("upper case") << site << false << "HTTP://WWW.EXAMPLE.COM/" << true;
    // http and https of the same host count as one site in either direction.
    QTest::addRow("https of an http site") << site << false << "https://www.example.com/" << true;
    QTest::addRow("http of an https site")
        << "https://www.example.com" << false << "http://www.example.com/" << true;
    QTest::addRow("look-alike suffix")
        << site << false << "http://www.example.com.evil.test/" << false;
    QTest::addRow("host in the query")
        << site << false << "http://evil.test/?www.example.com" << false;
    // Only the parsed host counts: text before @ is user info, so the real host here is evil.test.
    QTest::addRow("userinfo") << site << false << "http://www.example.com@evil.test/" << false;
    QTest::addRow("userinfo with port")
        << site << false << "http://www.example.com:80@evil.test/" << false;
    QTest::addRow("dots are dots") << site << false << "http://wwwxexampleycom.test/" << false;
    QTest::addRow("ip address prefix")
        << "127.0.0.1:8080" << false << "http://127.0.0.12:8080/" << false;
    QTest::addRow("ip address and port")
        << "127.0.0.1:8080" << false << "http://127.0.0.1:8080/x" << true;
    QTest::addRow("other port") << "127.0.0.1:8080" << false << "http://127.0.0.1:8081/" << false;
    // A site with a port needs that exact port. A site without one accepts only the scheme's
    // default, written or not: for http, :80 passes but :8080 fails.
    QTest::addRow("no port where the site has one")
        << "127.0.0.1:8080" << false << "http://127.0.0.1/" << false;
    QTest::addRow("port where the site has none")
        << site << false << "http://www.example.com:8080/" << false;
    QTest::addRow("default port written out")
        << site << false << "http://www.example.com:80/" << true;
    // An explicit site port is compared by number alone, so https on 8080 matches an http site on
    // 8080.
    QTest::addRow("explicit port, other scheme")
        << "http://h.cn:8080" << false << "https://h.cn:8080/" << true;
    QTest::addRow("ftp") << site << false << "ftp://www.example.com/" << false;
    QTest::addRow("file") << site << false << "file://www.example.com/etc/passwd" << false;
    // With subdomains on, any depth of labels ending at a dot boundary is accepted. A bare suffix
    // like awww, the parent domain and a prefixed IP address are not.
    QTest::addRow("subdomain, off") << site << false << "http://a.www.example.com/" << false;
    QTest::addRow("subdomain, on") << site << true << "http://a.b.www.example.com/" << true;
    QTest::addRow("suffix without a dot, on")
        << site << true << "http://awww.example.com/" << false;
    QTest::addRow("parent, on") << site << true << "http://example.com/" << false;
    QTest::addRow("look-alike, on") << site << true << "http://www.example.com.evil.test/" << false;
    QTest::addRow("ip address has no subdomains")
        << "1.2.3.4" << true << "http://5.1.2.3.4/" << false;
    // An empty start gives a Site that matches nothing.
    QTest::addRow("empty site") << "" << false << "http://www.example.com/" << false;
}

void TestPageParse::onSite()
{
    QFETCH(QString, start);
    QFETCH(bool, subdomains);
    QFETCH(QString, address);
    QFETCH(bool, expected);
    PageParser::Site site = PageParser::siteOf(start);
    site.subdomains = subdomains;
    QCOMPARE(PageParser::onSite(QUrl(address), site), expected);
}

// crawlKey is the identity used to drop duplicates. It removes the fragment, even an empty #,
// lower-cases scheme and host, and keeps the query. Percent escapes stay as written, for QString
// and QUrl arguments alike.
void TestPageParse::crawlKey()
{
    QCOMPARE(PageParser::crawlKey("http://h.cn/a.html#x"),
             PageParser::crawlKey("http://h.cn/a.html"));
    QCOMPARE(PageParser::crawlKey("HTTP://H.cn/a?q=1#"), QString("http://h.cn/a?q=1"));
    QCOMPARE(PageParser::crawlKey(QUrl("http://h.cn/%D6%D0")), QString("http://h.cn/%D6%D0"));
}

// Valid numbers are 11 digits starting with 13x, 145, 147, 15x other than 154, 180 or 189. 146,
// 181, 183, 184 and 199 are rejected.
void TestPageParse::findNumbers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");
    QTest::addRow("valid") << "电话:13812345678。" << QStringList{"13812345678"};
    QTest::addRow("145 and 147") << "14512345678 14712345678"
                                 << QStringList{"14512345678", "14712345678"};
    QTest::addRow("invalid prefixes")
        << "14612345678 15412345678 18112345678 18312345678 18412345678 19912345678"
        << QStringList{};
    QTest::addRow("each carrier prefix")
        << "15012345678,15912345678,18012345678,18912345678"
        << QStringList{"15012345678", "15912345678", "18012345678", "18912345678"};
    // Matches never overlap and need no digit boundary on either side. A 22-digit run yields two
    // numbers, and digits around a number are ignored.
    QTest::addRow("22-digit run") << "1381234567815012345678"
                                  << QStringList{"13812345678", "15012345678"};
    QTest::addRow("inside a longer run") << "0013812345678999" << QStringList{"13812345678"};
    // Scanning takes the first valid start. In 1313812345678 the 131 at the front is valid, so the
    // match is its first 11 digits, 13138123456, and the 138 inside is not reported.
    QTest::addRow("from the first valid position") << "1313812345678" << QStringList{"13138123456"};
    QTest::addRow("text start and end")
        << "13812345678x15012345678" << QStringList{"13812345678", "15012345678"};
    // Repeats are all kept, in order of appearance.
    QTest::addRow("duplicates kept") << "13812345678 13812345678 13812345678"
                                     << QStringList{"13812345678", "13812345678", "13812345678"};
    QTest::addRow("ten digits") << "1381234567" << QStringList{};
    // \d is any Unicode decimal digit, the literal prefix is ASCII.
    QTest::addRow("full-width tail")
        << "13８１２３４５６７８" << QStringList{"13８１２３４５６７８"};
    QTest::addRow("full-width prefix") << "１３８１２３４５６７８" << QStringList{};
    QTest::addRow("empty") << "" << QStringList{};
}

// Each row hands its text to findNumbers and expects exactly the listed matches in that order.
void TestPageParse::findNumbers()
{
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    QCOMPARE(PageParser::findNumbers(text), expected);
}

// Numbers are joined with a comma after each one, including the last; an empty list gives an empty
// string.
void TestPageParse::mobileText()
{
    QCOMPARE(PageParser::mobileText({"13812345678", "15012345678"}),
             QString("13812345678,15012345678,"));
    QCOMPARE(PageParser::mobileText({}), QString());
}

// Addresses come engine by engine, then keyword by keyword, with 76 pages each at offsets 0, 10 …
// 750. Two keywords give 2 × 2 × 76 = 304: Baidu for k1 at 0–75, Baidu for k2 at 76–151, then
// Google from 152.
void TestPageParse::resultPageOrder()
{
    const QStringList urls = SearchPages::resultPageUrls({"k1", "k2"});
    QCOMPARE(urls.size(), 304);
    QCOMPARE(urls.at(0), QString("http://www.baidu.com/s?wd=k1&pn=0"));
    QCOMPARE(urls.at(75), QString("http://www.baidu.com/s?wd=k1&pn=750"));
    QCOMPARE(urls.at(76), QString("http://www.baidu.com/s?wd=k2&pn=0"));
    QCOMPARE(urls.at(151), QString("http://www.baidu.com/s?wd=k2&pn=750"));
    QCOMPARE(urls.at(152), QString("http://www.google.com.hk/search?q=k1&start=0"));
    QCOMPARE(urls.at(227), QString("http://www.google.com.hk/search?q=k1&start=750"));
    QCOMPARE(urls.at(303), QString("http://www.google.com.hk/search?q=k2&start=750"));
    QCOMPARE(urls.at(1), QString("http://www.baidu.com/s?wd=k1&pn=10"));
    QVERIFY(SearchPages::resultPageUrls({}).isEmpty());
}

// Keywords are percent-encoded byte by byte. Only letters, digits and -._~ stay as they are;
// everything else, including + / ? = and %, is escaped. Chinese text is encoded from its GBK
// bytes.
void TestPageParse::encodedKeyword_data()
{
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QString>("expected");
    QTest::addRow("delimiters") << "a b&c#d"
                                << "a%20b%26c%23d";
    QTest::addRow("unreserved kept") << "Az09-._~"
                                     << "Az09-._~";
    QTest::addRow("reserved") << "+/?=%"
                              << "%2B%2F%3F%3D%25";
    QTest::addRow("Chinese as GBK bytes") << "手机"
                                          << "%CA%D6%BB%FA";
}

void TestPageParse::encodedKeyword()
{
    QFETCH(QString, keyword);
    QFETCH(QString, expected);
    QCOMPARE(SearchPages::encodedKeyword(keyword), expected);
}

// Parses the addresses in strict mode and checks that an awkward keyword cannot break them. There
// must be no fragment, exactly two query items, a keyword value equal to encodedKeyword, and an
// intact page offset. Indexes 0 and 75 are the first and last Baidu pages, 76 and 151 the Google
// ones. i % 76 is 0 on a first page and 75 on a last, so the expected offset is 0 or 750.
void TestPageParse::keywordAddressIsWellFormed()
{
    const QString keyword = "a b&c#d 手机";
    const QStringList urls = SearchPages::resultPageUrls({keyword});
    // With one keyword the list covers two engines, so pagesPerEngine is the page count per
    // keyword per engine.
    QCOMPARE(urls.size(), 2 * SearchPages::pagesPerEngine);
    for (int i : {0, 75, 76, 151}) {
        const QUrl url(urls.at(i), QUrl::StrictMode);
        QVERIFY2(url.isValid() && !url.hasFragment(), qPrintable(urls.at(i)));
        const QUrlQuery query(url);
        const QString key = i < 76 ? "wd" : "q";
        QCOMPARE(query.queryItems(QUrl::FullyEncoded).size(), 2);
        QCOMPARE(query.queryItemValue(key, QUrl::FullyEncoded),
                 SearchPages::encodedKeyword(keyword));
        QCOMPARE(query.queryItemValue(i < 76 ? "pn" : "start"), QString(i % 76 ? "750" : "0"));
    }
}

// The Hosts pair replaces the engine hosts: the first for the wd/pn form, the second for the
// q/start form. Paths and queries are unchanged, and each per-engine builder returns its half of
// the combined list.
void TestPageParse::configurableHosts()
{
    const SearchPages::Hosts hosts{"127.0.0.1:8080", "127.0.0.1:8081"};
    const QStringList urls = SearchPages::resultPageUrls({"k"}, hosts);
    QCOMPARE(urls.first(), QString("http://127.0.0.1:8080/s?wd=k&pn=0"));
    QCOMPARE(urls.last(), QString("http://127.0.0.1:8081/search?q=k&start=750"));
    QCOMPARE(SearchPages::baiduPageUrls({"k"}, hosts), urls.mid(0, 76));
    QCOMPARE(SearchPages::googlePageUrls({"k"}, hosts), urls.mid(76));
}

QTEST_GUILESS_MAIN(TestPageParse)
#include "test_pageparse.moc"
