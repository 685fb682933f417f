#pragma once

#include "OptionDialog.h"

class QPushButton;
class QRadioButton;

// Asks where to extract numbers from: a text file or the clipboard.
class PickupDialog : public OptionDialog
{
    Q_OBJECT
public:
    explicit PickupDialog(QWidget* parent = nullptr);

    // Returns cancelled; fromFile is true when "from a text file" is chosen.
    bool getFromFile(bool& fromFile) const;

    QRadioButton* radioButton;
    QRadioButton* radioButton_2;
    QPushButton* pushButton;
    QPushButton* pushButton_2;

public slots:
    void slot_ok();
    void slot_cancel();
};
