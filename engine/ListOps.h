#pragma once

#include <QString>

#include "NumberList.h"
#include "NumberPlan.h"

// The in-place list operations: sort, shuffle, de-duplicate, remove the numbers of a file.
namespace ListOps {

// "sortNum": ascending by code unit comparison, no locale.
void sortNum(NumberList& list);

// "randomNum": the same list always shuffles into the same order, because every call starts
// the generator from the same state.
void randomNum(NumberList& list);

// "Repeatfilter": each distinct entry once, in ascending order.
void repeatFilter(NumberList& list);

// "FiltNum": filterText is the whole filter file. Each of its CR LF separated lines that is
// a valid number removes the first occurrence of that number still in the list.
void filtNum(NumberList& list, const QString& filterText, Plan plan = Plan::Classic);

// The same with the filter file's valid lines already read, in file order.
void filtNum(NumberList& list, const NumberList& filterNumbers);

} // namespace ListOps
