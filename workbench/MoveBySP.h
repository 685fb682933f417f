#pragma once

#include <QStringList>

#include "OptionDialog.h"

class QLineEdit;
class QRadioButton;

// Asks for one carrier or a number range to move by.
class MoveBySP : public OptionDialog
{
    Q_OBJECT

public:
    explicit MoveBySP(QWidget* parent = nullptr);

    // Appends five elements: the China Mobile, China Unicom and China Telecom move patterns
    // (each only when chosen), then range start and range end (only when the range is
    // chosen); returns true when the dialog was cancelled or closed.
    bool getCriteria(QStringList& criteria) const;

public slots:
    void onMoveBySP();
    void onCancel();

private:
    QRadioButton* m_mobile = nullptr;
    QRadioButton* m_unicom = nullptr;
    QRadioButton* m_telecom = nullptr;
    QRadioButton* m_range = nullptr;
    QLineEdit* m_rangeStart = nullptr;
    QLineEdit* m_rangeEnd = nullptr;
};
