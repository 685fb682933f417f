#pragma once

#include <QDialog>

class QPushButton;

// The shape every option dialog of the workbench shares: modal, the program icon, no
// context-help button, and a cancelled flag that only the OK path clears. Closing from the
// title bar leaves it set.
class OptionDialog : public QDialog
{
    Q_OBJECT
protected:
    OptionDialog(const char* objectName, const QString& title, const QSize& size, QWidget* parent);

    // The OK and Cancel buttons at their places; the caller connects them to its own slots.
    QPushButton* addButton(const char* name, const QString& text, const QPoint& position,
                           const QSize& size = QSize());

    // Sets cancelled to false and closes with accept.
    void confirm();
    // Sets cancelled to true and closes with reject.
    void dismiss();

    bool cancelled = true;
};
