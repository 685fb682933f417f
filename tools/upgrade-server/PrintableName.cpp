/*
 * Escapes a client-chosen name byte by byte for logging; the cut counts input bytes, so a maxBytes
 * of 200 can yield up to 803 characters.
 */
#include "PrintableName.h"

std::string printableName(const std::string& name, std::size_t maxBytes)
{
    static const char hex[] = "0123456789abcdef";
    std::string printable;
    const std::size_t kept = name.size() > maxBytes ? maxBytes : name.size();
    for (std::size_t i = 0; i < kept; ++i) {
        const unsigned char byte = static_cast<unsigned char>(name[i]);
        // Backslash is escaped too, so a literal "\x41" sent by a client prints as \x5cx41 and
        // cannot pass for an escaped byte.
        if (byte >= 0x20 && byte < 0x7f && byte != '\\') {
            printable += static_cast<char>(byte);
        } else {
            printable += "\\x";
            printable += hex[byte >> 4];
            printable += hex[byte & 0x0f];
        }
    }
    if (kept < name.size())
        printable += "...";
    return printable;
}
