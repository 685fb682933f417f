#include <cerrno>
#include <memory>
#include <mutex>

#include <sys/socket.h>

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

bool sendAll(int client, const QByteArray& bytes, const std::atomic<bool>& quit)
{
    qsizetype sent = 0;
    while (sent < bytes.size() && !quit) {
        const ssize_t n =
            send(client, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (n > 0)
            sent += n;
        else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
            return false;
    }
    return sent == bytes.size();
}

// A site that never ends: page n links to two pages never seen before, and carries padding
// bytes besides its number.
QByteArray endlessLinksPage(int n, int padding)
{
    QByteArray body = "<html><body>" + QByteArray::number(13800000000LL + n) + "\n";
    for (qint64 next : {2LL * n + 1, 2LL * n + 2})
        body += "<a href=\"p" + QByteArray::number(next) + ".html\">x</a>\n";
    return body + QByteArray(padding, 'z') + "</body></html>";
}

// Answers /robots.txt with reply, as it is; the number of requests is the site's to count.
LoopbackSite::Special robotsReply(const QByteArray& reply)
{
    return [reply](int client, const QByteArray& path, const std::atomic<bool>& quit) {
        if (path != "/robots.txt")
            return false;
        sendAll(client, reply, quit);
        return true;
    };
}

QByteArray httpReply(const QByteArray& status, const QByteArray& body)
{
    return "HTTP/1.1 " + status + "\r\nContent-Length: " + QByteArray::number(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

// What a hostile site does besides its good pages: each path misbehaves in its own way.
struct HostileSite
{
    explicit HostileSite(int pages)
        : m_pages(pages),
          site(
              pages, [this](int n) { return page(n); }, 8,
              [this](int client, const QByteArray& path, const std::atomic<bool>& quit) {
                  return answer(client, path, quit);
              })
    {
    }

    // The first page links to the other good pages but the last, then to every misbehaving
    // path but the stalling one; the last good page is linked only from the malformed page,
    // and links to the stalling path, so that no good page waits behind the stalled transfer.
    QByteArray page(int n) const
    {
        QByteArray body = "<html><body>" + QByteArray::number(13800000000LL + n) + "\n";
        if (n == 0) {
            for (int i = 1; i < m_pages - 1; ++i)
                body += "<a href=\"p" + QByteArray::number(i) + ".html\">x</a>\n";
            for (const char* path :
                 {"/malformed.html", "/garbage.html", "/cut", "/loop", "/huge", "/endless"})
                body += "<a href=\"" + QByteArray(path) + "\">x</a>\n";
        }
        if (n == m_pages - 1)
            body += "<a href=\"/stall\">x</a>\n";
        return body + "</body></html>";
    }

    bool answer(int client, const QByteArray& path, const std::atomic<bool>& quit)
    {
        // A client that stops reading must not hold a server thread for ever.
        timeval patience{0, 200000};
        setsockopt(client, SOL_SOCKET, SO_SNDTIMEO, &patience, sizeof patience);
        const QByteArray ok = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n";
        const QByteArray chunk(64 * 1024, 'z');
        if (path == "/malformed.html") {
            const QByteArray body =
                "<html><body><table><tr><td><a href=\"p" + QByteArray::number(m_pages - 1) +
                ".html\">last</a></div></table></tr><a href=\"<<<\"><a href=><a href=\"\"\"><a "
                "href=\"p1.html\" <p <b <!-- never closed <a href=\"";
            sendAll(client,
                    ok + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body,
                    quit);
        } else if (path == "/garbage.html") {
            QByteArray body;
            for (int i = 0; i < 4096; ++i)
                body += char(i * 7 + 3);
            sendAll(client, ok + "Content-Length: 4096\r\n\r\n" + body, quit);
        } else if (path == "/cut") {
            sendAll(client, ok + "Content-Length: 100000\r\n\r\n<html>13900000000", quit);
        } else if (path == "/loop") {
            sendAll(client, "HTTP/1.1 302 Found\r\nLocation: /loop\r\nContent-Length: 0\r\n\r\n",
                    quit);
        } else if (path == "/huge" || path == "/endless") {
            // 100 MB announced, or no length at all and no end; either way the fetcher must
            // stop reading at its cap and hang up.
            const bool huge = path == "/huge";
            std::atomic<qint64>& sent = huge ? hugeSent : endlessSent;
            sendAll(client, ok + (huge ? "Content-Length: 104857600\r\n" : "") + "\r\n", quit);
            const qint64 limit = huge ? 100LL << 20 : 2LL << 30;
            while (!quit && sent < limit && sendAll(client, chunk, quit))
                sent += chunk.size();
        } else if (path == "/stall") {
            sendAll(client, ok + "Content-Length: 1000\r\n\r\n<html>", quit);
            stalling = true;
            // Held open until the fetcher hangs up: nothing but its own time-out or an abort
            // ends the transfer.
            while (!quit && !hungUp(client))
                QThread::msleep(20);
            stallHungUp = !quit;
        } else {
            return false;
        }
        return true;
    }

private:
    static bool hungUp(int client)
    {
        char byte;
        const ssize_t n = recv(client, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
        return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
    }

    int m_pages;

public:
    std::atomic<qint64> hugeSent{0};
    std::atomic<qint64> endlessSent{0};
    std::atomic<bool> stalling{false};
    std::atomic<bool> stallHungUp{false};
    // Last, so its threads start after everything they touch and are joined before it goes.
    LoopbackSite site;
};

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
    void hostileSiteKeepsCrawling();
    void unopenableStoreEndsAtOnce();
    void robots_data();
    void robots();
    void crawlDelaySlowsHandOut();
    void stopDuringRobotsFetch();
    void keywordSearchIgnoresRobots();
    void subdomainsSetting_data();
    void subdomainsSetting();
    void budgets_data();
    void budgets();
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
    // Each page once, and the site's robots.txt once.
    QCOMPARE(site.requests(), pages + 1);
    QCOMPARE(site.requests("/robots.txt"), 1L);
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

void TestDownLoadHtml::hostileSiteKeepsCrawling()
{
    QTemporaryDir dir;
    const int pages = 6;
    HostileSite hostile(pages);
    auto crawl = std::make_unique<DownLoadHtml>(nullptr, dir.path() + "/Crawler.db");
    QStringList examined;
    QStringList numbers;
    connect(crawl.get(), &DownLoadHtml::loadUrl, this,
            [&](const QString& url) { examined << url; });
    connect(crawl.get(), &DownLoadHtml::updateNumList, this,
            [&](const QStringList& found) { numbers << found; });
    crawl->setSiteUrl(hostile.site.address(0));
    crawl->start();
    // Every good page is reached, the last one through the malformed page's link.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            for (int i = 0; i < pages; ++i)
                if (!examined.contains(hostile.site.address(i)))
                    return false;
            return true;
        }(),
        60000);
    QVERIFY(numbers.contains(QStringLiteral("13800000005")));
    QTRY_VERIFY_WITH_TIMEOUT(hostile.stalling, 60000);

    // The fetchers hung up at their cap: the site never got to send more than a few
    // megabytes beyond it, so that is all the harvester can have held.
    QTRY_VERIFY_WITH_TIMEOUT(hostile.hugeSent > 0 && hostile.endlessSent > 0, 60000);
    QTest::qWait(500);
    const qint64 bound = GetWeb::maxBodyBytes + (16LL << 20);
    QVERIFY2(hostile.hugeSent < bound, qPrintable(QString::number(hostile.hugeSent)));
    QVERIFY2(hostile.endlessSent < bound, qPrintable(QString::number(hostile.endlessSent)));

    // A transfer is still stalled, and only the fetcher's low-speed time-out would end it.
    // Stopping ends it instead. A bound, not a measurement: libcurl looks at the abort about once
    // a second, so a loaded machine needs some room, and the bound stays far below the time-out.
    constexpr qint64 stopBound = 5000;
    static_assert(stopBound * 4 <= GetWeb::lowSpeedSeconds * 1000,
                  "bound too close to the time-out");
    QVERIFY(!hostile.stallHungUp);
    QElapsedTimer timer;
    timer.start();
    crawl->stop();
    QVERIFY(crawl->wait(stopBound));
    crawl.reset(); // joins the fetchers, the stalled one included
    QVERIFY2(timer.elapsed() < stopBound, qPrintable(QString::number(timer.elapsed())));
    // The fetcher hung up; the site did not give up first.
    QTRY_VERIFY_WITH_TIMEOUT(hostile.stallHungUp, stopBound);
}

void TestDownLoadHtml::robots_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("obey");
    QTest::addColumn<bool>("partForbidden");
    const QByteArray rules = "User-agent: *\nDisallow: /p1\n";
    QTest::addRow("disallows part") << httpReply("200 OK", rules) << true << true;
    QTest::addRow("own group") << httpReply("200 OK", "User-agent: *\nDisallow: /\n\n"
                                                      "User-agent: Kestrawl\nDisallow: /p1\n")
                               << true << true;
    QTest::addRow("404 allows all") << httpReply("404 Not Found", rules) << true << false;
    QTest::addRow("no answer allows all") << QByteArray() << true << false;
    QTest::addRow("not obeyed") << httpReply("200 OK", rules) << false << false;
}

void TestDownLoadHtml::robots()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, obey);
    QFETCH(bool, partForbidden);
    QTemporaryDir dir;
    const int pages = 12;
    LoopbackSite site(
        pages, [pages](int n) { return fixturePage(n, pages); }, 1, robotsReply(reply));
    DownLoadHtml crawl(nullptr, dir.path() + "/Crawler.db");
    CrawlSettings settings;
    settings.obeyRobots = obey;
    crawl.setSettings(settings);
    QStringList examined;
    connect(&crawl, &DownLoadHtml::loadUrl, this, [&](const QString& url) { examined << url; });
    crawl.setSiteUrl(site.address(0));
    crawl.start();
    // "/p1" forbids p1, p10 and p11.
    const int reachable = partForbidden ? pages - 3 : pages;
    QTRY_COMPARE_WITH_TIMEOUT(examined.size(), reachable, 30000);
    QTest::qWait(1000);
    QCOMPARE(examined.size(), reachable);
    for (const char* path : {"/p1.html", "/p10.html", "/p11.html"})
        QCOMPARE(site.requests(path), partForbidden ? 0L : 1L);
    QCOMPARE(site.requests("/p2.html"), 1L);
    QCOMPARE(site.requests("/robots.txt"), obey ? 1L : 0L);
    crawl.stop();
    QVERIFY(crawl.wait(5000));
}

