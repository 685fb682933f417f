// The real upgrade server under load and abuse: oversized requests, files above its cap, files
// changed while it runs, many clients at once and clients that never read their reply.
#include <atomic>
#include <memory>
#include <vector>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <Ice/Ice.h>

#include "UpgradeServer.h"

namespace {

const qint64 fileCap = 25000000;
const qint64 replyBudget = 64 * 1024 * 1024;

// Bytes that differ from position to position, so a reply with a piece missing, doubled or
// taken from another file does not compare equal.
QByteArray pattern(qint64 size, char seed)
{
    QByteArray bytes(static_cast<int>(size), Qt::Uninitialized);
    quint32 state = 2166136261u ^ static_cast<unsigned char>(seed);
    for (qint64 i = 0; i < size; ++i) {
        state = state * 1664525u + 1013904223u;
        bytes[static_cast<int>(i)] = static_cast<char>(state >> 24);
    }
    return bytes;
}

// One readFile request as the Ice protocol carries it (header, request, encapsulation), for
// raw sockets that send it and then behave as no Ice client would.
QByteArray readFileRequest(const QByteArray& fileName)
{
    const auto string = [](const QByteArray& text) {
        Q_ASSERT(text.size() < 255);
        return QByteArray(1, static_cast<char>(text.size())) + text;
    };
    const auto int32 = [](qint32 value) {
        QByteArray bytes(4, '\0');
        for (int i = 0; i < 4; ++i)
            bytes[i] = static_cast<char>((value >> (8 * i)) & 0xff);
        return bytes;
    };
    const QByteArray params = string(fileName) + QByteArray(1, '\0'); // name, empty map
    const QByteArray encapsulation = int32(6 + params.size()) + QByteArray("\x01\x01", 2) + params;
    const QByteArray body = int32(1) + string("UpgradeService") + string("") +
                            QByteArray(1, '\0') /* facet */ + string("readFile") +
                            QByteArray(2, '\0') /* mode, context */ + encapsulation;
    return QByteArray("IceP\x01\x00\x01\x00\x00\x00", 10) + int32(14 + body.size()) + body;
}

// The real server over one folder, on a free port.
class Server
{
public:
    bool start(const QString& folder, const QStringList& more)
    {
        m_process.setProgram(QStringLiteral(UPGRADE_SERVER_PATH));
        m_process.setArguments(QStringList{"--folder", folder, "--port", "0"} + more);
        m_process.start();
        if (!m_process.waitForStarted())
            return false;
        while (!m_output.contains('\n') && m_process.waitForReadyRead(10000))
            m_output += m_process.readAllStandardOutput();
        const QByteArray ready = m_output.left(m_output.indexOf('\n'));
        if (!ready.startsWith("listening on 127.0.0.1:"))
            return false;
        m_port = ready.mid(ready.lastIndexOf(':') + 1).toInt();
        return m_port > 0;
    }

    ~Server()
    {
        m_process.terminate();
        m_process.waitForFinished(5000);
    }

    int port() const { return m_port; }
    qint64 pid() const { return m_process.processId(); }

    // Everything the server printed so far.
    const QByteArray& output()
    {
        m_process.waitForReadyRead(50);
        m_output += m_process.readAllStandardOutput();
        return m_output;
    }

    // The sockets the server holds: its listening one, its connections, and whatever it
    // inherited from the process that started it.
    int sockets() const
    {
        int count = 0;
        const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid()));
        for (const QFileInfo& fd : fds.entryInfoList(QDir::System | QDir::NoDotAndDotDot))
            if (fd.symLinkTarget().contains("socket:"))
                ++count;
        return count;
    }

    // The server's peak resident memory, from the kernel.
    qint64 peakKiB() const
    {
        QFile status(QStringLiteral("/proc/%1/status").arg(pid()));
        if (!status.open(QIODevice::ReadOnly))
            return -1;
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("VmHWM:"))
                return line.mid(6).trimmed().split(' ').value(0).toLongLong();
        return -1;
    }

private:
    QProcess m_process;
    QByteArray m_output;
    int m_port = 0;
};

// A TCP connection to the server that reads nothing.
class RawSocket
{
public:
    explicit RawSocket(int port)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        // A small window, so the reply piles up at the server and not in this process's kernel.
        int small = 4096;
        ::setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<quint16>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_connected = ::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~RawSocket() { ::close(m_fd); }

    bool send(const QByteArray& bytes)
    {
        return m_connected && ::send(m_fd, bytes.constData(), static_cast<size_t>(bytes.size()),
                                     MSG_NOSIGNAL) == bytes.size();
    }

private:
    int m_fd = -1;
    bool m_connected = false;
};

} // namespace

