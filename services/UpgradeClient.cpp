#include "UpgradeClient.h"

#include <cerrno>

#include <QFile>
#include <QFileInfo>

#include <Ice/LoggerUtil.h>

#include "FileHelpers.h"
#include "Gbk.h"
#include "IniFile.h"
#include "InstallPaths.h"
#include "ProcessRunner.h"

namespace {

QByteArray bytes(const std::string& text)
{
    return QByteArray(text.data(), int(text.size()));
}

} // namespace

UpgradeClient::UpgradeClient(const UpgradeServer::UpdaterPrx& updater, const Ice::LoggerPtr& logger,
                             const QString& appDir)
    : m_updater(updater), m_logger(logger), m_appDir(appDir)
{
}

void UpgradeClient::log(const char* category, const QString& text, const std::string& tail)
{
    if (!m_logger)
        return;
    Ice::Trace entry(m_logger, category);
    entry << Gbk::encode(text).toStdString() << tail;
}

QString UpgradeClient::sysIniIn(const QString& appDir)
{
    const QString own = appDir + QStringLiteral("/sys.ini");
    if (QFileInfo::exists(own) || !InstallPaths::installed())
        return own;
    return InstallPaths::readable(QStringLiteral("sys.ini"));
}

QString UpgradeClient::segmentDatabasePath() const
{
    return m_appDir + QStringLiteral("/sms.db");
}

QString UpgradeClient::upgraderUpdatePath() const
{
    return m_appDir + QStringLiteral("/Upgrade.exe.update");
}

QString UpgradeClient::upgraderCommand() const
{
    return QLatin1Char('"') + m_appDir + QStringLiteral("/Upgrade\" WowgqjyUnielwr9907");
}

QStringList UpgradeClient::announcementsIn(const std::string& content)
{
    return Gbk::decode(bytes(content)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

QStringList UpgradeClient::readAnnouncements()
{
    const QString file = QStringLiteral("AD.dll");
    if (!m_updater)
        return QStringList();
    try {
        std::string content;
        UpgradeServer::StringMap result;
        if (m_updater->readFile(file.toStdString(), UpgradeServer::StringMap(), content, result))
            return announcementsIn(content);
    } catch (const Ice::Exception& e) {
        log("5TRACE", QStringLiteral("检测升级失败！") + file + QStringLiteral("Exception:"),
            e.what());
    } catch (...) {
        log("5TRACE", QStringLiteral("检测升级失败！") + file);
    }
    return QStringList();
}

void UpgradeClient::downloadSegmentDatabase()
{
    const QString file = QStringLiteral("sms.db");
    if (!m_updater)
        return;
    try {
        std::string content;
        UpgradeServer::StringMap result;
        // Renamed into place once complete: a download cut short never leaves a file that
        // would count as the database at the next start.
        if (m_updater->readFile(file.toStdString(), UpgradeServer::StringMap(), content, result) &&
            !content.empty()) {
            // Said in the log either way: a database that silently fails to arrive leaves the
            // user wondering why 导入号段 finds nothing.
            errno = 0;
            if (FileHelpers::writeWholeFile(segmentDatabasePath(), bytes(content))) {
                log("5TRACE", QStringLiteral("下载号码库成功:") + segmentDatabasePath() +
                                  QStringLiteral(" (%1字节)").arg(content.size()));
            } else {
                const int error = errno;
                log("1TRACE", QStringLiteral("保存号码库失败:Error[") + segmentDatabasePath() +
                                  QStringLiteral("]") + QString::number(error));
            }
        }
    } catch (const Ice::Exception& e) {
        log("5TRACE", QStringLiteral("下载文件失败！") + file + QStringLiteral("Exception:"),
            e.what());
    } catch (...) {
        log("5TRACE", QStringLiteral("下载文件失败！") + file);
    }
}

bool UpgradeClient::checkForUpgrade()
{
    const QString file = QStringLiteral("Update.xml");
    if (!m_updater)
        return false;
    try {
        const QString version = IniFile::readValue(sysIniIn(m_appDir), QStringLiteral("SystemInfo"),
                                                   QStringLiteral("version"));
        UpgradeServer::StringMap params;
        params["Version"] = Gbk::encode(version).toStdString();
        std::string content;
        UpgradeServer::StringMap result;
        if (m_updater->readFile(file.toStdString(), params, content, result)) {
            const auto found = result.find("IsUpdate");
            // Only the exact text "no" says no update is due.
            if (found == result.end() || found->second != "no") {
                log("5TRACE", QStringLiteral("readFile:") + file + QStringLiteral(" ["),
                    content + "]");
                fetchUpgrader();
                return true;
            }
        }
    } catch (const Ice::Exception& e) {
        log("1TRACE", QStringLiteral("检测升级失败！") + file + QStringLiteral("Exception:"),
            e.what());
    } catch (...) {
        log("1TRACE", QStringLiteral("检测升级失败！") + file);
    }
    return false;
}

bool UpgradeClient::fetchUpgrader()
{
    const QString file = QStringLiteral("Upgrade.exe");
    const QString path = upgraderUpdatePath();
    QFile::remove(path);
    if (!m_updater)
        return false;
    try {
        std::string content;
        UpgradeServer::StringMap result;
        if (!m_updater->readFile(file.toStdString(), UpgradeServer::StringMap(), content, result))
            return false;
        errno = 0;
        if (FileHelpers::writeWholeFile(path, bytes(content))) {
            log("1TRACE", QStringLiteral("保存自升级文件成功:") + path);
        } else {
            const int error = errno;
            log("1TRACE", QStringLiteral("保存自升级文件失败:Error[") + path + QStringLiteral("]") +
                              QString::number(error));
        }
        return true;
    } catch (const Ice::Exception& e) {
        log("1TRACE", QStringLiteral("检测自升级失败！") + file + QStringLiteral("Exception:"),
            e.what());
    } catch (...) {
        log("1TRACE", QStringLiteral("检测自升级失败！") + file);
    }
    return false;
}

void UpgradeClient::startUpgrader()
{
    // Runs on by itself; a stream comes back only when it ended at once, and is closed here.
    int exitCode = 0;
    ProcessRunner::runCommand(upgraderCommand(), 1, exitCode, true);
}
