#pragma once

#include <array>
#include <vector>

#include <QString>
#include <QStringView>

// Which numbering plan decides what a number is and who carries it: "经典规则" (classic, the
// patterns of NumberPatterns, exactly) or "现行规则" (current: the blocks in service today).
enum class Plan { Classic, Current };

// The blocks of the plan in force: every leading 3-digit block (4-digit where a block is
// shared) with its carrier and service, read from numbering-plan.txt. Lookups go by the first
// four digits of a number, through a table of the thousand "1xyz" prefixes.
class NumberPlan
{
public:
    enum Carrier : signed char {
        NoCarrier = -1,
        Mobile = 0,
        Unicom = 1,
        Telecom = 2,
        Broadnet = 3
    };
    enum class Service : unsigned char { Mobile, Data, Virtual, Satellite, M2M };

    struct Block
    {
        QString prefix; // 3 or 4 digits
        Carrier carrier;
        Service service;
        bool valid() const { return service <= Service::Virtual; }
    };

    // The plan in force, from the data built into the program.
    static const NumberPlan& current();
    // Parses the data file's text; on a malformed line, error names it and the plan is empty.
    static NumberPlan parse(const QString& text, QString* error = nullptr);

    // "classic" or "current" (and back); anything else reads as classic.
    static Plan planNamed(const QString& name);
    static QString nameOf(Plan plan);

    // The setting "号码规则": [Numbers] Plan in the sys.ini beside the program, read afresh on
    // every call (classic when absent); configure() stores it there.
    static Plan configured();
    static bool configure(Plan plan);

    const std::vector<Block>& blocks() const { return m_blocks; }

    // index: the 2nd to 4th digits of a number as 0..999 ("1349..." is 349).
    bool validAt(int index) const { return m_carrier[size_t(index)] != invalid; }
    Carrier carrierAt(int index) const
    {
        const signed char c = m_carrier[size_t(index)];
        return c == invalid ? NoCarrier : Carrier(c);
    }

    // The carrier of a number or segment by its first four characters (ASCII digits after
    // "1"); NoCarrier when they are not, or the block is not valid.
    Carrier carrierOf(QStringView entry) const;

    // A regular expression for the carrier's valid blocks ("^135|^1340|..."), the form the
    // carrier move's criteria take; carrierOfPattern gives the carrier back, NoCarrier for any
    // other text.
    QString carrierPattern(Carrier carrier) const;
    Carrier carrierOfPattern(const QString& pattern) const;

    static QString carrierName(Carrier carrier);

    // A typing pattern for the beginning of a number of this plan: one of its valid blocks
    // ("^(130|...|1340|...)\\d*"), the rest digits; the caller caps the length.
    QString validPrefixPattern() const;

private:
    static constexpr signed char invalid = -2;
    std::vector<Block> m_blocks;
    std::array<signed char, 1000> m_carrier{};
};
