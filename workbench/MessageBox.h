#pragma once

#include <QMessageBox>
#include <QString>

// Message boxes of the workbench. Tests preset the next answer so no modal box opens, and
// read back what it would have said.
class MessageBox
{
public:
    static QMessageBox::StandardButton critical(QWidget* parent, const QString& title,
                                                const QString& text,
                                                QMessageBox::StandardButton button);

    static void setNextAnswer(QMessageBox::StandardButton answer);
    // Title and text of the most recent box, shown or skipped; count of boxes so far.
    static QString lastTitle();
    static QString lastText();
    static int count();
};
