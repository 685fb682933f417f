/*
 * Tests GetWeb's page download and its queued fetcher thread, plus DownLoadHtml's whole-site
 * crawl, against in-process loopback HTTP servers. Each LoopbackServer serves one connection at a
 * time from a poll loop on its own thread. It records request lines and User-Agents under a mutex,
 * and answers per path from its page and redirect tables or from built-in paths. Fetcher tests
 * start a GetWeb on a temporary store, then read its stored pages through a separate UrlStore.
 * Tests that hold a fetch to a site use two servers, so any request leaving the site shows up as a
 * connection on the second.
 */
#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

#include "DownLoadHtml.h"
#include "Gbk.h"
#include "GetWeb.h"
#include "UrlStore.h"

namespace {

// "中文" in GBK is D6 D0 CE C4.
const QByteArray gbkPage =
    QByteArray("<html>hello ") + QByteArray("\xD6\xD0\xCE\xC4") + " world</html>";
// What downloadPage must return for gbkPage once its bytes are decoded.
const QString decodedPage = QStringLiteral("<html>hello 中文 world</html>");

// Loops because send may write fewer bytes than asked. MSG_NOSIGNAL makes a write to a client that
// hung up return an error instead of raising SIGPIPE in the test process. An error or a zero
// return gives false.
bool sendAll(int fd, const QByteArray& bytes)
{
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = send(fd, bytes.constData() + sent,
                               static_cast<std::size_t>(bytes.size() - sent), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += n;
    }
    return true;
}

// Builds the status line and headers, ending in the blank line. Connection: close tells the client
// that each connection carries one response, matching serve closing it after answer. extra must
// end in its own CRLF, as the Location lines do.
QByteArray headers(const QByteArray& status, qsizetype contentLength,
                   const QByteArray& extra = QByteArray())
{
    return "HTTP/1.1 " + status + "\r\nContent-Length: " + QByteArray::number(contentLength) +
           "\r\nConnection: close\r\n" + extra + "\r\n";
}

// A one-connection-at-a-time HTTP server on 127.0.0.1 at a port the kernel picks, run on a
// thread of its own. Each path has its own behaviour; every request line is recorded.
class LoopbackServer
{
public:
    // Port 0 in the zeroed address lets the kernel choose; getsockname reads the chosen port back.
    // On any failure the constructor returns before setting m_port or starting the thread, so
    // listening() is false and the destructor has no thread to join.
    LoopbackServer()
    {
        m_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_fd < 0 || bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(m_fd, 8) != 0 ||
            getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serve(); });
    }

    ~LoopbackServer()
    {
        // Set before the join, so serve leaves its loop within one 50 ms poll and a stalling
        // answer stops waiting.
        m_done = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_fd >= 0)
            close(m_fd);
    }

    bool listening() const { return m_port != 0; }
    QString url(const char* path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(QLatin1String(path));
    }
    quint16 port() const { return m_port; }
    QStringList requests() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_requests;
    }
    // Counts exact matches of a whole request line, such as "GET /loop HTTP/1.1".
    int requestCount(const QString& line) const { return requests().count(line); }
    // Every connection, also one that never sent an HTTP request (an ftp client waits for the
    // server to speak first).
    int connections() const { return m_connections; }
    // The User-Agent header of each request, in order.
    QStringList userAgents() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_userAgents;
    }
    // path answers "200 OK" with this body.
    void page(const QByteArray& path, const QByteArray& body)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pages[path] = body;
    }
    // path answers "302 Found" with this Location.
    void redirect(const QByteArray& path, const QByteArray& location)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_redirects[path] = location;
    }
    // Set once the stalling response has sent its headers.
    bool stalling() const { return m_stalling; }

