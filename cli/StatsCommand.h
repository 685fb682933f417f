#pragma once

#include <QByteArray>
#include <QString>

#include "CommandLine.h"
#include "ListStats.h"
#include "NumberPlan.h"

// tessary-cli stats: the figures of 号码统计 for scripts, as a terminal table, CSV or JSON.
namespace StatsCommand {

enum Group { Carrier = 1, Province = 2, City = 4, Block = 8, All = 15 };

// The command over parsed arguments, with the segment database and plan already resolved.
// Returns the exit status.
int run(const CommandLine& args, const QString& database, Plan plan);

// The three forms, each listing every group asked for in full. eol ends every line.
QByteArray json(const ListStats& stats, int groups, const char* eol);
QByteArray csv(const ListStats& stats, int groups, const char* eol);
// Aligned for a terminal: a CJK character takes two columns.
QString table(const ListStats& stats, int groups, const QString& eol);

// Columns text takes in a terminal.
int displayWidth(const QString& text);

} // namespace StatsCommand
