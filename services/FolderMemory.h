#pragma once

#include <QString>

// The folder each file chooser of a program last used, kept across restarts in the user's own
// settings (not in sys.ini, which the vendor ships).
class FolderMemory
{
public:
    explicit FolderMemory(const QString& application);

    // The folder last used for purpose when it still exists; fallback otherwise.
    QString folder(const QString& purpose, const QString& fallback) const;
    // Remembers the folder of a chosen file, or a chosen folder itself.
    void remember(const QString& purpose, const QString& chosen, bool isFolder = false);

private:
    QString m_application;
};
