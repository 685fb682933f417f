/*
 * Integer validator that accepts only plain digits and rejects a typed value above the top instead
 * of leaving it pending.
 */
#include "DigitsValidator.h"

#include <QLocale>

DigitsValidator::DigitsValidator(int bottom, int top, QObject* parent)
    : QIntValidator(bottom, top, parent)
{
    QLocale digitsOnly = QLocale::c();
    digitsOnly.setNumberOptions(QLocale::RejectGroupSeparator);
    setLocale(digitsOnly);
}

QValidator::State DigitsValidator::validate(QString& input, int& pos) const
{
    const State state = QIntValidator::validate(input, pos);
    // With top 500, "600" comes back Intermediate and becomes Invalid; empty input reads as 0 and
    // stays Intermediate.
    return state == Intermediate && input.toInt() > top() ? Invalid : state;
}
