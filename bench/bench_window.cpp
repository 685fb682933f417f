// Times how the workbench window copes with a big list: importing a number file, its statistics,
// sorting it and moving it across, with a heartbeat timer on the GUI thread that shows how long the
// window stopped answering. Run offscreen (QT_QPA_PLATFORM=offscreen); never run by CTest: see
// bench/README.md.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include <unistd.h>

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QItemSelection>
#include <QLabel>
#include <QMetaEnum>
#include <QPointer>
#include <QProgressBar>
#include <QRadioButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QTableView>
#include <QThread>
#include <QTimer>
#include <QTreeView>
#include <QUrl>

#include "BenchInput.h"
#include "FileDialog.h"
#include "ImportNum.h"
#include "NumberLists.h"
#include "SegmentDatabase.h"
#include "StatsWindow.h"
#include "Tessary.h"

namespace {

using BenchInput::Clock;

// Memory the process holds now (not its peak), from /proc.
double residentMegabytes()
{
    long pages = 0, resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / 1048576.0;
}

// GUI-thread time, in ms since the benchmark started.
struct Span
{
    double start = 0;
    double end = 0;

    double length() const { return end - start; }
    bool overlaps(const Span& other) const { return start < other.end && other.start < end; }
};

// One event the GUI thread delivered: when, and to what.
struct Delivery
{
    Span span;
    QString what;
};

// Dispatches taking at least this long are kept, with what they were, to explain the pauses.
constexpr double recordedMs = 1.0;
// Those reported one by one.
constexpr double slowMs = 20.0;

// Times every event the GUI thread's event loop dispatches, so a long pause between heartbeats
// can be pinned on the dispatch that caused it. A QApplication subclass because notify() is
// the only hook that sees both the start and the end of each dispatch.
class TimedApplication : public QApplication
{
public:
    TimedApplication(int& argc, char** argv) : QApplication(argc, argv), m_origin(Clock::now()) {}

    double now() const { return BenchInput::msSince(m_origin); }
    // ms on the steady clock (CLOCK_MONOTONIC), to line a moment up with `perf record -k mono`.
    double monotonic(double ms) const
    {
        return std::chrono::duration<double, std::milli>(m_origin.time_since_epoch()).count() + ms;
    }

    // Called after each outermost dispatch on the GUI thread.
    std::function<void(const Span&)> afterEvent;
    std::vector<Delivery> deliveries;

    bool notify(QObject* receiver, QEvent* event) override
    {
        if (m_depth > 0 || QThread::currentThread() != thread())
            return QApplication::notify(receiver, event);
        // Taken before the dispatch: a deferred delete takes the receiver with it.
        const char* className = receiver->metaObject()->className();
        const QString objectName = receiver->objectName();
        const QEvent::Type type = event->type();
        ++m_depth;
        Span span;
        span.start = now();
        const bool result = QApplication::notify(receiver, event);
        span.end = now();
        --m_depth;
        if (span.length() >= recordedMs)
            deliveries.push_back({span, describe(className, objectName, type)});
        if (afterEvent)
            afterEvent(span);
        return result;
    }

private:
    static QString describe(const char* className, const QString& objectName, QEvent::Type type)
    {
        const char* typeName = QMetaEnum::fromType<QEvent::Type>().valueToKey(type);
        return QStringLiteral("%1 to %2%3")
            .arg(typeName ? QString::fromLatin1(typeName) : QString::number(type),
                 QString::fromLatin1(className),
                 objectName.isEmpty() ? QString() : QStringLiteral(" \"%1\"").arg(objectName));
    }

