#pragma once

#include <vector>

#include <QString>

#include "ListStats.h"

// The province and city of segments, from the segment database, as export by area files them:
// the last row of a segment wins, names pass through GBK, and a name export by area would not
// use is no place at all.
namespace SegmentPlaces {

// Opens database on a connection of this thread's own, reads the places of segments
// (ascending seven-digit values) and closes it. False with the reason when the file is refused or
// a query fails.
bool read(const QString& database, const std::vector<quint32>& segments, ListStats::Places& places,
          QString& reason);

// read() over database, for ListStats::of.
ListStats::PlaceLookup lookup(const QString& database);

} // namespace SegmentPlaces
