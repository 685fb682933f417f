#pragma once

#include <QString>

// What a number file is written as: GBK text, one number a line, or an Excel workbook of text
// cells. Exports write every file of one export in one format.
enum class FileFormat { Text, Xlsx };

namespace FileFormats {

// The extension, without the dot: "txt" or "xlsx".
inline QString extension(FileFormat format)
{
    return format == FileFormat::Xlsx ? QStringLiteral("xlsx") : QStringLiteral("txt");
}

// The format a file name asks for: a workbook when it ends in ".xlsx" (any case), else text.
inline FileFormat ofName(const QString& name)
{
    return name.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive) ? FileFormat::Xlsx
                                                                      : FileFormat::Text;
}

} // namespace FileFormats
