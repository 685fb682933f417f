#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <Ice/Ice.h>

#include "ADUpdateThread.h"
#include "FileHelpers.h"
#include "Gbk.h"
#include "Log.h"
#include "UpgradeClient.h"

using Orvane::Utility::Log;
using Orvane::Utility::LogPtr;

namespace {

// An upgrade server inside the test whose answers a test sets: for the decisions the real
// server never gives ("NO", no "IsUpdate" at all, false).
class ScriptedUpdater : public UpgradeServer::Updater
{
public:
    bool answer = true;
    UpgradeServer::StringMap result;
    std::map<std::string, std::string> files;
    UpgradeServer::StringMap updateParams; // of the last "Update.xml" request

    bool readFile(const std::string& name, const UpgradeServer::StringMap& params,
                  std::string& content, UpgradeServer::StringMap& out, const Ice::Current&) override
    {
        if (name == "Update.xml")
            updateParams = params;
        {
            IceUtil::Monitor<IceUtil::Mutex>::Lock lock(m_monitor);
            if (!m_held.empty() && name == m_held) {
                m_holding = true;
                m_monitor.notifyAll();
                // Until the next release, even one that comes after a reset: a flag that reset
                // lowered again could leave this dispatch thread waiting for good, and the
                // server with it.
                const unsigned long long releases = m_releases;
                while (m_releases == releases)
                    m_monitor.wait();
            }
        }
        const auto file = files.find(name);
        if (file == files.end())
            return false;
        content = file->second;
        out = result;
        return answer;
    }
    bool writeFile(const std::string&, const UpgradeServer::StringMap&, const std::string&,
                   UpgradeServer::StringMap&, const Ice::Current&) override
    {
        return false;
    }

    // A request for this file is held, unanswered, until release().
    void hold(const std::string& name)
    {
        IceUtil::Monitor<IceUtil::Mutex>::Lock lock(m_monitor);
        m_held = name;
    }
    bool holding() const
    {
        IceUtil::Monitor<IceUtil::Mutex>::Lock lock(m_monitor);
        return m_holding;
    }
    void release()
    {
        IceUtil::Monitor<IceUtil::Mutex>::Lock lock(m_monitor);
        ++m_releases;
        m_monitor.notifyAll();
    }
    void reset()
    {
        release();
        IceUtil::Monitor<IceUtil::Mutex>::Lock lock(m_monitor);
        m_held.clear();
        m_holding = false;
    }

private:
    mutable IceUtil::Monitor<IceUtil::Mutex> m_monitor;
    std::string m_held;
    bool m_holding = false;
    unsigned long long m_releases = 0;
};
typedef IceUtil::Handle<ScriptedUpdater> ScriptedUpdaterPtr;

} // namespace

