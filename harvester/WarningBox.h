#pragma once

#include <QString>

class QWidget;

// The harvester's warnings. Tests set them quiet so no modal box opens, and read back what
// would have been said.
class WarningBox
{
public:
    static void show(QWidget* parent, const QString& text);

    static void setQuiet(bool quiet);
    // The text of the most recent warning, shown or not; how many there have been.
    static QString lastText();
    static int count();
};
