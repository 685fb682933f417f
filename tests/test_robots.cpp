/*
 * Qt tests for reading robots.txt and the crawl settings file. Rule and delay rows feed raw file
 * bytes straight to RobotsTxt::parse and query the result. Fetch rows serve a scripted /robots.txt
 * reply from a local LoopbackSite, then check what RobotsTxt::fetch concludes and which User-Agent
 * it sent. Settings rows write an ini file into a temporary directory and read it back through
 * CrawlSettings::read.
 */
#include <cerrno>

#include <QTemporaryDir>
#include <QtTest>

#include "CrawlSettings.h"
#include "FileHelpers.h"
#include "LoopbackSite.h"
#include "RobotsTxt.h"

namespace {

// Builds a complete HTTP/1.1 response whose only header is Content-Length, so the client knows
// where the body ends.
QByteArray httpReply(const QByteArray& status, const QByteArray& body)
{
    return "HTTP/1.1 " + status + "\r\nContent-Length: " + QByteArray::number(body.size()) +
           "\r\n\r\n" + body;
}

} // namespace

// robots.txt as Kestrawl reads it, and the [Crawl] settings.
class TestRobots : public QObject
{
    Q_OBJECT

private slots:
    void rules_data();
    void rules();
    void crawlDelay_data();
    void crawlDelay();
    void addressFor();
    void fetch_data();
    void fetch();
    void settings_data();
    void settings();
};

