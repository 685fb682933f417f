/*
 * Writes number lists to files. Each file is named by appending a count and extension to the given
 * path. Numbers are formatted straight into the file through NumberWriter, either alone through
 * FileHelpers or as one entry of a FileBatch that writes on commit. Workbooks go through
 * XlsxWriter under a name the batch supplies.
 */
#include "NumberFile.h"

#include <QFile>

#include "FileBatch.h"
#include "FileHelpers.h"
#include "Gbk.h"
#include "NumberWriter.h"
#include "XlsxWriter.h"

namespace NumberFile {

namespace {

// The count is textLength / 13, so path "out" with a text length of 26 becomes "out_2条." followed
// by the format's extension.
void extendPath(QString& path, qint64 textLength, FileFormat format = FileFormat::Text)
{
    // Whole lines of eleven digits plus CR LF are 13 characters each.
    path += QLatin1Char('_') + QString::number(textLength / 13) + QStringLiteral("条.") +
            FileFormats::extension(format);
}

bool writeInto(QIODevice& file, const NumberList& numbers)
{
    // The sink fails when the device accepts fewer bytes than it was given, so a short write
    // counts as a failed write.
    NumberWriter writer([&file](const char* data, std::size_t size) {
        return file.write(data, qint64(size)) == qint64(size);
    });
    return writer.write(numbers);
}

} // namespace

QString block(const NumberList& numbers)
{
    QString out;
    // Reserved once at the writer's computed text length, so appending every number and CR LF need
    // not grow the string step by step.
    out.reserve(int(NumberWriter::textLength(numbers)));
    for (int i = 0; i < numbers.size(); ++i) {
        out += numbers.at(i);
        out += QLatin1String("\r\n");
    }
    return out;
}

bool saveNumberFile(const QString& content, QString& path)
{
    if (path.size() <= 4)
        return false;
    extendPath(path, content.size());
    FileHelpers::writeWholeFile(path, Gbk::encode(content));
    return true;
}

bool saveNumberList(const NumberList& numbers, QString& path, bool* written, FileFormat format)
{
    FileBatch batch;
    // The path is named and the write queued in a local batch, and commit performs it. The return
    // value reports the naming, and written reports the file.
    const bool named = saveNumberList(numbers, path, batch, format);
    const bool ok = batch.commit();
    if (written)
        *written = ok;
    return named;
}

bool saveNumberList(const NumberList& numbers, QString& path, FileBatch& batch, FileFormat format,
                    const std::atomic<bool>* stop)
{
    if (path.size() <= 4)
        return false;
    extendPath(path, NumberWriter::textLength(numbers), format);
    // An empty result creates no file and leaves an existing one alone.
    if (!numbers.isEmpty())
        writeNumbers(batch, path, numbers, format, stop);
    return true;
}

bool writeNumbers(const QString& path, const NumberList& numbers)
{
    return FileHelpers::writeFileWith(
        path, [&numbers](QIODevice& file) { return writeInto(file, numbers); });
}

bool writeNumbers(FileBatch& batch, const QString& path, const NumberList& numbers,
                  FileFormat format, const std::atomic<bool>* stop)
{
    if (format == FileFormat::Xlsx) {
        // The workbook writer takes a file name rather than an open device, so the batch supplies
        // the name to write under.
        return batch.addNamed(path, [&numbers, stop](const QString& fileName) {
            QString error;
            if (XlsxWriter::write(fileName, numbers, &error, XlsxWriter::defaultSheetRows, stop))
                return true;
            // A stopped write fails quietly; only other failures log the writer's error.
            if (stop && stop->load())
                return false;
            qWarning("%s", qPrintable(error));
            return false;
        });
    }
    return batch.add(path, [&numbers](QIODevice& file) { return writeInto(file, numbers); });
}

} // namespace NumberFile
