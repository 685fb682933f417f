#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <Ice/Ice.h>

#include "ADUpdateThread.h"
#include "FileHelpers.h"
#include "Gbk.h"
#include "Log.h"
#include "UpdateSignature.h"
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
    std::map<std::string, UpgradeServer::StringMap> extra; // more result values, by file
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
        for (const auto& value : extra[name])
            out[value.first] = value.second;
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

// A TCP relay on 127.0.0.1 in front of a server that flips the last byte of every occurrence
// of a marker in what the server sends: a change in transit that Ice itself never notices.
// Runs in threads of its own, as the client's calls block the test's thread.
class FlippingRelay
{
public:
    FlippingRelay(int upstreamPort, const std::string& marker)
        : m_upstreamPort(upstreamPort), m_marker(marker)
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = loopback(0);
        socklen_t length = sizeof address;
        if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(m_listener, 8) != 0 ||
            ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
        m_threads.emplace_back([this] { accept(); });
    }
    ~FlippingRelay()
    {
        ::shutdown(m_listener, SHUT_RDWR);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_closing = true;
            for (const int fd : m_sockets)
                ::shutdown(fd, SHUT_RDWR);
        }
        // Joined one by one: accept() may still add a pump until it has seen the shutdown.
        for (size_t i = 0;; ++i) {
            std::thread thread;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                if (i >= m_threads.size())
                    break;
                thread = std::move(m_threads[i]);
            }
            thread.join();
        }
        ::close(m_listener);
        for (const int fd : m_sockets)
            ::close(fd);
    }
    int port() const { return m_port; }
    int flipped() const { return m_flipped; }

private:
    static sockaddr_in loopback(int port)
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(uint16_t(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return address;
    }
    void accept()
    {
        for (;;) {
            const int client = ::accept(m_listener, nullptr, nullptr);
            if (client < 0)
                return;
            const int server = ::socket(AF_INET, SOCK_STREAM, 0);
            const sockaddr_in address = loopback(m_upstreamPort);
            std::lock_guard<std::mutex> lock(m_mutex);
            m_sockets.push_back(client);
            m_sockets.push_back(server);
            if (m_closing || ::connect(server, reinterpret_cast<const sockaddr*>(&address),
                                       sizeof address) != 0) {
                ::shutdown(client, SHUT_RDWR);
                continue;
            }
            m_threads.emplace_back([this, client, server] { pump(client, server, false); });
            m_threads.emplace_back([this, client, server] { pump(server, client, true); });
        }
    }
    void pump(int from, int to, bool flip)
    {
        std::string carry; // the last bytes sent, a marker may begin among them
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::recv(from, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            std::string chunk(buffer, size_t(n));
            if (flip) {
                const std::string window = carry + chunk;
                for (size_t at = window.find(m_marker); at != std::string::npos;
                     at = window.find(m_marker, at + 1)) {
                    chunk[at + m_marker.size() - 1 - carry.size()] ^= 0x01;
                    ++m_flipped;
                }
                carry = window.substr(window.size() - std::min(window.size(), m_marker.size() - 1));
            }
            if (::send(to, chunk.data(), chunk.size(), MSG_NOSIGNAL) != ssize_t(chunk.size()))
                break;
        }
        ::shutdown(to, SHUT_RDWR);
        ::shutdown(from, SHUT_RDWR);
    }

    int m_upstreamPort;
    std::string m_marker;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<int> m_flipped{0};
    std::mutex m_mutex;
    bool m_closing = false;
    std::vector<int> m_sockets;
    std::vector<std::thread> m_threads;
};

} // namespace

