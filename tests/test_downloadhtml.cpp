#include <mutex>

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "DownLoadHtml.h"
#include "FileHelpers.h"
#include "LoopbackSite.h"

namespace {

// Every page links to every other, to itself and to itself with fragments, plus an image, a
// mailto and another host; each page shows one number.
QByteArray fixturePage(int n, int pages)
{
    QByteArray body = "<html><body>号码 " + QByteArray::number(13800000000LL + n) + "\n";
    for (int i = 0; i < pages; ++i)
        body += "<a href=\"p" + QByteArray::number(i) + ".html\">" + QByteArray::number(i) +
                "</a> <a href=\"/p" + QByteArray::number(i) + ".html#s" + QByteArray::number(n) +
                "\">again</a>\n";
    body += "<a href=\"#top\">top</a><a href=\"logo.gif\">x</a>"
            "<a href=\"mailto:a@b.c\">m</a><a href=\"http://other.example/\">o</a>"
            "</body></html>";
    return body;
}

} // namespace

// The coordinator against a loopback site: every page fetched and examined once, numbers
// reported, the crawl idle at the end, and stop prompt.
class TestDownLoadHtml : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false")); }
    void wholeSiteOncePerPage();
    void keywordAddresses();
    void handOutInTurnsOfFive();
    void unopenableStoreEndsAtOnce();
};

void TestDownLoadHtml::wholeSiteOncePerPage()
{
    QTemporaryDir dir;
    const int pages = 12;
    LoopbackSite site(pages, [pages](int n) { return fixturePage(n, pages); });
    DownLoadHtml crawl(nullptr, dir.path() + "/Crawler.db");
    QStringList examined;
    QStringList numbers;
    connect(&crawl, &DownLoadHtml::loadUrl, this, [&](const QString& url) { examined << url; });
    connect(&crawl, &DownLoadHtml::updateNumList, this,
            [&](const QStringList& found) { numbers << found; });
    // Typed without a scheme, as a user may.
    crawl.setSiteUrl(site.address(0).mid(7));
    crawl.start();
    QTRY_COMPARE_WITH_TIMEOUT(examined.size(), pages, 30000);
    // Idle from here on: nothing is fetched or examined again.
    QTest::qWait(1000);
    QCOMPARE(examined.size(), pages);
    QCOMPARE(site.requests(), pages);
    examined.sort();
    QStringList expected;
    for (int i = 0; i < pages; ++i)
        expected << site.address(i);
    expected.sort();
    QCOMPARE(examined, expected);
    numbers.sort();
    QCOMPARE(numbers.size(), pages);
    QCOMPARE(numbers.first(), QStringLiteral("13800000000"));

    QElapsedTimer timer;
    timer.start();
    crawl.stop();
    QVERIFY(timer.elapsed() < 1000);
    QVERIFY(crawl.wait(5000));
}

void TestDownLoadHtml::keywordAddresses()
{
    DownLoadHtml crawl(nullptr, QString(), SearchPages::Hosts{"127.0.0.1:1", "127.0.0.1:1"});
    crawl.setKeywords({"手机", "a b"});
    const QStringList baidu = crawl.baiduPageUrls();
    const QStringList google = crawl.googlePageUrls();
    QCOMPARE(baidu.size() + google.size(), 304);
    QVERIFY(baidu.first().startsWith("http://127.0.0.1:1/s?wd=%CA%D6%BB%FA&pn=0"));
    QVERIFY(baidu.last().endsWith("&pn=750"));
    QVERIFY(google.first().startsWith("http://127.0.0.1:1/search?q=%CA%D6%BB%FA&start=0"));
}

void TestDownLoadHtml::handOutInTurnsOfFive()
{
    // One keyword: 152 addresses, nowhere to fetch them from.
    QTemporaryDir dir;
    DownLoadHtml crawl(nullptr, dir.path() + "/Crawler.db",
                       SearchPages::Hosts{"127.0.0.1:1", "127.0.0.1:1"});
    std::mutex mutex;
    QList<QPair<int, QStringList>> batches;
    crawl.setHandOutObserver([&](int fetcher, const QStringList& urls) {
        std::lock_guard<std::mutex> lock(mutex);
        batches.append({fetcher, urls});
    });
    crawl.setKeywords({"x"});
    const QStringList all = crawl.baiduPageUrls() + crawl.googlePageUrls();
    crawl.start();
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            std::lock_guard<std::mutex> lock(mutex);
            return batches.size() == 31;
        }(),
        20000);
    crawl.stop();
    QVERIFY(crawl.wait(5000));
    // Five a cycle to one fetcher, the first to index 1, then in turn; the last two alone; all
    // in order, each once.
    QStringList handed;
    for (int i = 0; i < batches.size(); ++i) {
        QCOMPARE(batches[i].first, (i + 1) % DownLoadHtml::fetcherCount);
        QCOMPARE(batches[i].second.size(), i < 30 ? 5 : 2);
        handed += batches[i].second;
    }
    QCOMPARE(handed, all);
}

void TestDownLoadHtml::unopenableStoreEndsAtOnce()
{
    QTemporaryDir dir;
    QVERIFY(FileHelpers::writeWholeFile(dir.path() + "/Crawler.db", "not a database"));
    DownLoadHtml crawl(nullptr, dir.path() + "/Crawler.db");
    QSignalSpy pages(&crawl, &DownLoadHtml::loadUrl);
    crawl.setSiteUrl("http://127.0.0.1:1/");
    crawl.start();
    QVERIFY(crawl.wait(5000));
    QCOMPARE(pages.count(), 0);
}

QTEST_GUILESS_MAIN(TestDownLoadHtml)
#include "test_downloadhtml.moc"
