#pragma once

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

// "MoveS2DByNum"/"MoveD2SByNum": comma separated fields for digit positions 2 to 11, each
// one character or empty for any.
MoveResult moveByNum(const NumberList& list, const QString& criteria);

// "MoveS2DBySP"/"MoveD2SBySP": three carrier regular expressions, then the lowest and
// highest number of a text range. Missing fields read as empty.
MoveResult moveBySP(const NumberList& list, const QString& criteria);

// "MoveS2DByType"/"MoveD2SByType": a substring, then any number of regular expressions.
MoveResult moveByType(const NumberList& list, const QString& criteria);

} // namespace MoveOps
