/*
 * Wraps the Ice Updater proxy's readFile calls for the main program. Each fetch asks for one named
 * file, checks the reply, then returns it, stages it beside its target, or logs why not.
 * m_publicKey, filled by pinPublicKey, drives the checks: with it empty, upgraderRefusal refuses
 * every upgrader and downloadSegmentDatabase skips the signature check. stage writes a private
 * temporary file, runs an optional check on it and renames it over the target. Exceptions from the
 * proxy are caught in each fetch and only logged through log, which hands GBK text to the Ice
 * logger.
 */
#include "UpgradeClient.h"

#include <cerrno>
#include <cstdio>
#include <functional>

#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <Ice/LoggerUtil.h>

#include "Gbk.h"
#include "IniFile.h"
#include "InstallPaths.h"
#include "Log.h"
#include "ProcessRunner.h"
#include "SegmentDatabase.h"
#include "UpdateSignature.h"

using Orvane::Utility::Log;

namespace {

QByteArray bytes(const std::string& text)
{
    // Qt's QByteArray constructor takes an int length, hence the narrowing cast.
    return QByteArray(text.data(), int(text.size()));
}

// An exception's description may carry the server's own text.
std::string described(const Ice::Exception& e)
{
    // Whatever the exception says is limited to 400 through Log::outside before it reaches the
    // log.
    return Orvane::Utility::Log::outside(e.what(), 400);
}

// Writes content to a 0600 temporary file beside target, lets check look at it, and renames it
// into place. False otherwise, with the check's reason in refusal or errno in error; the
// temporary file never stays behind. An old target is untouched until the rename.
bool stage(const QString& target, const std::string& content,
           const std::function<bool(const QString&, QString*)>& check, QString& refusal, int& error)
{
    // QTemporaryFile replaces the X characters and deletes the file when it goes out of scope, so
    // every early return cleans up.
    QTemporaryFile file(target + QStringLiteral(".XXXXXX"));
    // errno is cleared first, so a failure Qt reports without setting errno leaves 0 in error, not
    // a stale code.
    errno = 0;
    if (!file.open() || ::fchmod(file.handle(), S_IRUSR | S_IWUSR) != 0 ||
        file.write(content.data(), qint64(content.size())) != qint64(content.size()) ||
        !file.flush() || ::fsync(file.handle()) != 0) {
        error = errno;
        return false;
    }
    // The check sees the very file that will be renamed. A refusal fills refusal and leaves error
    // untouched.
    if (check && !check(file.fileName(), &refusal))
        return false;
    errno = 0;
    // rename within one folder replaces target in one step; readers see either the old file or the
    // new one.
    if (std::rename(QFile::encodeName(file.fileName()).constData(),
                    QFile::encodeName(target).constData()) != 0) {
        error = errno;
        return false;
    }
    // The temporary name no longer exists after the rename, so auto-removal is switched off.
    file.setAutoRemove(false);
    return true;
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
    // Only text is GBK-encoded; tail is appended as the raw bytes it already is.
    entry << Gbk::encode(text).toStdString() << tail;
}

QString UpgradeClient::sysIniIn(const QString& appDir)
{
    const QString own = appDir + QStringLiteral("/sys.ini");
    // appDir's own sys.ini wins when it exists. When the program is not installed, that path is
    // returned even if missing.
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
    // The path is quoted so an appDir with spaces stays one word; the fixed argument follows.
    return QLatin1Char('"') + m_appDir + QStringLiteral("/Upgrade\" WowgqjyUnielwr9907");
}

QStringList UpgradeClient::announcementsIn(const std::string& content)
{
    // More than the caps can use is never decoded (GBK: at most two bytes a character).
    const size_t enough = size_t(maxAnnouncements) * (maxAnnouncementLength * 2 + 2) * 4;
    const QStringList lines =
        Gbk::decode(bytes(content.substr(0, enough))).split(QStringLiteral("\r\n"));
    QStringList texts;
    for (const QString& line : lines) {
        QString text;
        for (const QChar c : line) {
            // Control and format characters (line ends, escapes, direction overrides) could
            // make a window show something else than the text.
            if (c.category() != QChar::Other_Control && c.category() != QChar::Other_Format)
                text += c;
        }
        if (text.isEmpty())
            continue;
        // The length cap applies after filtering, so it counts the characters actually shown.
        texts << text.left(maxAnnouncementLength);
        if (texts.size() == maxAnnouncements)
            break;
    }
    return texts;
}

void UpgradeClient::pinPublicKey(const std::string& configured)
{
    // Cleared first, so a failed pin leaves no key from an earlier call.
    m_publicKey.clear();
    QString source = QStringLiteral("Velto.Upgrade.PublicKey");
    std::string line = configured;
    if (line.empty()) {
        QString file = m_appDir + QStringLiteral("/upgrade.pub");
        // The installed data folder is tried only when appDir has no upgrade.pub.
        if (!QFileInfo::exists(file) && InstallPaths::installed())
            file = InstallPaths::dataDir() + QStringLiteral("/upgrade.pub");
        QFile in(file);
        // An unreadable or missing file pins nothing and logs nothing.
        if (!in.open(QIODevice::ReadOnly))
            return;
        // The line ending readLine keeps is stripped by fromBase64's trim.
        line = in.readLine(1024).toStdString();
        source = file;
    }
    if (!UpdateSignature::parsePublicKey(line, m_publicKey))
        log("1ERROR", QStringLiteral("升级公钥无效,不认任何签名:") + source);
}

bool UpgradeClient::hasPublicKey() const
{
    return !m_publicKey.empty();
}

QString UpgradeClient::installedVersion() const
{
    return IniFile::readValue(sysIniIn(m_appDir), QStringLiteral("SystemInfo"),
                              QStringLiteral("version"));
}

QString UpgradeClient::signatureRefusal(const std::string& fileName, const std::string& content,
                                        const UpgradeServer::StringMap& result,
                                        const std::string& version)
{
    const auto found = result.find(UpdateSignature::signatureKey);
    // A missing or empty signature is refused before any decoding.
    if (found == result.end() || found->second.empty())
        return QStringLiteral("没有签名");
    std::string signature;
    // Bad base64 and a failed verification both give the same refusal.
    if (!UpdateSignature::fromBase64(found->second, signature) ||
        !UpdateSignature::verify(m_publicKey, signature, fileName, content, version))
        return QStringLiteral("签名与公钥不符");
    return QString();
}

QString UpgradeClient::upgraderRefusal(const std::string& content,
                                       const UpgradeServer::StringMap& result)
{
    if (m_publicKey.empty())
        return QStringLiteral("没有升级公钥");
    const auto found = result.find(UpdateSignature::versionKey);
    // An absent version is signed and checked as empty, and isNewer then rejects it.
    const std::string offered = found == result.end() ? std::string() : found->second;
    // The file name is fixed, so a valid signature made for another file does not pass here.
    const QString refused = signatureRefusal("Upgrade.exe", content, result, offered);
    if (!refused.isEmpty())
        return refused;
    // The installed version is GBK-encoded so both versions compare as the same kind of bytes.
    const std::string installed = Gbk::encode(installedVersion()).toStdString();
    if (!UpdateSignature::isNewer(offered, installed))
        return QStringLiteral("版本[") + Gbk::decode(bytes(Log::outside(offered, 40))) +
               QStringLiteral("]不比已装的版本[") +
               Gbk::decode(bytes(Log::outside(installed, 40))) + QStringLiteral("]新");
    return QString();
}

QStringList UpgradeClient::readAnnouncements()
{
    const QString file = QStringLiteral("AD.dll");
    if (!m_updater)
        return QStringList();
    try {
        std::string content;
        UpgradeServer::StringMap result;
        // A false reply from readFile yields an empty list with nothing logged.
        if (m_updater->readFile(file.toStdString(), UpgradeServer::StringMap(), content, result))
            return announcementsIn(content);
    } catch (const Ice::Exception& e) {
        log("5TRACE", QStringLiteral("检测升级失败！") + file + QStringLiteral("Exception:"),
            described(e));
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
        // An empty reply is treated as nothing to install, and the old database stays.
        if (!m_updater->readFile(file.toStdString(), UpgradeServer::StringMap(), content, result) ||
            content.empty())
            return;
        QString refused;
        // Without a pinned key the only check is SegmentDatabase::verifyFile.
        if (!m_publicKey.empty())
            refused = signatureRefusal(file.toStdString(), content, result, std::string());
        int error = 0;
        // Checked as the file it will be, before it replaces anything; a download cut short or
        // refused never leaves a file that would count as the database at the next start.
        if (refused.isEmpty() &&
            stage(segmentDatabasePath(), content, &SegmentDatabase::verifyFile, refused, error)) {
            log("5TRACE", QStringLiteral("下载号码库成功:") + segmentDatabasePath() +
                              QStringLiteral(" (%1字节)").arg(content.size()));
        } else if (!refused.isEmpty()) {
            log("1TRACE", QStringLiteral("拒绝下载的号码库:") + refused);
        } else {
            // Said either way: a database that silently fails to arrive leaves the user
            // wondering why 导入号段 finds nothing.
            log("1TRACE", QStringLiteral("保存号码库失败:Error[") + segmentDatabasePath() +
                              QStringLiteral("]") + QString::number(error));
        }
    } catch (const Ice::Exception& e) {
        log("5TRACE", QStringLiteral("下载文件失败！") + file + QStringLiteral("Exception:"),
            described(e));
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
        UpgradeServer::StringMap params;
        // The installed version goes with the request so the server can set IsUpdate.
        params["Version"] = Gbk::encode(installedVersion()).toStdString();
        std::string content;
        UpgradeServer::StringMap result;
        if (m_updater->readFile(file.toStdString(), params, content, result)) {
            const auto found = result.find("IsUpdate");
            // Only the exact text "no" says no update is due.
            if (found == result.end() || found->second != "no") {
                log("5TRACE", QStringLiteral("readFile:") + file + QStringLiteral(" ["),
                    Log::outside(content) + "]");
                if (m_publicKey.empty()) {
                    // Code comes only from whoever holds the pinned key: with none, from nobody.
                    log("1TRACE", QStringLiteral("没有升级公钥(Velto.Upgrade.PublicKey 或 "
                                                 "upgrade.pub),不取也不启动升级程序"));
                    // Removes any upgrader staged earlier, so nothing left over is started later.
                    QFile::remove(upgraderUpdatePath());
                    return false;
                }
                return fetchUpgrader();
            }
        }
    } catch (const Ice::Exception& e) {
        log("1TRACE", QStringLiteral("检测升级失败！") + file + QStringLiteral("Exception:"),
            described(e));
    } catch (...) {
        log("1TRACE", QStringLiteral("检测升级失败！") + file);
    }
    return false;
}

bool UpgradeClient::fetchUpgrader()
{
    const QString file = QStringLiteral("Upgrade.exe");
    const QString path = upgraderUpdatePath();
    // Removed before anything else, so a failed or refused fetch never leaves an earlier download
    // in place.
    QFile::remove(path);
    if (!m_updater)
        return false;
    try {
        std::string content;
        UpgradeServer::StringMap result;
        if (!m_updater->readFile(file.toStdString(), UpgradeServer::StringMap(), content, result))
            return false;
        const QString refused = upgraderRefusal(content, result);
        if (!refused.isEmpty()) {
            log("1TRACE", QStringLiteral("拒绝升级程序:") + refused);
            return false;
        }
        // Staged as a plain file: whatever runs it later decides, Tessary never marks it
        // executable.
        QString unused;
        int error = 0;
        // No check callback: content was already verified in memory by upgraderRefusal.
        if (stage(path, content, nullptr, unused, error)) {
            log("1TRACE", QStringLiteral("保存自升级文件成功:") + path);
            return true;
        }
        log("1TRACE", QStringLiteral("保存自升级文件失败:Error[") + path + QStringLiteral("]") +
                          QString::number(error));
    } catch (const Ice::Exception& e) {
        log("1TRACE", QStringLiteral("检测自升级失败！") + file + QStringLiteral("Exception:"),
            described(e));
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
