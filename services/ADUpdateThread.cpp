#include "ADUpdateThread.h"

#include <QFileInfo>

#include <Ice/Initialize.h>
#include <Ice/LoggerUtil.h>
#include <Ice/Properties.h>
#include <Ice/Proxy.h>

#include "Gbk.h"
#include "IniFile.h"
#include "InstallPaths.h"
#include "UpgradeClient.h"

using Orvane::Utility::Log;

namespace {

std::string gbk(const QString& text)
{
    return Gbk::encode(text).toStdString();
}

} // namespace

ADUpdateThread::ADUpdateThread() : m_appDir(InstallPaths::userDir()) {}

ADUpdateThread::~ADUpdateThread()
{
    shutdown();
}

void ADUpdateThread::shutdown()
{
    stop();
    // No time limit: every step that could take long is aborted by stop(), and a thread left
    // running would go on using the log and the codecs after the application is gone.
    wait();
}

void ADUpdateThread::setApplicationDir(const QString& dir)
{
    m_appDir = dir;
}

void ADUpdateThread::setTimeouts(int connectMs, int invocationMs)
{
    m_connectTimeoutMs = connectMs;
    m_invocationTimeoutMs = invocationMs;
}

void ADUpdateThread::setPassInterval(int ms)
{
    m_passIntervalMs = ms;
}

std::string ADUpdateThread::proxyString() const
{
    return m_proxyString;
}

Orvane::Utility::LogPtr ADUpdateThread::log() const
{
    return m_log;
}

void ADUpdateThread::stop()
{
    Ice::CommunicatorPtr communicator;
    {
        IceUtil::Monitor<IceUtil::Mutex>::Lock lock(m_monitor);
        m_stop = true;
        m_monitor.notifyAll();
        communicator = m_communicator;
    }
    // A remote call in progress ends with an exception, which its step logs as any other.
    if (communicator) {
        try {
            communicator->destroy();
        } catch (...) {
        }
    }
}

bool ADUpdateThread::stopped() const
{
    IceUtil::Monitor<IceUtil::Mutex>::Lock lock(m_monitor);
    return m_stop;
}

bool ADUpdateThread::pause(int ms)
{
    IceUtil::Monitor<IceUtil::Mutex>::Lock lock(m_monitor);
    if (!m_stop)
        m_monitor.timedWait(IceUtil::Time::milliSeconds(ms));
    return !m_stop;
}

Ice::CommunicatorPtr ADUpdateThread::runtime() const
{
    IceUtil::Monitor<IceUtil::Mutex>::Lock lock(m_monitor);
    if (!m_communicator)
        throw Ice::CommunicatorDestroyedException(__FILE__, __LINE__);
    return m_communicator;
}

void ADUpdateThread::logEntry(const char* category, const std::string& text)
{
    if (!m_log)
        return;
    Ice::Trace entry(m_log, category);
    entry << text;
}

void ADUpdateThread::startRuntime()
{
    try {
        Ice::PropertiesPtr properties = Ice::createProperties();
        properties->setProperty("Ice.ThreadPool.Server.Size", "500");
        properties->setProperty("Ice.MessageSizeMax", "102400");
        // Stopping destroys the communicator, which closes a connection with a call in flight
        // gracefully: it would wait for a server that does not answer up to the connection's
        // time-out (seconds), and the program's exit with it. A short close keeps the join short.
        properties->setProperty("Ice.Override.CloseTimeout", "200");
        Ice::InitializationData init;
        init.properties = properties;
        Ice::CommunicatorPtr communicator = Ice::initialize(init);
        {
            IceUtil::Monitor<IceUtil::Mutex>::Lock lock(m_monitor);
            m_communicator = communicator;
        }
        if (stopped())
            communicator->destroy();
        properties->load(InstallPaths::inWorkingDir(QStringLiteral("config")).toStdString());
        // A bare file name in the working directory: a path in "config" could aim the log at
        // any file the user may write.
        const std::string configured =
            properties->getPropertyWithDefault("Velto.Log.File", Log::defaultFileName);
        const bool bare = Log::isBareFileName(configured);
        m_logFile = bare ? configured : Log::defaultFileName;
        m_host = properties->getPropertyWithDefault("Velto.Upgrade.IP", "127.0.0.1");
        m_port = properties->getPropertyWithDefault("Velto.Upgrade.Port", "12610");
        m_publicKey = properties->getProperty("Velto.Upgrade.PublicKey");
        m_log = new Log(m_logFile, 3);
        if (!bare)
            logEntry("1ERROR", gbk(QStringLiteral("Velto.Log.File 不是单纯的文件名,日志改写到 ")) +
                                   Log::defaultFileName + ": [" + Log::outside(configured) + "]");
    } catch (...) {
        // Host and port stay empty: the defaults only fill in keys a loaded file lacks.
        m_host.clear();
        m_port.clear();
        m_publicKey.clear();
        m_log = new Log(Log::defaultFileName, 5);
        logEntry("1ERROR", gbk(QStringLiteral("无法打开配置文件:FILE[Velto.config]")));
    }
}