// The log, the upgrade client against the real tools/upgrade-server and a scripted one, and the
// whole start-up sequence with and without "config", with the server absent or silent.
class TestUpgrade : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_previousDir;
    QProcess m_server;
    int m_port = 0;
    Ice::CommunicatorPtr m_ice;
    Ice::ObjectAdapterPtr m_adapter;
    ScriptedUpdaterPtr m_scripted;
    UpgradeServer::UpdaterPrx m_scriptedPrx;
    int m_scriptedPort = 0;

    QString path(const QString& name) const { return m_dir.path() + "/" + name; }
    QString served(const QString& name) const { return path("served/" + name); }
    QString app(const QString& name) const { return path("app/" + name); }

    static void write(const QString& file, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(file).path());
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(f.write(bytes), qint64(bytes.size()));
    }
    static QByteArray read(const QString& file)
    {
        QByteArray bytes;
        FileHelpers::readWholeFile(file, bytes);
        return bytes;
    }
    // The log's lines, decoded, without their time stamps.
    static QStringList entries(const QString& file)
    {
        QStringList lines;
        for (const QString& line : Gbk::decode(read(file)).split('\n', Qt::SkipEmptyParts))
            lines << line.section('\t', 1);
        return lines;
    }

    UpgradeServer::UpdaterPrx realServer() const
    {
        return UpgradeServer::UpdaterPrx::uncheckedCast(m_ice->stringToProxy(
            "UpgradeService:default -h 127.0.0.1 -p " + std::to_string(m_port)));
    }

    // A thread over the test's folders, with short pauses.
    std::unique_ptr<ADUpdateThread> makeThread()
    {
        auto thread = std::make_unique<ADUpdateThread>();
        thread->setApplicationDir(path("app"));
        thread->setPassInterval(20);
        return thread;
    }
    // Runs the start-up sequence until the loop's first announcement, then stops it.
    QStringList runSequence(ADUpdateThread& thread, int announcements = 1)
    {
        // Queued to this thread; the receiver goes with this function, and with it whatever
        // announcement is still on its way.
        QStringList seen;
        QObject receiver;
        connect(&thread, &ADUpdateThread::setAD, &receiver,
                [&seen](const QString& text) { seen << text; });
        thread.start();
        if (!QTest::qWaitFor([&] { return seen.size() >= announcements; }, 20000))
            qWarning("only %d announcements arrived", int(seen.size()));
        thread.shutdown();
        return seen;
    }

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void levelFilter_data();
    void levelFilter();
    void lineFormatAndTrace();
    void lineBreaksStayInTheirLine();
    void unopenableLogFile();
    void announcementsAndDatabase();
    void serverRefusesNamesOutsideItsFolder();
    void updateDecision_data();
    void updateDecision();
    void oldUpgraderDeletedEvenWhenFetchFails();
    void upgraderStartedWithItsArgument();
    void sequenceWithConfig();
    void sequenceWithoutConfig();
    void noServerAddressNoCalls_data();
    void noServerAddressNoCalls();
    void clientWithoutProxyAsksNothing();
    void configWithoutUpgradeKeys();
    void silentServerDoesNotHoldTheThread();
    void shutdownEndsEveryStep_data();
    void shutdownEndsEveryStep();
    void garbageServerIsLoggedAndLeft();
    void fallbackAnnouncementFromSysIni();
};

void TestUpgrade::initTestCase()
{
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
    QVERIFY(m_dir.isValid());
    m_previousDir = QDir::currentPath();
    // The real server on a free port, over a folder the tests fill.
    QDir().mkpath(served(""));
    m_server.setProgram(QStringLiteral(UPGRADE_SERVER_PATH));
    m_server.setArguments({"--folder", served(""), "--port", "0", "--current-version", "1.1"});
    m_server.start();
    QVERIFY(m_server.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(m_server.canReadLine(), 10000);
    const QString ready = QString::fromLatin1(m_server.readLine()).trimmed();
    QVERIFY2(ready.startsWith("listening on 127.0.0.1:"), qPrintable(ready));
    m_port = ready.section(':', -1).toInt();

    // The scripted server in the test's own communicator.
    m_ice = Ice::initialize();
    m_adapter = m_ice->createObjectAdapterWithEndpoints("Scripted", "tcp -h 127.0.0.1 -p 0");
    m_scripted = new ScriptedUpdater;
    m_scriptedPrx = UpgradeServer::UpdaterPrx::uncheckedCast(
        m_adapter->add(m_scripted, Ice::stringToIdentity("UpgradeService")));
    m_adapter->activate();
    const Ice::IPEndpointInfoPtr endpoint =
        Ice::IPEndpointInfoPtr::dynamicCast(m_scriptedPrx->ice_getEndpoints().at(0)->getInfo());
    QVERIFY(endpoint);
    m_scriptedPort = endpoint->port;
}

void TestUpgrade::cleanupTestCase()
{
    m_ice->destroy();
    // It stops on SIGTERM and says so.
    m_server.terminate();
    QVERIFY(m_server.waitForFinished(5000));
    QCOMPARE(m_server.exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_server.exitCode(), 0);
    QDir::setCurrent(m_previousDir);
}

void TestUpgrade::init()
{
    QDir().mkpath(path("app"));
    QDir().mkpath(path("work"));
    QDir::setCurrent(path("work"));
    m_scripted->answer = true;
    m_scripted->result.clear();
    m_scripted->files.clear();
    m_scripted->reset();
}

void TestUpgrade::cleanup()
{
    // A request a failed test left held would stall the scripted server for the next ones.
    m_scripted->release();
    QDir::setCurrent(m_previousDir);
    QDir(path("app")).removeRecursively();
    QDir(path("work")).removeRecursively();
    for (const QString& name : QDir(served("")).entryList(QDir::Files))
        QFile::remove(served(name));
}

void TestUpgrade::levelFilter_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("category");
    QTest::addColumn<bool>("written");
    QTest::addRow("0: 1TRACE") << 0 << "1TRACE" << false;
    QTest::addRow("0: 9X") << 0 << "9X" << false;
    QTest::addRow("1: 1TRACE") << 1 << "1TRACE" << true;
    QTest::addRow("1: 5TRACE") << 1 << "5TRACE" << false;
    QTest::addRow("3: 1ERROR") << 3 << "1ERROR" << true;
    QTest::addRow("3: 3X") << 3 << "3X" << true;
    QTest::addRow("3: 5AUDIT") << 3 << "5AUDIT" << false;
    QTest::addRow("4: no digit") << 4 << "TRACE" << false;
    QTest::addRow("5: no digit") << 5 << "TRACE" << true;
    QTest::addRow("5: 9X") << 5 << "9X" << true;
    QTest::addRow("5: empty") << 5 << "" << false;
}

