#pragma once

#include <cstddef>
#include <string>

// A name a client sent, fit for the server's output: printable ASCII stays, every other byte
// (control characters, escape sequences, DEL, bytes above 0x7f) and the backslash become
// \xNN, and names longer than maxBytes are cut and end in "...".
std::string printableName(const std::string& name, std::size_t maxBytes = 200);
