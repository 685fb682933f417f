#include "RobotsTxt.h"

#include <cmath>

#include <curl/curl.h>

#include <QList>

#include "CurlEasy.h"

namespace {

// Paths are compared as they go to the server: percent-encoded, with upper-case escapes.
QByteArray normalized(const QByteArray& text)
{
    QByteArray out = text.toPercentEncoding("!$&'()*+,;=:@/?%~-._");
    for (int i = 0; i + 2 < out.size(); ++i) {
        if (out[i] == '%') {
            out[i + 1] = char(QChar::fromLatin1(out[i + 1]).toUpper().toLatin1());
            out[i + 2] = char(QChar::fromLatin1(out[i + 2]).toUpper().toLatin1());
        }
    }
    return out;
}

// A pattern split at its "*": the first piece starts the path, each further piece comes after
// the one before it (the leftmost place is always as good as any), and with a final "$" the
// last piece ends the path. Each piece is one search, so a hostile file of long patterns costs
// about its size per address, not its size times the address's length.
bool matches(const QList<QByteArray>& pieces, bool anchored, const QByteArray& path)
{
    if (!path.startsWith(pieces.first()))
        return false;
    int at = pieces.first().size();
    if (pieces.size() == 1)
        return !anchored || at == path.size();
    for (int i = 1; i + 1 < pieces.size(); ++i) {
        const int found = path.indexOf(pieces[i], at);
        if (found < 0)
            return false;
        at = found + pieces[i].size();
    }
    const QByteArray& last = pieces.last();
    if (anchored)
        return path.size() - last.size() >= at && path.endsWith(last);
    return path.indexOf(last, at) >= 0;
}

struct Group
{
    QList<QByteArray> agents;
    QList<QPair<QByteArray, bool>> rules;
    double crawlDelay = 0;
};

// The product token of a User-agent value: "Kestrawl/1.0 (x)" is "kestrawl".
QByteArray productToken(const QByteArray& value)
{
    int end = 0;
    while (end < value.size() && value[end] != '/' && value[end] != ' ' && value[end] != '\t')
        ++end;
    return value.left(end).toLower();
}

std::size_t collect(char* data, std::size_t size, std::size_t count, void* user)
{
    auto* body = static_cast<QByteArray*>(user);
    const std::size_t offered = size * count;
    const std::size_t room = std::size_t(RobotsTxt::maxBytes) - std::size_t(body->size());
    // Past the cap the transfer ends; what arrived is still read.
    if (offered > room) {
        body->append(data, int(room));
        return 0;
    }
    body->append(data, int(offered));
    return offered;
}

} // namespace

RobotsTxt RobotsTxt::parse(const QByteArray& text, const QString& agent)
{
    QByteArray body = text;
    if (body.startsWith("\xEF\xBB\xBF"))
        body.remove(0, 3);
    body.replace("\r\n", "\n");
    body.replace('\r', '\n');

    QList<Group> groups;
    bool readingAgents = false;
    for (QByteArray line : body.split('\n')) {
        const int hash = line.indexOf('#');
        if (hash >= 0)
            line.truncate(hash);
        const int colon = line.indexOf(':');
        if (colon < 0)
            continue;
        const QByteArray key = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (key == "user-agent") {
            if (!readingAgents)
                groups.append(Group());
            groups.last().agents.append(productToken(value));
            readingAgents = true;
        } else if (key == "allow" || key == "disallow" || key == "crawl-delay") {
            readingAgents = false;
            // Rules before any User-agent belong to no one.
            if (groups.isEmpty())
                continue;
            if (key == "crawl-delay") {
                bool ok = false;
                const double seconds = value.toDouble(&ok);
                if (ok && std::isfinite(seconds) && seconds > 0)
                    groups.last().crawlDelay = std::min(seconds, maxCrawlDelay);
            } else if (!value.isEmpty()) {
                // An empty Disallow forbids nothing; an empty Allow adds nothing.
                groups.last().rules.append({normalized(value), key == "allow"});
            }
        }
    }

    const QByteArray mine = agent.toLatin1().toLower();
    RobotsTxt robots;
    for (const QByteArray& wanted : {mine, QByteArray("*")}) {
        bool found = false;
        // Every group naming the agent counts, as if it were one.
        for (const Group& group : qAsConst(groups)) {
            if (!group.agents.contains(wanted))
                continue;
            found = true;
            for (const auto& rule : group.rules) {
                const bool anchored = rule.first.endsWith('$');
                const QByteArray body = anchored ? rule.first.chopped(1) : rule.first;
                robots.m_rules.push_back(
                    {body.split('*'), anchored, rule.first.size(), rule.second});
            }
            robots.m_crawlDelay = std::max(robots.m_crawlDelay, group.crawlDelay);
        }
        if (found)
            break;
    }
    return robots;
}

QString RobotsTxt::addressFor(const QUrl& page)
{
    QUrl robots;
    robots.setScheme(page.scheme());
    robots.setHost(page.host());
    robots.setPort(page.port());
    robots.setPath(QStringLiteral("/robots.txt"));
    return robots.toString(QUrl::FullyEncoded);
}

RobotsTxt RobotsTxt::fetch(const QUrl& page, const std::atomic<bool>* abort)
{
    QByteArray body;
    CurlEasy transfer(addressFor(page), abort);
    transfer.setUserAgent(agentToken, "(+harvester)");
    transfer.set(CURLOPT_MAXREDIRS, 5L);
    // A 404 or a server error is no file: everything is allowed.
    transfer.set(CURLOPT_FAILONERROR, 1L);
    transfer.set(CURLOPT_WRITEFUNCTION, &collect);
    transfer.set(CURLOPT_WRITEDATA, &body);
    transfer.set(CURLOPT_CONNECTTIMEOUT, connectTimeoutSeconds);
    transfer.set(CURLOPT_TIMEOUT, timeoutSeconds);
    const CURLcode result = transfer.perform();
    const bool cutAtCap = result == CURLE_WRITE_ERROR && body.size() >= maxBytes;
    const long status = transfer.responseCode();
    if ((result != CURLE_OK && !cutAtCap) || status < 200 || status > 299 ||
        (abort && abort->load()))
        return RobotsTxt();
    return parse(body);
}

bool RobotsTxt::allows(const QUrl& page) const
{
    QByteArray path = page.path(QUrl::FullyEncoded).toLatin1();
    if (path.isEmpty())
        path = "/";
    if (page.hasQuery())
        path += '?' + page.query(QUrl::FullyEncoded).toLatin1();
    return allowsPath(path);
}

bool RobotsTxt::allowsPath(const QByteArray& pathAndQuery) const
{
    const QByteArray path = normalized(pathAndQuery);
    if (path == "/robots.txt")
        return true;
    int longest = -1;
    bool allowed = true;
    for (const Rule& rule : m_rules) {
        const int length = rule.length;
        if (length < longest || !matches(rule.pieces, rule.anchored, path))
            continue;
        if (length > longest || rule.allow)
            allowed = rule.allow;
        longest = length;
    }
    return allowed;
}