void TestUpgrade::levelFilter()
{
    QFETCH(int, level);
    QFETCH(QString, category);
    QFETCH(bool, written);
    LogPtr log = new Log(path("work/level.log").toStdString(), level);
    log->trace(category.toStdString(), "entry");
    QCOMPARE(entries(path("work/level.log")),
             written ? QStringList{category + "\tentry"} : QStringList{});
}

void TestUpgrade::lineFormatAndTrace()
{
    const std::string file = path("work/format.log").toStdString();
    {
        LogPtr first = new Log(file, 5);
        {
            Ice::Trace empty(first, "1TRACE");
        }
        {
            Ice::Trace entry(first, "1TRACE");
            entry << "port " << 12610;
        }
        first->print("p");
        first->warning("w");
        first->error("e");
    }
    // A second log on the same file appends behind the first.
    LogPtr second = new Log(file, 3);
    second->error("dropped at level 3");
    second->trace("2X", "second");
    const QString text = QString::fromLatin1(read(path("work/format.log")));
    const QStringList lines = text.split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 5);
    const QRegularExpression format(R"(^\d\d/\d\d/\d\d \d\d:\d\d:\d\d\.\d{3}\t\S+\t.*$)");
    for (const QString& line : lines)
        QVERIFY2(format.match(line).hasMatch(), qPrintable(line));
    QCOMPARE(entries(path("work/format.log")),
             (QStringList{"1TRACE\tport 12610", "5AUDIT\tp", "5WARNNING\tw", "5ERROR\te",
                          "2X\tsecond"}));
}

void TestUpgrade::lineBreaksStayInTheirLine()
{
    // Found by fuzzing: a category with a line break split its entry over two lines.
    QByteArray input;
    QVERIFY(FileHelpers::readWholeFile(QStringLiteral(TEST_DATA_DIR "/fuzz/log-line-break.txt"),
                                       input));
    const std::string text = input.toStdString();
    {
        LogPtr log = new Log(path("work/breaks.log").toStdString(), 5);
        log->trace(text.substr(0, 8), text);
        log->trace("5TRACE", "readFile:Update.xml [" + text + "]");
    }
    QCOMPARE(read(path("work/breaks.log")).count('\n'), 2);
}

