#pragma once

#include <array>

#include <QStringList>

#include "OptionDialog.h"

class QLineEdit;

// Asks for a digit mask over digit positions 2 to 11; an empty field leaves its position free.
class moveByNum : public OptionDialog
{
    Q_OBJECT

public:
    explicit moveByNum(QWidget* parent = nullptr);

    // Appends the ten digit fields (positions 2 to 11, each empty or one digit) and returns
    // true when the dialog was cancelled or closed.
    bool getCriteria(QStringList& criteria) const;

public slots:
    void onMoveByNum();
    void onCancel();

private:
    std::array<QLineEdit*, 10> m_digits{};
};
