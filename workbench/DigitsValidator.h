#pragma once

#include <QIntValidator>

// QIntValidator held to what a count field is read as: plain digits (Qt 5 lets a group
// separator through) and nothing above the top (Qt 5 lets a value of the top's length through
// while it is typed).
class DigitsValidator : public QIntValidator
{
public:
    DigitsValidator(int bottom, int top, QObject* parent);

    State validate(QString& input, int& pos) const override;
};
