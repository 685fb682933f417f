#pragma once

#include <atomic>

#include <QByteArray>
#include <QString>

#include "FileSniffer.h"
#include "NumberList.h"
#include "NumberPlan.h"
#include "ReadFailure.h"
#include "ZipArchive.h"

// Numbers out of the files that are not plain text: Excel workbooks (.xlsx, .xlsm), Word
// documents (.docx) and CSV files, recognised by their content (a CSV file by its name too).
// Each cell, paragraph or field is a unit: whole-line import takes a unit that is exactly one
// valid number, extraction finds numbers inside units, never across two. Other binary formats
// (.xls, .doc, .pdf, .ods, ...) are refused with a message that names the file and the formats
// that are read. Nothing is added from a file unless all of it was read.
class OfficeReader
{
public:
    // Whether a file with these first bytes (FileSniffer::headSize) and this name is read here
    // rather than as GBK text.
    static bool handles(const QByteArray& head, const QString& fileName);

    // The file's numbers appended to out. False with error set (the message for the user,
    // naming shownName, or path when it is empty); error stays empty when stop was set.
    static bool readFile(const QString& path, bool pickup, NumberList& out, QString& error,
                         const std::atomic<bool>* stop = nullptr, Plan plan = Plan::Classic,
                         const QString& shownName = QString(),
                         const ZipLimits& limits = ZipLimits());

    // The same for a file's bytes held in memory (standard input); fileName decides only
    // whether text is CSV.
    static bool readBytes(const QByteArray& bytes, const QString& fileName, bool pickup,
                          NumberList& out, QString& error, const std::atomic<bool>* stop = nullptr,
                          Plan plan = Plan::Classic, const ZipLimits& limits = ZipLimits());

    // A file chooser's filter for files whose numbers are read: these formats first, then
    // each on its own, then all files.
    static QString fileFilter();

    // The formats read, for messages: "文本文件、CSV 文件（.csv）、...".
    static QString formatsRead();
    // The message for a failure to read the file named name.
    static QString message(const QString& name, const ReadFailure& failure);
};
