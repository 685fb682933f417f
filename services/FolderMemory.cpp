/*
 * Stores one folder per purpose in QSettings under the key "folders/<purpose>", kept separately
 * for each application name, and opens the settings afresh on each call.
 */
#include "FolderMemory.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace {

QString keyOf(const QString& purpose)
{
    return QStringLiteral("folders/") + purpose;
}

} // namespace

FolderMemory::FolderMemory(const QString& application) : m_application(application) {}

QString FolderMemory::folder(const QString& purpose, const QString& fallback) const
{
    if (purpose.isEmpty())
        return fallback;
    const QSettings settings(QStringLiteral("Tessary"), m_application);
    const QString remembered = settings.value(keyOf(purpose)).toString();
    // A remembered folder that has been deleted since falls back, just as an empty purpose does
    // above.
    return !remembered.isEmpty() && QDir(remembered).exists() ? remembered : fallback;
}

void FolderMemory::remember(const QString& purpose, const QString& chosen, bool isFolder)
{
    if (purpose.isEmpty() || chosen.isEmpty())
        return;
    QSettings settings(QStringLiteral("Tessary"), m_application);
    // For a file "/home/u/a.txt" the stored folder is "/home/u"; a relative name is resolved
    // against the working directory.
    settings.setValue(keyOf(purpose), isFolder ? QFileInfo(chosen).absoluteFilePath()
                                               : QFileInfo(chosen).absolutePath());
}