class TestUpgradeServer : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    Server m_server;
    Ice::CommunicatorPtr m_ice;

    QString served(const QString& name) const { return m_dir.filePath("served/" + name); }
    bool writeServed(const QString& name, const QByteArray& bytes)
    {
        QFile file(served(name));
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }
    UpgradeServer::UpdaterPrx proxy(int port, const std::string& connection = std::string())
    {
        return UpgradeServer::UpdaterPrx::uncheckedCast(
                   m_ice->stringToProxy("UpgradeService:tcp -h 127.0.0.1 -p " +
                                        std::to_string(port)))
            ->ice_connectionId(connection);
    }
    // readFile as the client calls it; false for a false answer and for any Ice failure.
    bool fetch(int port, const std::string& name, std::string& content,
               const std::string& connection = std::string())
    {
        content.clear();
        UpgradeServer::StringMap result;
        try {
            return proxy(port, connection)->readFile(name, {}, content, result);
        } catch (const Ice::Exception&) {
            return false;
        }
    }

private slots:
    void initTestCase();
    void cleanupTestCase();
    void requestAboveMessageCapIsRefused_data();
    void requestAboveMessageCapIsRefused();
    void fileCapRefusesLargerFiles_data();
    void fileCapRefusesLargerFiles();
    void changedFileIsServedAnew_data();
    void changedFileIsServedAnew();
    void namesAreEscapedInOutput();
    void manyClientsGetIdenticalBytes();
    void clientsThatNeverReadStayBounded();
};

void TestUpgradeServer::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(QDir().mkpath(served("")));
    QVERIFY(writeServed("AD.dll", "hello\r\n"));
    QVERIFY(
        m_server.start(served(""), {"--max-file-size", QString::number(fileCap), "--reply-budget",
                                    QString::number(replyBudget), "--idle-timeout", "2"}));
    // As the real client: replies up to 100 MB.
    Ice::InitializationData init;
    init.properties = Ice::createProperties();
    init.properties->setProperty("Ice.MessageSizeMax", "102400");
    init.properties->setProperty("Ice.ThreadPool.Client.Size", "4");
    m_ice = Ice::initialize(init);
}

void TestUpgradeServer::cleanupTestCase()
{
    if (m_ice)
        m_ice->destroy();
}

void TestUpgradeServer::requestAboveMessageCapIsRefused_data()
{
    QTest::addColumn<int>("nameBytes");
    QTest::addColumn<int>("paramBytes");
    QTest::newRow("long name") << 1024 * 1024 << 0;
    QTest::newRow("large map") << 0 << 1024 * 1024;
    QTest::newRow("100 MB") << 100 * 1024 * 1024 << 0;
}

void TestUpgradeServer::requestAboveMessageCapIsRefused()
{
    QFETCH(int, nameBytes);
    QFETCH(int, paramBytes);
    UpgradeServer::StringMap params;
    if (paramBytes > 0)
        params["Version"] = std::string(static_cast<size_t>(paramBytes), '1');
    std::string content;
    UpgradeServer::StringMap result;
    const UpgradeServer::UpdaterPrx large = proxy(m_server.port(), "large");
    QVERIFY_EXCEPTION_THROWN(
        large->readFile(std::string("AD.dll") + std::string(static_cast<size_t>(nameBytes), 'x'),
                        params, content, result),
        Ice::LocalException);
    // It goes on serving, the same client too.
    QVERIFY(fetch(m_server.port(), "AD.dll", content));
    QCOMPARE(content, std::string("hello\r\n"));
    QVERIFY(fetch(m_server.port(), "AD.dll", content, "large"));
    QCOMPARE(content, std::string("hello\r\n"));
}

void TestUpgradeServer::fileCapRefusesLargerFiles_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("served");
    QTest::newRow("small") << qint64(1000) << true;
    QTest::newRow("at the cap") << fileCap << true;
    QTest::newRow("one byte above") << fileCap + 1 << false;
    QTest::newRow("far above") << 3 * fileCap << false;
}

void TestUpgradeServer::fileCapRefusesLargerFiles()
{
    QFETCH(qint64, size);
    QFETCH(bool, served);
    const QByteArray bytes = pattern(size, 'c');
    QVERIFY(writeServed("capped.bin", bytes));
    std::string content;
    QCOMPARE(fetch(m_server.port(), "capped.bin", content), served);
    if (served)
        QVERIFY(content == bytes.toStdString());
    else
        QVERIFY(content.empty());
    QVERIFY(fetch(m_server.port(), "AD.dll", content));
    QVERIFY(QFile::remove(this->served("capped.bin")));
}

void TestUpgradeServer::changedFileIsServedAnew_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<bool>("remove");
    QTest::newRow("longer") << pattern(300000, 'a') << pattern(300001, 'b') << false;
    QTest::newRow("same size") << pattern(300000, 'a') << pattern(300000, 'b') << false;
    QTest::newRow("emptied") << pattern(300000, 'a') << QByteArray() << false;
    QTest::newRow("removed") << pattern(300000, 'a') << QByteArray() << true;
}