void TestDownLoadHtml::crawlDelaySlowsHandOut()
{
    QTemporaryDir dir;
    const int pages = 5;
    const double delay = 0.3;
    LoopbackSite site(
        pages, [pages](int n) { return fixturePage(n, pages); }, 1,
        robotsReply(httpReply("200 OK", "User-agent: *\nCrawl-delay: 0.3\n")));
    DownLoadHtml crawl(nullptr, dir.path() + "/Crawler.db");
    std::mutex mutex;
    QList<QPair<qint64, int>> batches; // when, how many
    QElapsedTimer clock;
    clock.start();
    crawl.setHandOutObserver([&](int, const QStringList& urls) {
        std::lock_guard<std::mutex> lock(mutex);
        batches.append({clock.elapsed(), urls.size()});
    });
    crawl.setSiteUrl(site.address(0));
    crawl.start();
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            std::lock_guard<std::mutex> lock(mutex);
            return batches.size() == pages;
        }(),
        30000);
    crawl.stop();
    QVERIFY(crawl.wait(5000));
    // One address at a time, never sooner than the site asked: a lower bound, which a slow
    // machine cannot break.
    for (int i = 0; i < batches.size(); ++i) {
        QCOMPARE(batches[i].second, 1);
        if (i > 0)
            QVERIFY2(batches[i].first - batches[i - 1].first >= qint64(delay * 1000) - 1,
                     qPrintable(QString::number(batches[i].first - batches[i - 1].first)));
    }
}

