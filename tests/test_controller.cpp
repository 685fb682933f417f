#include <chrono>
#include <thread>

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "FileHelpers.h"
#include "HeldPipe.h"
#include "WorkbenchController.h"

// The workbench's list work, driven without a window.
class TestController : public QObject
{
    Q_OBJECT

private:
    using Which = NumberLists::Which;
    using Operation = WorkRequest::Operation;
    QTemporaryDir m_dir;

    QString path(const QString& name) const { return m_dir.filePath(name); }

    static void settle(WorkbenchController& controller)
    {
        QTRY_VERIFY_WITH_TIMEOUT(!controller.isBusy(), 30000);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(FileHelpers::writeWholeFile(path("main.txt"), "13800138000\r\n13900139000\r\n"));
        QVERIFY(FileHelpers::writeWholeFile(path("aux.txt"), "13800138000\r\n"));
    }

    void compareWaitsItsTurn();
    void quittingAbandonsQueuedCompare();
    void undoOfADroppedStepSaysSo();
    void importFilesNamesTheUnreadable();
    void planAndDatabaseComeFromTheCaller();
};

void TestController::compareWaitsItsTurn()
{
    // A long import runs; two compares and a sort are asked for behind it. Nothing of theirs
    // starts before the import is over, then they run one after another, in order.
    WorkbenchController controller;
    QSignalSpy written(&controller, &WorkbenchController::fileWritten);
    HeldPipe pipe(path("slow-import"));
    controller.submit(WorkRequest::importFile(pipe.path, false));
    const QString out = path("compared");
    for (int i = 0; i < 2; ++i)
        controller.submit(
            WorkRequest::compare(Operation::Compare2, path("main.txt"), path("aux.txt"), out));
    controller.submit(WorkRequest::onList(Operation::Sort, Which::Source));
    QTest::qWait(300);
    QVERIFY(controller.isBusy());
    QVERIFY(!QFileInfo::exists(out));

    pipe.finish("13700137000\r\n13600136000\r\n");
    settle(controller);
    const QStringList twice{out + "/main-相同号码文件.txt", out + "/main-不同号码文件.txt"};
    QStringList files;
    for (const QList<QVariant>& args : written)
        files << args.at(0).toString();
    QCOMPARE(files, twice + twice);
    // The sort ran last, on the imported numbers.
    QCOMPARE(controller.lists().snapshot(Which::Source),
             (QStringList{"13600136000", "13700137000"}));
}

void TestController::quittingAbandonsQueuedCompare()
{
    const QString out = path("abandoned");
    HeldPipe pipe(path("held-import"));
    std::thread closer;
    {
        WorkbenchController controller;
        controller.submit(WorkRequest::importFile(pipe.path, false));
        controller.submit(WorkRequest::merge({path("main.txt"), path("aux.txt")}, out));
        QTest::qWait(100);
        // The running import ends once its read returns (the destructor waits for it, so the
        // pipe is closed from another thread); the merge behind it never starts.
        closer = std::thread([&pipe] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            pipe.finish(QByteArray());
        });
    }
    closer.join();
    QVERIFY(!QFileInfo::exists(out));
}

void TestController::undoOfADroppedStepSaysSo()
{
    WorkbenchController controller;
    QSignalSpy steps(&controller, &WorkbenchController::stepTaken);
    // Nothing to undo yet: nothing happens and nothing is said.
    controller.undo();
    QCOMPARE(steps.count(), 0);

    // More changes than the history keeps: the oldest are dropped.
    for (int i = 0; i < 60; ++i)
        controller.appendToSource(
            NumberList{QStringLiteral("1380000%1").arg(i, 4, 10, QChar('0'))});
    for (int i = 0; i < 60; ++i)
        controller.undo();
    settle(controller);
    QVERIFY(controller.count(Which::Source) > 0);
    const QList<QVariant> last = steps.last();
    QVERIFY2(last.at(0).toString().startsWith(QStringLiteral("无法撤销")),
             qPrintable(last.at(0).toString()));
    QCOMPARE(steps.at(0).at(0).toString(), QStringLiteral("已撤销：60 → 59个号码"));
}

void TestController::importFilesNamesTheUnreadable()
{
    WorkbenchController controller;
    const QString missing = path("missing.txt");
    const QString folder = m_dir.path();
    QCOMPARE(controller.importFiles({missing, path("main.txt"), folder, path("aux.txt")}),
             (QStringList{missing, folder}));
    settle(controller);
    QCOMPARE(controller.lists().snapshot(Which::Source),
             (QStringList{"13800138000", "13900139000", "13800138000"}));
    QVERIFY(!controller.importFile(folder, true));
    QVERIFY(!controller.isBusy());
}

void TestController::planAndDatabaseComeFromTheCaller()
{
    // The plan is asked for at each request, not read from a file of the engine's.
    WorkbenchController controller;
    Plan plan = Plan::Classic;
    controller.setPlanSource([&plan] { return plan; });
    controller.extractText(QStringLiteral("19212345678 13812345678"));
    plan = Plan::Current;
    controller.extractText(QStringLiteral("19212345678"));
    settle(controller);
    QCOMPARE(controller.lists().snapshot(Which::Source),
             (QStringList{"13812345678", "19212345678"}));

    // Export by area reads the database it is given, and none when none is given.
    QStringList errors;
    connect(&controller, &WorkbenchController::error, this,
            [&errors](const QString& text) { errors << text; });
    controller.submit(
        WorkRequest::exportList(Operation::ExportByArea, Which::Source, path("area")));
    settle(controller);
    QCOMPARE(errors, QStringList{QStringLiteral("数据库连接失败！")});
    QVERIFY(QDir(m_dir.path()).entryList({"area*"}).isEmpty());
}

QTEST_GUILESS_MAIN(TestController)
#include "test_controller.moc"