void TestUpgrade::unopenableLogFile()
{
    LogPtr log = new Log(path("work/missing/folder/x.log").toStdString(), 5);
    log->trace("1TRACE", "lost");
    Ice::Trace entry(log, "1TRACE");
    entry << "lost too";
    QVERIFY(!QFileInfo::exists(path("work/missing")));
}

void TestUpgrade::announcementsAndDatabase()
{
    write(served("AD.dll"), Gbk::encode("第一条公告\r\n\r\n第二条公告\r\n"));
    // Every byte value, NUL included, as a database holds them.
    QByteArray database;
    for (int i = 0; i < 70000; ++i)
        database += char(i * 7 % 256);
    write(served("sms.db"), database);
    LogPtr log = new Log(path("work/download.log").toStdString(), 5);
    UpgradeClient client(realServer(), log, path("app"));
    QCOMPARE(client.readAnnouncements(), (QStringList{"第一条公告", "第二条公告"}));
    client.downloadSegmentDatabase();
    QCOMPARE(read(app("sms.db")), database);
    // Told in the log, and so is a database that cannot be stored (a folder in its place).
    QFile::remove(app("sms.db"));
    QDir().mkpath(app("sms.db"));
    client.downloadSegmentDatabase();
    QVERIFY(QFileInfo(app("sms.db")).isDir());
    QDir(app("sms.db")).removeRecursively();
    QCOMPARE(entries(path("work/download.log")).replaceInStrings(QRegularExpression("\\d+$"), "N"),
             (QStringList{"5TRACE\t下载号码库成功:" + app("sms.db") + " (70000字节)",
                          "1TRACE\t保存号码库失败:Error[" + app("sms.db") + "]N"}));

    // Nothing on the server, or an empty file: no database appears, and an old one stays.
    QFile::remove(app("sms.db"));
    QFile::remove(served("sms.db"));
    client.downloadSegmentDatabase();
    QVERIFY(!QFileInfo::exists(app("sms.db")));
    write(served("sms.db"), QByteArray());
    client.downloadSegmentDatabase();
    QVERIFY(!QFileInfo::exists(app("sms.db")));
    write(served("AD.dll"), QByteArray());
    QVERIFY(client.readAnnouncements().isEmpty());
}

void TestUpgrade::serverRefusesNamesOutsideItsFolder()
{
    write(path("secret.txt"), "secret");
    write(served("sub/inner.txt"), "inner");
    QVERIFY(QFile::link(path("secret.txt"), served("link.txt")));
    UpgradeServer::UpdaterPrx server = realServer();
    std::string content;
    UpgradeServer::StringMap result;
    for (const std::string& name :
         {std::string("../secret.txt"), path("secret.txt").toStdString(), std::string("link.txt"),
          std::string("sub/../../secret.txt"), std::string(""), std::string(".")}) {
        QVERIFY2(!server->readFile(name, {}, content, result), name.c_str());
        QVERIFY(content.empty());
    }
    QVERIFY(server->readFile("sub/inner.txt", {}, content, result));
    QCOMPARE(content, std::string("inner"));
    QVERIFY(!server->writeFile("AD.dll", {}, "x", result));
    QDir(served("sub")).removeRecursively();
}

void TestUpgrade::updateDecision_data()
{
    QTest::addColumn<bool>("scripted");
    QTest::addColumn<QByteArray>("sysIni");
    QTest::addColumn<QString>("isUpdate"); // scripted answer; "<absent>" for no value
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("due");
    const QByteArray v10("[SystemInfo]\r\nversion=1.0\r\n");
    const QByteArray v11("[SystemInfo]\r\nversion=1.1\r\n");
    const QByteArray v12("[SystemInfo]\r\nversion=1.10\r\n");
    QTest::addRow("server: older version") << false << v10 << "" << true << true;
    QTest::addRow("server: current version") << false << v11 << "" << true << false;
    QTest::addRow("server: newer version") << false << v12 << "" << true << false;
    QTest::addRow("server: no version") << false << QByteArray() << "" << true << true;
    QTest::addRow("no") << true << v10 << "no" << true << false;
    QTest::addRow("NO") << true << v10 << "NO" << true << true;
    QTest::addRow("yes") << true << v10 << "yes" << true << true;
    QTest::addRow("absent") << true << v10 << "<absent>" << true << true;
    QTest::addRow("answer false") << true << v10 << "yes" << false << false;
}

