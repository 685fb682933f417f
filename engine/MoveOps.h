#pragma once

#include <atomic>

#include <QString>

#include "NumberList.h"

// The selective moves. Each splits a list into the entries to move and those to keep; the
// caller writes both back.
namespace MoveOps {

struct MoveResult
{
    NumberList selected;   // in list order
    NumberList unselected; // grouped by the condition that rejected each entry, list order within
};

// Set from another thread to abandon a move part way; the result is then incomplete and must
// not be written back. Without keepUnselected only the selected entries are collected.
using Stop = const std::atomic<bool>*;

// "MoveS2DByNum"/"MoveD2SByNum": comma separated fields for digit positions 2 to 11, each
// one character or empty for any.
MoveResult moveByNum(const NumberList& list, const QString& criteria, Stop stop = nullptr,
                     bool keepUnselected = true);

// "MoveS2DBySP"/"MoveD2SBySP": three carrier regular expressions, then the lowest and
// highest number of a text range, then optionally a fourth carrier's expression. Missing
// fields read as empty. The carrier expressions of either plan are recognised and answered by
// block tables.
MoveResult moveBySP(const NumberList& list, const QString& criteria, Stop stop = nullptr,
                    bool keepUnselected = true);

// "MoveS2DByType"/"MoveD2SByType": a substring, then any number of regular expressions.
MoveResult moveByType(const NumberList& list, const QString& criteria, Stop stop = nullptr,
                      bool keepUnselected = true);

} // namespace MoveOps
