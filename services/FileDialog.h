#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// File choosers of both programs. Tests preset the answers so no modal dialog opens.
// With a purpose ("import", "export", ...), a chooser opens in the folder last used for that
// purpose (dir when there is none) and remembers the folder of what is chosen, across restarts,
// in the settings of the running program (its application name).
class FileDialog
{
public:
    static QString getOpenFileName(QWidget* parent, const QString& caption, const QString& dir,
                                   const QString& filter = QString(),
                                   const QString& purpose = QString());
    // A name typed without an extension gets the filter's, as the desktop's own save dialogs
    // do: callers cut the last four characters off the name as its extension.
    static QString getSaveFileName(QWidget* parent, const QString& caption, const QString& dir,
                                   const QString& filter = QString(),
                                   const QString& purpose = QString());

    // A folder chooser showing folders only.
    static QString getExistingDirectory(QWidget* parent, const QString& caption, const QString& dir,
                                        const QString& purpose = QString());

    // The folder file choosers open in: the user's desktop.
    static QString desktopDir();

    // The next call returns name at once instead of showing a dialog (an empty name means
    // the user cancelled). Replaces answers preset before and not yet taken.
    static void setNextFileName(const QString& name);
    // The next calls return names in turn, one each; likewise replaces what was preset before.
    static void setNextFileNames(const QStringList& names);
    // Preset answers no chooser has taken yet.
    static int pendingAnswers();

    // What the last chooser showed, or would have: caption, filter, and the folder it opened in.
    static QString lastCaption();
    static QString lastFilter();
    static QString lastDir();

private:
    static QString answer(const QString& caption, const QString& filter, bool& preset);
};
