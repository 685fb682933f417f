#pragma once

#include "OptionDialog.h"

class QPushButton;
class QRadioButton;

// Asks whether an export by area splits the numbers by province or by city.
class ExportAreaDialog : public OptionDialog
{
    Q_OBJECT
public:
    explicit ExportAreaDialog(QWidget* parent = nullptr);

    // Returns cancelled; byProvince is true when the province is the unit.
    bool getByProvince(bool& byProvince) const;

    QRadioButton* radioButton;
    QRadioButton* radioButton_2;
    QPushButton* pushButton;
    QPushButton* pushButton_2;

public slots:
    void slot_ok();
    void slot_cancel();
};
