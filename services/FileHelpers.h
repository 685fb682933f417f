#pragma once

#include <QByteArray>
#include <QString>

// Whole-file helpers shared by both programs. Content goes in and out byte for byte.
namespace FileHelpers {

// True with the complete content when the file could be opened; false (content untouched)
// otherwise, also for an empty path. An existing empty file reads as true with empty content.
bool readWholeFile(const QString& path, QByteArray& content);

// True when written. False, with nothing written and no file created, when the path or the
// content is empty or the file cannot be opened for writing. Truncates an existing file.
bool writeWholeFile(const QString& path, const QByteArray& content);

// writeWholeFile's rules, but the content goes to a temporary file beside path that is renamed
// into place once complete: an interrupted write never leaves a truncated file under path, and
// an earlier file stays whole until then.
bool replaceWholeFile(const QString& path, const QByteArray& content);

// The extension a save dialog adds to a name typed without one: that of the first pattern of a
// name filter ("Txt Files(*.txt)" gives "txt"); empty when the filter names none.
QString filterSuffix(const QString& filter);

} // namespace FileHelpers
