#pragma once

#include <QString>

#include "NumberPlan.h"

class CommandLine;

// The vendor's side of the segment data, under "tessary-cli segments": building sms.db and
// sms.dat from a table, and saying what a database holds and how much of a plan it places.
namespace SegmentCommands {

// segments build --from TABLE [--to DIR] [--encoding utf-8|gbk] [--source TEXT] [--date TEXT]
int build(const CommandLine& args);

// segments --info: source, date, segments (and tool), one "key: value" line each.
int info(const QString& database);

// segments --coverage: for every three-digit block of the plan, how many of its segments the
// database places.
int coverage(const QString& database, Plan plan);

} // namespace SegmentCommands
