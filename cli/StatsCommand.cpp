/*
 * Implements the stats command. readInputs imports numbers line by line from each input into a
 * NumberList while LineCounter counts the lines they came from. ListStats::of then groups the
 * numbers, and json, csv or table renders the chosen groups. groupsInOrder fixes both the accepted
 * --by keys and the order in which groups appear in every format. run checks its options before
 * reading any input, looks up places in the segment database only when province or city is asked
 * for, and writes to standard output or to a file that is replaced only on commit.
 */
#include "StatsCommand.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QSaveFile>
#include <QStringList>

#include "NumberScanner.h"
#include "SegmentPlaces.h"

namespace {

const char* const program = "tessary-cli";

// A command-line mistake: the message plus a --help hint, with exit status 2.
int usageError(const std::string& message)
{
    std::fprintf(stderr, "%s: %s\nTry '%s stats --help' for more information.\n", program,
                 message.c_str(), program);
    return 2;
}

// A runtime failure, such as an unreadable input or an unwritable output, with exit status 1.
int ioError(const std::string& message)
{
    std::fprintf(stderr, "%s: %s\n", program, message.c_str());
    return 1;
}

std::string local(const QString& text)
{
    return text.toLocal8Bit().toStdString();
}

// Non-empty parts between CR LF pairs, as whole-line import splits a file; a CR LF may be cut
// between two reads.
class LineCounter
{
public:
    // A part ends only at a CR directly followed by LF; a lone LF or CR stays inside the part.
    // m_afterCr carries over between calls, so a CR at the end of one chunk and an LF at the start
    // of the next still end the part.
    void add(const char* data, std::size_t size)
    {
        for (std::size_t i = 0; i < size; ++i) {
            const char c = data[i];
            if (c == '\n' && m_afterCr) {
                // The length includes the CR, so > 1 means at least one byte before it. "ab" CR LF
                // counts (length 3); a bare CR LF does not (length 1).
                if (m_partLength > 1)
                    ++m_lines;
                m_partLength = 0;
                m_afterCr = false;
                continue;
            }
            ++m_partLength;
            m_afterCr = c == '\r';
        }
    }
    // The last part of a file, which needs no line end.
    void endFile()
    {
        // A trailing part without CR LF counts if it has any byte. Resetting here keeps a line
        // from running on into the next file.
        if (m_partLength > 0)
            ++m_lines;
        m_partLength = 0;
        m_afterCr = false;
    }
    qint64 lines() const { return m_lines; }

private:
    qint64 m_lines = 0;
    qint64 m_partLength = 0; // bytes of the current part, its CR included
    bool m_afterCr = false;
};

// Whole-line import of every input, counting the lines it drops.
bool readInputs(const std::vector<std::string>& operands, Plan plan, NumberList& list,
                qint64& lines, std::string& error)
{
    // With no operands, standard input is read alone.
    const std::vector<std::string> inputs =
        operands.empty() ? std::vector<std::string>{"-"} : operands;
    LineCounter counter;
    for (const std::string& path : inputs) {
        const bool standardInput = path == "-";
        const int fd = standardInput ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        const std::string name = standardInput ? std::string("standard input") : path;
        if (fd < 0) {
            error = name + ": " + std::strerror(errno);
            return false;
        }
        struct stat info;
        // For a regular file, reserves one more entry per 13 bytes of its size on top of what the
        // list holds: a 1300-byte file adds room for 101.
        if (!standardInput && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode))
            list.reserve(list.size() + info.st_size / 13 + 1);
        int readError = 0;
        NumberScanner scanner(false, list, plan);
        // Each chunk goes to the line counter as well as the scanner. A read interrupted by a
        // signal is retried; any other error saves errno for the message and returns -1 to stop
        // the scan.
        const bool ok = scanner.scanAll([&](char* data, std::size_t size) {
            for (;;) {
                const ssize_t got = ::read(fd, data, size);
                if (got >= 0) {
                    counter.add(data, std::size_t(got));
                    return static_cast<long long>(got);
                }
                if (errno != EINTR) {
                    readError = errno;
                    return -1LL;
                }
            }
        });
        counter.endFile();
        // Standard input is left open; only descriptors opened here are closed.
        if (!standardInput)
            ::close(fd);
        if (!ok) {
            error = name + ": " + std::strerror(readError);
            return false;
        }
    }
    // lines is set only once every input has been read.
    lines = counter.lines();
    return true;
}

// One reportable group: its bit in the groups mask, its key for --by, JSON and CSV, and its table
// heading.
struct GroupOf
{
    int group;
    const char* key;     // JSON and CSV
    const char* heading; // table
};

// The order here is the output order in every format.
const GroupOf groupsInOrder[] = {
    {StatsCommand::Carrier, "carrier", "运营商"},
    {StatsCommand::Province, "province", "省份"},
    {StatsCommand::City, "city", "城市"},
    {StatsCommand::Block, "block", "号段"},
};