void TestUpgradeServer::changedFileIsServedAnew()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QFETCH(bool, remove);
    QVERIFY(writeServed("changing.bin", before));
    std::string content;
    QVERIFY(fetch(m_server.port(), "changing.bin", content));
    QVERIFY(content == before.toStdString());
    if (remove) {
        QVERIFY(QFile::remove(served("changing.bin")));
        QVERIFY(!fetch(m_server.port(), "changing.bin", content));
        return;
    }
    QVERIFY(writeServed("changing.bin", after));
    // Another time as well, for a file system whose clock does not tick between the writes.
    QFile changed(served("changing.bin"));
    QVERIFY(changed.open(QIODevice::ReadWrite));
    QVERIFY(changed.setFileTime(QDateTime::currentDateTimeUtc().addSecs(10),
                                QFileDevice::FileModificationTime));
    changed.close();
    QVERIFY(fetch(m_server.port(), "changing.bin", content));
    QVERIFY(content == after.toStdString());
    QVERIFY(QFile::remove(served("changing.bin")));
}

void TestUpgradeServer::namesAreEscapedInOutput()
{
    std::string content;
    QVERIFY(!fetch(m_server.port(), "\x1b[2J\r\nreadFile AD.dll: 7 bytes\\" + std::string(300, 'n'),
                   content));
    QTRY_VERIFY(m_server.output().contains("readFile \\x1b[2J\\x0d\\x0areadFile AD.dll: 7 "
                                           "bytes\\x5cnnn"));
    const QByteArray output = m_server.output();
    QVERIFY(!output.contains('\x1b'));
    QVERIFY(!output.contains('\r'));
    QVERIFY(!output.contains(QByteArray(300, 'n')));
    QVERIFY(output.contains("nnn...: refused\n"));
}

void TestUpgradeServer::manyClientsGetIdenticalBytes()
{
    const QByteArray bytes = pattern(3 * 1000 * 1000, 's');
    QVERIFY(writeServed("sms.db", bytes));
    const std::string expected = bytes.toStdString();
    const int clients = 200;
    // Each on its own connection, all asked before any answer is taken.
    std::vector<Ice::AsyncResultPtr> calls;
    for (int i = 0; i < clients; ++i)
        calls.push_back(proxy(m_server.port(), "client" + std::to_string(i))
                            ->begin_readFile("sms.db", UpgradeServer::StringMap()));
    int identical = 0;
    for (int i = 0; i < clients; ++i) {
        std::string content;
        UpgradeServer::StringMap result;
        const UpgradeServer::UpdaterPrx one =
            UpgradeServer::UpdaterPrx::uncheckedCast(calls[static_cast<size_t>(i)]->getProxy());
        bool delivered = false;
        try {
            delivered = one->end_readFile(content, result, calls[static_cast<size_t>(i)]);
        } catch (const Ice::Exception& e) {
            QWARN(e.what());
        }
        calls[static_cast<size_t>(i)] = nullptr;
        if (delivered && content == expected)
            ++identical;
    }
    QCOMPARE(identical, clients);
}

void TestUpgradeServer::clientsThatNeverReadStayBounded()
{
    // A server of its own, for a peak that only this test raises.
    Server server;
    QVERIFY(server.start(served(""),
                         {"--reply-budget", QString::number(replyBudget), "--idle-timeout", "2"}));
    const qint64 large = 24 * 1000 * 1000;
    QVERIFY(writeServed("large.bin", pattern(large, 'l')));
    std::string content;
    QVERIFY(fetch(server.port(), "large.bin", content));
    QCOMPARE(qint64(content.size()), large);
    content.clear();
    content.shrink_to_fit();

    const int sockets = server.sockets();
    const QByteArray request = readFileRequest("large.bin");
    std::vector<std::unique_ptr<RawSocket>> silent;
    const int readers = 50;
    for (int i = 0; i < readers; ++i) {
        silent.push_back(std::make_unique<RawSocket>(server.port()));
        QVERIFY(silent.back()->send(request));
    }
    // One that connects and sends nothing at all.
    RawSocket idle(server.port());

    // Others are served meanwhile.
    QVERIFY(fetch(server.port(), "AD.dll", content));
    QCOMPARE(content, std::string("hello\r\n"));
    UpgradeServer::StringMap result;
    QVERIFY(proxy(server.port())->readFile("Update.xml", {{"Version", "1.0"}}, content, result));

    // Every request is answered or refused, and the server lets go of every one of those
    // connections and of the idle one: only this test's connection (when not idle long enough
    // to go as well) stays.
    QTRY_VERIFY_WITH_TIMEOUT(server.output().count("readFile large.bin: ") >= readers + 1, 60000);
    QTRY_VERIFY_WITH_TIMEOUT(server.sockets() <= sockets, 30000);

    // Without a bound each of the 50 would hold its own 24 MB copy: over 1.2 GB.
    const qint64 peak = server.peakKiB();
    qInfo("server peak resident memory: %lld KiB with %d clients that never read", peak, readers);
    QVERIFY(peak > 0);
    QVERIFY2(peak < (replyBudget + 2 * large + 64 * 1024 * 1024) / 1024,
             qPrintable(QString::number(peak)));

    // And it still hands the large file to a client that reads.
    QVERIFY(fetch(server.port(), "large.bin", content));
    QCOMPARE(qint64(content.size()), large);
}

QTEST_GUILESS_MAIN(TestUpgradeServer)
#include "test_upgradeserver.moc"