void TestUpgrade::updateDecision()
{
    QFETCH(bool, scripted);
    QFETCH(QByteArray, sysIni);
    QFETCH(QString, isUpdate);
    QFETCH(bool, answer);
    QFETCH(bool, due);
    if (!sysIni.isEmpty())
        write(app("sys.ini"), sysIni);
    write(served("Upgrade.exe"), "new upgrader");
    m_scripted->files = {{"Update.xml", "<Update/>"}, {"Upgrade.exe", "scripted upgrader"}};
    if (isUpdate != "<absent>")
        m_scripted->result["IsUpdate"] = isUpdate.toStdString();
    m_scripted->answer = answer;
    LogPtr log = new Log(path("work/upgrade.log").toStdString(), 5);
    UpgradeClient client(scripted ? m_scriptedPrx : realServer(), log, path("app"));
    QCOMPARE(client.checkForUpgrade(), due);
    // A due update fetched the new upgrader under its own name, and logged the decision.
    QCOMPARE(QFileInfo::exists(app("Upgrade.exe.update")), due);
    if (due) {
        const QStringList logged = entries(path("work/upgrade.log"));
        QVERIFY2(logged.value(0).startsWith("5TRACE\treadFile:Update.xml ["),
                 qPrintable(logged.value(0)));
        QCOMPARE(logged.value(1), "1TRACE\t保存自升级文件成功:" + app("Upgrade.exe.update"));
    }
    if (scripted)
        QCOMPARE(m_scripted->updateParams["Version"], std::string("1.0"));
}

void TestUpgrade::oldUpgraderDeletedEvenWhenFetchFails()
{
    write(app("Upgrade.exe.update"), "old");
    UpgradeClient client(realServer(), nullptr, path("app"));
    QVERIFY(!client.fetchUpgrader());
    QVERIFY(!QFileInfo::exists(app("Upgrade.exe.update")));
    // No server at all: also gone, and the failure logged.
    write(app("Upgrade.exe.update"), "old");
    LogPtr log = new Log(path("work/fetch.log").toStdString(), 5);
    UpgradeClient unreachable(UpgradeServer::UpdaterPrx::uncheckedCast(
                                  m_ice->stringToProxy("UpgradeService:default -h 127.0.0.1 -p 1")),
                              log, path("app"));
    QVERIFY(!unreachable.fetchUpgrader());
    QVERIFY(!QFileInfo::exists(app("Upgrade.exe.update")));
    QVERIFY(entries(path("work/fetch.log"))
                .value(0)
                .startsWith("1TRACE\t检测自升级失败！Upgrade.exeException:"));
}