private:
    void serve()
    {
        // poll with a 50 ms timeout, rather than a blocking accept, lets the loop notice m_done.
        // The next client is accepted only after the whole answer, so concurrent fetches are
        // served one after another.
        while (!m_done) {
            pollfd waiting{m_fd, POLLIN, 0};
            if (poll(&waiting, 1, 50) <= 0)
                continue;
            const int client = accept(m_fd, nullptr, nullptr);
            if (client < 0)
                continue;
            ++m_connections;
            answer(client);
            close(client);
        }
    }

    void answer(int client)
    {
        QByteArray request;
        char buffer[1024];
        // Reads up to the blank line that ends the headers; a client that closes first is dropped
        // unrecorded. Any request body is never read.
        while (!request.contains("\r\n\r\n")) {
            const ssize_t n = recv(client, buffer, sizeof buffer, 0);
            if (n <= 0)
                return;
            request.append(buffer, static_cast<int>(n));
        }
        const QByteArray line = request.left(request.indexOf("\r\n"));
        // The second space-separated word of the request line; value(1) gives an empty path for a
        // line without one.
        const QByteArray path = line.split(' ').value(1);
        QByteArray location;
        QByteArray page;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_requests.append(QString::fromLatin1(line));
            // Split on LF, so each header keeps its CR, which trimmed() removes; mid(11) skips the
            // 11 characters of "user-agent:", matched whatever its case.
            for (const QByteArray& header : request.split('\n'))
                if (header.toLower().startsWith("user-agent:"))
                    m_userAgents.append(QString::fromLatin1(header.mid(11).trimmed()));
            // Values are copied out under the lock, so the sending below happens without holding
            // it.
            const auto to = m_redirects.find(path);
            if (to != m_redirects.end())
                location = to->second;
            const auto body = m_pages.find(path);
            if (body != m_pages.end())
                page = body->second;
        }

        // Precedence: a registered redirect, then a registered page, then the built-in paths, then
        // the default body. An empty registered page counts as unset.
        if (!location.isEmpty()) {
            const QByteArray body("moved");
            sendAll(client,
                    headers("302 Found", body.size(), "Location: " + location + "\r\n") + body);
        } else if (!page.isEmpty()) {
            sendAll(client, headers("200 OK", page.size()) + page);
        } else if (path == "/page") {
            // The first character's two bytes travel in separate writes, apart in time, so the
            // client sees them in separate chunks.
            const int split = gbkPage.indexOf('\xD6') + 1;
            sendAll(client, headers("200 OK", gbkPage.size()) + gbkPage.left(split));
            QThread::msleep(200);
            sendAll(client, gbkPage.mid(split));
        } else if (path == "/short") {
            const QByteArray body("0123456789");
            sendAll(client, headers("200 OK", body.size()) + body);
        } else if (path == "/loop") {
            const QByteArray body("redirecting to the same place again");
            sendAll(client, headers("302 Found", body.size(), "Location: /loop\r\n") + body);
        } else if (path == "/big") {
            // 100000 bytes more than the cap GetWeb declares, to show the body is cut at
            // maxBodyBytes.
            const QByteArray body(GetWeb::maxBodyBytes + 100000, 'x');
            sendAll(client, headers("200 OK", body.size()) + body);
        } else if (path == "/cut") {
            // Promises a thousand bytes, sends a hundred and hangs up.
            sendAll(client, headers("200 OK", 1000) + QByteArray(100, 'y'));
        } else if (path == "/stall") {
            // The headers promise 1000 bytes, none of which follow.
            sendAll(client, headers("200 OK", 1000));
            // Set only after the headers are sent, so a test that sees it knows the fetcher is
            // inside a transfer.
            m_stalling = true;
            // Never finishes the body; gives up only when the test ends (or after 20 s, so a
            // fetcher that cannot be stopped fails the test instead of hanging it).
            QElapsedTimer timer;
            timer.start();
            while (!m_done && timer.elapsed() < 20000)
                QThread::msleep(20);
        } else {
            // "/nN" answers a body naming its path.
            const QByteArray body = "the page at " + path;
            sendAll(client, headers("200 OK", body.size()) + body);
        }
    }

    int m_fd = -1;
    // Stays 0 unless bind, listen and getsockname all succeeded; listening() reads it.
    quint16 m_port = 0;
    std::thread m_thread;
    // The atomics are written on the server thread and read on the test thread, or the reverse for
    // m_done.
    std::atomic<bool> m_done{false};
    std::atomic<bool> m_stalling{false};
    std::atomic<int> m_connections{0};
    // Guards the two recorded lists and both lookup tables; mutable so the const readers can lock
    // it.
    mutable std::mutex m_mutex;
    QStringList m_requests;
    QStringList m_userAgents;
    std::map<QByteArray, QByteArray> m_redirects;
    std::map<QByteArray, QByteArray> m_pages;
};