// Provinces are stored as Province records, so they are copied into plain name and count pairs.
// Any group not matched by a case gives blocks.
ListStats::Counts countsOf(const ListStats& stats, int group)
{
    switch (group) {
    case StatsCommand::Carrier:
        return stats.carriers;
    case StatsCommand::Province: {
        ListStats::Counts out;
        for (const ListStats::Province& p : stats.provinces)
            out.push_back({p.name, p.count});
        return out;
    }
    case StatsCommand::City:
        return stats.cities();
    default:
        return stats.blocks;
    }
}

QString jsonString(const QString& text)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\') + QString(c);
        else if (u < 0x20)
            out += QStringLiteral("\\u%1").arg(u, 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out + QLatin1Char('"');
}

// Pads to width display columns, on the left when right is set. Text that is already as wide or
// wider gets no fill.
QString padded(const QString& text, int width, bool right)
{
    const QString fill(std::max(0, width - StatsCommand::displayWidth(text)), QLatin1Char(' '));
    return right ? fill + text : text + fill;
}

} // namespace

namespace StatsCommand {

// Counts terminal columns: code points in the listed East Asian wide ranges take 2 and all others
// 1. A surrogate pair is combined first, so a supplementary ideograph counts once, as 2. For
// example, "ab" followed by one CJK ideograph is 4.
int displayWidth(const QString& text)
{
    int width = 0;
    for (int i = 0; i < text.size(); ++i) {
        uint u = text.at(i).unicode();
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() &&
            text.at(i + 1).isLowSurrogate()) {
            u = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            ++i;
        }
        const bool wide = (u >= 0x1100 && u <= 0x115F) || (u >= 0x2E80 && u <= 0xA4CF) ||
                          (u >= 0xAC00 && u <= 0xD7A3) || (u >= 0xF900 && u <= 0xFAFF) ||
                          (u >= 0xFE30 && u <= 0xFE4F) || (u >= 0xFF00 && u <= 0xFF60) ||
                          (u >= 0xFFE0 && u <= 0xFFE6) || (u >= 0x20000 && u <= 0x3FFFD);
        width += wide ? 2 : 1;
    }
    return width;
}

QByteArray json(const ListStats& stats, int groups, const char* eol)
{
    // Written by hand to keep the order: carriers as listed, places largest first, blocks
    // ascending.
    const QString nl = QLatin1String(eol);
    // Members are collected first and joined with a comma and eol, so the last one has no trailing
    // comma. A group with no counts prints as {}.
    QString out = QLatin1Char('{') + nl;
    QStringList members;
    const auto member = [](const QString& name, qint64 count, const char* indent) {
        return QLatin1String(indent) + jsonString(name) + QStringLiteral(": ") +
               QString::number(count);
    };
    members << member(QStringLiteral("total"), stats.total, "  ")
            << member(QStringLiteral("distinct"), stats.distinct, "  ")
            << member(QStringLiteral("repeated"), stats.repeated, "  ")
            << member(QStringLiteral("invalid"), stats.invalid, "  ");
    for (const GroupOf& g : groupsInOrder) {
        if (!(groups & g.group))
            continue;
        QStringList counts;
        for (const ListStats::Count& c : countsOf(stats, g.group))
            counts << member(c.name, c.count, "    ");
        members << QStringLiteral("  ") + jsonString(QLatin1String(g.key)) +
                       (counts.isEmpty()
                            ? QStringLiteral(": {}")
                            : QStringLiteral(": {") + nl + counts.join(QLatin1Char(',') + nl) + nl +
                                  QStringLiteral("  }"));
    }
    out += members.join(QLatin1Char(',') + nl) + nl + QLatin1Char('}') + nl;
    return out.toUtf8();
}

QByteArray csv(const ListStats& stats, int groups, const char* eol)
{
    // A header row, four rows under the group total, then one row per count of each chosen group.
    // Names go through csvField; group keys are fixed words without commas.
    QString out = QStringLiteral("group,name,count") + QLatin1String(eol);
    const auto line = [&](const QString& group, const QString& name, qint64 count) {
        out += group + QLatin1Char(',') + ListStats::csvField(name) + QLatin1Char(',') +
               QString::number(count) + QLatin1String(eol);
    };
    line(QStringLiteral("total"), QStringLiteral("total"), stats.total);
    line(QStringLiteral("total"), QStringLiteral("distinct"), stats.distinct);
    line(QStringLiteral("total"), QStringLiteral("repeated"), stats.repeated);
    line(QStringLiteral("total"), QStringLiteral("invalid"), stats.invalid);
    for (const GroupOf& g : groupsInOrder) {
        if (!(groups & g.group))
            continue;
        for (const ListStats::Count& c : countsOf(stats, g.group))
            line(QLatin1String(g.key), c.name, c.count);
    }
    return out.toUtf8();
}

