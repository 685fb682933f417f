#pragma once

#include "NumberList.h"

// "importNum": numbers out of text, in the order they occur, duplicates kept.
namespace ImportOps {

// Every match of the number-search pattern; the search resumes after each whole match.
NumberList extractNumbers(const QString& text);

// The parts of text between CR LF pairs (empty parts dropped) that are valid numbers.
NumberList importWholeLines(const QString& text);

// Extraction unless bPickup is exactly "false".
NumberList importNumbers(const QString& text, const QString& bPickup);

} // namespace ImportOps
