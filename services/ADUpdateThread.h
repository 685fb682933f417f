#pragma once

#include <QString>
#include <QStringList>
#include <QThread>

#include <Ice/Communicator.h>
#include <IceUtil/Monitor.h>
#include <IceUtil/Mutex.h>

#include "Log.h"
#include "UpgradeServer.h"

// The main program's background services, in order: the Ice runtime from "config" in the
// working directory, the log, the upgrade server's proxy, the announcements, the segment
// database when missing, the upgrade check; then a loop handing announcements to the window
// every three seconds until stopped. Failures go to the log only. Without a usable server
// address no call is made at all. Whoever starts it ends it with shutdown() before the
// application object goes, as the thread uses the codecs and the log until it returns.
class ADUpdateThread : public QThread
{
    Q_OBJECT
public:
    ADUpdateThread();
    // Shuts down: the thread never outlives its object.
    ~ADUpdateThread() override;

    // Ends the loop at once, interrupting its sleep, and aborts a remote call in progress (the
    // communicator is destroyed), so the thread ends within moments whatever it was doing.
    // Nothing new is started after it (no download, no upgrader). Returns without waiting.
    void stop();
    // stop(), then waits for the thread to end, however long that takes (moments, after stop).
    // Afterwards isFinished() is true, or the thread never started.
    void shutdown();

    // The program's folder (sys.ini, sms.db, the upgrader); the application's by default.
    void setApplicationDir(const QString& dir);
    // Limits of every remote call: establishing the connection, and the whole call.
    void setTimeouts(int connectMs, int invocationMs);
    // The pause after each announcement (3000 ms); only tests change it.
    void setPassInterval(int ms);

    // What the run set up, for tests: the proxy string and the log (null before the run).
    std::string proxyString() const;
    Orvane::Utility::LogPtr log() const;

signals:
    void setAD(const QString& text);

protected:
    void run() override;

private:
    void startRuntime();
    void setLogLevel();
    void makeProxy();
    // The announcements, the database when missing, the upgrade; returns the announcements.
    QStringList contactServer();
    void announceLoop(const QStringList& announcements);
    // Waits ms unless stopped first; true when the loop should go on.
    bool pause(int ms);
    void logEntry(const char* category, const std::string& text);
    bool stopped() const;
    // The communicator; throws as a destroyed one would when there is none.
    Ice::CommunicatorPtr runtime() const;

    QString m_appDir;
    int m_connectTimeoutMs = 5000;
    int m_invocationTimeoutMs = 120000;
    int m_passIntervalMs = 3000;

    // The stop flag and the communicator are shared with the thread that calls stop().
    mutable IceUtil::Monitor<IceUtil::Mutex> m_monitor;
    bool m_stop = false;
    Ice::CommunicatorPtr m_communicator;

    // Written once by the run, read by it alone (and by tests after it).
    Orvane::Utility::LogPtr m_log;
    UpgradeServer::UpdaterPrx m_updater;
    std::string m_host;
    std::string m_port;
    std::string m_logFile;
    std::string m_publicKey; // Velto.Upgrade.PublicKey as configured
    std::string m_proxyString;
};