// The exact line the server records, for matching against requests().
QString requestLine(const char* path)
{
    return QStringLiteral("GET %1 HTTP/1.1").arg(QLatin1String(path));
}

} // namespace

class TestGetWeb : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void downloadsAndDecodesSplitCharacter();
    void bodyCutAtCap();
    void redirectLoopEnds();
    void cutTransferLeavesFetcherWorking();
    void fetchesQueueInOrderAndStores();
    void shortBodyNotStored();
    void stopDuringStalledTransfer();
    void addUrlAfterStopDropped();
    void redirectOffSiteNotRequested_data();
    void redirectOffSiteNotRequested();
    void redirectOffSiteNotStored();
    void redirectsOnSiteFollowed();
    void redirectLoopOnSiteEnds();
    void otherSchemesRefused_data();
    void otherSchemesRefused();
    void userAgentNamesKestrawl_data();
    void userAgentNamesKestrawl();
    void wholeSiteCrawlStaysOnSite();

private:
    // The stored pages, read through a store of the test's own.
    QMap<QString, QString> storedPages();

    // A new folder per test, so each test's store starts empty.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_storePath;
    GetWebPtr m_fetcher;
};

void TestGetWeb::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_storePath = m_dir->filePath(QStringLiteral("Crawler.db"));
}

void TestGetWeb::cleanup()
{
    // A failed test must not leave a running fetcher behind.
    if (m_fetcher) {
        // stop comes before the join so the thread's loop can end; a thread no longer alive is not
        // joined.
        m_fetcher->stop();
        if (m_fetcher->isAlive())
            m_fetcher->getThreadControl().join();
        m_fetcher = nullptr;
    }
    m_dir.reset();
}

// Opens its own UrlStore on the same file each time, so it sees what the fetcher thread has
// written. A store that cannot be opened reads as no pages, which keeps QTRY loops polling.
QMap<QString, QString> TestGetWeb::storedPages()
{
    UrlStore store(m_storePath);
    if (!store.open())
        return {};
    return store.getUnparsedPages();
}

void TestGetWeb::downloadsAndDecodesSplitCharacter()
{
    LoopbackServer server;
    QVERIFY(server.listening());
    // The 200 ms gap between the writes means the decoder must carry a partial character across
    // chunks.
    QCOMPARE(GetWeb::downloadPage(server.url("/page")), decodedPage);
}

void TestGetWeb::bodyCutAtCap()
{
    LoopbackServer server;
    QVERIFY(server.listening());
    const QString text = GetWeb::downloadPage(server.url("/big"));
    // Exactly maxBodyBytes characters, all of them 'x', come back; the extra 100000 are dropped.
    QCOMPARE(text.size(), int(GetWeb::maxBodyBytes));
    QVERIFY(text.count(QLatin1Char('x')) == text.size());
}