void TestUpgrade::upgraderStartedWithItsArgument()
{
    write(app("Upgrade"), "#!/bin/sh\necho \"$@\" > args.txt\n");
    QFile::setPermissions(app("Upgrade"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    UpgradeClient client(realServer(), nullptr, path("app"));
    client.startUpgrader();
    // In the working directory, where popen.log is made.
    QTRY_COMPARE(read(path("work/args.txt")), QByteArray("WowgqjyUnielwr9907\n"));
    QVERIFY(QFileInfo::exists(path("work/popen.log")));
    // A missing upgrader fails silently.
    QFile::remove(app("Upgrade"));
    client.startUpgrader();
}

void TestUpgrade::sequenceWithConfig()
{
    write(served("AD.dll"), Gbk::encode("公告一\r\n公告二\r\n"));
    write(served("sms.db"), "database bytes");
    write(served("Upgrade.exe"), "#!/bin/sh\necho \"$@\" > upgraded.txt\n");
    write(app("sys.ini"), "[SystemInfo]\r\nversion=1.0\r\n");
    write(path("work/config"), "Velto.Log.File=services.log\nVelto.LogLevel=5\n"
                               "Velto.Upgrade.IP=127.0.0.1\nVelto.Upgrade.Port=" +
                                   QByteArray::number(m_port) + "\n");
    auto thread = makeThread();
    const QStringList seen = runSequence(*thread, 4);
    QVERIFY(thread->isFinished());
    const QString proxy = "UpgradeService:default -h 127.0.0.1 -p " + QString::number(m_port);
    QCOMPARE(QString::fromStdString(thread->proxyString()), proxy);
    // The download's notice, then the announcements in order, over and over.
    QCOMPARE(seen.mid(0, 4), (QStringList{"正在下载号码库,请稍候使用导入号段功能...", "公告一",
                                          "公告二", "公告一"}));
    QCOMPARE(read(app("sms.db")), QByteArray("database bytes"));
    QCOMPARE(read(app("Upgrade.exe.update")), read(served("Upgrade.exe")));
    QCOMPARE(entries(path("work/services.log")).mid(0, 4),
             (QStringList{"1TRACE\t连接升级服务器:" + proxy,
                          "5TRACE\t下载号码库成功:" + app("sms.db") + " (14字节)",
                          "5TRACE\treadFile:Update.xml [<Update><Version>1.1</Version></Update>]",
                          "1TRACE\t保存自升级文件成功:" + app("Upgrade.exe.update")}));
}

void TestUpgrade::sequenceWithoutConfig()
{
    auto thread = makeThread();
    runSequence(*thread);
    QVERIFY(thread->isFinished());
    QCOMPARE(thread->proxyString(), std::string("UpgradeService:default -h  -p "));
    QCOMPARE(thread->log()->level(), 5);
    const QStringList logged = entries(path("work/Velto.log"));
    // Without a proxy nothing is asked: one line says so, instead of a failure per step.
    QCOMPARE(logged, (QStringList{"1ERROR\t无法打开配置文件:FILE[Velto.config]",
                                  "1ERROR\t连接升级服务器出错:UpgradeService:default -h  -p ",
                                  "1TRACE\t没有升级服务器地址,不取公告、号码库和升级"}));
    QVERIFY(!QFileInfo::exists(app("sms.db")));
}

void TestUpgrade::noServerAddressNoCalls_data()
{
    QTest::addColumn<QByteArray>("config");
    QTest::addColumn<QString>("proxy");
    // An empty value is no row: Ice takes it as absent, and the default applies.
    QTest::addRow("host with a blank")
        << QByteArray("Velto.Upgrade.IP=no such host\n") << "default -h no such host -p 12610";
    QTest::addRow("port not a number")
        << QByteArray("Velto.Upgrade.Port=port\n") << "default -h 127.0.0.1 -p port";
    QTest::addRow("port out of range")
        << QByteArray("Velto.Upgrade.Port=70000\n") << "default -h 127.0.0.1 -p 70000";
}

void TestUpgrade::noServerAddressNoCalls()
{
    QFETCH(QByteArray, config);
    QFETCH(QString, proxy);
    write(path("work/config"), config);
    // The database is missing, and still no download is announced or tried.
    auto thread = makeThread();
    const QStringList seen = runSequence(*thread, 2);
    QCOMPARE(seen.mid(0, 2), (QStringList{"", ""}));
    QCOMPARE(entries(path("work/Velto.log")),
             (QStringList{"1ERROR\t连接升级服务器出错:UpgradeService:" + proxy,
                          "1TRACE\t没有升级服务器地址,不取公告、号码库和升级"}));
    QVERIFY(!QFileInfo::exists(app("sms.db")));
}

void TestUpgrade::clientWithoutProxyAsksNothing()
{
    write(app("Upgrade.exe.update"), "old");
    LogPtr log = new Log(path("work/client.log").toStdString(), 5);
    UpgradeClient client(UpgradeServer::UpdaterPrx(), log, path("app"));
    QVERIFY(client.readAnnouncements().isEmpty());
    client.downloadSegmentDatabase();
    QVERIFY(!client.checkForUpgrade());
    QVERIFY(!client.fetchUpgrader());
    QVERIFY(!QFileInfo::exists(app("sms.db")));
    // The old upgrader copy goes as before any fetch.
    QVERIFY(!QFileInfo::exists(app("Upgrade.exe.update")));
    QCOMPARE(entries(path("work/client.log")), QStringList());
}

void TestUpgrade::configWithoutUpgradeKeys()
{
    // Only level 1 entries from the level on: the connection line, not the 5TRACE failures.
    write(path("work/config"), "Velto.LogLevel=1\n# nothing else\n");
    write(app("sms.db"), "present");
    auto thread = makeThread();
    thread->setTimeouts(500, 2000);
    runSequence(*thread);
    QCOMPARE(thread->proxyString(), std::string("UpgradeService:default -h 127.0.0.1 -p 12610"));
    const QStringList logged = entries(path("work/Velto.log"));
    QCOMPARE(logged.value(0), QStringLiteral("1TRACE\t连接升级服务器:UpgradeService:default -h "
                                             "127.0.0.1 -p 12610"));
    for (const QString& line : logged)
        QVERIFY2(line.startsWith('1'), qPrintable(line));
}

void TestUpgrade::silentServerDoesNotHoldTheThread()
{
    // A server that accepts connections and never says a word.
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    write(path("work/config"),
          "Velto.Upgrade.Port=" + QByteArray::number(silent.serverPort()) + "\n");
    write(app("sms.db"), "present");
    // With the default limits, stopping in the middle of the first call ends the thread at once.
    auto thread = makeThread();
    thread->start();
    QTest::qWait(300);
    QVERIFY(thread->isRunning());
    QElapsedTimer stopping;
    stopping.start();
    // The program waits for this thread, without a limit, before the application goes.
    thread->shutdown();
    QVERIFY(thread->isFinished());
    QVERIFY2(stopping.elapsed() < 2000, qPrintable(QString::number(stopping.elapsed())));

    // Left alone, bounded calls fail in turn and the loop is reached.
    auto bounded = makeThread();
    bounded->setTimeouts(300, 600);
    runSequence(*bounded);
    QVERIFY(entries(path("work/Velto.log")).join('\n').contains("检测升级失败！AD.dllException:"));
}

void TestUpgrade::shutdownEndsEveryStep_data()
{
    QTest::addColumn<QString>("held");   // the request the server sits on; empty for none
    QTest::addColumn<bool>("database");  // sms.db there already
    QTest::addColumn<QString>("logged"); // the entry of the interrupted step
    QTest::addRow("announcements") << "AD.dll" << true << "5TRACE\t检测升级失败！AD.dllException:";
    QTest::addRow("segment database download")
        << "sms.db" << false << "5TRACE\t下载文件失败！sms.dbException:";
    QTest::addRow("update decision")
        << "Update.xml" << true << "1TRACE\t检测升级失败！Update.xmlException:";
    QTest::addRow("upgrader download")
        << "Upgrade.exe" << true << "1TRACE\t检测自升级失败！Upgrade.exeException:";
    QTest::addRow("announcement pause") << "" << true << "";
}

void TestUpgrade::shutdownEndsEveryStep()
{
    QFETCH(QString, held);
    QFETCH(bool, database);
    QFETCH(QString, logged);
    // A server that answers everything but the held request, which it never answers by itself;
    // a due update and an upgrader that would leave a mark when started.
    m_scripted->files = {{"AD.dll", "公告"},
                         {"sms.db", "database"},
                         {"Update.xml", "<Update/>"},
                         {"Upgrade.exe", "upgrader"}};
    m_scripted->result["IsUpdate"] = "yes";
    m_scripted->hold(held.toStdString());
    write(path("work/config"),
          "Velto.Upgrade.Port=" + QByteArray::number(m_scriptedPort) + "\nVelto.LogLevel=5\n");
    write(app("Upgrade"), "#!/bin/sh\necho started > upgraded.txt\n");
    QFile::setPermissions(app("Upgrade"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (database)
        write(app("sms.db"), "present");
    auto thread = makeThread();
    // Nothing ends by itself during the test: a pause of an hour, calls of up to a minute.
    thread->setPassInterval(3600 * 1000);
    thread->setTimeouts(5000, 60000);
    int announced = 0;
    QObject receiver;
    connect(thread.get(), &ADUpdateThread::setAD, &receiver, [&announced] { ++announced; });
    thread->start();
    if (held.isEmpty())
        QTRY_VERIFY_WITH_TIMEOUT(announced > 0, 20000);
    else
        QTRY_VERIFY_WITH_TIMEOUT(m_scripted->holding(), 20000);
    QVERIFY(thread->isRunning());

    QElapsedTimer stopping;
    stopping.start();
    thread->shutdown();
    QVERIFY(thread->isFinished());
    // Far below the minute a call may take, the hour of the pause, or the five seconds a
    // connection may take to close gracefully.
    QVERIFY2(stopping.elapsed() < 2000, qPrintable(QString::number(stopping.elapsed())));
    m_scripted->release();

    const QStringList lines = entries(path("work/Velto.log"));
    if (!logged.isEmpty()) {
        QVERIFY2(lines.value(lines.size() - 1).startsWith(logged), qPrintable(lines.join('\n')));
        // Nothing was started once stopped: the upgrader ran in no row but the last.
        QVERIFY(!QFileInfo::exists(path("work/popen.log")));
    }
    if (held == "sms.db")
        QVERIFY(!QFileInfo::exists(app("sms.db")));
}

void TestUpgrade::garbageServerIsLoggedAndLeft()
{
    // A server that answers every connection with bytes that are not Ice, then hangs up.
    QTcpServer garbage;
    QVERIFY(garbage.listen(QHostAddress::LocalHost));
    connect(&garbage, &QTcpServer::newConnection, this, [&garbage] {
        while (QTcpSocket* socket = garbage.nextPendingConnection()) {
            socket->write(QByteArray("HTTP/1.1 200 OK\r\n\r\n") + QByteArray(4096, '\xff'));
            socket->disconnectFromHost();
        }
    });
    write(path("work/config"),
          "Velto.Upgrade.Port=" + QByteArray::number(garbage.serverPort()) + "\n");
    write(app("sms.db"), "present");
    auto thread = makeThread();
    thread->setTimeouts(1000, 2000);
    QElapsedTimer running;
    running.start();
    runSequence(*thread);
    QVERIFY(thread->isFinished());
    QVERIFY(running.elapsed() < 10000);
    const QString logged = entries(path("work/Velto.log")).join('\n');
    QVERIFY2(logged.contains("检测升级失败！AD.dllException:"), qPrintable(logged));
    QVERIFY2(logged.contains("检测升级失败！Update.xmlException:"), qPrintable(logged));
    QVERIFY(!QFileInfo::exists(app("Upgrade.exe.update")));
}

void TestUpgrade::fallbackAnnouncementFromSysIni()
{
    write(app("sms.db"), "present");
    write(app("sys.ini"), "[SystemInfo]\r\nADTest=" + Gbk::encode("测试公告") + "\r\n");
    auto thread = makeThread();
    QStringList seen = runSequence(*thread, 2);
    QCOMPARE(seen.mid(0, 2), (QStringList{"测试公告", "测试公告"}));
    QFile::remove(app("sys.ini"));
    auto again = makeThread();
    seen = runSequence(*again, 2);
    QCOMPARE(seen.mid(0, 2), (QStringList{"", ""}));
}

QTEST_GUILESS_MAIN(TestUpgrade)
#include "test_upgrade.moc"