    Clock::time_point m_origin;
    int m_depth = 0;
};

// One button press, from the click until the window is at rest again.
struct Phase
{
    Span call;       // the slot the click runs, on the GUI thread
    Span refresh;    // the dispatch that rebuilt the view; the call itself when synchronous
    double done = 0; // worker gone, progress at 100
    double paintMs = 0;
    double longestGap = 0;
    double longestGapAt = 0;
    double longestGapOutside = 0; // counting only time outside call and refresh
    double longestGapOutsideAt = 0;
    double longestGapOutsideMonotonic = 0; // its start on the steady clock, ms
    // What the GUI thread dispatched during the longest gap outside call and refresh: if
    // that is far less than the gap, the thread was held up outside the event loop's work.
    double gapBusyMs = 0;
    Delivery gapLongestDispatch;
    std::vector<Delivery> slow; // at least slowMs, outside call and refresh
    bool timedOut = false;
};

// The parts of gap that lie outside every span in excluded.
std::vector<Span> outside(const Span& gap, const std::vector<Span>& excluded)
{
    std::vector<Span> parts{gap};
    for (const Span& cut : excluded) {
        std::vector<Span> next;
        for (const Span& part : parts) {
            if (!part.overlaps(cut)) {
                next.push_back(part);
                continue;
            }
            if (part.start < cut.start)
                next.push_back({part.start, cut.start});
            if (cut.end < part.end)
                next.push_back({cut.end, part.end});
        }
        parts.swap(next);
    }
    return parts;
}

// Runs click, then the event loop until done() holds, recording when refreshed() first held.
// ticks are the heartbeat's times; the gaps between them inside the phase are the pauses.
Phase runPhase(TimedApplication& app, QWidget& window, const std::vector<double>& ticks,
               const std::function<void()>& click, const std::function<bool()>& refreshed,
               const std::function<bool()>& done)
{
    Phase phase;
    app.deliveries.clear();
    const size_t firstTick = ticks.size();
    const double before = ticks.empty() ? app.now() : ticks.back();

    phase.call.start = app.now();
    click();
    phase.call.end = app.now();

    bool haveRefresh = refreshed();
    if (haveRefresh)
        phase.refresh = phase.call;
    bool finished = haveRefresh && done();
    if (finished) {
        phase.done = phase.call.end;
    } else {
        QEventLoop loop;
        app.afterEvent = [&](const Span& span) {
            if (finished)
                return;
            if (!haveRefresh && refreshed()) {
                phase.refresh = span;
                haveRefresh = true;
            }
            if (haveRefresh && done()) {
                phase.done = span.end;
                finished = true;
                loop.quit();
            }
        };
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, &loop, [&] {
            phase.timedOut = true;
            loop.quit();
        });
        guard.start(30 * 60 * 1000);
        loop.exec();
        app.afterEvent = nullptr;
        if (phase.timedOut)
            return phase;
    }

    // The pauses: from the last beat before the click to the moment the window was at rest.
    std::vector<double> beats{before};
    for (size_t i = firstTick; i < ticks.size() && ticks[i] < phase.done; ++i)
        beats.push_back(ticks[i]);
    beats.push_back(phase.done);
    const std::vector<Span> synchronous{phase.call, phase.refresh};
    for (size_t i = 1; i < beats.size(); ++i) {
        const Span gap{beats[i - 1], beats[i]};
        if (gap.length() > phase.longestGap) {
            phase.longestGap = gap.length();
            phase.longestGapAt = gap.start;
        }
        for (const Span& part : outside(gap, synchronous)) {
            if (part.length() > phase.longestGapOutside) {
                phase.longestGapOutside = part.length();
                phase.longestGapOutsideAt = part.start;
            }
        }
    }
    phase.longestGapOutsideMonotonic = app.monotonic(phase.longestGapOutsideAt);
    const Span gapOutside{phase.longestGapOutsideAt,
                          phase.longestGapOutsideAt + phase.longestGapOutside};
    for (const Delivery& delivery : app.deliveries) {
        if (delivery.span.overlaps(gapOutside)) {
            phase.gapBusyMs += std::min(delivery.span.end, gapOutside.end) -
                               std::max(delivery.span.start, gapOutside.start);
            if (delivery.span.length() > phase.gapLongestDispatch.span.length())
                phase.gapLongestDispatch = delivery;
        }
        if (delivery.span.length() >= slowMs && delivery.span.start >= phase.call.end &&
            !delivery.span.overlaps(phase.refresh))
            phase.slow.push_back(delivery);
    }

    // What drawing the rebuilt view costs, on top of the refresh.
    const double paintStart = app.now();
    window.repaint();
    phase.paintMs = app.now() - paintStart;
    return phase;
}

// Lets pending events (layout, paints, the heartbeat) run for a while.
void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The count a list's label shows, or -1 when it does not read as one.
long long labelCount(const QLabel* label, const QString& lead)
{
    const QString text = label->text();
    const QString tail = QStringLiteral("个号码");
    if (!text.startsWith(lead) || !text.endsWith(tail))
        return -1;
    bool ok = false;
    const long long count =
        text.mid(lead.size(), text.size() - lead.size() - tail.size()).toLongLong(&ok);
    return ok ? count : -1;
}

