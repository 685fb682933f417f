#pragma once

#include "NumberPlan.h"
#include "OptionDialog.h"

class QLabel;
class QLineEdit;
class QPushButton;

// Asks for one seven-digit number segment typed by hand, of a block valid under the plan.
class SegmentDialog : public OptionDialog
{
    Q_OBJECT
public:
    explicit SegmentDialog(QWidget* parent = nullptr, Plan plan = Plan::Classic);

    // Returns cancelled; segment is the field's text.
    bool getSegment(QString& segment) const;

    QLabel* label;
    QLineEdit* lineEdit;
    QLabel* label_2;
    QPushButton* pushButton;
    QPushButton* pushButton_2;

public slots:
    void slot_ok();
    void slot_cancel();
};
