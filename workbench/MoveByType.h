#pragma once

#include <QStringList>

#include "OptionDialog.h"

class QCheckBox;
class QLineEdit;
class QSpinBox;

// Asks for the shape of the numbers to move: a substring, a run of equal digits, a number of
// consecutive copies of one digit, or a regular expression; any of them together.
class MoveByType : public OptionDialog
{
    Q_OBJECT

public:
    explicit MoveByType(QWidget* parent = nullptr);

    // Appends four elements in the order substring, run, count, pattern; an element is empty
    // unless its box is ticked and it has something to say. Returns true when the dialog was
    // cancelled or closed.
    bool getCriteria(QStringList& criteria) const;

public slots:
    void onMoveByType();
    void onCancel();

private:
    QCheckBox* m_containsBox = nullptr;
    QLineEdit* m_contains = nullptr;
    QCheckBox* m_runBox = nullptr;
    QSpinBox* m_runLength = nullptr;
    QCheckBox* m_countBox = nullptr;
    QSpinBox* m_count = nullptr;
    QLineEdit* m_digit = nullptr;
    QCheckBox* m_patternBox = nullptr;
    QLineEdit* m_pattern = nullptr;
};
