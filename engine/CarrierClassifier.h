#pragma once

#include <array>
#include <vector>

#include <QString>

#include "NumberList.h"
#include "NumberPlan.h"

// Which carrier an entry belongs to, exactly as export by carrier decides it: under the classic
// plan the three export patterns in turn (中国移动 with 183, then 中国联通, then 中国电信), under
// the current plan the carrier of the entry's block today. Export by carrier and the statistics
// both ask here, so a number is counted where the export puts it.
class CarrierClassifier
{
public:
    explicit CarrierClassifier(Plan plan);

    // A plain code, by its first four digits (every code below 10^11 has four).
    NumberPlan::Carrier ofPlain(NumberList::Code code) const
    {
        return NumberPlan::Carrier(m_byFirstFour[size_t(code / 10000000u)]);
    }
    // firstFour: the first four digits of an eleven-digit entry, 0..9999.
    NumberPlan::Carrier ofFirstFour(unsigned firstFour) const
    {
        return NumberPlan::Carrier(m_byFirstFour[firstFour]);
    }
    // Any entry's text (side entries of a list).
    NumberPlan::Carrier ofText(const QString& text) const;

    // The carriers the plan knows, in the order the statistics show them.
    static std::vector<NumberPlan::Carrier> carriers(Plan plan);

private:
    Plan m_plan;
    std::array<signed char, 10000> m_byFirstFour{};
};
