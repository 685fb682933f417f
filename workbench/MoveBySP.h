#pragma once

#include <QStringList>

#include "NumberPlan.h"
#include "OptionDialog.h"

class QLineEdit;
class QRadioButton;

// Asks for one carrier or a number range to move by.
class MoveBySP : public OptionDialog
{
    Q_OBJECT

public:
    // Under the current plan the dialog offers 中国广电 as well.
    explicit MoveBySP(QWidget* parent = nullptr, Plan plan = Plan::Classic);

    // Appends five elements: the China Mobile, China Unicom and China Telecom move patterns
    // (each only when chosen), then range start and range end (only when the range is
    // chosen); under the current plan the carriers' patterns of that plan, and a sixth element,
    // 中国广电's pattern when chosen. Returns true when the dialog was cancelled or closed.
    bool getCriteria(QStringList& criteria) const;

public slots:
    void onMoveBySP();
    void onCancel();

private:
    QRadioButton* m_mobile = nullptr;
    QRadioButton* m_unicom = nullptr;
    QRadioButton* m_telecom = nullptr;
    QRadioButton* m_broadnet = nullptr;
    QRadioButton* m_range = nullptr;
    QLineEdit* m_rangeStart = nullptr;
    QLineEdit* m_rangeEnd = nullptr;
    Plan m_plan;
};
