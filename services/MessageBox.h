#pragma once

#include <QMessageBox>
#include <QString>

// Message boxes of both programs. Tests preset the next answer so no modal box opens, and
// read back what it would have said.
class MessageBox
{
public:
    static QMessageBox::StandardButton critical(QWidget* parent, const QString& title,
                                                const QString& text,
                                                QMessageBox::StandardButton button);
    static QMessageBox::StandardButton warning(QWidget* parent, const QString& title,
                                               const QString& text,
                                               QMessageBox::StandardButton button);

    // Runs box modally (a box that deletes itself when closed is deleted here when skipped).
    // Records its title and informative text.
    static int exec(QMessageBox* box);

    static void setNextAnswer(QMessageBox::StandardButton answer);
    // Title and text of the most recent box, shown or skipped; count of boxes so far.
    static QString lastTitle();
    static QString lastText();
    // The main text of the most recent box run through exec.
    static QString lastHeading();
    static int count();
};
