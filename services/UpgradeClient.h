#pragma once

#include <QString>
#include <QStringList>

#include <Ice/Logger.h>

#include "UpgradeServer.h"

// The main program's side of the upgrade server: announcements, the segment database, the
// update decision, the upgrader. Every call is guarded: failures go to the log and the caller
// goes on. Without a proxy nothing is asked and nothing logged (the caller says so once).
// Files live in appDir, the program's own folder.
class UpgradeClient
{
public:
    UpgradeClient(const UpgradeServer::UpdaterPrx& updater, const Ice::LoggerPtr& logger,
                  const QString& appDir);

    // "AD.dll" split at CR LF, empty pieces dropped; empty when it could not be fetched.
    QStringList readAnnouncements();
    // The announcements an "AD.dll" content holds: GBK text, one a CR LF line.
    static QStringList announcementsIn(const std::string& content);
    // Fetches "sms.db" into appDir.
    void downloadSegmentDatabase();
    // True when an update is due (the new upgrader then fetched as "Upgrade.exe.update").
    bool checkForUpgrade();
    bool fetchUpgrader();
    // Starts appDir's upgrader with its argument, without waiting for it.
    void startUpgrader();

    QString segmentDatabasePath() const;
    // The sys.ini to read in appDir: its own, or installed, the user's or the shipped one.
    static QString sysIniIn(const QString& appDir);
    QString upgraderUpdatePath() const;
    QString upgraderCommand() const;

private:
    // category and text (GBK in the file) as one log entry; nothing without a logger.
    void log(const char* category, const QString& text, const std::string& tail = std::string());

    UpgradeServer::UpdaterPrx m_updater;
    Ice::LoggerPtr m_logger;
    QString m_appDir;
};
