#pragma once

// A site of numbered pages /p0.html, /p1.html, ... on 127.0.0.1 at a free port, served by
// threads of its own, for the harvester's tests and benchmark. Header only: both link nothing
// else of it.

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <QByteArray>
#include <QHash>
#include <QString>

class LoopbackSite
{
public:
    // page(n) is the body of page n; any other path answers "missing page".
    using Page = std::function<QByteArray(int n)>;
    // Answers a path that is not a page itself, writing whatever it likes to the client
    // socket, and returns whether it did; quit turns true when the site is going away.
    using Special =
        std::function<bool(int client, const QByteArray& path, const std::atomic<bool>& quit)>;

    // host: the loopback address to serve on; any of 127.0.0.0/8 names this machine, so two
    // sites can be two hosts without relying on name resolution.
    LoopbackSite(int pages, Page page, int threads = 1, Special special = nullptr,
                 const char* host = "127.0.0.1")
        : m_pages(pages), m_page(std::move(page)), m_special(std::move(special)),
          m_host(QString::fromLatin1(host))
    {
        // Non-blocking, so that the threads that lose the race for a connection go back to
        // polling instead of waiting in accept() past the site's end.
        m_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        inet_pton(AF_INET, host, &address.sin_addr);
        socklen_t length = sizeof address;
        bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(m_fd, 128);
        getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        for (int i = 0; i < threads; ++i)
            m_threads.emplace_back([this] { serve(); });
    }
    ~LoopbackSite()
    {
        m_quit = true;
        for (std::thread& t : m_threads)
            t.join();
        close(m_fd);
    }
    LoopbackSite(const LoopbackSite&) = delete;
    LoopbackSite& operator=(const LoopbackSite&) = delete;

    QString address(int page) const
    {
        return QStringLiteral("http://%1:%2/p%3.html").arg(m_host).arg(m_port).arg(page);
    }
    long requests() const { return m_requests.load(); }
    // Requests for one path ("/robots.txt", "/p3.html").
    long requests(const QByteArray& path) const
    {
        std::lock_guard<std::mutex> lock(m_pathsMutex);
        return m_paths.value(path);
    }
    // The last request for a path, request line and headers.
    QByteArray lastRequest(const QByteArray& path) const
    {
        std::lock_guard<std::mutex> lock(m_pathsMutex);
        return m_lastRequests.value(path);
    }

private:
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
            {
                std::lock_guard<std::mutex> lock(m_pathsMutex);
                ++m_paths[path];
                m_lastRequests[path] = request;
            }
            int n = -1;
            if (path.startsWith("/p") && path.endsWith(".html"))
                n = path.mid(2, path.size() - 7).toInt();
            if (n < 0 && m_special && m_special(client, path, m_quit)) {
                close(client);
                continue;
            }
            const QByteArray body = n >= 0 && n < m_pages ? m_page(n) : QByteArray("missing page");
            const QByteArray reply = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n"
                                     "Content-Length: " +
                                     QByteArray::number(body.size()) +
                                     "\r\nConnection: close\r\n\r\n" + body;
            send(client, reply.constData(), size_t(reply.size()), MSG_NOSIGNAL);
            close(client);
        }
    }

    int m_pages;
    Page m_page;
    Special m_special;
    QString m_host;
    int m_fd = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_quit{false};
    std::atomic<long> m_requests{0};
    mutable std::mutex m_pathsMutex;
    QHash<QByteArray, long> m_paths;
    QHash<QByteArray, QByteArray> m_lastRequests;
    std::vector<std::thread> m_threads;
};