void report(const char* name, const Phase& phase, long long count, long long expected)
{
    const bool asynchronous = phase.refresh.start > phase.call.start;
    const double workerMs = asynchronous ? phase.refresh.start - phase.call.end : 0.0;
    const double refreshMs = asynchronous ? phase.refresh.length() : 0.0;
    const double viewMs = phase.refresh.end - phase.call.start;
    const double restMs = phase.done - phase.call.start;
    const double peak = BenchInput::peakMegabytes();
    std::printf("%s\n", name);
    std::printf("  numbers shown           %lld%s\n", count, count == expected ? "" : " (!)");
    std::printf("  click (GUI thread)      %10.1f ms\n", phase.call.length());
    if (asynchronous) {
        std::printf("  worker until refresh    %10.1f ms\n", workerMs);
        std::printf("  refresh (GUI thread)    %10.1f ms\n", refreshMs);
    }
    std::printf("  click to refreshed view %10.1f ms\n", viewMs);
    std::printf("  click to at rest        %10.1f ms\n", restMs);
    std::printf("  repaint afterwards      %10.1f ms\n", phase.paintMs);
    std::printf("  longest heartbeat gap   %10.1f ms (starting %.1f ms after the click)\n",
                phase.longestGap, phase.longestGapAt - phase.call.start);
    std::printf("  same, outside click and refresh %.1f ms (starting %.1f ms after the click, "
                "monotonic %.6f s)\n",
                phase.longestGapOutside, phase.longestGapOutsideAt - phase.call.start,
                phase.longestGapOutsideMonotonic / 1000.0);
    std::printf("    GUI thread busy in it %.1f ms", phase.gapBusyMs);
    if (phase.gapLongestDispatch.span.length() > 0)
        std::printf(", longest dispatch %s %.1f ms", qPrintable(phase.gapLongestDispatch.what),
                    phase.gapLongestDispatch.span.length());
    std::printf("\n");
    for (const Delivery& delivery : phase.slow)
        std::printf("  SLOW %s: %.1f ms, %.1f ms after the click\n", qPrintable(delivery.what),
                    delivery.span.length(), delivery.span.start - phase.call.start);
    std::printf("  peak memory             %10.1f MB\n", peak);
    // One line for bench/run_listops.sh to parse.
    // A synchronous click has no worker and no separate refresh: "-" for those.
    const auto orDash = [asynchronous](double ms) {
        return asynchronous ? QByteArray::number(ms, 'f', 1) : QByteArray("-");
    };
    std::printf("RESULT phase=%s count=%lld click_ms=%.1f worker_ms=%s refresh_ms=%s "
                "view_ms=%.1f rest_ms=%.1f paint_ms=%.1f gap_ms=%.1f gap_outside_ms=%.1f "
                "gap_busy_ms=%.1f peak_mb=%.1f\n",
                name, count, phase.call.length(), orDash(workerMs).constData(),
                orDash(refreshMs).constData(), viewMs, restMs, phase.paintMs, phase.longestGap,
                phase.longestGapOutside, phase.gapBusyMs, peak);
    std::fflush(stdout);
}

