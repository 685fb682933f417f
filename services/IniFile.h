#pragma once

#include <QString>

// A small reader for "sys.ini"-style files: [Section] headers and key=value lines, values
// decoded from GBK (from UTF-8 when the file starts with a UTF-8 signature). Sections and keys
// compare case-insensitively, as profile files do; lines starting with ';' or '#' are comments.
namespace IniFile {

// The value of key in section, with surrounding blanks trimmed; defaultValue when the file,
// the section or the key is missing.
QString readValue(const QString& path, const QString& section, const QString& key,
                  const QString& defaultValue = QString());

// Sets key in section to value, keeping every other line, comment and the file's encoding and
// line ends; adds the key, or the section, where missing, and makes the file when there is
// none. The file is replaced whole (a temporary file renamed into place). False on failure.
bool writeValue(const QString& path, const QString& section, const QString& key,
                const QString& value);

} // namespace IniFile