QString table(const ListStats& stats, int groups, const QString& eol)
{
    QString out;
    const QStringList totals[] = {
        {QStringLiteral("号码总数"), QString::number(stats.total)},
        {QStringLiteral("不重复号码"), QString::number(stats.distinct)},
        {QStringLiteral("重复出现的号码"), QString::number(stats.repeated)},
        {QStringLiteral("无效行"), QString::number(stats.invalid)},
    };
    // The totals columns take the widest name and the widest number, so names align left and
    // counts align right.
    int nameWidth = 0, countWidth = 0;
    for (const QStringList& row : totals) {
        nameWidth = std::max(nameWidth, displayWidth(row[0]));
        countWidth = std::max(countWidth, displayWidth(row[1]));
    }
    for (const QStringList& row : totals)
        out += padded(row[0], nameWidth, false) + QStringLiteral("  ") +
               padded(row[1], countWidth, true) + eol;
    for (const GroupOf& g : groupsInOrder) {
        if (!(groups & g.group))
            continue;
        const ListStats::Counts counts = countsOf(stats, g.group);
        const QString heading = QString::fromUtf8(g.heading);
        const QString countHeading = QStringLiteral("号码数");
        const QString shareHeading = QStringLiteral("占比");
        // Each group's three columns are as wide as their heading or widest entry; shares are
        // taken of stats.total.
        int w0 = displayWidth(heading), w1 = displayWidth(countHeading),
            w2 = displayWidth(shareHeading);
        for (const ListStats::Count& c : counts) {
            w0 = std::max(w0, displayWidth(c.name));
            w1 = std::max(w1, displayWidth(QString::number(c.count)));
            w2 = std::max(w2, displayWidth(ListStats::share(c.count, stats.total)));
        }
        // A blank line comes before each group.
        out += eol;
        out += padded(heading, w0, false) + QStringLiteral("  ") + padded(countHeading, w1, true) +
               QStringLiteral("  ") + padded(shareHeading, w2, true) + eol;
        for (const ListStats::Count& c : counts)
            out += padded(c.name, w0, false) + QStringLiteral("  ") +
                   padded(QString::number(c.count), w1, true) + QStringLiteral("  ") +
                   padded(ListStats::share(c.count, stats.total), w2, true) + eol;
    }
    return out;
}

int run(const CommandLine& args, const QString& database, Plan plan)
{
    int groups = 0;
    // --by defaults to all. A key picks that single group's bit, and anything else leaves groups
    // at 0 and is refused.
    const std::string by = args.value("by", "all");
    if (by == "all")
        groups = All;
    for (const GroupOf& g : groupsInOrder) {
        if (by == g.key)
            groups = g.group;
    }
    if (groups == 0)
        return usageError("--by must be carrier, province, city, block or all");
    const std::string format = args.value("format", "table");
    if (format != "table" && format != "csv" && format != "json")
        return usageError("--format must be table, csv or json");

    // Place lookup needs the segment database, so it is queried only for province or city;
    // otherwise an empty PlaceLookup is passed.
    const bool places = groups & (Province | City);
    NumberList list;
    qint64 lines = 0;
    std::string error;
    if (!readInputs(args.operands(), plan, list, lines, error))
        return ioError(error);
    ListStats stats = ListStats::of(
        list, plan, places ? SegmentPlaces::lookup(database) : ListStats::PlaceLookup());
    // When places were asked for but none could be looked up, the command fails with the database
    // name and a one-line reason.
    if (places && !stats.hasPlaces)
        return ioError(local(database) + ": " + local(stats.placesError.simplified()));
    // Lines that gave no number are counted lines minus numbers read: 10 lines yielding 8 numbers
    // give 2 invalid.
    stats.invalid = lines - stats.total;

    // Line ends are CR LF unless --lf is given. JSON and CSV are UTF-8; the table is in the local
    // 8-bit encoding.
    const bool crlf = !args.has("lf");
    const char* eol = crlf ? "\r\n" : "\n";
    QByteArray bytes;
    if (format == "json")
        bytes = json(stats, groups, eol);
    else if (format == "csv")
        bytes = csv(stats, groups, eol);
    else
        bytes = table(stats, groups, QString::fromLatin1(eol)).toLocal8Bit();

    const std::string output = args.value("output", "-");
    // A failed write to standard output with EPIPE ends quietly with status 0, as when the reading
    // end of a pipe closes early.
    if (output == "-") {
        if (std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) !=
                size_t(bytes.size()) ||
            std::fflush(stdout) != 0) {
            if (errno == EPIPE)
                return 0;
            return ioError(std::string("standard output: ") + std::strerror(errno));
        }
        return 0;
    }
    // QSaveFile writes to a temporary file and replaces output only when commit succeeds, so a
    // failed write leaves any existing file as it was.
    QSaveFile file(QString::fromLocal8Bit(output.c_str()));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return ioError(output + ": " + local(file.errorString()));
    return 0;
}

} // namespace StatsCommand