void TestGetWeb::redirectLoopEnds()
{
    LoopbackServer server;
    QVERIFY(server.listening());
    // Returning at all is the point; the redirect bodies are not the page.
    const QString text = GetWeb::downloadPage(server.url("/loop"));
    // The loop must be followed more than once and stop within 21 requests; only the held fetch in
    // redirectLoopOnSiteEnds has an exact count.
    const int followed = server.requestCount(requestLine("/loop"));
    QVERIFY2(followed > 1 && followed <= 21, qPrintable(QString::number(followed)));
    QVERIFY(!text.contains(QLatin1String("redirecting")));
}

void TestGetWeb::cutTransferLeavesFetcherWorking()
{
    LoopbackServer server;
    QVERIFY(server.listening());
    // A connection closed part way gives at most what arrived, and the next transfer works.
    QVERIFY(GetWeb::downloadPage(server.url("/cut")).size() <= 100);
    QCOMPARE(GetWeb::downloadPage(server.url("/n1")), QStringLiteral("the page at /n1"));
}

void TestGetWeb::fetchesQueueInOrderAndStores()
{
    LoopbackServer server;
    QVERIFY(server.listening());
    m_fetcher = new GetWeb(m_storePath);
    // Queued before the thread runs, so all of them wait in the queue together.
    m_fetcher->addUrl(server.url("/n1"));
    m_fetcher->addUrl(server.url("/page"));
    m_fetcher->addUrl(server.url("/n3"));
    m_fetcher->addUrl(server.url("/n2"));
    m_fetcher->start();

    // Waiting on the store rather than the server: four rows mean every page was fetched, decoded
    // and written.
    QTRY_COMPARE_WITH_TIMEOUT(storedPages().size(), 4, 10000);
    QCOMPARE(server.requests(), QStringList({requestLine("/n1"), requestLine("/page"),
                                             requestLine("/n3"), requestLine("/n2")}));
    const QMap<QString, QString> pages = storedPages();
    QCOMPARE(pages.value(server.url("/n1")), QStringLiteral("the page at /n1"));
    QCOMPARE(pages.value(server.url("/n2")), QStringLiteral("the page at /n2"));
    QCOMPARE(pages.value(server.url("/n3")), QStringLiteral("the page at /n3"));
    QCOMPARE(pages.value(server.url("/page")), decodedPage);
}

void TestGetWeb::shortBodyNotStored()
{
    LoopbackServer server;
    QVERIFY(server.listening());
    m_fetcher = new GetWeb(m_storePath);
    // Started before the addresses are added, unlike fetchesQueueInOrderAndStores, so addUrl
    // reaches a thread that is already running.
    m_fetcher->start();
    // A redirect loop before it must not hold up the queue either.
    m_fetcher->addUrl(server.url("/short"));
    m_fetcher->addUrl(server.url("/loop"));
    m_fetcher->addUrl(server.url("/n1"));

    // The queue runs in order: once /n1 is stored, the others have been dealt with.
    QTRY_VERIFY_WITH_TIMEOUT(storedPages().contains(server.url("/n1")), 10000);
    // /short was requested only once, and neither its 10-byte body nor the redirect bodies of
    // /loop were stored, leaving only /n1.
    QCOMPARE(server.requestCount(requestLine("/short")), 1);
    QCOMPARE(storedPages().keys(), QStringList({server.url("/n1")}));
}

void TestGetWeb::stopDuringStalledTransfer()
{
    LoopbackServer server;
    QVERIFY(server.listening());
    m_fetcher = new GetWeb(m_storePath);
    m_fetcher->start();
    m_fetcher->addUrl(server.url("/stall"));
    // Stop only once the server has sent its headers, so the fetcher is mid-transfer.
    QTRY_VERIFY_WITH_TIMEOUT(server.stalling(), 10000);

    QElapsedTimer timer;
    timer.start();
    m_fetcher->stop();
    // Bounds, not measurements: without the abort the transfer would wait for the server's 20 s.
    QVERIFY2(timer.elapsed() < 2000, qPrintable(QString::number(timer.elapsed())));
    m_fetcher->getThreadControl().join();
    QVERIFY2(timer.elapsed() < 5000, qPrintable(QString::number(timer.elapsed())));
    // Nothing from the cut-off transfer is stored.
    QVERIFY(storedPages().isEmpty());
}

