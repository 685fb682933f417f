#pragma once

#include "OptionDialog.h"

class QLabel;
class QLineEdit;
class QPushButton;

// Asks for the length of the number prefix by which an export splits the list; the form
// reads as one sentence: export by the first N digits.
class ExportSegDialog : public OptionDialog
{
    Q_OBJECT
public:
    explicit ExportSegDialog(QWidget* parent = nullptr);

    // Returns cancelled; length is the field's text as typed, possibly empty.
    bool getPrefixLength(QString& length) const;

    QLabel* label;
    QLineEdit* lineEdit;
    QLabel* label_2;
    QPushButton* pushButton;
    QPushButton* pushButton_2;

public slots:
    void slot_ok();
    void slot_cancel();
};
