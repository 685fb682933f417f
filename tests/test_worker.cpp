#include <atomic>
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
    QList<int> progress;
    QList<int> reflashes;
    QStringList files;

public slots:
    void onProgress(int nPos) { progress.append(nPos); }
    void reflash(int nType) { reflashes.append(nType); }
    void fileWritten(const QString& file) { files.append(file); }
};

class TestWorker : public QObject
{
    Q_OBJECT

private:
    using Which = NumberLists::Which;
    NumberLists m_lists;
    NumberList currentSource() const { return m_lists.snapshot(Which::Source); }
    NumberList currentDestination() const { return m_lists.snapshot(Which::Destination); }

    // Starts a worker for request on list, waits for it, and delivers its queued signals.
    void runWorker(const Request& request, const NumberList& list, Recorder& recorder,
                   int tickMs = 200)
    {
        NumProcessThread worker(request, tickMs);
        connect(&worker, &NumProcessThread::setProcess, &recorder, &Recorder::onProgress);
        connect(&worker, qOverload<int>(&NumProcessThread::reflash), &recorder, &Recorder::reflash);
        connect(&worker, qOverload<const QString&>(&NumProcessThread::reflash), &recorder,
                &Recorder::fileWritten);
        QSignalSpy finished(&worker, &QThread::finished);
        worker.setList(list);
        worker.start();
        QVERIFY(worker.wait(30000));
        QCoreApplication::processEvents();
        QCOMPARE(finished.count(), 1);
    }

    // The ticker's sequence: 0..98, then 89..98 over and over.
    static bool followsTicker(const QList<int>& values)
    {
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
        NumberLists::setWorkbench(&m_lists);
        m_lists.replace(Which::Source, NumberList{"13800138000"});
        m_lists.replace(Which::Destination, NumberList{"13900139000"});
    }
    void cleanup() { NumberLists::setWorkbench(nullptr); }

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
            return values.size() >= 130;
        }(),
        20000);
    ticker.stop();
    QVERIFY(ticker.wait(5000));
    std::lock_guard<std::mutex> lock(mutex);
    QVERIFY(followsTicker(values));
    QCOMPARE(values.mid(0, 3), (QList<int>{0, 1, 2}));
    QCOMPARE(values.mid(97, 4), (QList<int>{97, 98, 89, 90}));
}

void TestWorker::tickerStopsPromptly()
{
    // Stopping wakes a sleeping ticker: no wait for the rest of its interval.
    CreateProcessThread ticker(60000);
    std::atomic<int> ticks{0};
    connect(
        &ticker, &CreateProcessThread::setProcess, &ticker, [&](int) { ++ticks; },
        Qt::DirectConnection);
    ticker.start();
    QTRY_COMPARE(ticks.load(), 1);
    QElapsedTimer timer;
    timer.start();
    ticker.stop();
    QVERIFY(ticker.wait(5000));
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
    QTest::newRow("unknown, reflash 2") << "noSuchOperation"
                                        << "2" << 2 << source << working;
    QTest::newRow("names are case-sensitive") << "exportall"
                                              << "0" << 0 << source << destination;
    QTest::newRow("no FunName") << ""
                                << "2" << 2 << source << working;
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
    if (!funName.isEmpty())
        request.insert("FunName", funName);
    if (!reflash.isNull())
        request.insert("reflash", reflash);
    Recorder recorder;
    runWorker(request, NumberList{"15000000000", "15000000001"}, recorder);
    QCOMPARE(recorder.reflashes, QList<int>{announced});
    QVERIFY(!recorder.progress.isEmpty());
    QCOMPARE(recorder.progress.last(), 100);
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
    QTest::newRow("extraction") << "a13700137000b"
                                << "true" << QStringList{"13800138000", "13700137000"};
    QTest::newRow("no numbers") << "abc"
                                << "true" << QStringList{"13800138000"};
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
    // A large extraction with a fast ticker: many ticks, in order, and 100 strictly last.
    QString text;
    for (int i = 0; i < 400000; ++i)
        text += QStringLiteral("号码13%1，").arg(i, 9, 10, QLatin1Char('0'));
    Request request{
        {"FunName", "importNum"}, {"strString", text}, {"bPickup", "true"}, {"reflash", "1"}};
    Recorder recorder;
    runWorker(request, NumberList(), recorder, 1);
    QCOMPARE(currentSource().size(), 400001);
    QCOMPARE(recorder.progress.last(), 100);
    QCOMPARE(recorder.progress.count(100), 1);
    QVERIFY(recorder.progress.size() > 2);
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
        running.push_back(std::make_unique<NumProcessThread>(request, 1));
        running.back()->start();
    }
    for (auto& worker : running)
        QVERIFY(worker->wait(30000));
    QCOMPARE(currentSource().size(), 1 + workers * perWorker);
    QCOMPARE(currentSource().first(), QStringLiteral("13800138000"));
    QCOMPARE(QSet<QString>(currentSource().begin(), currentSource().end()).size(),
             1 + workers * perWorker);
}

void TestWorker::dispatchWithoutWindow()
{
    NumberList working;
    Dispatch::run(Request{{"FunName", "importNum"}, {"strString", "13800138000"}}, working,
                  nullptr);
    QCOMPARE(working, QStringList{"13800138000"});
    QVERIFY(Dispatch::knows("importNum"));
    QVERIFY(!Dispatch::knows("ImportNum"));
}

QTEST_GUILESS_MAIN(TestWorker)
#include "test_worker.moc"
