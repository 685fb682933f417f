#pragma once

#include <atomic>

#include <QString>

class TextUnits;
class ZipArchive;

// The text of a Word document (.docx) as text units, in document order: each paragraph, in
// the body and in table cells, is a unit, and so is each line a break starts inside one.
// Deleted text, field codes and the fallback copy of alternative content are left out.
class DocxReader
{
public:
    DocxReader(ZipArchive& archive, TextUnits& units, const std::atomic<bool>* stop = nullptr);

    // The document whose main part is documentPart; false with the archive's failure set.
    bool read(const QString& documentPart);

private:
    ZipArchive& m_archive;
    TextUnits& m_units;
    const std::atomic<bool>* m_stop;
};
