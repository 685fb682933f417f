#pragma once

#include <QString>

class QWidget;

// File choosers of the workbench. Tests preset the next answer so no modal dialog opens.
class FileDialog
{
public:
    static QString getOpenFileName(QWidget* parent, const QString& caption, const QString& dir,
                                   const QString& filter = QString());
    static QString getSaveFileName(QWidget* parent, const QString& caption, const QString& dir,
                                   const QString& filter = QString());

    // A folder chooser showing folders only.
    static QString getExistingDirectory(QWidget* parent, const QString& caption,
                                        const QString& dir);

    // The folder file choosers open in: the user's desktop.
    static QString desktopDir();

    // The next call returns name at once instead of showing a dialog (an empty name means
    // the user cancelled). lastCaption() tells what the skipped dialog would have shown.
    static void setNextFileName(const QString& name);
    static QString lastCaption();
    static QString lastFilter();

private:
    static QString answer(const QString& caption, const QString& filter, bool& preset);
};
