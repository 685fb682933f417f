#pragma once

#include <QString>
#include <QStringList>

#include <Ice/Logger.h>

#include "UpgradeServer.h"

// The main program's side of the upgrade server: announcements, the segment database, the
// update decision, the upgrader. Every call is guarded: failures go to the log and the caller
// goes on. Without a proxy nothing is asked and nothing logged (the caller says so once).
// Files live in appDir, the program's own folder.
//
// Nothing the server sends is believed unchecked. The upgrader is staged only when its signature
// verifies against the pinned public key and it is newer than the installed version; without a
// pinned key none is fetched or started. The segment database must pass its shape check, and its
// signature too when a key is pinned. Downloads go to a 0600 temporary file beside the target
// and are renamed into place once checked; a refused one leaves the old file and a log line.
// Announcements are capped in number and length, control characters dropped.
class UpgradeClient
{
public:
    UpgradeClient(const UpgradeServer::UpdaterPrx& updater, const Ice::LoggerPtr& logger,
                  const QString& appDir);

    static constexpr int maxAnnouncements = 20;
    static constexpr int maxAnnouncementLength = 500;

    // Pins the key downloads are checked with: configured (a base64 line) when not empty, else
    // the first line of "upgrade.pub" in appDir or, installed, among the shipped files. A key
    // given but not a key pins none, and the log says so.
    void pinPublicKey(const std::string& configured);
    bool hasPublicKey() const;

    // "AD.dll" split at CR LF, empty pieces dropped; empty when it could not be fetched.
    QStringList readAnnouncements();
    // The announcements an "AD.dll" content holds: GBK text, one a CR LF line; at most
    // maxAnnouncements of at most maxAnnouncementLength characters, without control characters.
    static QStringList announcementsIn(const std::string& content);
    // Fetches "sms.db" into appDir.
    void downloadSegmentDatabase();
    // True when an update is due and a new upgrader was fetched, checked and staged as
    // "Upgrade.exe.update".
    bool checkForUpgrade();
    // True when the upgrader was fetched, verified and staged (never made executable).
    bool fetchUpgrader();
    // Starts appDir's upgrader with its argument, without waiting for it.
    void startUpgrader();

    QString segmentDatabasePath() const;
    // The sys.ini to read in appDir: its own, or installed, the user's or the shipped one.
    static QString sysIniIn(const QString& appDir);
    QString upgraderUpdatePath() const;
    QString upgraderCommand() const;

private:
    // Why the upgrader in content is refused; empty when it verifies and is newer.
    QString upgraderRefusal(const std::string& content, const UpgradeServer::StringMap& result);
    // Why a signed file is refused; empty when its signature verifies for version.
    QString signatureRefusal(const std::string& fileName, const std::string& content,
                             const UpgradeServer::StringMap& result, const std::string& version);
    QString installedVersion() const;
    // category and text (GBK in the file) as one log entry; nothing without a logger.
    void log(const char* category, const QString& text, const std::string& tail = std::string());

    UpgradeServer::UpdaterPrx m_updater;
    Ice::LoggerPtr m_logger;
    QString m_appDir;
    std::string m_publicKey; // raw; empty when none is pinned
};