// The log, the upgrade client against the real tools/upgrade-server and a scripted one, and the
// whole start-up sequence with and without "config", with the server absent or silent.
class TestUpgrade : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_previousDir;
    QProcess m_server; // signs with the test's key
    int m_port = 0;
    QProcess m_plainServer; // the same folder, unsigned
    int m_plainPort = 0;
    std::string m_publicKey; // base64 line of the key m_server signs with
    std::string m_secretKey; // its raw secret key, for the scripted server
    std::string m_otherKey;  // base64 line of a key nobody signs with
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

    UpgradeServer::UpdaterPrx realServer(int port = 0) const
    {
        return UpgradeServer::UpdaterPrx::uncheckedCast(m_ice->stringToProxy(
            "UpgradeService:default -h 127.0.0.1 -p " + std::to_string(port ? port : m_port)));
    }
    // Starts the real server with arguments; its port, 0 when it did not come up.
    static int startServer(QProcess& server, const QStringList& arguments)
    {
        server.setProgram(QStringLiteral(UPGRADE_SERVER_PATH));
        server.setArguments(arguments);
        server.start();
        if (!server.waitForStarted())
            return 0;
        if (!QTest::qWaitFor([&server] { return server.canReadLine(); }, 10000))
            return 0;
        const QString ready = QString::fromLatin1(server.readLine()).trimmed();
        if (!ready.startsWith("listening on 127.0.0.1:"))
            return 0;
        return ready.section(':', -1).toInt();
    }
    // A key pair made by the server's --make-key in dir; the public key's base64 line.
    std::string makeKey(const QString& dir)
    {
        QProcess make;
        make.start(QStringLiteral(UPGRADE_SERVER_PATH), {"--make-key", dir});
        make.waitForFinished(10000);
        return read(dir + "/upgrade.pub").trimmed().toStdString();
    }
    // A small segment database that passes the shape check, holding marker as a value.
    static QByteArray segmentDatabase(const QString& file, const QString& marker = "FLIPMARK")
    {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", file);
            db.setDatabaseName(file);
            db.open();
            QSqlQuery query(db);
            query.exec("create table smssegment (num text, cardtype text, city text, "
                       "province text)");
            query.exec("create index numindex on smssegment (num)");
            query.prepare("insert into smssegment values ('1380000', :marker, '北京', '北京')");
            query.bindValue(":marker", marker);
            query.exec();
            db.close();
        }
        QSqlDatabase::removeDatabase(file);
        return read(file);
    }
    // content as the scripted server hands it out, signed with the test's key.
    UpgradeServer::StringMap signedFor(const std::string& name, const std::string& content,
                                       const std::string& version = std::string()) const
    {
        UpgradeServer::StringMap values;
        values[UpdateSignature::signatureKey] =
            UpdateSignature::toBase64(UpdateSignature::sign(m_secretKey, name, content, version));
        if (!version.empty())
            values[UpdateSignature::versionKey] = version;
        return values;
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
    void signedDownloads_data();
    void signedDownloads();
    void keyPairFiles();
    void logFileName_data();
    void logFileName();
    void outsideText_data();
    void outsideText();
    void announcementCaps_data();
    void announcementCaps();
};

void TestUpgrade::initTestCase()
{
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
    QVERIFY(m_dir.isValid());
    m_previousDir = QDir::currentPath();
    // The real server on a free port, over a folder the tests fill, signing with a key of the
    // test's own; and once more without a key.
    QDir().mkpath(served(""));
    QDir().mkpath(path("keys"));
    QDir().mkpath(path("other"));
    m_publicKey = makeKey(path("keys"));
    m_otherKey = makeKey(path("other"));
    QVERIFY(!m_publicKey.empty() && !m_otherKey.empty() && m_publicKey != m_otherKey);
    std::string error;
    QVERIFY2(
        UpdateSignature::readSecretKey(path("keys/upgrade.key").toStdString(), m_secretKey, error),
        error.c_str());
    m_port = startServer(m_server, {"--folder", served(""), "--port", "0", "--current-version",
                                    "1.1", "--signing-key", path("keys/upgrade.key")});
    QVERIFY(m_port > 0);
    m_plainPort = startServer(m_plainServer,
                              {"--folder", served(""), "--port", "0", "--current-version", "1.1"});
    QVERIFY(m_plainPort > 0);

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
    for (QProcess* server : {&m_server, &m_plainServer}) {
        server->terminate();
        QVERIFY(server->waitForFinished(5000));
        QCOMPARE(server->exitStatus(), QProcess::NormalExit);
        QCOMPARE(server->exitCode(), 0);
    }
    QDir::setCurrent(m_previousDir);
}

