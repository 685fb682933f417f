#pragma once

#include <atomic>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "NumberList.h"
#include "NumberPlan.h"

// "importNum": numbers out of text, in the order they occur, duplicates kept, by the numbering
// plan given (classic unless said).
namespace ImportOps {

// Every match of the number-search pattern; the search resumes after each whole match.
NumberList extractNumbers(const QString& text, Plan plan = Plan::Classic);

// The parts of text between CR LF pairs (empty parts dropped) that are valid numbers.
NumberList importWholeLines(const QString& text, Plan plan = Plan::Classic);

// Extraction unless bPickup is exactly "false".
NumberList importNumbers(const QString& text, const QString& bPickup, Plan plan = Plan::Classic);

// The same two scans over GBK bytes, without decoding them: the result is what decoding the
// bytes and scanning the text gives.
NumberList importBytes(const QByteArray& bytes, bool pickup, Plan plan = Plan::Classic);

// The same over a whole file, read a block at a time and appended to out. False when the file
// cannot be opened or read (out then holds what was found before a read error), or when stop
// was set part way. A workbook, a Word document or a CSV file (see OfficeReader) is read by its
// cells, paragraphs or fields, and adds nothing unless all of it was read; a binary format that
// is not read adds nothing. For those, error (when given) gets the message for the user.
bool importFile(const QString& path, bool pickup, NumberList& out,
                const std::atomic<bool>* stop = nullptr, Plan plan = Plan::Classic,
                QString* error = nullptr);

// The ten thousand numbers of each segment (segment + "0000" to "9999"), segment after segment.
NumberList expandSegments(const QStringList& segments);

// The segments whose numbers the plan accepts, in their order: a segment database holds every
// block in service, the plan decides which of them are numbers.
QStringList segmentsOfPlan(const QStringList& segments, Plan plan);

} // namespace ImportOps
