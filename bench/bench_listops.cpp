// Times the list operations behind the workbench's buttons (sort, shuffle, de-duplicate, filter
// by file, the selective moves) on a list loaded the way the program loads it, and writes
// reproducible inputs for them. Never run by CTest: see bench/README.md.

#include <cstdint>
#include <cstdio>
#include <functional>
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
#include "ListOps.h"
#include "MoveOps.h"

namespace {

using BenchInput::Clock;
using BenchInput::LoadedText;
using BenchInput::loadText;
using BenchInput::msSince;

// Criteria as the move dialogs join them: commas between the dialog's fields.
// "13", eight free digits, then "8" in the last place.
const QString digitMask = QStringLiteral("3,,,,,,,,,8");
// Four equal digits in a row anywhere.
const QString typeRuns = QStringLiteral(",([0-9])\\1{3},,");
// China Mobile's blocks, the first carrier field of the move-by-carrier dialog.
const QString carrierMobile = QStringLiteral("^13[4-9]|^15[012789]|^18[278]|^147,,,,");
// The range fields alone: all of 138.
const QString rangeOnly = QStringLiteral(",,,13800000000,13899999999");

int generateList(long long count, const QString& path)
{
    // About one line in ten repeats an earlier number, so de-duplication has work.
    if (!BenchInput::writeNumberLines(count, path, 10))
        return 1;
    std::printf("wrote %lld numbers, one per line, about 10%% repeated, to %s\n", count,
                qPrintable(path));
    return 0;
}

// The eleven-digit lines of a generated file, as integers.
bool readNumbers(const QString& path, std::vector<std::uint64_t>& numbers)
{
    QByteArray bytes;
    if (!FileHelpers::readWholeFile(path, bytes)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        return false;
    }
    std::uint64_t value = 0;
    int digits = 0;
    for (const char c : bytes) {
        if (c >= '0' && c <= '9') {
            value = value * 10 + static_cast<std::uint64_t>(c - '0');
            ++digits;
        } else if (c == '\n') {
            if (digits == 11)
                numbers.push_back(value);
            value = 0;
            digits = 0;
        }
    }
    return true;
}

int generateFilter(long long count, const QString& sourcePath, const QString& path)
{
    std::vector<std::uint64_t> source;
    if (!readNumbers(sourcePath, source))
        return 1;
    // Checked before drawing, since rng() % source.size() needs a non-empty source.
    if (source.empty()) {
        std::fprintf(stderr, "no numbers in %s\n", qPrintable(sourcePath));
        return 1;
    }
    QFile file(path);
    if (!BenchInput::openForWriting(file))
        return 1;
    // Another stream than the list's, so the fresh half is not the list's own first numbers.
    std::mt19937 rng(BenchInput::seed + 1);
    QByteArray out;
    // Even lines come from the list and odd lines are fresh draws. For example, a count of 5 gives
    // 3 lines from the list and 2 fresh ones. Each line ends with CRLF, as in generated lists.
    for (long long i = 0; i < count; ++i) {
        const std::uint64_t number =
            i % 2 == 0 ? source[rng() % source.size()] : BenchInput::drawNumber(rng);
        BenchInput::appendNumber(number, out);
        out.append("\r\n", 2);
        if (!BenchInput::writeBlock(file, out, false))
            return 1;
    }
    if (!BenchInput::writeBlock(file, out, true))
        return 1;
    std::printf("wrote %lld filter lines, half from %s, to %s\n", count, qPrintable(sourcePath),
                qPrintable(path));
    return 0;
}

// What an operation left behind: the list it changed, or a move's two parts.
struct Outcome
{
    // For a move, count is the selected part's size. first and last stay empty on an empty list,
    // and are printed only when count > 0.
    int count = 0;
    int rest = -1; // the entries a move keeps; -1 for the in-place operations
    QString first;
    QString last;
};

using Operation = std::function<Outcome(NumberList&)>;

Outcome inPlace(const NumberList& list)
{
    Outcome outcome;
    outcome.count = list.size();
    if (!list.isEmpty()) {
        outcome.first = list.first();
        outcome.last = list.last();
    }
    return outcome;
}

// The selected part supplies count, first and last, and rest is the size of what the move leaves
// unselected.
Outcome moved(const MoveOps::MoveResult& result)
{
    Outcome outcome = inPlace(result.selected);
    outcome.rest = result.unselected.size();
    return outcome;
}

// An unknown mode gives an empty std::function, which main uses as its test of a valid mode. The
// filter lambda holds filterText by reference, so that string must outlive the call. That is why
// main excludes "filter" before building an operation from a temporary.
Operation operation(const QString& mode, const QString& filterText)
{
    if (mode == QLatin1String("sort"))
        return [](NumberList& list) {
            ListOps::sortNum(list);
            return inPlace(list);
        };
    if (mode == QLatin1String("shuffle"))
        return [](NumberList& list) {
            ListOps::randomNum(list);
            return inPlace(list);
        };
    if (mode == QLatin1String("dedup"))
        return [](NumberList& list) {
            ListOps::repeatFilter(list);
            return inPlace(list);
        };
    if (mode == QLatin1String("filter"))
        return [&filterText](NumberList& list) {
            ListOps::filtNum(list, filterText);
            return inPlace(list);
        };
    if (mode == QLatin1String("move-num"))
        return [](NumberList& list) { return moved(MoveOps::moveByNum(list, digitMask)); };
    if (mode == QLatin1String("move-type"))
        return [](NumberList& list) { return moved(MoveOps::moveByType(list, typeRuns)); };
    if (mode == QLatin1String("move-sp"))
        return [](NumberList& list) { return moved(MoveOps::moveBySP(list, carrierMobile)); };
    // Uses moveBySP with only the range fields filled, so the selection is by range alone.
    if (mode == QLatin1String("move-range"))
        return [](NumberList& list) { return moved(MoveOps::moveBySP(list, rangeOnly)); };
    return Operation();
}

int timeOperation(const QString& mode, const QString& path, const QString& filterPath)
{
    const auto start = Clock::now();
    LoadedText file;
    if (!loadText(path, file))
        return 1;
    const double readMs = file.readMs;
    const double decodeMs = file.decodeMs;
    // The list is imported the way the program loads a file, and that time is reported apart from
    // the operation's.
    auto step = Clock::now();
    NumberList list = ImportOps::importWholeLines(file.text);
    const double importMs = msSince(step);
    // Releases the decoded text before the operation runs, so it is not held alongside the list.
    file.text = QString();
    LoadedText filter;
    // A filter file is loaded only when one was given. A failed read ends with 1 before any timing
    // is printed.
    if (!filterPath.isEmpty() && !loadText(filterPath, filter))
        return 1;
    const QString filterText = filter.text;
    // loadMs spans the read, decode and import of the list, plus the filter file's load.
    const double loadMs = msSince(start);
    const int loaded = list.size();

    const Operation op = operation(mode, filterText);
    step = Clock::now();
    const Outcome outcome = op(list);
    const double opMs = msSince(step);
    const double peak = BenchInput::peakMegabytes();

    std::printf("%s %s\n", qPrintable(mode), qPrintable(path));
    std::printf("  loaded      %d numbers (read %.1f ms, decode %.1f ms, import %.1f ms)\n", loaded,
                readMs, decodeMs, importMs);
    if (outcome.rest < 0)
        std::printf("  result      %d numbers\n", outcome.count);
    else
        std::printf("  result      %d selected, %d kept\n", outcome.count, outcome.rest);
    if (outcome.count > 0)
        std::printf("  first, last %s, %s\n", qPrintable(outcome.first), qPrintable(outcome.last));
    std::printf("  load        %10.1f ms\n", loadMs);
    // loaded / opMs / 1e3 is millions per second. For example, 2,000,000 numbers in 400 ms gives
    // 2e6 / 400 / 1e3 = 5.00.
    std::printf("  %-11s %10.1f ms  (%.2f M numbers/s)\n", qPrintable(mode), opMs,
                opMs > 0 ? loaded / opMs / 1e3 : 0.0);
    std::printf("  peak memory %10.1f MB\n", peak);
    // One line for bench/run_listops.sh to parse.
    std::printf("RESULT mode=%s loaded=%d count=%d rest=%d load_ms=%.1f op_ms=%.1f "
                "peak_mb=%.1f\n",
                qPrintable(mode), loaded, outcome.count, outcome.rest, loadMs, opMs, peak);
    return 0;
}

int usage()
{
    std::fprintf(stderr, "usage: bench_listops generate N FILE\n"
                         "       bench_listops generate-filter M SOURCE FILE\n"
                         "       bench_listops sort|shuffle|dedup FILE\n"
                         "       bench_listops filter FILE FILTERFILE\n"
                         "       bench_listops move-num|move-type|move-sp|move-range FILE\n");
    return 2;
}

// count is written even when the text is rejected. Only the return value says whether it is
// usable.
bool readCount(const QString& text, long long& count)
{
    bool ok = false;
    count = text.toLongLong(&ok);
    return ok && count >= 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const QString mode = args.value(0);
    long long count = 0;

    if (mode == QLatin1String("generate") && args.size() == 3)
        return readCount(args[1], count) ? generateList(count, args[2]) : usage();
    if (mode == QLatin1String("generate-filter") && args.size() == 4)
        return readCount(args[1], count) ? generateFilter(count, args[2], args[3]) : usage();
    // filter is the one operation that takes a third argument. Every other operation mode takes
    // exactly a file, and a wrong argument count falls through to usage().
    if (mode == QLatin1String("filter") && args.size() == 3)
        return timeOperation(mode, args[1], args[2]);
    if (mode != QLatin1String("filter") && operation(mode, QString()) && args.size() == 2)
        return timeOperation(mode, args[1], QString());
    return usage();
}