void TestGetWeb::addUrlAfterStopDropped()
{
    LoopbackServer server;
    QVERIFY(server.listening());
    m_fetcher = new GetWeb(m_storePath);
    // stop before start: an address added after stop must never be requested, and the thread, once
    // started, ends by itself so the join returns.
    m_fetcher->stop();
    m_fetcher->addUrl(server.url("/n1"));
    m_fetcher->start();
    m_fetcher->getThreadControl().join();
    QVERIFY(server.requests().isEmpty());
    QVERIFY(storedPages().isEmpty());
}

namespace {

// %A and %B in a fixture address: the ports of the site's server and of the other one.
QByteArray withPorts(QString address, const LoopbackServer& site, const LoopbackServer& other)
{
    // Port numbers are plain digits, so the Latin-1 conversion loses nothing.
    return address.replace(QLatin1String("%A"), QString::number(site.port()))
        .replace(QLatin1String("%B"), QString::number(other.port()))
        .toLatin1();
}

} // namespace

void TestGetWeb::redirectOffSiteNotRequested_data()
{
    QTest::addColumn<QString>("location");
    // localhost is the same machine but another host; the other server answers any of these.
    QTest::addRow("other host") << "http://localhost:%B/n9";
    QTest::addRow("scheme-relative other host") << "//localhost:%B/n9";
    // The part before @ is userinfo; the host actually reached is localhost.
    QTest::addRow("userinfo naming the site") << "http://127.0.0.1:%A@localhost:%B/n9";
    QTest::addRow("site host in the query") << "http://localhost:%B/n9?127.0.0.1:%A";
    QTest::addRow("same host, other port") << "http://127.0.0.1:%B/n9";
}

void TestGetWeb::redirectOffSiteNotRequested()
{
    QFETCH(QString, location);
    LoopbackServer site;
    LoopbackServer other;
    QVERIFY(site.listening() && other.listening());
    site.redirect("/away", withPorts(location, site, other));

    const PageParser::Site held = PageParser::siteOf(site.url("/"));
    QCOMPARE(GetWeb::downloadPage(site.url("/away"), held), QString());
    QCOMPARE(site.requestCount(requestLine("/away")), 1);
    QCOMPARE(other.connections(), 0);

    // Not held to a site, the fetch follows it: the other server is there to be reached.
    QVERIFY(GetWeb::downloadPage(site.url("/away")).startsWith(QLatin1String("the page at /n9")));
    QCOMPARE(other.connections(), 1);
}

void TestGetWeb::redirectOffSiteNotStored()
{
    LoopbackServer site;
    LoopbackServer other;
    QVERIFY(site.listening() && other.listening());
    site.redirect("/away", withPorts("http://localhost:%B/n9", site, other));
    m_fetcher = new GetWeb(m_storePath);
    // The fetcher is held to the site for every queued address.
    m_fetcher->setSite(PageParser::siteOf(site.url("/")));
    m_fetcher->addUrl(site.url("/away"));
    m_fetcher->addUrl(site.url("/n1"));
    m_fetcher->start();

    // The queue runs in order: once /n1 is stored, /away has been dealt with.
    QTRY_VERIFY_WITH_TIMEOUT(storedPages().contains(site.url("/n1")), 10000);
    QCOMPARE(storedPages().keys(), QStringList({site.url("/n1")}));
    QCOMPARE(other.connections(), 0);
}

