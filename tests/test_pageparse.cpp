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

static QString page(const QStringList& hrefs)
{
    QString html = "<html><body><p>links</p>";
    for (const QString& href : hrefs)
        html += "<a href=\"" + href + "\">x</a>";
    return html + "</body></html>";
}

void TestPageParse::parseLinks_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("pageAddress");
    QTest::addColumn<QString>("html");
    QTest::addColumn<QStringList>("expected");

    const QString start = "http://www.site.cn/";
    const QString at = "http://www.site.cn/dir/a.html";
    QTest::addRow("relative") << start << at << page({"b.html", "../up.html", "/root.html?x=1"})
                              << QStringList{"http://www.site.cn/dir/b.html",
                                             "http://www.site.cn/up.html",
                                             "http://www.site.cn/root.html?x=1"};
    QTest::addRow("absolute, page order kept")
        << start << at << page({"c.html", "http://www.site.cn/abs.html", "d.html"})
        << QStringList{"http://www.site.cn/dir/c.html", "http://www.site.cn/abs.html",
                       "http://www.site.cn/dir/d.html"};
    QTest::addRow("upper-case scheme, tag and attribute")
        << start << at << "<A HREF='HTTP://www.site.cn/x.html'>x</A>"
        << QStringList{"http://www.site.cn/x.html"};
    QTest::addRow("https and other schemes on an http crawl")
        << start << at
        << page({"https://www.site.cn/s.html", "mailto:boss@site.cn", "javascript:void(0)",
                 "ftp://www.site.cn/f"})
        << QStringList{};
    QTest::addRow("files") << start << at
                           << page({"p.gif", "p.png", "a.pdf", "s.js", "dl/zip", "p.gif#big",
                                    "photo.JPG", "page.js?v=2"})
                           << QStringList{"http://www.site.cn/dir/photo.JPG",
                                          "http://www.site.cn/dir/page.js?v=2"};
    QTest::addRow("self-link") << start << at << page({"", "#top"}) << QStringList{at};
    QTest::addRow("fragments are one address")
        << start << at
        << page({"b.html#one", "b.html", "b.html#two", "HTTP://www.site.cn/dir/b.html"})
        << QStringList{"http://www.site.cn/dir/b.html"};
    QTest::addRow("anchor without href is no link")
        << start << at << "<a name=\"top\">t</a><a href=\"b.html\">b</a>"
        << QStringList{"http://www.site.cn/dir/b.html"};
    // The host is a pattern searched anywhere in the address, so these stay.
    QTest::addRow("other host containing the site host")
        << start << at
        << page({"http://other.com/?from=www.site.cn", "http://wwwXsiteYcn.net/",
                 "http://other.com/"})
        << QStringList{"http://other.com/?from=www.site.cn", "http://wwwxsiteycn.net/"};
    QTest::addRow("GBK link text") << start << at << page({"/手机.html"})
                                   << QStringList{"http://www.site.cn/%E6%89%8B%E6%9C%BA.html"};
    QTest::addRow("https start") << "https://www.site.cn"
                                 << "https://www.site.cn/a/"
                                 << page({"b.html", "https://www.site.cn/c.html",
                                          "http://www.site.cn/d.html", "mailto:x@site.cn",
                                          "https://other.com/"})
                                 << QStringList{"https://www.site.cn/a/b.html",
                                                "https://www.site.cn/c.html",
                                                "http://www.site.cn/d.html"};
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
    QCOMPARE(PageParser::parseLinks(pageAddress, html, PageParser::siteOf(start)), expected);
}

void TestPageParse::unparsableHtmlKeepsEarlierLinks()
{
    // Broken markup must neither throw nor lose what came before it.
    const QString html = "<a href=\"b.html\">b</a><a href=\"c.html\" <<<\"<!-- unterminated";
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

void TestPageParse::siteOf()
{
    PageParser::Site site = PageParser::siteOf("www.example.com");
    QCOMPARE(site.host, QString("www.example.com"));
    QVERIFY(!site.https);
    site = PageParser::siteOf("HTTPS://Example.COM:8443/a");
    QCOMPARE(site.host, QString("example.com"));
    QVERIFY(site.https);
}

void TestPageParse::crawlKey()
{
    QCOMPARE(PageParser::crawlKey("http://h.cn/a.html#x"),
             PageParser::crawlKey("http://h.cn/a.html"));
    QCOMPARE(PageParser::crawlKey("HTTP://H.cn/a?q=1#"), QString("http://h.cn/a?q=1"));
    QCOMPARE(PageParser::crawlKey(QUrl("http://h.cn/%D6%D0")), QString("http://h.cn/%D6%D0"));
}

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
    QTest::addRow("22-digit run") << "1381234567815012345678"
                                  << QStringList{"13812345678", "15012345678"};
    QTest::addRow("inside a longer run") << "0013812345678999" << QStringList{"13812345678"};
    QTest::addRow("from the first valid position") << "1313812345678" << QStringList{"13138123456"};
    QTest::addRow("text start and end")
        << "13812345678x15012345678" << QStringList{"13812345678", "15012345678"};
    QTest::addRow("duplicates kept") << "13812345678 13812345678 13812345678"
                                     << QStringList{"13812345678", "13812345678", "13812345678"};
    QTest::addRow("ten digits") << "1381234567" << QStringList{};
    // \d is any Unicode decimal digit, the literal prefix is ASCII.
    QTest::addRow("full-width tail")
        << "13８１２３４５６７８" << QStringList{"13８１２３４５６７８"};
    QTest::addRow("full-width prefix") << "１３８１２３４５６７８" << QStringList{};
    QTest::addRow("empty") << "" << QStringList{};
}

void TestPageParse::findNumbers()
{
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    QCOMPARE(PageParser::findNumbers(text), expected);
}

void TestPageParse::mobileText()
{
    QCOMPARE(PageParser::mobileText({"13812345678", "15012345678"}),
             QString("13812345678,15012345678,"));
    QCOMPARE(PageParser::mobileText({}), QString());
}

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

void TestPageParse::keywordAddressIsWellFormed()
{
    const QString keyword = "a b&c#d 手机";
    const QStringList urls = SearchPages::resultPageUrls({keyword});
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
