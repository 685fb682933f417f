#pragma once

#include <QString>

class QWidget;

// File choosers of the harvester (the workbench's FileDialog lives with Tessary's window, which
// Kestrawl does not link). Tests preset the next answer so no modal dialog opens.
class FileChooser
{
public:
    // With a purpose, the chooser opens in the folder last used for it and remembers the
    // chosen file's folder, across restarts.
    static QString getOpenFileName(QWidget* parent, const QString& caption, const QString& dir,
                                   const QString& filter = QString(),
                                   const QString& purpose = QString());
    static QString getSaveFileName(QWidget* parent, const QString& caption, const QString& dir,
                                   const QString& filter = QString(),
                                   const QString& purpose = QString());

    // The next call returns name at once instead of showing a dialog (an empty name means
    // the user cancelled). lastCaption() tells what the skipped dialog would have shown.
    static void setNextFileName(const QString& name);
    static QString lastCaption();
    static QString lastFilter();
    static QString lastDir();
};
