#pragma once

#include <functional>

#include <QByteArray>
#include <QString>

class QIODevice;

// Whole-file helpers shared by both programs. Content goes in and out byte for byte.
namespace FileHelpers {

// True with the complete content when the file could be opened; false (content untouched)
// otherwise, also for an empty path. An existing empty file reads as true with empty content.
bool readWholeFile(const QString& path, QByteArray& content);

// True when written. False, with nothing written and no file created, when the path or the
// content is empty or the file cannot be opened for writing. Replaces an existing file whole:
// the content goes to a temporary file, synced and renamed into place (a FileBatch of one), so
// a failed write never leaves a truncated file where a whole one stood (a device such as
// /dev/full is written directly).
bool writeWholeFile(const QString& path, const QByteArray& content);

// The same for content written a piece at a time: write() puts it into the device and returns
// false on a failure. Only when everything was written does the file replace the old one.
bool writeFileWith(const QString& path, const std::function<bool(QIODevice& device)>& write);

// The extension a save dialog adds to a name typed without one: that of the first pattern of a
// name filter ("Txt Files(*.txt)" gives "txt"); empty when the filter names none.
QString filterSuffix(const QString& filter);

} // namespace FileHelpers
