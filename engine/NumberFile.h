#pragma once

#include <atomic>

#include <QString>

#include "FileFormat.h"
#include "NumberList.h"

class FileBatch;

namespace NumberFile {

// Every number followed by CR LF, the last one included; empty for an empty list.
QString block(const NumberList& numbers);

// Appends "_" + content length / 13 + "条.txt" to path (changed in place) and writes the
// content as GBK there. False, writing nothing, when path has 4 characters or fewer; true
// otherwise, also when empty content meant no file was written.
bool saveNumberFile(const QString& content, QString& path);

// saveNumberFile(block(numbers), path), without making the text: the count comes from the
// text's length and the bytes are formatted straight into the file. written, when given, tells
// whether the file could be written (true for an empty list, which writes no file).
bool saveNumberList(const NumberList& numbers, QString& path, bool* written = nullptr,
                    FileFormat format = FileFormat::Text);

// The same as one file of many: added to batch, which tells after its commit whether it was
// written. Nothing is added for an empty list. As a workbook, the name ends in "条.xlsx"
// instead, its count still the text's length / 13.
bool saveNumberList(const NumberList& numbers, QString& path, FileBatch& batch,
                    FileFormat format = FileFormat::Text, const std::atomic<bool>* stop = nullptr);

// Writes the numbers to path as block(numbers) would read in GBK, formatted straight into the
// file, which replaces an existing one only when whole. False when it cannot be written.
bool writeNumbers(const QString& path, const NumberList& numbers);

// The same into batch: false when the file could not be written to its temporary name.
// A workbook stopped part way (stop set) is not written.
bool writeNumbers(FileBatch& batch, const QString& path, const NumberList& numbers,
                  FileFormat format = FileFormat::Text, const std::atomic<bool>* stop = nullptr);

} // namespace NumberFile
