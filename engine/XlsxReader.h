#pragma once

#include <atomic>
#include <vector>

#include <QString>
#include <QStringList>
#include <QStringView>

class PartXml;
class TextUnits;
class ZipArchive;

// The cells of a workbook (.xlsx, .xlsm) as text units: every worksheet in the workbook's
// order, rows in order, cells left to right. Shared strings, inline strings and formula strings
// read as their text, numbers as their digits. Worksheets are streamed; only the shared string
// table is held, bounded.
class XlsxReader
{
public:
    XlsxReader(ZipArchive& archive, TextUnits& units, const std::atomic<bool>* stop = nullptr);

    // The workbook whose main part is workbookPart (a part name without the leading "/").
    // False with the archive's failure set.
    bool read(const QString& workbookPart);

    // A numeric cell's value as a person reads it: 1.3800138E10 and 13800138000.0 both give
    // 13800138000; a value with a fraction keeps it, without trailing zeros. Text that is not a
    // plain decimal number comes back as it is.
    static QString numericText(QStringView value);

    // Text with the _xHHHH_ escapes of the file format undone.
    static QString unescape(QStringView text);

    // Bounds on the shared string table, which is held while the sheets are read.
    static constexpr int maxSharedStrings = 16 * 1024 * 1024;
    static constexpr qint64 maxSharedChars = qint64(128) * 1024 * 1024;

private:
    bool readSharedStrings(const QString& part);
    bool readSheet(const QString& part);
    void cell(QStringView type, const QString& value);

    ZipArchive& m_archive;
    TextUnits& m_units;
    const std::atomic<bool>* m_stop;
    // All shared strings one after another, and where each starts (one more at the end); the
    // bound on characters keeps the offsets within 32 bits.
    QString m_shared;
    std::vector<quint32> m_sharedStart;
};
