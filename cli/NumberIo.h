#pragma once

#include <string>
#include <vector>

#include "NumberList.h"

// Number files in and out of the command-line tool, through plain file descriptors: "-" is
// standard input or output.
namespace NumberIo {

// Appends the numbers of each input in turn (a line never runs from one file into the next):
// whole lines, or numbers anywhere in the text with pickup. False with a message naming the
// file when one cannot be read.
bool read(const std::vector<std::string>& inputs, bool pickup, NumberList& out, std::string& error);

enum class WriteResult { Written, BrokenPipe, Failed };

// Writes the list, one number a line, to path ("-" for standard output), created or
// truncated. On failure error names the file.
WriteResult write(const NumberList& list, const std::string& path, bool crlf, std::string& error);

} // namespace NumberIo
