// A whole-site crawl of a generated site on 127.0.0.1, served by a small threaded server in
// this process: pages examined per second against the pacing bound (five addresses handed out
// per 100 ms cycle), requests per page, and peak memory. Never run by CTest: see bench/README.md.
//
//   bench_crawl crawl N      crawl a site of N pages and report
//   bench_crawl window N     the same through the harvester window (QT_QPA_PLATFORM=offscreen),
//                            reporting the longest time the GUI thread did not answer
//   bench_crawl serve N      only serve the site (for wget), printing its start address

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>

#include "DownLoadHtml.h"
#include "SearchNum.h"

namespace {

// Every page links to the next ten and back to the first, and carries two numbers.
class Site
{
public:
    explicit Site(int pages) : m_pages(pages)
    {
        m_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(m_fd, 128);
        getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        for (int i = 0; i < 4; ++i)
            m_threads.emplace_back([this] { serve(); });
    }
    ~Site()
    {
        m_quit = true;
        for (std::thread& t : m_threads)
            t.join();
        close(m_fd);
    }
    QString start() const { return QStringLiteral("http://127.0.0.1:%1/p0.html").arg(m_port); }
    long requests() const { return m_requests.load(); }

private:
    QByteArray page(int n) const
    {
        QByteArray body = "<html><body><p>" + QByteArray::number(13800000000LL + n) + " " +
                          QByteArray::number(18900000000LL + n) + "</p>";
        for (int i = n + 1; i <= n + 10 && i < m_pages; ++i)
            body += "<a href=\"p" + QByteArray::number(i) + ".html\">next</a> ";
        body += "<a href=\"/p0.html#top\">home</a></body></html>";
        return body;
    }

    void serve()
    {
        while (!m_quit) {
            pollfd waiting{m_fd, POLLIN, 0};
            if (poll(&waiting, 1, 50) <= 0)
                continue;
            const int client = accept(m_fd, nullptr, nullptr);
            if (client < 0)
                continue;
            // A client that never sends its request must not hold the server up.
            timeval patience{5, 0};
            setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
            QByteArray request;
            char buffer[2048];
            while (!request.contains("\r\n\r\n")) {
                const ssize_t n = recv(client, buffer, sizeof buffer, 0);
                if (n <= 0)
                    break;
                request.append(buffer, int(n));
            }
            ++m_requests;
            const QByteArray path = request.mid(4, request.indexOf(' ', 4) - 4);
            int n = -1;
            if (path.startsWith("/p") && path.endsWith(".html"))
                n = path.mid(2, path.size() - 7).toInt();
            const QByteArray body = n >= 0 && n < m_pages ? page(n) : QByteArray("missing page");
            const QByteArray reply = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n"
                                     "Content-Length: " +
                                     QByteArray::number(body.size()) +
                                     "\r\nConnection: close\r\n\r\n" + body;
            send(client, reply.constData(), size_t(reply.size()), MSG_NOSIGNAL);
            close(client);
        }
    }

    int m_pages;
    int m_fd = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_quit{false};
    std::atomic<long> m_requests{0};
    std::vector<std::thread> m_threads;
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