void TestDownLoadHtml::stopDuringRobotsFetch()
{
    // robots.txt sends its headers and then nothing: only its time-out or a stop ends it.
    QTemporaryDir dir;
    std::atomic<bool> stalling{false};
    LoopbackSite site(
        1, [](int n) { return fixturePage(n, 1); }, 1,
        [&](int client, const QByteArray& path, const std::atomic<bool>& quit) {
            if (path != "/robots.txt")
                return false;
            sendAll(client, httpReply("200 OK", QByteArray(100, '#')).left(60), quit);
            stalling = true;
            while (!quit)
                QThread::msleep(20);
            return true;
        });
    DownLoadHtml crawl(nullptr, dir.path() + "/Crawler.db");
    crawl.setSiteUrl(site.address(0));
    crawl.start();
    QTRY_VERIFY_WITH_TIMEOUT(stalling, 30000);
    constexpr qint64 stopBound = 5000;
    static_assert(stopBound < RobotsTxt::timeoutSeconds * 1000, "bound too close to the time-out");
    QElapsedTimer timer;
    timer.start();
    crawl.stop();
    QVERIFY(crawl.wait(stopBound));
    QVERIFY2(timer.elapsed() < stopBound, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(site.requests("/p0.html"), 0L);
}

void TestDownLoadHtml::subdomainsSetting_data()
{
    QTest::addColumn<bool>("subdomains");
    QTest::addRow("off") << false;
    QTest::addRow("on") << true;
}

void TestDownLoadHtml::subdomainsSetting()
{
    // libcurl takes every name under "localhost" for the loopback address, so one site serves
    // the start host and a subdomain of it.
    QFETCH(bool, subdomains);
    QTemporaryDir dir;
    quint16 port = 0;
    LoopbackSite site(2, [&port](int n) {
        return n == 0 ? "<html>13800000000 <a href=\"http://sub.localhost:" +
                            QByteArray::number(port) + "/p1.html\">sub</a></html>"
                      : QByteArray("<html>13800000001</html>");
    });
    port = quint16(QUrl(site.address(0)).port());
    DownLoadHtml crawl(nullptr, dir.path() + "/Crawler.db");
    CrawlSettings settings;
    settings.subdomains = subdomains;
    crawl.setSettings(settings);
    QStringList examined;
    connect(&crawl, &DownLoadHtml::loadUrl, this, [&](const QString& url) { examined << url; });
    crawl.setSiteUrl(QStringLiteral("http://localhost:%1/p0.html").arg(port));
    crawl.start();
    QTRY_COMPARE_WITH_TIMEOUT(examined.size(), subdomains ? 2 : 1, 30000);
    QTest::qWait(1000);
    QCOMPARE(examined.size(), subdomains ? 2 : 1);
    QCOMPARE(site.requests("/p1.html"), subdomains ? 1L : 0L);
    // Each host's robots.txt once.
    QCOMPARE(site.requests("/robots.txt"), subdomains ? 2L : 1L);
    crawl.stop();
    QVERIFY(crawl.wait(5000));
}

void TestDownLoadHtml::keywordSearchIgnoresRobots()
{
    // The result pages the user asked for are fetched even when robots.txt forbids them.
    QTemporaryDir dir;
    LoopbackSite site(
        1, [](int) { return QByteArray(); }, 1,
        robotsReply(httpReply("200 OK", "User-agent: *\nDisallow: /\n")));
    const QString host = QUrl(site.address(0)).authority();
    DownLoadHtml crawl(nullptr, dir.path() + "/Crawler.db", SearchPages::Hosts{host, host});
    QSignalSpy examined(&crawl, &DownLoadHtml::loadUrl);
    crawl.setKeywords({"x"});
    crawl.start();
    QTRY_VERIFY_WITH_TIMEOUT(examined.count() >= 10, 30000);
    crawl.stop();
    QVERIFY(crawl.wait(5000));
    QCOMPARE(site.requests("/robots.txt"), 0L);
}

void TestDownLoadHtml::budgets_data()
{
    QTest::addColumn<qint64>("maxPages");
    QTest::addColumn<qint64>("maxBytes");
    QTest::addColumn<qint64>("maxSeconds");
    QTest::addColumn<QString>("log");
    const CrawlSettings d;
    QTest::addRow("pages") << qint64(7) << d.maxBytes << d.maxSeconds
                           << QStringLiteral("已达到页数上限 (MaxPages=7)，停止搜索");
    // Pages of about 100 KB: the third one examined passes the bound.
    QTest::addRow("bytes") << d.maxPages << qint64(250000) << d.maxSeconds
                           << QStringLiteral("已达到下载量上限 (MaxBytes=250000)，停止搜索");
    QTest::addRow("seconds") << d.maxPages << d.maxBytes << qint64(1)
                             << QStringLiteral("已达到时间上限 (MaxSeconds=1)，停止搜索");
}

void TestDownLoadHtml::budgets()
{
    QFETCH(qint64, maxPages);
    QFETCH(qint64, maxBytes);
    QFETCH(qint64, maxSeconds);
    QFETCH(QString, log);
    QTemporaryDir dir;
    const int padding = 100 * 1000;
    LoopbackSite site(
        1 << 30, [](int n) { return endlessLinksPage(n, padding); }, 4,
        robotsReply(httpReply("404 Not Found", "")));
    DownLoadHtml crawl(nullptr, dir.path() + "/Crawler.db");
    CrawlSettings settings;
    settings.maxPages = maxPages;
    settings.maxBytes = maxBytes;
    settings.maxSeconds = maxSeconds;
    crawl.setSettings(settings);
    std::atomic<int> handed{0};
    crawl.setHandOutObserver([&](int, const QStringList& urls) { handed += urls.size(); });
    QStringList logs;
    connect(&crawl, &DownLoadHtml::updateLogText, this, [&](const QString& line) { logs << line; });
    QStringList ended;
    connect(&crawl, &DownLoadHtml::crawlEnded, this, [&](const QString& why) { ended << why; });
    QStringList examined;
    connect(&crawl, &DownLoadHtml::loadUrl, this, [&](const QString& url) { examined << url; });
    crawl.setSiteUrl(site.address(0));
    crawl.start();
    // The crawl ends by itself, saying why, once; not as a page's log line, which the window
    // would count as a page.
    QVERIFY(crawl.wait(60000));
    QCoreApplication::processEvents();
    QCOMPARE(ended, QStringList{log});
    QVERIFY(logs.filter(QStringLiteral("上限")).isEmpty());
    // Stopped as the stop button does: nothing more is requested.
    const long requests = site.requests();
    QTest::qWait(500);
    QCOMPARE(site.requests(), requests);
    QVERIFY(requests - 1 <= handed);
    if (maxPages < CrawlSettings().maxPages)
        QCOMPARE(handed.load(), int(maxPages));
    if (maxBytes < CrawlSettings().maxBytes)
        QVERIFY(examined.size() * padding >= maxBytes);
}

QTEST_GUILESS_MAIN(TestDownLoadHtml)
#include "test_downloadhtml.moc"
