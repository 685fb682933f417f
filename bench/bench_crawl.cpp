// A whole-site crawl of a generated site on 127.0.0.1, served by a small threaded server in
// this process: pages examined per second against the pacing bound (five addresses handed out
// per 100 ms cycle), requests per page, and peak memory. Never run by CTest: see bench/README.md.
//
//   bench_crawl crawl N      crawl a site of N pages and report
//   bench_crawl window N     the same through the harvester window (QT_QPA_PLATFORM=offscreen),
//                            reporting the longest time the GUI thread did not answer
//   bench_crawl serve N      only serve the site (for wget), printing its start address
//   bench_crawl site URL S [LIST]
//                            crawl a site served elsewhere from URL for S seconds: pages
//                            examined, addresses asked for more than once, and any address
//                            handed out, examined or stored that is not on URL's scheme, host
//                            and port; LIST receives every address handed to a fetcher

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <sys/socket.h>

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QRadioButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include "CrawlSettings.h"
#include "DownLoadHtml.h"
#include "LoopbackSite.h"
#include "SearchNum.h"

namespace {

// Every page links to the next ten and back to the first, and carries two numbers.
QByteArray sitePage(int n, int pages)
{
    QByteArray body = "<html><body><p>" + QByteArray::number(13800000000LL + n) + " " +
                      QByteArray::number(18900000000LL + n) + "</p>";
    for (int i = n + 1; i <= n + 10 && i < pages; ++i)
        body += "<a href=\"p" + QByteArray::number(i) + ".html\">next</a> ";
    body += "<a href=\"/p0.html#top\">home</a></body></html>";
    return body;
}

// What the site was asked for: each page's requests, and robots.txt's. Shared with the server's
// threads, which may still answer a late request while the site goes away.
struct Tally
{
    explicit Tally(int pages) : served(size_t(pages)) {}
    std::vector<std::atomic<int>> served;
    std::atomic<long> robots{0};
};
using TallyPtr = std::shared_ptr<Tally>;

LoopbackSite::Page countedPage(const TallyPtr& tally, int pages)
{
    return [tally, pages](int n) {
        ++tally->served[size_t(n)];
        return sitePage(n, pages);
    };
}

// The site has no robots.txt: its address answers 404, as on most small sites.
LoopbackSite::Special noRobots(const TallyPtr& tally)
{
    return [tally](int client, const QByteArray& path, const std::atomic<bool>&) {
        if (path != "/robots.txt")
            return false;
        ++tally->robots;
        static const char reply[] = "HTTP/1.1 404 Not Found\r\nContent-Type: text/plain\r\n"
                                    "Content-Length: 0\r\nConnection: close\r\n\r\n";
        send(client, reply, sizeof reply - 1, MSG_NOSIGNAL);
        return true;
    };
}

// Four threads, so the server never paces the crawl.
struct Site : LoopbackSite
{
    explicit Site(int pages) : Site(std::make_shared<Tally>(pages), pages) {}
    QString start() const { return address(0); }
    long robotsRequests() const { return m_tally->robots.load(); }
    long pageRequests() const { return requests() - robotsRequests(); }
    // Pages asked for more than once, and pages never asked for.
    long servedTwice() const
    {
        return long(std::count_if(m_tally->served.begin(), m_tally->served.end(),
                                  [](const std::atomic<int>& n) { return n.load() > 1; }));
    }
    long neverServed() const
    {
        return long(std::count_if(m_tally->served.begin(), m_tally->served.end(),
                                  [](const std::atomic<int>& n) { return n.load() == 0; }));
    }

private:
    Site(const TallyPtr& tally, int pages)
        : LoopbackSite(pages, countedPage(tally, pages), 4, noRobots(tally)), m_tally(tally)
    {
    }
    TallyPtr m_tally;
};

// The benchmarks measure the pacing, not the budgets: none may end a crawl, whatever a
// Kestrawl.ini on this machine says. robots.txt is obeyed and subdomains left out, as by default.
CrawlSettings unbounded()
{
    CrawlSettings settings;
    settings.maxPages = 1000000000;
    settings.maxBytes = 1LL << 50;
    settings.maxSeconds = 1000000;
    return settings;
}

double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

int crawl(QCoreApplication& app, int pages)
{
    Site site(pages);
    QTemporaryDir dir;
    DownLoadHtml crawler(nullptr, dir.path() + "/Crawler.db");
    crawler.setSettings(unbounded());
    long examined = 0;
    long numbers = 0;
    const auto start = std::chrono::steady_clock::now();
    auto last = start;
    QObject::connect(&crawler, &DownLoadHtml::loadUrl, &app, [&] {
        ++examined;
        last = std::chrono::steady_clock::now();
        if (examined == pages)
            app.quit();
    });
    QObject::connect(&crawler, &DownLoadHtml::updateNumList, &app,
                     [&](const QStringList& found) { numbers += found.size(); });
    crawler.setSiteUrl(site.start());
    crawler.start();
    app.exec();
    const double seconds = std::chrono::duration<double>(last - start).count();
    crawler.stop();
    crawler.wait();
    // Five addresses handed out per cycle of at least 100 ms.
    const double bound = 50.0;
    std::printf("pages %d: examined %ld in %.1f s, %.1f pages/s (bound %.0f, %.0f%%), "
                "requests %ld (%.2f per page; pages asked for twice %ld, never %ld), "
                "robots.txt %ld, numbers %ld, peak %.1f MB\n",
                pages, examined, seconds, examined / seconds, bound,
                100.0 * examined / seconds / bound, site.pageRequests(),
                double(site.pageRequests()) / pages, site.servedTwice(), site.neverServed(),
                site.robotsRequests(), numbers, peakMegabytes());
    std::printf("RESULT pages=%d examined=%ld seconds=%.2f rate=%.1f requests=%ld twice=%ld "
                "never=%ld robots=%ld peak_mb=%.1f\n",
                pages, examined, seconds, examined / seconds, site.pageRequests(),
                site.servedTwice(), site.neverServed(), site.robotsRequests(), peakMegabytes());
    return examined == pages && site.servedTwice() == 0 ? 0 : 1;
}

// The window's crawl with a 5 ms heartbeat on the GUI thread: the longest gap between beats is
// the longest the window did not answer while pages arrived.
int crawlInWindow(QApplication& app, int pages)
{
    Site site(pages);
    QTemporaryDir dir;
    SearchNum window(nullptr, dir.path() + "/Crawler.db");
    window.show();
    window.form().radioButton->setChecked(true);
    window.form().lineEdit_2->setText(site.start());
    using Clock = std::chrono::steady_clock;
    Clock::time_point lastBeat = Clock::now();
    double longestGap = 0;
    QTimer heartbeat;
    heartbeat.setTimerType(Qt::PreciseTimer);
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        const Clock::time_point now = Clock::now();
        longestGap =
            std::max(longestGap, std::chrono::duration<double, std::milli>(now - lastBeat).count());
        lastBeat = now;
    });
    long examined = 0;
    const Clock::time_point start = Clock::now();
    window.onStart();
    QObject::connect(window.crawler(), &DownLoadHtml::loadUrl, &app, [&] {
        if (++examined == pages)
            app.quit();
    });
    heartbeat.start(5);
    lastBeat = Clock::now();
    app.exec();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    window.onStop();
    std::printf("window: pages %d: examined %ld in %.1f s, longest GUI-thread gap %.1f ms, "
                "peak %.1f MB\n",
                pages, examined, seconds, longestGap, peakMegabytes());
    std::printf("RESULT window pages=%d gap_ms=%.1f peak_mb=%.1f\n", pages, longestGap,
                peakMegabytes());
    return examined == pages ? 0 : 1;
}

