#pragma once

#include <array>

#include <QString>
#include <QStringView>

#include "NumberPlan.h"

// The number and carrier patterns, verbatim, plus exact hand-written matchers for the two
// that sit on the hot path of every import.
namespace NumberPatterns {

extern const QString validNumber;  // whole entry is a mobile number
extern const QString numberSearch; // a mobile number anywhere in running text
extern const QString mobileExport; // 中国移动 for export by carrier (includes 183)
extern const QString unicom;       // 中国联通
extern const QString telecom;      // 中国电信
extern const QString mobileMove;   // 中国移动 for the carrier move (without 183)
extern const QString numberPrefix; // typing validator: what may start a mobile number
extern const QString segment;      // typing validator: a seven-digit segment

// Same result as QRegExp(validNumber).indexIn(entry) != -1 under the classic plan. Under the
// current plan: "1", three ASCII digits naming a valid block of the plan in force, then seven
// digits (any decimal digit, as the patterns' \d).
bool isValidNumber(QStringView entry, Plan plan = Plan::Classic);

// Same result as QRegExp(numberSearch).indexIn(text, from) under the classic plan: the
// position of the next number at or after from, or -1. Every match is exactly 11 characters
// long; the current plan finds its numbers the same way.
int indexOfNumber(const QString& text, int from, Plan plan = Plan::Classic);

// Which numbers' 2nd to 4th digits (0..999) may start a number of the plan with ASCII digits.
using BlockTable = std::array<bool, 1000>;
const BlockTable& blockTable(Plan plan);

// The carrier patterns only look at the first three characters. For them a table over the
// 1000 three-digit prefixes, filled by the pattern itself, answers exactly as the pattern.
using PrefixTable = std::array<bool, 1000>;

// True for the four carrier patterns above.
bool isCarrierPattern(const QString& pattern);
PrefixTable prefixTable(const QString& carrierPattern);
bool matchesPrefix(const PrefixTable& table, QStringView entry);

} // namespace NumberPatterns
