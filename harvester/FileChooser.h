#pragma once

#include <QString>

class QWidget;

// File choosers of the harvester (the workbench's FileDialog lives with Tessary's window, which
// Kestrawl does not link). Tests preset the next answer so no modal dialog opens.
class FileChooser
{
public:
    static QString getOpenFileName(QWidget* parent, const QString& caption, const QString& dir,
                                   const QString& filter = QString());
    static QString getSaveFileName(QWidget* parent, const QString& caption, const QString& dir,
                                   const QString& filter = QString());

    // The next call returns name at once instead of showing a dialog (an empty name means
    // the user cancelled). lastCaption() tells what the skipped dialog would have shown.
    static void setNextFileName(const QString& name);
    static QString lastCaption();
    static QString lastFilter();
};
