// Times the import path a user's file takes (read, GBK decode, whole-line import or extraction)
// and writes reproducible inputs for it. Never run by CTest: see bench/README.md.

#include <cstdio>
#include <random>
#include <vector>

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QString>
#include <QStringList>

#include "BenchInput.h"
#include "FileHelpers.h"
#include "Gbk.h"
#include "ImportOps.h"

namespace {

using BenchInput::appendNumber;
using BenchInput::Clock;
using BenchInput::LoadedText;
using BenchInput::loadText;
using BenchInput::msSince;
using BenchInput::openForWriting;
using BenchInput::peakMegabytes;
using BenchInput::seed;
using BenchInput::writeBlock;

// Passes 0 to writeNumberLines, where bench_listops's generate passes 10 for its repeats. Returns
// 1 when writing fails and prints nothing then.
int generateLines(long long count, const QString& path)
{
    if (!BenchInput::writeNumberLines(count, path, 0))
        return 1;
    std::printf("wrote %lld numbers, one per line, to %s\n", count, qPrintable(path));
    return 0;
}

// Each piece of text is GBK-encoded once here, so the generator loop below only appends bytes. The
// reserve sizes the vector to the input list.
std::vector<QByteArray> encodeAll(const QStringList& texts)
{
    std::vector<QByteArray> out;
    out.reserve(static_cast<size_t>(texts.size()));
    for (const QString& text : texts)
        out.push_back(Gbk::encode(text));
    return out;
}

// Digits that are not numbers: at most eight in a row, always next to non-digits, so no
// eleven-digit match can form across them.
void appendFillerDigits(std::mt19937& rng, QByteArray& out)
{
    char digits[16];
    // The width is 1 to 8 digits, and the limit is 10 to that power. For example, width 3 gives a
    // limit of 1000, so the value is 0 to 999. "%u" prints it without leading zeros, so it takes
    // at most width digits, and the most it can be is 99999999, which fits the 16-byte buffer.
    const unsigned width = 1 + rng() % 8;
    unsigned limit = 1;
    for (unsigned i = 0; i < width; ++i)
        limit *= 10;
    std::snprintf(digits, sizeof digits, "%u", static_cast<unsigned>(rng() % limit));
    out.append(digits);
}

int generateText(long long count, const QString& path)
{
    const std::vector<QByteArray> phrases = encodeAll(
        {QStringLiteral("本店长期收购二手家电"), QStringLiteral("欢迎新老客户来电咨询"),
         QStringLiteral("周末照常营业"), QStringLiteral("地址在火车站对面"),
         QStringLiteral("价格面议"), QStringLiteral("诚招代理商"), QStringLiteral("送货上门"),
         QStringLiteral("质量保证"), QStringLiteral("房屋出租，拎包入住"),
         QStringLiteral("招聘服务员若干名"), QStringLiteral("包吃包住"),
         QStringLiteral("急售九成新电动车"), QStringLiteral("专业疏通下水道"),
         QStringLiteral("免费上门测量"), QStringLiteral("联系人王先生")});
    const std::vector<QByteArray> leads =
        encodeAll({QStringLiteral("电话："), QStringLiteral("手机"), QStringLiteral("联系方式："),
                   QStringLiteral("热线"), QStringLiteral("微信同号"), QStringLiteral("（")});
    const std::vector<QByteArray> units =
        encodeAll({QStringLiteral("元"), QStringLiteral("号楼"), QStringLiteral("平方米"),
                   QStringLiteral("年"), QStringLiteral("路公交"), QStringLiteral("人")});
    const std::vector<QByteArray> ends = encodeAll(
        {QStringLiteral("，"), QStringLiteral("。"), QStringLiteral("；"), QStringLiteral("！")});

    QFile file(path);
    if (!openForWriting(file))
        return 1;
    // The fixed seed makes the same count always produce the same file, byte for byte.
    std::mt19937 rng(seed);
    QByteArray out;
    for (long long i = 0; i < count; ++i) {
        // Each record's shape is one of eight. Shapes 0 to 2 open with a phrase and a punctuation
        // mark, and shapes 0 and 4 add filler digits, a unit and ends[0]. So shape 0 gets both,
        // and shapes 3 and 5 to 7 are just a lead, a number and an ending.
        const unsigned shape = rng() % 8;
        if (shape < 3) {
            out.append(phrases[rng() % phrases.size()]);
            out.append(ends[rng() % ends.size()]);
        }
        if (shape == 0 || shape == 4) {
            appendFillerDigits(rng, out);
            out.append(units[rng() % units.size()]);
            out.append(ends[0]);
        }
        out.append(leads[rng() % leads.size()]);
        appendNumber(rng, out);
        out.append(ends[rng() % ends.size()]);
        // About one record in sixteen closes its line with CRLF, so many numbers share a line with
        // running text.
        if (rng() % 16 == 0)
            out.append("\r\n", 2);
        if (!writeBlock(file, out, false))
            return 1;
    }
    // The last line is always ended with CRLF. The final writeBlock call passes true, unlike the
    // per-record calls.
    out.append("\r\n", 2);
    if (!writeBlock(file, out, true))
        return 1;
    std::printf("wrote %lld numbers in running GBK text to %s\n", count, qPrintable(path));
    return 0;
}

// Times the load and the chosen operation separately. totalMs is measured from before the read, so
// it covers read, decode and the operation together.
int timeImport(const QString& path, bool extract)
{
    const auto start = Clock::now();
    LoadedText loaded;
    if (!loadText(path, loaded))
        return 1;
    const QString& text = loaded.text;
    const double readMs = loaded.readMs;
    const double decodeMs = loaded.decodeMs;

    const auto step = Clock::now();
    // With extract, numbers are taken from anywhere in the text. Otherwise the text goes through
    // the whole-line import.
    const NumberList numbers =
        extract ? ImportOps::extractNumbers(text) : ImportOps::importWholeLines(text);
    const double opMs = msSince(step);
    const double totalMs = msSince(start);

    // MB here is 1024 × 1024 bytes, matching the megabytes the rates are reported in.
    const double megabytes = static_cast<double>(loaded.bytes) / (1024.0 * 1024.0);
    const double seconds = totalMs / 1000.0;
    const char* mode = extract ? "extract" : "import";
    std::printf("%s %s (%.1f MB)\n", mode, qPrintable(path), megabytes);
    std::printf("  numbers     %d\n", numbers.size());
    std::printf("  read        %10.1f ms\n", readMs);
    std::printf("  decode      %10.1f ms\n", decodeMs);
    std::printf("  %-11s %10.1f ms\n", mode, opMs);
    // The rates fall back to 0 when the total rounds to zero milliseconds, so there is no division
    // by zero.
    std::printf("  total       %10.1f ms  (%.1f MB/s, %.2f M numbers/s)\n", totalMs,
                seconds > 0 ? megabytes / seconds : 0.0,
                seconds > 0 ? numbers.size() / seconds / 1e6 : 0.0);
    const double peak = peakMegabytes();
    std::printf("  peak memory %10.1f MB\n", peak);
    // One line for bench/run.sh to parse.
    std::printf("RESULT count=%d read_ms=%.1f decode_ms=%.1f op_ms=%.1f total_ms=%.1f "
                "peak_mb=%.1f\n",
                numbers.size(), readMs, decodeMs, opMs, totalMs, peak);
    return 0;
}

int usage()
{
    std::fprintf(stderr, "usage: bench_import generate-lines N FILE\n"
                         "       bench_import generate-text N FILE\n"
                         "       bench_import import FILE\n"
                         "       bench_import extract FILE\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Drops the program name. args.value(0) gives an empty string when there are no arguments,
    // which matches no mode and so ends in usage().
    const QStringList args = app.arguments().mid(1);
    const QString mode = args.value(0);

    if ((mode == QLatin1String("generate-lines") || mode == QLatin1String("generate-text")) &&
        args.size() == 3) {
        bool ok = false;
        const long long count = args[1].toLongLong(&ok);
        // A count that is not a number, or is negative, gives the usage text and exit code 2
        // instead of generating.
        if (!ok || count < 0)
            return usage();
        return mode == QLatin1String("generate-lines") ? generateLines(count, args[2])
                                                       : generateText(count, args[2]);
    }
    if ((mode == QLatin1String("import") || mode == QLatin1String("extract")) && args.size() == 2)
        return timeImport(args[1], mode == QLatin1String("extract"));
    return usage();
}