void TestGetWeb::redirectsOnSiteFollowed()
{
    LoopbackServer site;
    QVERIFY(site.listening());
    site.redirect("/hop", "/hop2");
    // The first hop is relative and the second absolute on the same site; both are followed.
    site.redirect("/hop2", site.url("/n5").toLatin1());
    const PageParser::Site held = PageParser::siteOf(site.url("/"));
    QCOMPARE(GetWeb::downloadPage(site.url("/hop"), held), QStringLiteral("the page at /n5"));
    QCOMPARE(site.requests(),
             QStringList({requestLine("/hop"), requestLine("/hop2"), requestLine("/n5")}));

    // Stored under the address handed over.
    m_fetcher = new GetWeb(m_storePath);
    m_fetcher->setSite(held);
    m_fetcher->addUrl(site.url("/hop"));
    m_fetcher->start();
    QTRY_VERIFY_WITH_TIMEOUT(!storedPages().isEmpty(), 10000);
    // The body from /n5 is stored under /hop, the address added, with nothing under /hop2 or /n5.
    QCOMPARE(storedPages().value(site.url("/hop")), QStringLiteral("the page at /n5"));
    QCOMPARE(storedPages().size(), 1);
}

void TestGetWeb::redirectLoopOnSiteEnds()
{
    LoopbackServer site;
    QVERIFY(site.listening());
    // Held to the site, a redirect loop gives an empty result after the first request plus
    // maxRedirects followed redirects, all to /loop.
    const QString text = GetWeb::downloadPage(site.url("/loop"), PageParser::siteOf(site.url("/")));
    QVERIFY(text.isEmpty());
    QCOMPARE(site.requestCount(requestLine("/loop")), int(GetWeb::maxRedirects) + 1);
}

void TestGetWeb::otherSchemesRefused_data()
{
    QTest::addColumn<bool>("held");
    QTest::addColumn<bool>("redirected");
    QTest::addColumn<QString>("address");
    // Eight rows: ftp and file, each asked for directly or through a redirect, with and without a
    // site. %F becomes the path of a file the test writes, %B the other server's port.
    for (const bool held : {false, true}) {
        for (const bool redirected : {false, true}) {
            const char* how = redirected ? "redirect to" : "first request to";
            const char* mode = held ? "held to the site" : "free";
            QTest::addRow("%s ftp, %s", how, mode) << held << redirected << "ftp://127.0.0.1:%B/f";
            QTest::addRow("%s file, %s", how, mode) << held << redirected << "file://%F";
        }
    }
}

void TestGetWeb::otherSchemesRefused()
{
    QFETCH(bool, held);
    QFETCH(bool, redirected);
    QFETCH(QString, address);
    LoopbackServer site;
    LoopbackServer other;
    QVERIFY(site.listening() && other.listening());
    const QString secret = m_dir->filePath(QStringLiteral("secret.txt"));
    QFile file(secret);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("a local file that no page may reach");
    file.close();
    // file addresses name the file just written; ftp addresses point at the other server, which
    // counts any connection, even one that never sends a request.
    const QByteArray target =
        withPorts(QString(address).replace(QLatin1String("%F"), secret), site, other);

    QString url = QString::fromLatin1(target);
    // The site answers /to with a 302 to the target, so it sees exactly one request.
    if (redirected) {
        site.redirect("/to", target);
        url = site.url("/to");
    }
    const QString text = held ? GetWeb::downloadPage(url, PageParser::siteOf(site.url("/")))
                              : GetWeb::downloadPage(url);
    QVERIFY2(!text.contains(QLatin1String("local file")), qPrintable(text));
    QCOMPARE(text, QString());
    QCOMPARE(other.connections(), 0);
    // A direct request never touches the site; a redirected one touches it only for /to.
    QCOMPARE(site.requests().size(), redirected ? 1 : 0);
}

void TestGetWeb::userAgentNamesKestrawl_data()
{
    QTest::addColumn<bool>("held");
    QTest::addRow("free") << false;
    QTest::addRow("held to the site, through a redirect") << true;
}

