#pragma once

#include <QString>

class QWidget;

// File choosers of the workbench. Tests preset the next answer so no modal dialog opens.
// With a purpose ("import", "export", ...), a chooser opens in the folder last used for that
// purpose (dir when there is none) and remembers the folder of what is chosen, across restarts.
class FileDialog
{
public:
    static QString getOpenFileName(QWidget* parent, const QString& caption, const QString& dir,
                                   const QString& filter = QString(),
                                   const QString& purpose = QString());
    static QString getSaveFileName(QWidget* parent, const QString& caption, const QString& dir,
                                   const QString& filter = QString(),
                                   const QString& purpose = QString());

    // A folder chooser showing folders only.
    static QString getExistingDirectory(QWidget* parent, const QString& caption, const QString& dir,
                                        const QString& purpose = QString());

    // The folder file choosers open in: the user's desktop.
    static QString desktopDir();

    // The next call returns name at once instead of showing a dialog (an empty name means
    // the user cancelled). lastCaption() tells what the skipped dialog would have shown.
    static void setNextFileName(const QString& name);
    static QString lastCaption();
    static QString lastFilter();
    // The folder the last chooser opened in (or would have).
    static QString lastDir();

private:
    static QString answer(const QString& caption, const QString& filter, bool& preset);
};
