// A whole-site crawl of a generated site on 127.0.0.1, served by a small threaded server in
// this process: pages examined per second against the pacing bound (five addresses handed out
// per 100 ms cycle), requests per page, and peak memory. Never run by CTest: see bench/README.md.
//
//   bench_crawl crawl N      crawl a site of N pages and report
//   bench_crawl window N     the same through the harvester window (QT_QPA_PLATFORM=offscreen),
//                            reporting the longest time the GUI thread did not answer
//   bench_crawl serve N      only serve the site (for wget), printing its start address

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include <sys/resource.h>

#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>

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

// Four threads, so the server never paces the crawl.
struct Site : LoopbackSite
{
    explicit Site(int pages)
        : LoopbackSite(
              pages, [pages](int n) { return sitePage(n, pages); }, 4)
    {
    }
    QString start() const { return address(0); }
};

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
                "requests %ld (%.2f per page), numbers %ld, peak %.1f MB\n",
                pages, examined, seconds, examined / seconds, bound,
                100.0 * examined / seconds / bound, site.requests(),
                double(site.requests()) / pages, numbers, peakMegabytes());
    std::printf("RESULT pages=%d examined=%ld seconds=%.2f rate=%.1f requests=%ld peak_mb=%.1f\n",
                pages, examined, seconds, examined / seconds, site.requests(), peakMegabytes());
    return examined == pages ? 0 : 1;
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
    if (argc != 3 || (std::strcmp(argv[1], "crawl") != 0 && std::strcmp(argv[1], "serve") != 0)) {
        std::fprintf(stderr, "usage: bench_crawl crawl|serve N\n");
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