// Each row is one robots.txt body and one address; allowed is what allows() must answer.
void TestRobots::rules_data()
{
    QTest::addColumn<QByteArray>("robots");
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("allowed");

    const QByteArray plain = "User-agent: *\nDisallow: /private/\n";
    QTest::addRow("outside prefix") << plain << "http://h/public/a.html" << true;
    QTest::addRow("inside prefix") << plain << "http://h/private/a.html" << false;
    // Disallow is a literal prefix match on the path: /private/ does not cover /private without
    // the slash, and case matters.
    QTest::addRow("prefix is literal") << plain << "http://h/private" << true;
    QTest::addRow("case-sensitive path") << plain << "http://h/PRIVATE/a" << true;
    // robots.txt itself stays fetchable even under Disallow: /, while the bare host maps to path /
    // and is blocked.
    QTest::addRow("robots.txt itself")
        << QByteArray("User-agent: *\nDisallow: /\n") << "http://h/robots.txt" << true;
    QTest::addRow("root") << QByteArray("User-agent: *\nDisallow: /\n") << "http://h" << false;

    // Groups: Kestrawl's own group wins over "*", whatever its case and version; another
    // crawler's group is not ours.
    const QByteArray groups = "User-agent: *\nDisallow: /\n\n"
                              "User-agent: KESTRAWL/2.0\nDisallow: /mine/\n\n"
                              "User-agent: OtherBot\nDisallow: /a\n";
    // The crawler's own group is found by its agent token alone, without regard to case or the
    // /2.0 suffix. Under that group only /mine/ is closed, and the * ban on / no longer applies.
    QTest::addRow("own group allows") << groups << "http://h/a.html" << true;
    QTest::addRow("own group forbids") << groups << "http://h/mine/x" << false;
    QTest::addRow("other bot only")
        << QByteArray("User-agent: OtherBot\nDisallow: /\n") << "http://h/a" << true;
    // The token must match whole: kestrawlx is a different agent, and with no * group everything
    // stays open.
    QTest::addRow("kestrawlx is another bot")
        << QByteArray("User-agent: kestrawlx\nDisallow: /\n") << "http://h/a" << true;
    // Several agents share one group; several groups for one agent add up.
    QTest::addRow("shared group") << QByteArray("User-agent: a\nUser-agent: kestrawl\n"
                                                "Disallow: /s\n")
                                  << "http://h/s" << false;
    // Rules under two separate groups for the same agent are merged, so /y from the later group
    // applies even though /x came first.
    QTest::addRow("merged groups") << QByteArray("User-agent: kestrawl\nDisallow: /x\n"
                                                 "User-agent: b\nDisallow: /\n"
                                                 "User-agent: kestrawl\nDisallow: /y\n")
                                   << "http://h/y1" << false;
    // A Disallow before any User-agent line belongs to no group and is ignored.
    QTest::addRow("rules before any agent")
        << QByteArray("Disallow: /\nUser-agent: *\nDisallow: /z\n") << "http://h/a" << true;

    // Longest match wins; Allow wins a tie.
    const QByteArray precedence = "User-agent: *\nDisallow: /shop\nAllow: /shop/open\n"
                                  "Allow: /tie\nDisallow: /tie\nDisallow: /*.php$\n"
                                  "Allow: /*.php?ok\n";
    // For /shop/open/1 both /shop and /shop/open match, and the longer Allow wins; /shop/closed
    // matches only the Disallow.
    QTest::addRow("longer allow") << precedence << "http://h/shop/open/1" << true;
    QTest::addRow("shorter disallow") << precedence << "http://h/shop/closed" << false;
    QTest::addRow("tie allows") << precedence << "http://h/tie" << true;
    QTest::addRow("anchored end") << precedence << "http://h/x/index.php" << false;
    QTest::addRow("anchor not at end") << precedence << "http://h/x/index.php5" << true;
    QTest::addRow("query counts") << precedence << "http://h/a.php?ok=1" << true;
    QTest::addRow("longer disallow over allow")
        << QByteArray("User-agent: *\nAllow: /p\nDisallow: /p/q\n") << "http://h/p/q/r" << false;

    // Wildcards.
    const QByteArray wild = "User-agent: *\nDisallow: /*/secret\nDisallow: /*?sid=\n"
                            "Disallow: /end$\n";
    QTest::addRow("star any run") << wild << "http://h/a/b/secret/c" << false;
    QTest::addRow("star needs the rest") << wild << "http://h/a/b/public" << true;
    QTest::addRow("star in query") << wild << "http://h/p/q?sid=9" << false;
    QTest::addRow("dollar exact") << wild << "http://h/end" << false;
    QTest::addRow("dollar longer") << wild << "http://h/ending" << true;
    // A pattern of 2000 stars ending in zz$, run against a 3000-character path, must still give an
    // answer. The path does not end in zz, so it is allowed.
    QTest::addRow("many stars") << QByteArray("User-agent: *\nDisallow: /" + QByteArray(2000, '*') +
                                              "zz$\n")
                                << "http://h/" + QString(3000, 'a') << true;

    // Empty Disallow forbids nothing.
    QTest::addRow("empty disallow")
        << QByteArray("User-agent: *\nDisallow:\n") << "http://h/a" << true;
    // An empty Disallow in the crawler's own group also lifts the * group's ban on everything.
    QTest::addRow("empty disallow, own group")
        << QByteArray("User-agent: *\nDisallow: /\n\nUser-agent: Kestrawl\nDisallow:\n")
        << "http://h/a" << true;

    // The file's form: signature, CR LF, lone CR, comments, odd case and blanks.
    QTest::addRow("bom and crlf") << QByteArray("\xEF\xBB\xBFUser-agent: *\r\nDisallow: /b\r\n")
                                  << "http://h/b" << false;
    // A lone CR also ends a line.
    QTest::addRow("lone cr") << QByteArray("User-agent: *\rDisallow: /b\r") << "http://h/b"
                             << false;
    // # starts a comment anywhere on a line, so Disallow: /c does not reach /d, and /c#x is read
    // as /c.
    QTest::addRow("comments") << QByteArray(
                                     "# all\nUser-agent: * # everyone\nDisallow: /c # not /d\n")
                              << "http://h/d" << true;
    QTest::addRow("comment ends path")
        << QByteArray("User-agent: *\nDisallow: /c#x\n") << "http://h/c" << false;
    // Field names match without regard to case, and blanks around names, the colon and values are
    // dropped.
    QTest::addRow("case and blanks")
        << QByteArray("  USER-AGENT :  *  \n  disALLOW :  /q  \n") << "http://h/q" << false;
    // Percent escapes compare without regard to the case of their hex digits, and raw UTF-8 in a
    // rule matches the same bytes escaped in the address.
    QTest::addRow("percent escapes")
        << QByteArray("User-agent: *\nDisallow: /%e4%b8%ad\n") << "http://h/%E4%B8%AD/x" << false;
    QTest::addRow("raw utf-8 path")
        << QByteArray("User-agent: *\nDisallow: /中\n") << "http://h/%E4%B8%AD" << false;

    // Garbage allows everything.
    QByteArray binary;
    // Builds 4096 bytes of arbitrary non-text content. Like the HTML page and the empty body
    // below, it must leave every address allowed.
    for (int i = 0; i < 4096; ++i)
        binary += char(i * 13 + 5);
    QTest::addRow("binary") << binary << "http://h/a" << true;
    QTest::addRow("html") << QByteArray("<html><body>Not found: /</body></html>") << "http://h/a"
                          << true;
    QTest::addRow("empty") << QByteArray() << "http://h/a" << true;
}