void TestUpgrade::init()
{
    QDir().mkpath(path("app"));
    QDir().mkpath(path("work"));
    QDir::setCurrent(path("work"));
    m_scripted->answer = true;
    m_scripted->result.clear();
    m_scripted->extra.clear();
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
    // A database, with every byte value a file of it holds, NUL included.
    const QByteArray database = segmentDatabase(path("fixture.db"));
    QVERIFY(database.size() > 1000 && database.contains('\0'));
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
             (QStringList{"5TRACE\t下载号码库成功:" + app("sms.db") +
                              QString(" (%1字节)").arg(database.size()),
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
    m_scripted->extra["Upgrade.exe"] = signedFor("Upgrade.exe", "scripted upgrader", "1.1");
    if (isUpdate != "<absent>")
        m_scripted->result["IsUpdate"] = isUpdate.toStdString();
    m_scripted->answer = answer;
    LogPtr log = new Log(path("work/upgrade.log").toStdString(), 5);
    UpgradeClient client(scripted ? m_scriptedPrx : realServer(), log, path("app"));
    client.pinPublicKey(m_publicKey);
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
    const QByteArray database = segmentDatabase(path("sequence.db"));
    write(served("sms.db"), database);
    write(served("Upgrade.exe"), "#!/bin/sh\necho \"$@\" > upgraded.txt\n");
    write(app("sys.ini"), "[SystemInfo]\r\nversion=1.0\r\n");
    write(path("work/config"), "Velto.Log.File=services.log\nVelto.LogLevel=5\n"
                               "Velto.Upgrade.IP=127.0.0.1\nVelto.Upgrade.Port=" +
                                   QByteArray::number(m_port) + "\nVelto.Upgrade.PublicKey=" +
                                   QByteArray::fromStdString(m_publicKey) + "\n");
    auto thread = makeThread();
    const QStringList seen = runSequence(*thread, 4);
    QVERIFY(thread->isFinished());
    const QString proxy = "UpgradeService:default -h 127.0.0.1 -p " + QString::number(m_port);
    QCOMPARE(QString::fromStdString(thread->proxyString()), proxy);
    // The download's notice, then the announcements in order, over and over.
    QCOMPARE(seen.mid(0, 4), (QStringList{"正在下载号码库,请稍候使用导入号段功能...", "公告一",
                                          "公告二", "公告一"}));
    QCOMPARE(read(app("sms.db")), database);
    QCOMPARE(read(app("Upgrade.exe.update")), read(served("Upgrade.exe")));
    QCOMPARE(entries(path("work/services.log")).mid(0, 4),
             (QStringList{"1TRACE\t连接升级服务器:" + proxy,
                          "5TRACE\t下载号码库成功:" + app("sms.db") +
                              QString(" (%1字节)").arg(database.size()),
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
    write(path("work/config"), "Velto.Upgrade.Port=" + QByteArray::number(m_scriptedPort) +
                                   "\nVelto.LogLevel=5\nVelto.Upgrade.PublicKey=" +
                                   QByteArray::fromStdString(m_publicKey) + "\n");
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

void TestUpgrade::signedDownloads_data()
{
    QTest::addColumn<QString>("server");      // signed, plain (no key), relay (flips), scripted
    QTest::addColumn<QString>("key");         // pinned in config, other (in config), file, none
    QTest::addColumn<QString>("offered");     // the version the scripted upgrader is signed for
    QTest::addColumn<bool>("database");       // the server's sms.db is a database (else junk)
    QTest::addColumn<bool>("stored");         // its sms.db replaces what was there
    QTest::addColumn<bool>("started");        // the upgrader was staged and started
    QTest::addColumn<QStringList>("refused"); // the log's refusals, each a line's beginning
    const QString badDb = "1TRACE\t拒绝下载的号码库:";
    const QString badUp = "1TRACE\t拒绝升级程序:";
    const QString noKey = "1TRACE\t没有升级公钥";
    QTest::addRow("signed") << "signed"
                            << "pinned"
                            << "" << true << true << true << QStringList();
    QTest::addRow("signed, key in upgrade.pub") << "signed"
                                                << "file"
                                                << "" << true << true << true << QStringList();
    QTest::addRow("byte flipped in transit")
        << "relay"
        << "pinned"
        << "" << true << false << false
        << QStringList{badDb + "签名与公钥不符", badUp + "签名与公钥不符"};
    QTest::addRow("wrong key") << "signed"
                               << "other"
                               << "" << true << false << false
                               << QStringList{badDb + "签名与公钥不符", badUp + "签名与公钥不符"};
    QTest::addRow("missing signature")
        << "plain"
        << "pinned"
        << "" << true << false << false << QStringList{badDb + "没有签名", badUp + "没有签名"};
    QTest::addRow("older version")
        << "scripted"
        << "pinned"
        << "0.9" << true << true << false << QStringList{badUp + "版本[0.9]不比已装的版本[1.0]新"};
    QTest::addRow("same version") << "scripted"
                                  << "pinned"
                                  << "1.0" << true << true << false
                                  << QStringList{badUp + "版本[1.0]不比已装的版本[1.0]新"};
    QTest::addRow("newer version, scripted") << "scripted"
                                             << "pinned"
                                             << "1.0.1" << true << true << true << QStringList();
    QTest::addRow("no pinned key") << "signed"
                                   << "none"
                                   << "" << true << true << false << QStringList{noKey};
    QTest::addRow("no pinned key, unsigned server")
        << "plain"
        << "none"
        << "" << true << true << false << QStringList{noKey};
    QTest::addRow("signed, not a database") << "signed"
                                            << "pinned"
                                            << "" << false << false << true << QStringList{badDb};
    QTest::addRow("unsigned, not a database")
        << "plain"
        << "none"
        << "" << false << false << false << QStringList{badDb, noKey};
}

void TestUpgrade::signedDownloads()
{
    QFETCH(QString, server);
    QFETCH(QString, key);
    QFETCH(QString, offered);
    QFETCH(bool, database);
    QFETCH(bool, stored);
    QFETCH(bool, started);
    QFETCH(QStringList, refused);
    const QByteArray db = database ? segmentDatabase(path("signed.db"))
                                   : QByteArray("SQLite format 3 FLIPMARK, but not a database");
    QFile::remove(path("signed.db"));
    const QByteArray upgrader = "#!/bin/sh\n# FLIPMARK: the new upgrader\necho new > new.txt\n";
    write(served("sms.db"), db);
    write(served("Upgrade.exe"), upgrader);
    m_scripted->files = {{"Update.xml", "<Update/>"},
                         {"sms.db", db.toStdString()},
                         {"Upgrade.exe", upgrader.toStdString()}};
    m_scripted->result["IsUpdate"] = "yes";
    m_scripted->extra["sms.db"] = signedFor("sms.db", db.toStdString());
    m_scripted->extra["Upgrade.exe"] =
        signedFor("Upgrade.exe", upgrader.toStdString(), offered.toStdString());

    std::unique_ptr<FlippingRelay> relay;
    int port = m_port;
    if (server == "plain")
        port = m_plainPort;
    else if (server == "scripted")
        port = m_scriptedPort;
    else if (server == "relay") {
        relay = std::make_unique<FlippingRelay>(m_port, "FLIPMARK");
        port = relay->port();
        QVERIFY(port > 0);
    }
    std::string pinned;
    if (key == "pinned")
        pinned = m_publicKey;
    else if (key == "other")
        pinned = m_otherKey;
    else if (key == "file")
        write(app("upgrade.pub"), QByteArray::fromStdString(m_publicKey) + "\n");
    QByteArray config = "Velto.Upgrade.Port=" + QByteArray::number(port) + "\n";
    if (!pinned.empty())
        config += "Velto.Upgrade.PublicKey=" + QByteArray::fromStdString(pinned) + "\n";
    write(path("work/config"), config);
    write(app("sys.ini"), "[SystemInfo]\r\nversion=1.0\r\n");
    // The installed upgrader, which is what gets started; it leaves a mark.
    write(app("Upgrade"), "#!/bin/sh\necho started > upgraded.txt\n");
    QFile::setPermissions(app("Upgrade"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // The whole start-up: sms.db missing, an update due. The download's notice comes first;
    // the second text is the announcement loop's, after the upgrade step has run.
    auto thread = makeThread();
    runSequence(*thread, 2);
    if (relay)
        QVERIFY(relay->flipped() >= 2);
    QCOMPARE(QFileInfo::exists(app("sms.db")), stored);
    if (stored)
        QCOMPARE(read(app("sms.db")), db);
    if (started) {
        QTRY_VERIFY(QFileInfo::exists(path("work/upgraded.txt")));
        QCOMPARE(read(app("Upgrade.exe.update")), upgrader);
        // Staged, never made executable, and readable by the user alone.
        QCOMPARE(QFileInfo(app("Upgrade.exe.update")).permissions() & 0x7777,
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    } else {
        QVERIFY(!QFileInfo::exists(app("Upgrade.exe.update")));
        QVERIFY(!QFileInfo::exists(path("work/popen.log")));
    }
    QStringList logged;
    for (const QString& line : entries(path("work/Velto.log"))) {
        if (line.contains("拒绝") || line.contains("没有升级公钥"))
            logged << line;
    }
    QCOMPARE(logged.size(), refused.size());
    for (int i = 0; i < refused.size(); ++i)
        QVERIFY2(logged[i].startsWith(refused[i]), qPrintable(logged[i]));

    // Over an old database: replaced only by one that passes, else left as it was.
    write(app("sms.db"), "old database");
    LogPtr log = new Log(path("work/again.log").toStdString(), 5);
    UpgradeClient client(realServer(port), log, path("app"));
    client.pinPublicKey(pinned);
    client.downloadSegmentDatabase();
    QCOMPARE(read(app("sms.db")), stored ? db : QByteArray("old database"));
    // No temporary file stays behind.
    for (const QString& name : QDir(path("app")).entryList(QDir::Files))
        QVERIFY2(!name.contains(".update.") && !name.contains("sms.db."), qPrintable(name));
}

void TestUpgrade::keyPairFiles()
{
    QDir().mkpath(path("work/made"));
    const std::string publicKey = makeKey(path("work/made"));
    std::string raw;
    QVERIFY(UpdateSignature::parsePublicKey(publicKey, raw));
    QCOMPARE(QFileInfo(path("work/made/upgrade.key")).permissions() & 0x7777,
             QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    std::string secret;
    std::string error;
    QVERIFY(
        UpdateSignature::readSecretKey(path("work/made/upgrade.key").toStdString(), secret, error));
    const std::string signature = UpdateSignature::sign(secret, "Upgrade.exe", "code", "2.0");
    QVERIFY(UpdateSignature::verify(raw, signature, "Upgrade.exe", "code", "2.0"));
    // Bound to the file's name, its content and its version.
    QVERIFY(!UpdateSignature::verify(raw, signature, "sms.db", "code", "2.0"));
    QVERIFY(!UpdateSignature::verify(raw, signature, "Upgrade.exe", "codE", "2.0"));
    QVERIFY(!UpdateSignature::verify(raw, signature, "Upgrade.exe", "code", "1.0"));
    // A second --make-key never replaces the key a vendor signs with.
    const QByteArray before = read(path("work/made/upgrade.key"));
    QProcess again;
    again.start(QStringLiteral(UPGRADE_SERVER_PATH), {"--make-key", path("work/made")});
    QVERIFY(again.waitForFinished(10000));
    QCOMPARE(again.exitCode(), 1);
    QCOMPARE(read(path("work/made/upgrade.key")), before);
    // A key line that is not a key pins nothing, and the log says so.
    LogPtr log = new Log(path("work/key.log").toStdString(), 5);
    UpgradeClient client(realServer(), log, path("app"));
    client.pinPublicKey("bm90IGEga2V5");
    QVERIFY(!client.hasPublicKey());
    QCOMPARE(entries(path("work/key.log")),
             QStringList{"1ERROR\t升级公钥无效,不认任何签名:Velto.Upgrade.PublicKey"});
}

void TestUpgrade::logFileName_data()
{
    QTest::addColumn<QString>("configured");
    QTest::addColumn<QString>("used"); // under work
    QTest::addColumn<bool>("said");
    QTest::addRow("bare name") << "services.log"
                               << "services.log" << false;
    QTest::addRow("parent folder") << "../escaped.log"
                                   << "Velto.log" << true;
    QTest::addRow("absolute") << path("absolute.log") << "Velto.log" << true;
    QTest::addRow("sub folder") << "sub/inner.log"
                                << "Velto.log" << true;
    QTest::addRow("backslash") << "sub\\inner.log"
                               << "Velto.log" << true;
    QTest::addRow("dot dot") << ".."
                             << "Velto.log" << true;
    // Ice reads an empty value as no value: the default, nothing to say.
    QTest::addRow("empty") << ""
                           << "Velto.log" << false;
}

void TestUpgrade::logFileName()
{
    QFETCH(QString, configured);
    QFETCH(QString, used);
    QFETCH(bool, said);
    QDir().mkpath(path("work/sub"));
    write(path("work/config"),
          "Velto.Log.File=" + configured.toUtf8() + "\nVelto.Upgrade.Port=1\n");
    write(app("sms.db"), "present");
    auto thread = makeThread();
    thread->setTimeouts(300, 600);
    runSequence(*thread);
    const QStringList logged = entries(path("work/" + used));
    QVERIFY2(!logged.isEmpty(), qPrintable(used));
    QCOMPARE(logged.value(0),
             said ? "1ERROR\tVelto.Log.File 不是单纯的文件名,日志改写到 Velto.log: [" +
                        QString(configured).replace("\\", "\\\\") + "]"
                  : "1TRACE\t连接升级服务器:UpgradeService:default -h 127.0.0.1 -p 1");
    // Nothing written anywhere else.
    QVERIFY(!QFileInfo::exists(path("escaped.log")));
    QVERIFY(!QFileInfo::exists(path("absolute.log")));
    QVERIFY(QDir(path("work/sub")).isEmpty());
}

void TestUpgrade::outsideText_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("logged");
    QTest::addRow("plain") << QByteArray("<Update/>") << QByteArray("<Update/>");
    QTest::addRow("line end and escape")
        << QByteArray("a\nrm -rf ~\x1b[2J\r") << QByteArray("a\\x0arm -rf ~\\x1b[2J\\x0d");
    QTest::addRow("backslash") << QByteArray("a\\x0a") << QByteArray("a\\\\x0a");
    QTest::addRow("GBK kept") << Gbk::encode("升级") << Gbk::encode("升级");
    QTest::addRow("long") << QByteArray(300, 'x')
                          << QByteArray(200, 'x') + "...(300" + Gbk::encode("字节)");
    // A pair across the cap is left out whole.
    QTest::addRow("GBK pair at the cap") << QByteArray(199, 'x') + Gbk::encode("升")
                                         << QByteArray(199, 'x') + "...(201" + Gbk::encode("字节)");
    // A lead byte followed by a control character is no pair.
    QTest::addRow("lead byte before a line end") << QByteArray("\xc9\n") << QByteArray("\xc9\\x0a");
}

void TestUpgrade::outsideText()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, logged);
    QCOMPARE(QByteArray::fromStdString(Log::outside(text.toStdString())), logged);
}

void TestUpgrade::announcementCaps_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("texts");
    QByteArray many;
    QStringList twenty;
    for (int i = 0; i < 30; ++i) {
        many += "公告" + QByteArray::number(i) + "\r\n";
        if (i < UpgradeClient::maxAnnouncements)
            twenty << "公告" + QString::number(i);
    }
    QTest::addRow("at most 20") << Gbk::encode(QString::fromUtf8(many)) << twenty;
    QTest::addRow("at most 500 characters")
        << Gbk::encode(QString(600, QChar(0x516c))) << QStringList{QString(500, QChar(0x516c))};
    QTest::addRow("control characters dropped")
        << QByteArray("\x1b[31mred\x07\ttext\r\n\x01\x02\r\nnext\n")
        << QStringList{"[31mredtext", "next"};
}

void TestUpgrade::announcementCaps()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, texts);
    QCOMPARE(UpgradeClient::announcementsIn(content.toStdString()), texts);
}

QTEST_GUILESS_MAIN(TestUpgrade)
#include "test_upgrade.moc"