// 导入号段 with 500 segments of the city that has the most, into an emptied source list: the time
// from OK to the refreshed view. Needs the generated sms.db and sms.dat beside the program.
int importSegments(TimedApplication& app, Tessary& window)
{
    const QString database = SegmentDatabase::databasePath();
    if (!QFile::exists(database)) {
        std::printf("segments: no %s, skipped\n", qPrintable(database));
        return 0;
    }
    QString city;
    {
        const QString connection = QStringLiteral("bench");
        if (!SegmentDatabase::open(database, QString(), QString(), connection))
            return 1;
        QSqlQuery query(QSqlDatabase::database(connection));
        if (query.exec(QStringLiteral("select city, count(*) c from smssegment group by city "
                                      "order by c desc limit 1")) &&
            query.next())
            city = query.value(0).toString();
        query.finish();
        SegmentDatabase::close(connection);
    }
    constexpr int segments = 500;
    window.onClearSNum();
    settle(200);

    double okAt = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<ImportNum*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        poll.stop();
        const QAbstractItemModel* tree = dialog->treeView->model();
        for (int p = 0; tree && p < tree->rowCount(); ++p) {
            const QModelIndex province = tree->index(p, 0);
            for (int c = 0; c < tree->rowCount(province); ++c) {
                if (tree->index(c, 0, province).data().toString() == city)
                    dialog->selectNums(tree->index(c, 0, province));
            }
        }
        // The city's segments are read off the GUI thread.
        while (dialog->lookupPending()) {
            QEventLoop arrived;
            QObject::connect(dialog, &ImportNum::lookupFinished, &arrived, &QEventLoop::quit);
            arrived.exec();
        }
        // The first 500 cells: fifteen rows a column.
        QItemSelection selection;
        for (int i = 0; i < segments; ++i) {
            const QModelIndex cell = dialog->tableView->model()->index(i % 15, i / 15);
            selection.select(cell, cell);
        }
        dialog->tableView->selectionModel()->select(selection, QItemSelectionModel::Select);
        okAt = app.now();
        dialog->onClicked();
    });
    poll.start(10);
    window.ImportSegment();
    // With nothing running, the segments are added and the view refreshed inside the slot.
    const double refreshedAt = app.now();
    const long long count = labelCount(window.form().label, QStringLiteral("当前原始号码共计"));
    std::printf("segments: %d segments of %s, %lld numbers, OK to refreshed view %.1f ms\n"
                "RESULT phase=segments count=%lld ok_to_view_ms=%.1f\n",
                segments, qPrintable(city), count, refreshedAt - okAt, count, refreshedAt - okAt);
    return count == segments * 10000LL ? 0 : 1;
}