void TestRobots::rules()
{
    QFETCH(QByteArray, robots);
    QFETCH(QString, address);
    QFETCH(bool, allowed);
    QCOMPARE(RobotsTxt::parse(robots).allows(QUrl(address)), allowed);
}

// Crawl-delay is in seconds and comes from the group that applies. Missing, non-numeric, negative
// or infinite values give 0, and large ones are cut to maxCrawlDelay.
void TestRobots::crawlDelay_data()
{
    QTest::addColumn<QByteArray>("robots");
    QTest::addColumn<double>("seconds");
    QTest::addRow("none") << QByteArray("User-agent: *\nDisallow: /x\n") << 0.0;
    QTest::addRow("whole") << QByteArray("User-agent: *\nCrawl-delay: 2\n") << 2.0;
    QTest::addRow("fraction") << QByteArray("User-agent: *\ncrawl-delay: 0.5\n") << 0.5;
    QTest::addRow("own group") << QByteArray("User-agent: *\nCrawl-delay: 9\n"
                                             "User-agent: kestrawl\nCrawl-delay: 1\n")
                               << 1.0;
    QTest::addRow("other bot") << QByteArray("User-agent: slowbot\nCrawl-delay: 9\n") << 0.0;
    QTest::addRow("text") << QByteArray("User-agent: *\nCrawl-delay: soon\n") << 0.0;
    QTest::addRow("negative") << QByteArray("User-agent: *\nCrawl-delay: -5\n") << 0.0;
    QTest::addRow("endless") << QByteArray("User-agent: *\nCrawl-delay: inf\n") << 0.0;
    QTest::addRow("capped") << QByteArray("User-agent: *\nCrawl-delay: 86400\n")
                            << RobotsTxt::maxCrawlDelay;
}

void TestRobots::crawlDelay()
{
    QFETCH(QByteArray, robots);
    QFETCH(double, seconds);
    QCOMPARE(RobotsTxt::parse(robots).crawlDelay(), seconds);
}

// The robots address keeps the scheme, the lower-cased host and any port, and drops path, query
// and fragment.
void TestRobots::addressFor()
{
    QCOMPARE(RobotsTxt::addressFor(QUrl("http://h:8080/a/b.html?x#y")),
             QStringLiteral("http://h:8080/robots.txt"));
    QCOMPARE(RobotsTxt::addressFor(QUrl("https://H.example/")),
             QStringLiteral("https://h.example/robots.txt"));
}

// Each row gives the raw bytes the server sends and whether /private/a must then be allowed.
// "stall" is a marker for the handler and is never sent as it stands.
void TestRobots::fetch_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("privateAllowed");
    const QByteArray rules = "User-agent: *\nDisallow: /private/\n";
    QTest::addRow("200") << httpReply("200 OK", rules) << false;
    // A missing or failing file allows everything, even when the error page reads as rules.
    QTest::addRow("404") << httpReply("404 Not Found", rules) << true;
    QTest::addRow("500") << httpReply("500 Oops", rules) << true;
    QTest::addRow("not http") << QByteArray("garbage\r\n\r\n") << true;
    // A redirect nowhere is no file either.
    QTest::addRow("302 without location") << httpReply("302 Found", rules) << true;
    // Headers and then nothing: the fetch gives up at its time-out.
    QTest::addRow("stalls") << QByteArray("stall") << true;
    // Past the cap only the beginning is read: the rules up front still count.
    QTest::addRow("oversized") << "HTTP/1.1 200 OK\r\n\r\n" + rules +
                                      QByteArray(RobotsTxt::maxBytes * 4, '#')
                               << false;
}