// Scheme, host and port, the port spelled out when the address leaves it to the scheme.
QString origin(const QString& address)
{
    const QUrl url(address);
    const QString scheme = url.scheme().toLower();
    const int port = url.port(scheme == QLatin1String("https") ? 443 : 80);
    return scheme + QStringLiteral("://") + url.host().toLower() + QLatin1Char(':') +
           QString::number(port);
}

struct Addresses
{
    long count = 0;
    std::set<QString> distinct;
    long offSite = 0;
    QString firstOffSite;

    void add(const QString& address, const QString& site)
    {
        ++count;
        distinct.insert(address);
        if (origin(address) != site && offSite++ == 0)
            firstOffSite = address;
    }
    QString offSiteText() const
    {
        return offSite == 0 ? QStringLiteral("none")
                            : QStringLiteral("%1 (first %2)").arg(offSite).arg(firstOffSite);
    }
};

// Every address the store holds at the end, read through a connection of this thread's own.
QStringList storedAddresses(const QString& path)
{
    QStringList addresses;
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench_stored"));
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery query(QStringLiteral("select url from UrlList"), db);
            while (query.next())
                addresses << query.value(0).toString();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench_stored"));
    return addresses;
}

// A whole-site crawl of a site served by another process, for a fixed time.
int crawlSite(QCoreApplication& app, const QString& start, int seconds, const QString& listPath)
{
    QTemporaryDir dir;
    const QString storePath = dir.path() + "/Crawler.db";
    const QString site = origin(start);
    QStringList handedOut;
    // When each batch went out: the cycle's length is the 100 ms pause plus the examining.
    std::vector<std::chrono::steady_clock::time_point> handOutTimes;
    Addresses examined;
    long examinedInTime = 0;
    double elapsed = 0;
    {
        DownLoadHtml crawler(nullptr, storePath);
        crawler.setSettings(unbounded());
        // Called on the coordinator's thread; read only after it has ended.
        crawler.setHandOutObserver([&](int, const QStringList& urls) {
            handedOut += urls;
            handOutTimes.push_back(std::chrono::steady_clock::now());
        });
        QObject::connect(&crawler, &DownLoadHtml::loadUrl, &app,
                         [&](const QString& url) { examined.add(url, site); });
        crawler.setSiteUrl(start);
        QTimer::singleShot(seconds * 1000, Qt::PreciseTimer, &app, &QCoreApplication::quit);
        const auto begin = std::chrono::steady_clock::now();
        crawler.start();
        app.exec();
        elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        examinedInTime = examined.count;
        crawler.stop();
        crawler.wait();
    } // the fetchers are joined here, so the store holds all it will
    Addresses asked;
    for (const QString& url : qAsConst(handedOut))
        asked.add(url, site);
    Addresses stored;
    for (const QString& url : storedAddresses(storePath))
        stored.add(url, site);
    if (!listPath.isEmpty()) {
        QFile list(listPath);
        if (list.open(QIODevice::WriteOnly))
            list.write(handedOut.join(QLatin1Char('\n')).toUtf8() + '\n');
    }
    const long askedTwice = asked.count - long(asked.distinct.size());
    const double cycleMs =
        handOutTimes.size() < 2
            ? 0
            : std::chrono::duration<double, std::milli>(handOutTimes.back() - handOutTimes.front())
                      .count() /
                  double(handOutTimes.size() - 1);
    std::printf("site %s: examined %ld in %.1f s (%.1f pages/s), %zu distinct; handed out %ld "
                "(%ld more than once) in batches %.0f ms apart, stored %ld; off the site: handed "
                "out %s, examined %s, stored %s; peak %.1f MB\n",
                qPrintable(site), examinedInTime, elapsed, examinedInTime / elapsed,
                examined.distinct.size(), asked.count, askedTwice, cycleMs, stored.count,
                qPrintable(asked.offSiteText()), qPrintable(examined.offSiteText()),
                qPrintable(stored.offSiteText()), peakMegabytes());
    std::printf("RESULT site examined=%ld seconds=%.2f distinct=%zu handed=%ld twice=%ld "
                "cycle_ms=%.1f stored=%ld off_handed=%ld off_examined=%ld off_stored=%ld "
                "peak_mb=%.1f\n",
                examinedInTime, elapsed, examined.distinct.size(), asked.count, askedTwice, cycleMs,
                stored.count, asked.offSite, examined.offSite, stored.offSite, peakMegabytes());
    return asked.offSite == 0 && examined.offSite == 0 && stored.offSite == 0 && askedTwice == 0
               ? 0
               : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "window") == 0) {
        QApplication app(argc, argv);
        QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
        return crawlInWindow(app, std::atoi(argv[2]));
    }
    QCoreApplication app(argc, argv);
    // The coordinator notes every page on the debug output.
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
    if ((argc == 4 || argc == 5) && std::strcmp(argv[1], "site") == 0)
        return crawlSite(app, QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]),
                         argc == 5 ? QString::fromLocal8Bit(argv[4]) : QString());
    if (argc != 3 || (std::strcmp(argv[1], "crawl") != 0 && std::strcmp(argv[1], "serve") != 0)) {
        std::fprintf(stderr, "usage: bench_crawl crawl|window|serve N\n"
                             "       bench_crawl site URL SECONDS [LIST]\n");
        return 2;
    }
    const int pages = std::atoi(argv[2]);
    if (std::strcmp(argv[1], "serve") == 0) {
        Site site(pages);
        std::printf("%s\n", qPrintable(site.start()));
        std::fflush(stdout);
        // Serves until killed.
        for (;;)
            std::this_thread::sleep_for(std::chrono::hours(1));
    }
    return crawl(app, pages);
}
