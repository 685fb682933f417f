/*
 * Maps a number's leading digits to a carrier through a 10000-slot table filled once per
 * classifier and indexed by an eleven-digit number's first four digits. Under the current plan the
 * slots come from NumberPlan for the digits after a leading 1. Under the classic plan they come
 * from the three compiled prefix tables, checked in a fixed order. Text entries get the same
 * decision from a pattern match or a NumberPlan lookup.
 */
#include "CarrierClassifier.h"

#include "NumberPatterns.h"

namespace {

struct ClassicTables
{
    NumberPatterns::PrefixTable mobile = NumberPatterns::prefixTable(NumberPatterns::mobileExport);
    NumberPatterns::PrefixTable unicom = NumberPatterns::prefixTable(NumberPatterns::unicom);
    NumberPatterns::PrefixTable telecom = NumberPatterns::prefixTable(NumberPatterns::telecom);
};

// Built once: the patterns are compiled into tables on first use.
const ClassicTables& classicTables()
{
    // A function-local static is built on the first call, and that first build is thread-safe in
    // C++11, so every classifier shares one set of tables.
    static const ClassicTables tables;
    return tables;
}

} // namespace

CarrierClassifier::CarrierClassifier(Plan plan) : m_plan(plan)
{
    if (plan == Plan::Current) {
        const NumberPlan& current = NumberPlan::current();
        // Only first-four values 1000 to 1999 start with 1. For example, i = 1385 reads
        // carrierAt(385), and every other slot stays NoCarrier.
        for (unsigned i = 0; i < m_byFirstFour.size(); ++i)
            m_byFirstFour[i] =
                i >= 1000 && i < 2000 ? current.carrierAt(int(i - 1000)) : NumberPlan::NoCarrier;
        return;
    }
    // The patterns look at the first three characters only; the first match wins.
    const ClassicTables& t = classicTables();
    for (unsigned i = 0; i < m_byFirstFour.size(); ++i) {
        // Dropping the last of the four digits gives the three-digit prefix, so slots 1830 to 1839
        // all take the answer for 183, with mobile checked before unicom before telecom.
        const size_t prefix = i / 10;
        m_byFirstFour[i] = t.mobile[prefix]    ? NumberPlan::Mobile
                           : t.unicom[prefix]  ? NumberPlan::Unicom
                           : t.telecom[prefix] ? NumberPlan::Telecom
                                               : NumberPlan::NoCarrier;
    }
}

NumberPlan::Carrier CarrierClassifier::ofText(const QString& text) const
{
    if (m_plan == Plan::Current)
        return NumberPlan::current().carrierOf(text);
    const ClassicTables& t = classicTables();
    // Checked in the same order the constructor fills the table.
    return NumberPatterns::matchesPrefix(t.mobile, text)    ? NumberPlan::Mobile
           : NumberPatterns::matchesPrefix(t.unicom, text)  ? NumberPlan::Unicom
           : NumberPatterns::matchesPrefix(t.telecom, text) ? NumberPlan::Telecom
                                                            : NumberPlan::NoCarrier;
}

std::vector<NumberPlan::Carrier> CarrierClassifier::carriers(Plan plan)
{
    std::vector<NumberPlan::Carrier> out{NumberPlan::Mobile, NumberPlan::Unicom,
                                         NumberPlan::Telecom};
    if (plan == Plan::Current)
        out.push_back(NumberPlan::Broadnet);
    return out;
}