void ADUpdateThread::setLogLevel()
{
    try {
        const Ice::CommunicatorPtr communicator = runtime();
        m_log->setLevel(
            communicator->getProperties()->getPropertyAsIntWithDefault("Velto.LogLevel", 5));
    } catch (const Ice::Exception& e) {
        logEntry("1ERROR", std::string("setLevelLog: Exception[") + Log::outside(e.what()) + "]");
    }
}

void ADUpdateThread::makeProxy()
{
    m_proxyString = "UpgradeService:default -h " + m_host + " -p " + m_port;
    try {
        const Ice::CommunicatorPtr communicator = runtime();
        // Bounded calls: a server that never answers, or a link that stalls, fails the call
        // instead of holding this thread (and the program's exit) for good.
        Ice::ObjectPrx base = communicator->stringToProxy(m_proxyString)
                                  ->ice_timeout(m_connectTimeoutMs)
                                  ->ice_invocationTimeout(m_invocationTimeoutMs);
        m_updater = UpgradeServer::UpdaterPrx::uncheckedCast(base);
        logEntry("1TRACE", gbk(QStringLiteral("连接升级服务器:")) + Log::outside(m_proxyString));
    } catch (...) {
        logEntry("1ERROR",
                 gbk(QStringLiteral("连接升级服务器出错:")) + Log::outside(m_proxyString));
    }
}

void ADUpdateThread::run()
{
    startRuntime();
    setLogLevel();
    makeProxy();

    QStringList announcements;
    if (!m_updater) {
        // Every call would fail on the missing proxy: said once instead of once per step.
        if (!stopped())
            logEntry("1TRACE", gbk(QStringLiteral("没有升级服务器地址,不取公告、号码库和升级")));
    } else {
        announcements = contactServer();
    }

    announceLoop(announcements);

    // Done with the server: no Ice threads outlive this one.
    Ice::CommunicatorPtr communicator;
    {
        IceUtil::Monitor<IceUtil::Mutex>::Lock lock(m_monitor);
        communicator = m_communicator;
    }
    if (communicator) {
        try {
            communicator->destroy();
        } catch (...) {
        }
    }
}

QStringList ADUpdateThread::contactServer()
{
    UpgradeClient client(m_updater, m_log, m_appDir);
    client.pinPublicKey(m_publicKey);
    const QStringList announcements = client.readAnnouncements();
    // Installed, the database may also come with the program.
    const bool haveDatabase = QFileInfo::exists(client.segmentDatabasePath()) ||
                              (m_appDir == InstallPaths::userDir() &&
                               QFileInfo::exists(InstallPaths::readable(QStringLiteral("sms.db"))));
    if (!stopped() && !haveDatabase) {
        emit setAD(QStringLiteral("正在下载号码库,请稍候使用导入号段功能..."));
        client.downloadSegmentDatabase();
    }
    // Once stopped the program is closing: no upgrader is started behind it.
    if (!stopped() && client.checkForUpgrade() && !stopped())
        client.startUpgrader();
    return announcements;
}

void ADUpdateThread::announceLoop(const QStringList& announcements)
{
    const QString sysIni = UpgradeClient::sysIniIn(m_appDir);
    while (!stopped()) {
        if (announcements.isEmpty()) {
            emit setAD(
                IniFile::readValue(sysIni, QStringLiteral("SystemInfo"), QStringLiteral("ADTest")));
            if (!pause(m_passIntervalMs))
                return;
            continue;
        }
        for (const QString& text : announcements) {
            emit setAD(text);
            if (!pause(m_passIntervalMs))
                return;
        }
    }
}