void TestGetWeb::userAgentNamesKestrawl()
{
    QFETCH(bool, held);
    LoopbackServer site;
    QVERIFY(site.listening());
    site.redirect("/hop", "/n1");
    const QString text =
        held ? GetWeb::downloadPage(site.url("/hop"), PageParser::siteOf(site.url("/")))
             : GetWeb::downloadPage(site.url("/hop"));
    QCOMPARE(text, QStringLiteral("the page at /n1"));
    const QStringList agents = site.userAgents();
    // Two requests, /hop and /n1: the redirect carries the header as well as the first request.
    QCOMPARE(agents.size(), 2);
    // "Kestrawl/" and a dotted version, optionally followed by a space and more; "Kestrawl/1.2
    // (x)" matches.
    const QRegularExpression kestrawl(QStringLiteral("^Kestrawl/\\d+(\\.\\d+)*( .*)?$"));
    for (const QString& agent : agents)
        QVERIFY2(kestrawl.match(agent).hasMatch(), qPrintable(agent));
}

void TestGetWeb::wholeSiteCrawlStaysOnSite()
{
    // A hostile site's start page: one good link, a redirect off the site, and links to other
    // hosts that name the site's host and port in their text.
    LoopbackServer site;
    LoopbackServer other;
    QVERIFY(site.listening() && other.listening());
    const QByteArray a = QByteArray::number(site.port());
    const QByteArray b = QByteArray::number(other.port());
    // /away leads off the site; it may be requested once, but its redirect must not be followed.
    site.redirect("/away", "http://localhost:" + b + "/p");
    QByteArray start = "<html>13800000000 <a href=\"/in\">in</a><a href=\"/away\">x</a>";
    // Each link leads to the other server or another host although the site's host or port appears
    // in it: as userinfo, in a query, with the other port, as the start of a longer address,
    // before .localhost, or in the path.
    for (const QByteArray& link :
         {"http://127.0.0.1:" + a + "@localhost:" + b + "/p",
          "http://localhost:" + b + "/p?127.0.0.1:" + a, "http://127.0.0.1:" + b + "/p",
          "http://127.0.0.12:" + a + "/p", "http://127.0.0.1.localhost:" + b + "/p",
          "http://localhost:" + b + "/127.0.0.1:" + a + "/p"})
        start += "<a href=\"" + link + "\">x</a>";
    site.page("/", start + "</html>");
    site.page("/in", "<html>13800000001 on the site</html>");

    DownLoadHtml crawl(nullptr, m_storePath);
    QStringList examined;
    std::mutex handOutMutex;
    QStringList handedOut;
    // Pages examined are counted on the test thread; the hand-out observer's list is filled and
    // read under handOutMutex.
    connect(&crawl, &DownLoadHtml::loadUrl, this, [&](const QString& url) { examined << url; });
    crawl.setHandOutObserver([&](int, const QStringList& urls) {
        std::lock_guard<std::mutex> lock(handOutMutex);
        handedOut << urls;
    });
    crawl.setSiteUrl(site.url("/"));
    crawl.start();
    // Done once both site pages are examined and /away has been requested once.
    QTRY_VERIFY2_WITH_TIMEOUT(examined.size() == 2 && site.requestCount(requestLine("/away")) == 1,
                              qPrintable(site.requests().join(", ")), 30000);
    // Idle from here on: nothing more is fetched.
    QTest::qWait(1000);
    crawl.stop();
    crawl.wait();

    QCOMPARE(other.connections(), 0);
    examined.sort();
    // Only / and /in are examined; /away was handed out and requested, but its redirect led
    // nowhere.
    QCOMPARE(examined, QStringList({site.url("/"), site.url("/in")}));
    std::lock_guard<std::mutex> lock(handOutMutex);
    handedOut.sort();
    // None of the off-site links was handed out: only the three addresses on the site.
    QCOMPARE(handedOut, QStringList({site.url("/"), site.url("/away"), site.url("/in")}));
}

QTEST_GUILESS_MAIN(TestGetWeb)
#include "test_getweb.moc"
