#pragma once

#include "OptionDialog.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// Asks how many numbers each file of a batch export holds, and whether the whole list is
// split into such files automatically.
class ExportBatchDialog : public OptionDialog
{
    Q_OBJECT
public:
    explicit ExportBatchDialog(QWidget* parent = nullptr);

    // Returns cancelled; count is the count field's text as typed, automatic the check box.
    bool getBatch(QString& count, bool& automatic) const;

    QLabel* label;
    QLineEdit* lineEdit;
    QLabel* label_2;
    QCheckBox* checkBox;
    QPushButton* pushButton;
    QPushButton* pushButton_2;

public slots:
    // Closes only for a count above zero; anything else keeps the dialog open without a word.
    void slot_ok();
    void slot_cancel();
};
