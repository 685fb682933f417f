/*
 * Chooses between a build layout and an installed prefix and builds file paths from that choice.
 * Every function re-derives installed() from the program's location and the file system on each
 * call.
 */
#include "InstallPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace InstallPaths {

namespace {

QString shareDir()
{
    // For a program in /usr/bin this gives /usr/share/tessary, since cleanPath folds the "..".
    return QDir::cleanPath(QCoreApplication::applicationDirPath() +
                           QStringLiteral("/../share/tessary"));
}

} // namespace

bool installed()
{
    return QCoreApplication::applicationDirPath().endsWith(QLatin1String("/bin")) &&
           QFileInfo(shareDir() + QStringLiteral("/sys.ini")).isFile();
}

QString dataDir()
{
    return installed() ? shareDir() : QCoreApplication::applicationDirPath();
}

QString userDir()
{
    if (!installed())
        return QCoreApplication::applicationDirPath();
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                        QStringLiteral("/tessary");
    // Made on every call; the path is returned even when it could not be made.
    QDir().mkpath(dir);
    return dir;
}

QString readable(const QString& name)
{
    const QString mine = userDir() + QLatin1Char('/') + name;
    return QFileInfo::exists(mine) ? mine : dataDir() + QLatin1Char('/') + name;
}

QString writable(const QString& name)
{
    return userDir() + QLatin1Char('/') + name;
}

QString inWorkingDir(const QString& relative)
{
    // A file found relative to the working directory wins, even when the program is installed.
    if (QFileInfo::exists(relative) || !installed())
        return relative;
    return dataDir() + QLatin1Char('/') + relative;
}

} // namespace InstallPaths