int runWindow(TimedApplication& app, long long expected, const QString& path)
{
    const QString sourceLead = QStringLiteral("当前原始号码共计");
    const QString destinationLead = QStringLiteral("当前目标号码共计");

    Tessary window(nullptr, QUrl(QStringLiteral("about:blank")));
    window.setSegmentData(SegmentDatabase::databasePath(), SegmentDatabase::outlinePath());
    TessaryClass& form = window.form();
    window.show();
    settle(300);
    // What the process holds before any number: the baseline of the memory per number.
    const double baselineMb = residentMegabytes();

    std::vector<double> ticks;
    ticks.reserve(1 << 20);
    QTimer heartbeat;
    heartbeat.setTimerType(Qt::PreciseTimer);
    QObject::connect(&heartbeat, &QTimer::timeout, [&] { ticks.push_back(app.now()); });
    heartbeat.start(5);
    settle(100);

    // A worker's last act is to delete itself on the GUI thread; only then is the click over.
    const auto atRest = [&] { return !window.lastWorker() && form.progressBar->value() == 100; };
    const auto modelChanged = [](const QTableView* view, const QAbstractItemModel* before) {
        return [view, before] { return view->model() != before; };
    };

    // The "导入文件" button with the file already chosen.
    const QAbstractItemModel* sourceModel = form.tableView->model();
    Phase phase = runPhase(
        app, window, ticks,
        [&] {
            FileDialog::setNextFileName(path);
            window.importNum(false);
        },
        modelChanged(form.tableView, sourceModel), atRest);
    if (phase.timedOut) {
        std::fprintf(stderr, "import did not finish\n");
        return 1;
    }
    long long count = labelCount(form.label, sourceLead);
    report("import", phase, count, expected);
    if (count != expected)
        return 1;
    settle(200);

    // 号码统计 of the imported list, unsorted and with its repeats: the click to the figures in
    // the statistics window (charts and tables filled), then to the window at rest.
    form.radioButton->setChecked(true);
    const double beforeStatsMb = residentMegabytes();
    phase = runPhase(
        app, window, ticks, [&] { window.onStatistics(); },
        [&] { return window.statsWindow() && window.statsWindow()->stats().total == expected; },
        atRest);
    if (phase.timedOut) {
        std::fprintf(stderr, "statistics did not finish\n");
        return 1;
    }
    const ListStats& figures = window.statsWindow()->stats();
    report("stats", phase, figures.total, expected);
    std::printf("  distinct %lld, repeated %lld, %zu provinces, %zu blocks; %.1f MB held above "
                "the list before\n",
                static_cast<long long>(figures.distinct), static_cast<long long>(figures.repeated),
                figures.provinces.size(), figures.blocks.size(),
                residentMegabytes() - beforeStatsMb);
    form.radioButton_2->setChecked(true);
    window.statsWindow()->close();
    settle(200);

    sourceModel = form.tableView->model();
    phase = runPhase(
        app, window, ticks, [&] { window.onSortSNum(); }, modelChanged(form.tableView, sourceModel),
        atRest);
    if (phase.timedOut) {
        std::fprintf(stderr, "sort did not finish\n");
        return 1;
    }
    report("sort", phase, labelCount(form.label, sourceLead), expected);
    settle(200);

    // Moving everything across is synchronous: both views are rebuilt inside the slot.
    const QAbstractItemModel* destinationModel = form.tableView2->model();
    phase = runPhase(
        app, window, ticks, [&] { window.moveS2DAll(); },
        modelChanged(form.tableView2, destinationModel), [] { return true; });
    count = labelCount(form.label_2, destinationLead);
    report("move-all", phase, count, expected);
    settle(200);
    if (count != expected)
        return 1;

    // Both lists full: the file imported again into the emptied source list.
    sourceModel = form.tableView->model();
    phase = runPhase(
        app, window, ticks,
        [&] {
            FileDialog::setNextFileName(path);
            window.importNum(false);
        },
        modelChanged(form.tableView, sourceModel), atRest);
    count = labelCount(form.label, sourceLead);
    report("import-again", phase, count, expected);
    settle(500);
    const double heldMb = residentMegabytes() - baselineMb;
    const double perNumber = heldMb * 1048576.0 / double(2 * expected);
    std::printf("both lists held: %lld numbers, %.1f MB above the empty window, %.1f bytes per "
                "number\nRESULT phase=held numbers=%lld held_mb=%.1f bytes_per_number=%.1f\n",
                2 * expected, heldMb, perNumber, 2 * expected, heldMb, perNumber);
    if (count != expected)
        return 1;

    // "清空号码" by mistake, then Ctrl+Z and Ctrl+Shift+Z, with both lists full: click to the
    // refreshed views. Undo and redo run behind anything queued, here at once.
    sourceModel = form.tableView->model();
    phase = runPhase(
        app, window, ticks, [&] { window.onClearSNum(); },
        modelChanged(form.tableView, sourceModel), [] { return true; });
    report("clear", phase, labelCount(form.label, sourceLead), 0);
    settle(200);
    sourceModel = form.tableView->model();
    // When the history's memory cap dropped the step, the label says so and nothing redraws.
    const auto undoRefused = [&] {
        return form.label->text().startsWith(QStringLiteral("无法撤销"));
    };
    const auto sourceChanged = modelChanged(form.tableView, sourceModel);
    phase = runPhase(
        app, window, ticks, [&] { window.undo(); },
        [&] { return sourceChanged() || undoRefused(); }, [] { return true; });
    // The count label says what was undone for a moment; the list itself is the check.
    count = window.lists().size(NumberLists::Which::Source);
    report("undo", phase, count, expected);
    settle(200);
    if (count != expected) {
        // A miss is reported and the run goes on: the segments phase does not depend on it.
        std::printf("undo: MISSED, the source list has %lld numbers, %lld expected; the window "
                    "said \"%s\"\n",
                    count, expected, qPrintable(form.label->text()));
        settle(3200);
    } else {
        sourceModel = form.tableView->model();
        phase = runPhase(
            app, window, ticks, [&] { window.redo(); }, modelChanged(form.tableView, sourceModel),
            [] { return true; });
        report("redo", phase, window.lists().size(NumberLists::Which::Source), 0);
        settle(200);
    }
    const int segments = importSegments(app, window);
    return count != expected ? 1 : segments;
}

int usage()
{
    std::fprintf(stderr, "usage: bench_window generate N FILE\n"
                         "       bench_window import N FILE   (QT_QPA_PLATFORM=offscreen)\n");
    return 2;
}

bool readCount(const char* text, long long& count)
{
    bool ok = false;
    count = QString::fromLocal8Bit(text).toLongLong(&ok);
    return ok && count >= 0;
}

} // namespace

int main(int argc, char** argv)
{
    long long count = 0;
    if (argc != 4 || !readCount(argv[2], count))
        return usage();
    const QString path = QString::fromLocal8Bit(argv[3]);

    // The same file bench_listops generates; no window needed for it.
    if (std::strcmp(argv[1], "generate") == 0) {
        if (!BenchInput::writeNumberLines(count, path, 10))
            return 1;
        std::printf("wrote %lld numbers, one per line, about 10%% repeated, to %s\n", count,
                    qPrintable(path));
        return 0;
    }
    if (std::strcmp(argv[1], "import") != 0)
        return usage();
    TimedApplication app(argc, argv);
    return runWindow(app, count, path);
}
