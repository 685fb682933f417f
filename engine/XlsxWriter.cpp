#include "XlsxWriter.h"

#include <cstdio>
#include <cstring>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <xlsxwriter.h>

namespace {

// Text a cell can hold: XML forbids most control characters, and a cell holds at most
// maxCellLength characters.
QByteArray cellText(const QString& entry)
{
    QString text = entry.left(XlsxWriter::maxCellLength);
    for (QChar& c : text) {
        const ushort u = c.unicode();
        if ((u < 0x20 && u != '\t' && u != '\n' && u != '\r') || u == 0xFFFE || u == 0xFFFF)
            c = QLatin1Char('?');
    }
    return text.toUtf8();
}

} // namespace

XlsxWriter::XlsxWriter(int sheetRows) : m_sheetRows(sheetRows < 1 ? 1 : sheetRows)
{
    if (m_sheetRows > LXW_ROW_MAX)
        m_sheetRows = LXW_ROW_MAX;
}

XlsxWriter::~XlsxWriter()
{
    abandon();
}

void XlsxWriter::abandon()
{
    // Frees the rows' temporary files without putting a workbook together.
    if (m_workbook)
        lxw_workbook_free(m_workbook);
    m_workbook = nullptr;
    m_sheet = nullptr;
    m_text = nullptr;
}

bool XlsxWriter::fail(const QString& reason)
{
    m_reason = reason;
    abandon();
    return false;
}

bool XlsxWriter::open(const QString& fileName, const QString& tempFolder)
{
    abandon();
    m_fileName = fileName;
    m_nativeName = QFile::encodeName(fileName);
    m_tempFolder = tempFolder.isEmpty() ? QByteArray() : QFile::encodeName(tempFolder);
    m_sheetRow = 0;
    m_sheets = 0;
    m_rows = 0;
    m_reason.clear();
    lxw_workbook_options options;
    std::memset(&options, 0, sizeof options);
    // Every row goes to a temporary file as soon as the next one starts, and strings are
    // written inline rather than gathered in a shared table: memory stays flat.
    options.constant_memory = LXW_TRUE;
    options.tmpdir = m_tempFolder.isEmpty() ? nullptr : m_tempFolder.data();
    options.use_zip64 = LXW_FALSE;
    m_workbook = workbook_new_opt(m_nativeName.constData(), &options);
    if (!m_workbook)
        return fail(QStringLiteral("cannot start a workbook"));
    m_text = workbook_add_format(m_workbook);
    if (!m_text)
        return fail(QStringLiteral("cannot start a workbook"));
    // "@": the column is text, so what a user types there later stays text too.
    format_set_num_format(m_text, "@");
    return startSheet();
}

bool XlsxWriter::sheetWritten(bool finish)
{
    // The library writes rows to its temporary file without looking at the result: on a full
    // disk it would cut the sheet short and still report the workbook made.
    FILE* rows = m_sheet->optimize_tmpfile ? m_sheet->optimize_tmpfile : m_sheet->file;
    if (!rows)
        return true;
    if (finish) {
        // Written now and not again at the close, which finds the row emptied.
        lxw_worksheet_write_single_row(m_sheet);
        std::fflush(rows);
    }
    if (!std::ferror(rows))
        return true;
    fail(QStringLiteral("cannot write the rows to a temporary file in ") +
         (m_tempFolder.isEmpty() ? QDir::tempPath() : QFile::decodeName(m_tempFolder)));
    return false;
}

bool XlsxWriter::startSheet()
{
    if (m_sheet && !sheetWritten(true))
        return false;
    ++m_sheets;
    const QByteArray name = (QStringLiteral("号码") + QString::number(m_sheets)).toUtf8();
    m_sheet = workbook_add_worksheet(m_workbook, name.constData());
    // In constant-memory mode a sheet needs its temporary file at once.
    if (!m_sheet)
        return fail(QStringLiteral("cannot create a temporary file in ") +
                    (m_tempFolder.isEmpty() ? QDir::tempPath() : QFile::decodeName(m_tempFolder)));
    m_sheetRow = 0;
    // Wide enough for eleven digits; the whole column formatted as text.
    worksheet_set_column(m_sheet, 0, 0, 14, m_text);
    return true;
}

bool XlsxWriter::writeCell(const char* text)
{
    if (!m_workbook)
        return false;
    if (m_sheetRow == m_sheetRows && !startSheet())
        return false;
    const lxw_error result =
        worksheet_write_string(m_sheet, lxw_row_t(m_sheetRow), 0, text, m_text);
    if (result != LXW_NO_ERROR)
        return fail(QString::fromUtf8(lxw_strerror(result)));
    ++m_sheetRow;
    ++m_rows;
    // A temporary folder that fills up stops the writing soon, not at the end.
    if ((m_rows & 0xFFFF) == 0 && !sheetWritten(false))
        return false;
    return true;
}

bool XlsxWriter::append(const NumberList& numbers, const std::atomic<bool>* stop)
{
    const NumberList::Code* codes = numbers.codes();
    char digits[NumberList::plainLength + 1];
    digits[NumberList::plainLength] = '\0';
    for (int i = 0; i < numbers.size(); ++i) {
        if ((i & 0xFFFF) == 0 && stop && stop->load())
            return fail(QStringLiteral("stopped"));
        const NumberList::Code code = codes[i];
        if (NumberList::isPlain(code)) {
            NumberList::formatPlain(code, digits);
            if (!writeCell(digits))
                return false;
            continue;
        }
        const QByteArray text = cellText(numbers.sideText(code));
        // The library writes an empty string as a blank cell, not a text cell.
        if (!writeCell(text.isEmpty() ? " " : text.constData()))
            return false;
    }
    return true;
}

bool XlsxWriter::close()
{
    if (!m_workbook || !sheetWritten(true))
        return false;
    lxw_workbook* workbook = m_workbook;
    m_workbook = nullptr;
    m_sheet = nullptr;
    m_text = nullptr;
    // Frees the workbook whatever it returns.
    const lxw_error result = workbook_close(workbook);
    if (result != LXW_NO_ERROR) {
        m_reason = QString::fromUtf8(lxw_strerror(result));
        return false;
    }
    return true;
}

bool XlsxWriter::write(const QString& fileName, const NumberList& numbers, QString* error,
                       int sheetRows, const std::atomic<bool>* stop)
{
    const QFileInfo folder(QFileInfo(fileName).absolutePath());
    XlsxWriter writer(sheetRows);
    const bool ok =
        writer.open(fileName, folder.isDir() && folder.isWritable() ? folder.absoluteFilePath()
                                                                    : QString()) &&
        writer.append(numbers, stop) && writer.close();
    if (!ok && error)
        *error = writer.errorString();
    return ok;
}
