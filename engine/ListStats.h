#pragma once

#include <atomic>
#include <functional>
#include <vector>

#include <QMetaType>
#include <QString>
#include <QStringList>

#include "NumberList.h"
#include "NumberPlan.h"

// What a list holds, at a glance: how many numbers, how many distinct and repeated, and how
// many of each carrier, province, city and three-digit block. One counting pass by segment
// (every number of a segment shares its carrier, block and place), a few more passes for the
// repeats; the list itself is never copied or reordered.
struct ListStats
{
    struct Count
    {
        QString name;
        qint64 count = 0;
    };
    using Counts = std::vector<Count>;

    struct Province
    {
        QString name;
        qint64 count = 0;
        Counts cities; // largest first
    };

    // The place of each segment asked for: an index into names, or -1 when it has none.
    struct Places
    {
        QStringList names;
        std::vector<qint32> province;
        std::vector<qint32> city;
    };
    // Fills places for segments (seven-digit values, ascending); false with why in error.
    using PlaceLookup =
        std::function<bool(const std::vector<quint32>& segments, Places& places, QString& error)>;

    qint64 total = 0;
    qint64 distinct = 0;
    qint64 repeated = 0; // numbers that occur more than once, each counted once
    qint64 invalid = 0;  // input lines dropped on the way in (set by whoever read them)

    // The plan's carriers in order (中国移动, 中国联通, 中国电信, 中国广电 under the current
    // plan), then "其他": every carrier listed, also at 0.
    Counts carriers;
    // Blocks in ascending order ("130"...), then "其他" for entries that are not eleven digits.
    Counts blocks;
    // Largest first, ties by name; "未知" for numbers whose segment has no usable place.
    std::vector<Province> provinces;
    // Whether places were looked up, and why they could not be.
    bool hasPlaces = false;
    QString placesError;

    // Every city over all provinces, a name counted once, largest first.
    Counts cities() const;
    const Province* province(const QString& name) const;

    static QString otherName();   // "其他"
    static QString unknownName(); // "未知"

    // count's share of total as the tables show it ("12.34%"; "-" of nothing).
    static QString share(qint64 count, qint64 total);
    // A field of the statistics' CSV, quoted when it holds a comma, quote or line break.
    static QString csvField(const QString& text);

    // The figures of list by the plan's carriers; places only when a lookup is given. stop, when
    // set, ends the work early (the figures are then incomplete).
    static ListStats of(const NumberList& list, Plan plan, const PlaceLookup& places = nullptr,
                        const std::atomic<bool>* stop = nullptr);

    // counts with the smallest beyond the first keep folded into one "其他" entry (an existing
    // "其他" joins it).
    static Counts folded(const Counts& counts, int keep);
};

Q_DECLARE_METATYPE(ListStats)