void TestRobots::fetch()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, privateAllowed);
    // An atomic counter, so the handler and the checks after the fetch can share it.
    std::atomic<int> asked{0};
    // The handler answers only /robots.txt: it returns false for other paths and true once it has
    // replied. Address 0 is the page whose robots file is fetched.
    LoopbackSite site(
        1, [](int) { return QByteArray("page"); }, 1,
        [&](int client, const QByteArray& path, const std::atomic<bool>& quit) {
            if (path != "/robots.txt")
                return false;
            ++asked;
            if (reply == "stall") {
                const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Length: 99\r\n\r\n";
                // MSG_NOSIGNAL stops a send to a client that has already hung up from raising
                // SIGPIPE.
                send(client, head.constData(), size_t(head.size()), MSG_NOSIGNAL);
                // Until the client hangs up.
                char byte;
                // Peeks without blocking every 20 ms. While recv fails with EAGAIN or EWOULDBLOCK
                // the connection is open and idle; a hang-up, arriving data, any other error or
                // quit ends the wait.
                while (!quit && recv(client, &byte, 1, MSG_PEEK | MSG_DONTWAIT) < 0 &&
                       (errno == EAGAIN || errno == EWOULDBLOCK))
                    QThread::msleep(20);
                return true;
            }
            send(client, reply.constData(), size_t(reply.size()), MSG_NOSIGNAL);
            return true;
        });
    const QUrl page(site.address(0));
    const RobotsTxt robots = RobotsTxt::fetch(page);
    // Exactly one request for every kind of reply, failing and stalled ones included.
    QCOMPARE(asked.load(), 1);
    // Asked for under Kestrawl's name and version.
    const QRegularExpression agent(QStringLiteral("\r\nUser-Agent: Kestrawl/\\d+(\\.\\d+)*[ \r]"),
                                   QRegularExpression::CaseInsensitiveOption);
    const QString request = QString::fromLatin1(site.lastRequest("/robots.txt"));
    // The pattern needs the User-Agent header at a line start, naming the crawler with a dotted
    // numeric version, followed by a space or CR.
    QVERIFY2(agent.match(request).hasMatch(), qPrintable(request));
    QCOMPARE(robots.allows(page.resolved(QUrl("/private/a"))), privateAllowed);
    // The page's own path lies outside /private/, so it is allowed in every row.
    QVERIFY(robots.allows(page));
}

// Each row is the ini text (empty means no file is written) and the values read must equal. d
// holds the defaults that a missing or rejected value falls back to.
void TestRobots::settings_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<qint64>("maxPages");
    QTest::addColumn<qint64>("maxBytes");
    QTest::addColumn<qint64>("maxSeconds");
    QTest::addColumn<bool>("obeyRobots");
    QTest::addColumn<bool>("subdomains");
    const CrawlSettings d;
    QTest::addRow("no file") << QByteArray() << d.maxPages << d.maxBytes << d.maxSeconds << true
                             << false;
    QTest::addRow("other section") << QByteArray("[Search]\nMaxPages=5\n") << d.maxPages
                                   << d.maxBytes << d.maxSeconds << true << false;
    QTest::addRow("all set") << QByteArray("[Crawl]\r\nMaxPages=5\r\nMaxBytes=1000\r\n"
                                           "MaxSeconds=2\r\nObeyRobots=false\r\n"
                                           "Subdomains=true\r\n")
                             << qint64(5) << qint64(1000) << qint64(2) << false << true;
    // Section and key names match without regard to case, blanks around = are allowed, 7000000000
    // needs 64 bits, and 0 reads as false.
    QTest::addRow("some set") << QByteArray("[crawl]\nmaxbytes = 7000000000\nObeyRobots=0\n")
                              << d.maxPages << qint64(7000000000) << d.maxSeconds << false << false;
    // A bound that does not read as one keeps its default: nothing switches a bound off.
    QTest::addRow("bad values") << QByteArray("[Crawl]\nMaxPages=-1\nMaxBytes=lots\n"
                                              "MaxSeconds=0\nObeyRobots=maybe\nSubdomains=\n")
                                << d.maxPages << d.maxBytes << d.maxSeconds << true << false;
}

void TestRobots::settings()
{
    QFETCH(QByteArray, ini);
    QFETCH(qint64, maxPages);
    QFETCH(qint64, maxBytes);
    QFETCH(qint64, maxSeconds);
    QFETCH(bool, obeyRobots);
    QFETCH(bool, subdomains);
    // The temporary directory and the file in it are removed when the slot returns.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Kestrawl.ini"));
    // With empty ini nothing is written, so read is given a path that does not exist.
    if (!ini.isEmpty())
        QVERIFY(FileHelpers::writeWholeFile(path, ini));
    const CrawlSettings read = CrawlSettings::read(path);
    QCOMPARE(read.maxPages, maxPages);
    QCOMPARE(read.maxBytes, maxBytes);
    QCOMPARE(read.maxSeconds, maxSeconds);
    QCOMPARE(read.obeyRobots, obeyRobots);
    QCOMPARE(read.subdomains, subdomains);
}

QTEST_GUILESS_MAIN(TestRobots)
#include "test_robots.moc"
