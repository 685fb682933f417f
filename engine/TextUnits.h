#pragma once

#include <QString>
#include <QStringView>

#include "NumberList.h"
#include "NumberPlan.h"

// Numbers out of the text units of a structured file (a cell, a CSV field, a paragraph), with
// the rules of a text file's lines: whole-line import takes a unit that is exactly one valid
// number; extraction finds numbers anywhere in a unit but never across two units. A unit may
// come in pieces; only what a unit can still yield is held, so a hostile giant unit costs no
// more memory than a short one.
class TextUnits
{
public:
    TextUnits(bool pickup, NumberList& out, Plan plan = Plan::Classic);

    // A whole unit at once.
    void unit(QStringView text);
    // A piece of the current unit, and its end.
    void append(QStringView text);
    void endUnit();

    bool pickup() const { return m_pickup; }

private:
    void scanHeld(bool atEnd);

    bool m_pickup;
    NumberList& m_out;
    Plan m_plan;
    QString m_held;
    // Whole-line: the unit is already longer than a number.
    bool m_tooLong = false;
};
