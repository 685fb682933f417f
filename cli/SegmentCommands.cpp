/*
 * Runs the segments subcommands. build turns a table into database files through
 * SegmentTableBuilder and prints its messages. info and coverage open a segment database, query
 * it, close it right after the query and print "key: value" lines. Every path returns an exit
 * status: 0 on success, 1 from failure() for runtime problems and 2 from usage() for command-line
 * mistakes, and both print their message behind the program name.
 */
#include "SegmentCommands.h"

#include <cstdio>
#include <vector>

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include "CommandLine.h"
#include "NumberPatterns.h"
#include "SegmentDatabase.h"
#include "SegmentTableBuilder.h"

#ifndef TESSARY_VERSION
// Used only in the tool field that build writes into the metadata.
#define TESSARY_VERSION "0"
#endif

namespace {

const char* const program = "tessary-cli";

// Converts with toLocal8Bit before printing, so the Chinese labels and any non-ASCII file names go
// out in the local encoding.
void say(FILE* stream, const QString& line)
{
    std::fprintf(stream, "%s\n", line.toLocal8Bit().constData());
}

// A runtime failure printed on standard error as "tessary-cli: message"; yields exit status 1.
int failure(const QString& message)
{
    say(stderr, QStringLiteral("%1: %2").arg(QLatin1String(program), message));
    return 1;
}

// A command-line mistake: the message plus a hint to see segments --help, with exit status 2 so
// callers can tell it apart from failure().
int usage(const QString& message)
{
    say(stderr, QStringLiteral("%1: %2").arg(QLatin1String(program), message));
    std::fprintf(stderr, "Try '%s segments --help' for more information.\n", program);
    return 2;
}

// Decodes the option value from the local 8-bit encoding that the command line arrives in.
QString text(const CommandLine& args, const char* name)
{
    return QString::fromLocal8Bit(args.value(name).c_str());
}

// A name for the data given on the command line: one printable line.
bool fitsMetadata(const QString& value)
{
    // Rejects values that are blank once trimmed and values over 200 UTF-16 units. The loop then
    // rejects any non-printable character, so a tab or a line break fails.
    if (value.trimmed().isEmpty() || value.size() > 200)
        return false;
    for (const QChar c : value) {
        if (!c.isPrint())
            return false;
    }
    return true;
}

// Returns 0 when the database opens; otherwise it prints why and returns 1, so callers can write
// if (const int status = openDatabase(...)) return status. An empty reason falls back to a fixed
// message, and simplified() folds a multi-line reason onto one line.
int openDatabase(const QString& database)
{
    QString reason;
    if (SegmentDatabase::open(database, QString(), QString(), QString(), &reason))
        return 0;
    return failure(database + QStringLiteral(": ") +
                   (reason.isEmpty() ? QStringLiteral("cannot read the segment database")
                                     : reason.simplified()));
}

} // namespace

