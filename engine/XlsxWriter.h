#pragma once

#include <atomic>

#include <QString>

#include "NumberList.h"

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

// Writes number lists as an Excel workbook: one column, one number a row, every cell a text
// cell (so a spreadsheet shows 13800138000, never 1.38001E+10), a new sheet every sheetRows
// numbers. The rows go to temporary files as they come (constant memory), so a list of tens of
// millions costs no more memory than a short one; the workbook itself is put together at
// close(). The file is written where it is named: callers that must keep an old file until the
// new one is whole name a temporary file and rename it.
class XlsxWriter
{
public:
    // A sheet holds at most 1,048,576 rows; a round million keeps the sheets easy to count.
    static constexpr int defaultSheetRows = 1000000;
    // The most characters a cell holds; longer entries are cut.
    static constexpr int maxCellLength = 32767;

    explicit XlsxWriter(int sheetRows = defaultSheetRows);
    // Abandons an unclosed workbook: no file is written.
    ~XlsxWriter();
    XlsxWriter(const XlsxWriter&) = delete;
    XlsxWriter& operator=(const XlsxWriter&) = delete;

    // Starts a workbook for fileName, its rows kept in temporary files in tempFolder (the
    // system's when empty). Nothing is written to fileName before close().
    bool open(const QString& fileName, const QString& tempFolder = QString());
    // Adds the numbers in order after those already added. Fails soon after stop is set: a
    // long workbook is abandoned, not finished.
    bool append(const NumberList& numbers, const std::atomic<bool>* stop = nullptr);
    // Writes the workbook to its file. False, with errorString() saying why, when it could not
    // be written whole; the file may then hold a part and is the caller's to remove.
    bool close();

    // "file: reason", and the reason alone.
    QString errorString() const { return m_fileName + QStringLiteral(": ") + m_reason; }
    QString reason() const { return m_reason; }
    // Rows written so far, and sheets begun.
    qint64 rows() const { return m_rows; }
    int sheets() const { return m_sheets; }

    // open(), append() and close() in one; the temporary files go beside fileName when its
    // folder takes new files.
    static bool write(const QString& fileName, const NumberList& numbers, QString* error = nullptr,
                      int sheetRows = defaultSheetRows, const std::atomic<bool>* stop = nullptr);

private:
    bool startSheet();
    // Whether the rows of the sheet so far reached its temporary file; with finish, the row
    // still held in memory too.
    bool sheetWritten(bool finish);
    bool fail(const QString& reason);
    bool writeCell(const char* text);
    void abandon();

    int m_sheetRows;
    QString m_fileName;
    QByteArray m_nativeName;
    QByteArray m_tempFolder;
    lxw_workbook* m_workbook = nullptr;
    lxw_worksheet* m_sheet = nullptr;
    lxw_format* m_text = nullptr;
    int m_sheetRow = 0;
    int m_sheets = 0;
    qint64 m_rows = 0;
    QString m_reason;
};
