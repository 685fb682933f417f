/*
 * Tests the worker thread, its progress ticker and the request dispatch against one shared pair of
 * number lists. `init` seeds the source and destination lists before each test. `runWorker` then
 * starts a `NumProcessThread` on a `Request` map and a working list, waits for it, and delivers
 * its queued signals into a `Recorder`. The checks cover the announced reflash type, the progress
 * sequence (ticker values, then a single 100) and which list received the write-back. `FifoFeed`
 * keeps an import blocked on a FIFO so the ticker can be observed mid-request, and a concurrent
 * test checks that parallel write-backs lose nothing.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>

#include <QTemporaryDir>
#include <QtTest>

#include "CreateProcessThread.h"
#include "Dispatch.h"
#include "FileHelpers.h"
#include "NumProcessThread.h"
#include "NumberLists.h"

// Collects what a worker announces, delivered queued in the test's thread like in the window.
class Recorder : public QObject
{
    Q_OBJECT
public:
    // Progress values in arrival order; the tests expect a final 100 preceded by the ticker
    // sequence.
    QList<int> progress;
    QList<int> reflashes;
    QStringList files;

public slots:
    void onProgress(int nPos) { progress.append(nPos); }
    void reflash(int nType) { reflashes.append(nType); }
    void fileWritten(const QString& file) { files.append(file); }
};

// The writing end of a FIFO that a worker's import reads: the import cannot finish before the
// test has written and closed, so the request lasts exactly as long as the test needs.
class FifoFeed
{
public:
    // `encodeName` turns the path into local file-name bytes for the POSIX calls below.
    explicit FifoFeed(const QString& path) : m_path(QFile::encodeName(path)) {}
    ~FifoFeed() { close(); }
    FifoFeed(const FifoFeed&) = delete;
    FifoFeed& operator=(const FifoFeed&) = delete;

    // Fails if the path already exists; mode 0600 leaves the FIFO to its owner.
    bool make() { return ::mkfifo(m_path.constData(), 0600) == 0; }

    // Opening to write without blocking succeeds only once a reader holds the FIFO open.
    bool readerPresent()
    {
        // Once a descriptor is obtained it is kept, so repeated polling opens at most one write
        // end; with no reader yet, the non-blocking open fails and `m_fd` stays -1.
        if (m_fd < 0)
            m_fd = ::open(m_path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        return m_fd >= 0;
    }

    bool writeAll(const QByteArray& bytes)
    {
        // Clearing the file status flags drops `O_NONBLOCK`, so writes wait for the reader to
        // drain the pipe instead of failing when it fills.
        if (m_fd < 0 || ::fcntl(m_fd, F_SETFL, 0) != 0)
            return false;
        for (qsizetype done = 0; done < bytes.size();) {
            const ssize_t n = ::write(m_fd, bytes.constData() + done, size_t(bytes.size() - done));
            // An interrupted write is retried from the same offset; any other error gives up.
            if (n < 0 && errno != EINTR)
                return false;
            // A negative `n` reaches here only on `EINTR`, which must not move the offset.
            done += n > 0 ? n : 0;
        }
        return true;
    }

    // The reader then sees the end of the file. A reader still waiting in open() is let through
    // too (opening both ends never blocks), so a failed test does not leave the worker hanging.
    void close()
    {
        if (m_fd < 0)
            m_fd = ::open(m_path.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    const QByteArray m_path;
    // -1 means no write end is held.
    int m_fd = -1;
};

class TestWorker : public QObject
{
    Q_OBJECT

private:
    using Which = NumberLists::Which;
    // Shared by every worker a test starts; `init` resets both lists before each test.
    NumberLists m_lists;
    NumberList currentSource() const { return m_lists.snapshot(Which::Source); }
    NumberList currentDestination() const { return m_lists.snapshot(Which::Destination); }

    // Starts a worker for request on list, waits for it, and delivers its queued signals.
    void runWorker(const Request& request, const NumberList& list, Recorder& recorder,
                   int tickMs = 200)
    {
        // `tickMs` is the ticker interval the worker uses while the request runs.
        NumProcessThread worker(request, &m_lists, tickMs);
        connect(&worker, &NumProcessThread::setProcess, &recorder, &Recorder::onProgress);
        connect(&worker, qOverload<int>(&NumProcessThread::reflash), &recorder, &Recorder::reflash);
        connect(&worker, qOverload<const QString&>(&NumProcessThread::reflash), &recorder,
                &Recorder::fileWritten);
        QSignalSpy finished(&worker, &QThread::finished);
        // Which list receives this working list afterwards depends on the request's reflash value
        // (1 source, 2 destination, per the data rows).
        worker.setList(list);
        worker.start();
        QVERIFY(worker.wait(30000));
        // The signals were queued to this thread, so they are delivered here, before any checks
        // read the recorder.
        QCoreApplication::processEvents();
        QCOMPARE(finished.count(), 1);
    }

    // The ticker's sequence: 0..98, then 89..98 over and over.
    static bool followsTicker(const QList<int>& values)
    {
        // Trace: after 98, expected becomes 99 and is reset to 89 for the next value, giving 97,
        // 98, 89, 90.
        int expected = 0;
        for (int v : values) {
            if (expected == 99)
                expected = 89;
            if (v != expected)
                return false;
            ++expected;
        }
        return true;
    }

private slots:
    void init()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
        m_lists.replace(Which::Source, NumberList{"13800138000"});
        m_lists.replace(Which::Destination, NumberList{"13900139000"});
    }

    void tickerSequence();
    void tickerStopsPromptly();
    void completion_data();
    void completion();
    void importAppendsToSource_data();
    void importAppendsToSource();
    void exportAllWritesFileAndWritesBack();
    void longRequestShowsTickerThenHundred();
    void concurrentImportsAllLand();
    void dispatchWithoutWindow();
};

void TestWorker::tickerSequence()
{
    // A 1 ms interval yields the 130 values quickly.
    CreateProcessThread ticker(1);
    std::mutex mutex;
    QList<int> values;
    connect(
        &ticker, &CreateProcessThread::setProcess, &ticker,
        [&](int v) {
            std::lock_guard<std::mutex> lock(mutex);
            values.append(v);
        },
        Qt::DirectConnection);
    ticker.start();
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            std::lock_guard<std::mutex> lock(mutex);
            // 130 values cover 0..98 (99 values) plus three full 89..98 cycles.
            return values.size() >= 130;
        }(),
        20000);
    ticker.stop();
    QVERIFY(ticker.wait(5000));
    std::lock_guard<std::mutex> lock(mutex);
    QVERIFY(followsTicker(values));
    QCOMPARE(values.mid(0, 3), (QList<int>{0, 1, 2}));
    // Indices 97 and 98 hold the top of the first run, then the sequence wraps to 89.
    QCOMPARE(values.mid(97, 4), (QList<int>{97, 98, 89, 90}));
}

void TestWorker::tickerStopsPromptly()
{
    // Stopping wakes a sleeping ticker: no wait for the rest of its interval.
    CreateProcessThread ticker(60000);
    // Atomic because the lambda runs in the ticker's thread.
    std::atomic<int> ticks{0};
    connect(
        &ticker, &CreateProcessThread::setProcess, &ticker, [&](int) { ++ticks; },
        Qt::DirectConnection);
    ticker.start();
    // The first value arrives immediately on start, before the 60 s sleep.
    QTRY_COMPARE(ticks.load(), 1);
    QElapsedTimer timer;
    timer.start();
    ticker.stop();
    QVERIFY(ticker.wait(5000));
    // Stop must interrupt the sleep, or the wait would run out after 5 s.
    QVERIFY(timer.elapsed() < 5000);
    QCOMPARE(ticks.load(), 1);
}

void TestWorker::completion_data()
{
    QTest::addColumn<QString>("funName");
    QTest::addColumn<QString>("reflash");
    QTest::addColumn<int>("announced");
    QTest::addColumn<QStringList>("source");
    QTest::addColumn<QStringList>("destination");
    const QStringList working{"15000000000", "15000000001"};
    const QStringList source{"13800138000"};
    const QStringList destination{"13900139000"};
    // An unknown operation runs nothing, but the working list is still written back.
    QTest::newRow("unknown, reflash 1") << "noSuchOperation"
                                        << "1" << 1 << working << destination;
    // With reflash 2 the working list replaces the destination instead.
    QTest::newRow("unknown, reflash 2") << "noSuchOperation"
                                        << "2" << 2 << source << working;
    // "exportall" with reflash 0: nothing is announced beyond 0 and neither list changes.
    QTest::newRow("names are case-sensitive") << "exportall"
                                              << "0" << 0 << source << destination;
    QTest::newRow("no FunName") << ""
                                << "2" << 2 << source << working;
    // A missing or non-numeric reflash is announced as 0 and no write-back happens.
    QTest::newRow("no reflash key") << "noSuchOperation" << QString() << 0 << source << destination;
    QTest::newRow("reflash not a number") << "noSuchOperation"
                                          << "x" << 0 << source << destination;
}

void TestWorker::completion()
{
    QFETCH(QString, funName);
    QFETCH(QString, reflash);
    QFETCH(int, announced);
    QFETCH(QStringList, source);
    QFETCH(QStringList, destination);
    Request request;
    // An empty name in the row means the key is left out of the request.
    if (!funName.isEmpty())
        request.insert("FunName", funName);
    // A null `QString` marks "no reflash key", as distinct from an empty value.
    if (!reflash.isNull())
        request.insert("reflash", reflash);
    Recorder recorder;
    runWorker(request, NumberList{"15000000000", "15000000001"}, recorder);
    QCOMPARE(recorder.reflashes, QList<int>{announced});
    QVERIFY(!recorder.progress.isEmpty());
    QCOMPARE(recorder.progress.last(), 100);
    // Everything before the final 100 must follow the ticker sequence.
    QVERIFY(followsTicker(recorder.progress.mid(0, recorder.progress.size() - 1)));
    QCOMPARE(currentSource(), source);
    QCOMPARE(currentDestination(), destination);
}

void TestWorker::importAppendsToSource_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("bPickup");
    QTest::addColumn<QStringList>("source");
    QTest::newRow("whole lines") << "13700137000\r\n13600136000\r\n"
                                 << "false"
                                 << QStringList{"13800138000", "13700137000", "13600136000"};
    // With `bPickup` true, the number is extracted from the surrounding text.
    QTest::newRow("extraction") << "a13700137000b"
                                << "true" << QStringList{"13800138000", "13700137000"};
    QTest::newRow("no numbers") << "abc"
                                << "true" << QStringList{"13800138000"};
    // Lines ending in LF alone add nothing to the source.
    QTest::newRow("LF only") << "13700137000\n13600136000\n"
                             << "false" << QStringList{"13800138000"};
}

void TestWorker::importAppendsToSource()
{
    QFETCH(QString, text);
    QFETCH(QString, bPickup);
    QFETCH(QStringList, source);
    Request request{
        {"FunName", "importNum"}, {"strString", text}, {"bPickup", bPickup}, {"reflash", "1"}};
    Recorder recorder;
    // The working list is empty; the imported numbers are appended to the shared source list.
    runWorker(request, NumberList(), recorder);
    QCOMPARE(currentSource(), source);
    QCOMPARE(currentDestination(), QStringList{"13900139000"});
    QCOMPARE(recorder.reflashes, QList<int>{1});
    QCOMPARE(recorder.progress.last(), 100);
}

void TestWorker::exportAllWritesFileAndWritesBack()
{
    QTemporaryDir dir;
    const NumberList numbers{"13900139000", "18612345678"};
    m_lists.replace(Which::Destination, numbers);
    // The written file name is the `Path` prefix plus a suffix carrying the count, here 2.
    Request request{{"FunName", "ExportAll"}, {"Path", dir.path() + "/all"}, {"reflash", "2"}};
    Recorder recorder;
    runWorker(request, numbers, recorder);
    QByteArray bytes;
    QVERIFY(FileHelpers::readWholeFile(dir.path() + QStringLiteral("/all_2条.txt"), bytes));
    QCOMPARE(bytes, QByteArray("13900139000\r\n18612345678\r\n"));
    QCOMPARE(currentDestination(), numbers);
    QCOMPARE(recorder.reflashes, QList<int>{2});
}

void TestWorker::longRequestShowsTickerThenHundred()
{
    // The import reads a FIFO that is written only after two ticks have arrived, so the request
    // outlasts them however the threads are scheduled: ticks in order, and 100 strictly last.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("numbers.fifo"));
    FifoFeed feed(path);
    QVERIFY(feed.make());
    // Enough bytes that the write cannot finish unless the worker keeps reading.
    const int count = 20000;
    QByteArray numbers;
    for (int i = 0; i < count; ++i)
        numbers += QByteArray::number(13000000000LL + i) + "\r\n";

    Request request{
        {"FunName", "importNum"}, {"Path", path}, {"bPickup", "false"}, {"reflash", "1"}};
    // A 1 ms tick makes two ticks arrive while the import is still blocked on the FIFO.
    NumProcessThread worker(request, &m_lists, 1);
    Recorder recorder;
    connect(&worker, &NumProcessThread::setProcess, &recorder, &Recorder::onProgress);
    connect(&worker, qOverload<int>(&NumProcessThread::reflash), &recorder, &Recorder::reflash);
    QSignalSpy finished(&worker, &QThread::finished);
    worker.start();

    // No early return while the worker runs: it is released whatever happens here.
    const bool held = QTest::qWaitFor(
        [&] { return recorder.progress.size() >= 2 && feed.readerPresent(); }, 30000);
    // The feed is written only when both conditions held; otherwise closing alone releases the
    // reader.
    const bool written = held && feed.writeAll(numbers);
    // Closing before waiting gives the reader end-of-file; without it the worker could not finish.
    feed.close();
    QVERIFY(worker.wait(30000));
    QCoreApplication::processEvents();
    QVERIFY2(held, "the import did not wait on the FIFO through two ticks");
    QVERIFY(written);
    QCOMPARE(finished.count(), 1);

    // One seeded number plus the 20000 imported ones.
    QCOMPARE(currentSource().size(), 1 + count);
    // 13000000000 + 19999, the last line written.
    QCOMPARE(currentSource().last(), QStringLiteral("13000019999"));
    QCOMPARE(recorder.reflashes, QList<int>{1});
    QCOMPARE(recorder.progress.last(), 100);
    // Exactly one 100, so it cannot also appear mid-run.
    QCOMPARE(recorder.progress.count(100), 1);
    QVERIFY(recorder.progress.size() > 2);
    QCOMPARE(recorder.progress.mid(0, 2), (QList<int>{0, 1}));
    QVERIFY(followsTicker(recorder.progress.mid(0, recorder.progress.size() - 1)));
}

void TestWorker::concurrentImportsAllLand()
{
    // Several imports at once, each reading the source list at write-back time: none is lost.
    const int workers = 8;
    const int perWorker = 2000;
    std::vector<std::unique_ptr<NumProcessThread>> running;
    for (int w = 0; w < workers; ++w) {
        QString text;
        for (int i = 0; i < perWorker; ++i)
            text += QStringLiteral("13%1%2\r\n").arg(w).arg(i, 8, 10, QLatin1Char('0'));
        Request request{
            {"FunName", "importNum"}, {"strString", text}, {"bPickup", "false"}, {"reflash", "1"}};
        // No recorder is connected; only the final list contents are checked.
        running.push_back(std::make_unique<NumProcessThread>(request, &m_lists, 1));
        running.back()->start();
    }
    for (auto& worker : running)
        QVERIFY(worker->wait(30000));
    // If any write-back had overwritten a concurrent one, numbers would be missing here.
    QCOMPARE(currentSource().size(), 1 + workers * perWorker);
    QCOMPARE(currentSource().first(), QStringLiteral("13800138000"));
    // Equal set size also rules out duplicated numbers.
    QCOMPARE(QSet<QString>(currentSource().begin(), currentSource().end()).size(),
             1 + workers * perWorker);
}

void TestWorker::dispatchWithoutWindow()
{
    NumberList working;
    // With a null third argument, the import goes straight into the given working list rather than
    // into `m_lists`.
    Dispatch::run(Request{{"FunName", "importNum"}, {"strString", "13800138000"}}, working,
                  nullptr);
    QCOMPARE(working, QStringList{"13800138000"});
    // Operation names are case-sensitive.
    QVERIFY(WorkRequest::fromMap({{"FunName", "importNum"}}).operation ==
            WorkRequest::Operation::Import);
    // The capitalised name maps to no operation.
    QVERIFY(WorkRequest::fromMap({{"FunName", "ImportNum"}}).operation ==
            WorkRequest::Operation::None);
}

QTEST_GUILESS_MAIN(TestWorker)
#include "test_worker.moc"