namespace SegmentCommands {

int build(const CommandLine& args)
{
    // At most one operand is accepted; the second one, when present, is named in the usage error.
    if (args.operands().size() > 1)
        return usage(QStringLiteral("unexpected operand '%1'")
                         .arg(QString::fromLocal8Bit(args.operands()[1].c_str())));
    if (!args.has("from"))
        return usage(QStringLiteral("segments build needs --from TABLE"));
    const QString table = text(args, "from");
    const QString folder = args.has("to") ? text(args, "to") : QStringLiteral(".");
    // Lower-cased so GBK or UTF-8 also match. With no --encoding the name is empty and UTF-8
    // stands; any other name given is a usage error.
    const QString encodingName = text(args, "encoding").toLower();
    SegmentTableBuilder::Encoding encoding = SegmentTableBuilder::Encoding::Utf8;
    if (encodingName == QLatin1String("gbk"))
        encoding = SegmentTableBuilder::Encoding::Gbk;
    else if (args.has("encoding") && encodingName != QLatin1String("utf-8") &&
             encodingName != QLatin1String("utf8"))
        return usage(QStringLiteral("--encoding must be utf-8 or gbk"));
    SegmentTableBuilder::Metadata metadata;
    // Defaults are the table's file name without its folder and today's date in ISO form. The tool
    // field is always the program name and version.
    metadata.source = args.has("source") ? text(args, "source") : QFileInfo(table).fileName();
    metadata.date =
        args.has("date") ? text(args, "date") : QDate::currentDate().toString(Qt::ISODate);
    metadata.tool =
        QStringLiteral("%1 %2").arg(QLatin1String(program), QLatin1String(TESSARY_VERSION));
    if (!fitsMetadata(metadata.source))
        return usage(QStringLiteral("--source must be one line of 1 to 200 printable characters"));
    if (!fitsMetadata(metadata.date))
        return usage(QStringLiteral("--date must be one line of 1 to 200 printable characters"));

    SegmentTableBuilder builder;
    const bool read = builder.readTable(table, encoding);
    // finish() runs only when the table was read, so a read failure still reports its errors but
    // skips the checks.
    const bool checked = read && builder.finish();
    // A message with a line number prints as "program: table:line: text"; one without a line
    // number leaves that part out.
    for (const SegmentTableBuilder::Message& message : builder.errors()) {
        say(stderr,
            message.line > 0
                ? QStringLiteral("%1: %2:%3: %4")
                      .arg(QLatin1String(program), table)
                      .arg(message.line)
                      .arg(message.text)
                : QStringLiteral("%1: %2: %3").arg(QLatin1String(program), table, message.text));
    }
    // errors() may hold fewer messages than errorCount(), and the rest are summed into one line.
    // failure() is called here only to print; its status is dropped and the build goes on.
    const qint64 unreported = builder.errorCount() - qint64(builder.errors().size());
    if (unreported > 0)
        failure(QStringLiteral("%1: %2 more errors").arg(table).arg(unreported));
    // Warnings print whether or not the build passed.
    for (const QString& warning : builder.warnings())
        say(stderr,
            QStringLiteral("%1: %2: warning: %3").arg(QLatin1String(program), table, warning));
    if (!checked)
        return failure(QStringLiteral("%1: nothing written").arg(table));
    QString reason;
    if (!builder.write(folder, metadata, &reason))
        return failure(reason);
    // The summary names sms.db inside the chosen folder, which is ./sms.db when --to is not given.
    say(stdout, QStringLiteral("%1: %2 segments, %3 provinces, %4 cities; city names prefixed "
                               "with their province: %5")
                    .arg(QDir(folder).filePath(QStringLiteral("sms.db")))
                    .arg(builder.segmentCount())
                    .arg(builder.provinceCount())
                    .arg(builder.cityCount())
                    .arg(builder.renamedCount()));
    return 0;
}

int info(const QString& database)
{
    if (const int status = openDatabase(database))
        return status;
    bool ok = false;
    QString reason;
    // The database is closed before ok is checked, so the error path closes it as well.
    const SegmentDatabase::Info data = SegmentDatabase::info(database, &ok, &reason);
    SegmentDatabase::close(database);
    if (!ok)
        return failure(database + QStringLiteral(": ") + reason);
    // An old file says where it comes from nowhere.
    const QString unknown = QStringLiteral("来源未知");
    // Without known provenance, source and date show the fixed unknown label. tool is printed only
    // when it is known and non-empty.
    say(stdout, QStringLiteral("source: ") + (data.known ? data.source : unknown));
    say(stdout,
        QStringLiteral("date: ") + (data.known && !data.date.isEmpty() ? data.date : unknown));
    say(stdout, QStringLiteral("segments: %1").arg(data.segments));
    if (data.known && !data.tool.isEmpty())
        say(stdout, QStringLiteral("tool: ") + data.tool);
    std::fflush(stdout);
    return 0;
}

int coverage(const QString& database, Plan plan)
{
    if (const int status = openDatabase(database))
        return status;
    bool ok = false;
    QString reason;
    // Empty names, not null ones: a null binds as NULL and narrows to nothing.
    const QString all = QStringLiteral("");
    const QStringList placed = SegmentDatabase::segments(database, all, all, &ok, &reason);
    SegmentDatabase::close(database);
    if (!ok)
        return failure(database + QStringLiteral(": ") + reason);
    // By the 2nd to 4th digits: which segments the plan has, and which the database places.
    const NumberPatterns::BlockTable& valid = NumberPatterns::blockTable(plan);
    // found counts placed segments by the three digits after the leading 1 (index 0 to 999), so
    // 1380013 adds to found[380]. A segment that is not 7 characters, does not start with 1, is
    // not numeric or has a prefix the plan lacks is counted in outside.
    std::vector<int> found(1000, 0);
    qint64 outside = 0;
    for (const QString& segment : placed) {
        bool digits = segment.size() == 7 && segment.at(0) == QLatin1Char('1');
        // toInt clears digits for non-numeric text, and the index >= 0 check rejects a signed form
        // such as -12.
        const int index = digits ? segment.midRef(1, 3).toInt(&digits) : -1;
        if (digits && index >= 0 && valid[size_t(index)])
            ++found[size_t(index)];
        else
            ++outside;
    }
    say(stdout, QStringLiteral("plan: %1").arg(NumberPlan::nameOf(plan)));
    qint64 allPlaced = 0, allSegments = 0;
    // A percentage with one decimal: 2500 of 10000 gives 25.0. A zero whole gives 0.0 rather than
    // dividing by zero.
    const auto share = [](qint64 part, qint64 whole) {
        return whole > 0 ? QString::number(100.0 * double(part) / double(whole), 'f', 1)
                         : QStringLiteral("0.0");
    };
    // Each block groups the ten prefixes that share the 2nd and 3rd digits. Block 38 covers
    // prefixes 380 to 389 and prints as 138. Every valid prefix adds 1000 possible segments (the
    // last three digits), so a block whose ten prefixes are all valid has 10000.
    for (int block = 0; block < 100; ++block) {
        qint64 blockPlaced = 0, blockSegments = 0;
        for (int i = block * 10; i < block * 10 + 10; ++i) {
            if (valid[size_t(i)]) {
                blockSegments += 1000;
                blockPlaced += found[size_t(i)];
            }
        }
        // Blocks with no valid prefix in the plan are left out of the report and of the totals.
        if (blockSegments == 0)
            continue;
        say(stdout, QStringLiteral("1%1: %2 of %3 (%4%)")
                        .arg(block, 2, 10, QLatin1Char('0'))
                        .arg(blockPlaced)
                        .arg(blockSegments)
                        .arg(share(blockPlaced, blockSegments)));
        allPlaced += blockPlaced;
        allSegments += blockSegments;
    }
    say(stdout, QStringLiteral("total: %1 of %2 (%3%)")
                    .arg(allPlaced)
                    .arg(allSegments)
                    .arg(share(allPlaced, allSegments)));
    // The outside line is printed only when it is nonzero.
    if (outside > 0)
        say(stdout, QStringLiteral("outside the plan: %1").arg(outside));
    std::fflush(stdout);
    return 0;
}

} // namespace SegmentCommands
