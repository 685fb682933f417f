/*
 * Turns a non-text file, on disk or in memory, into numbers. readFile() and readBytes() sniff the
 * first bytes, point a TextUnits at a private NumberList, and let readSniffed() dispatch on the
 * format. Zip archives go through readPackage(), which refuses OpenDocument files and bare zips
 * and hands the main part to XlsxReader or DocxReader. CSV goes to CsvReader. finish() merges the
 * private list into out only when the read fully succeeded, and message() turns a ReadFailure into
 * the text shown to the user.
 */
#include "OfficeReader.h"

#include <functional>

#include <QBuffer>
#include <QFile>

#include "CsvReader.h"
#include "DocxReader.h"
#include "OfficePackage.h"
#include "TextUnits.h"
#include "XlsxReader.h"

namespace {

// The package's main document read into units; the archive's failure says why not.
bool readPackage(ZipArchive& archive, TextUnits& units, const std::atomic<bool>* stop)
{
    // The package readers record their failures on the archive's own ReadFailure. readSniffed()
    // copies it out afterwards.
    ReadFailure& failure = archive.failure();
    // An OpenDocument file names its kind in a first part called mimetype.
    if (archive.contains(QStringLiteral("mimetype"))) {
        // At most 256 bytes of the mimetype part are read, which is enough for the prefix test.
        const QByteArray type = archive.readSmall(QStringLiteral("mimetype"), 256);
        if (type.startsWith("application/vnd.oasis.opendocument")) {
            failure.set(ReadFailure::Kind::Refused,
                        QStringLiteral("OpenDocument 文件（.ods、.odt）"));
            return false;
        }
    }
    // A zip without a content-types part is not an Office Open XML package, so it is refused as a
    // plain zip archive.
    if (!archive.contains(QStringLiteral("[Content_Types].xml"))) {
        failure.set(ReadFailure::Kind::Refused, QStringLiteral("zip 压缩包"));
        return false;
    }
    OfficePackage package(archive);
    if (!package.readContentTypes())
        return false;
    QString mainPart;
    QString detail;
    switch (package.mainKind(mainPart, detail)) {
    case OfficePackage::Kind::Workbook:
        // The main part found by mainKind() is where the workbook or document reader starts.
        return XlsxReader(archive, units, stop).read(mainPart);
    case OfficePackage::Kind::Document:
        return DocxReader(archive, units, stop).read(mainPart);
    case OfficePackage::Kind::Other:
        break;
    }
    failure.set(ReadFailure::Kind::Refused, detail);
    return false;
}

// Reads a sniffed file; failure says why not.
bool readSniffed(FileSniffer::Format format, const QString& what, ZipArchive& archive,
                 const std::function<bool(ZipArchive&)>& openArchive, QIODevice* text,
                 TextUnits& units, const std::atomic<bool>* stop, ReadFailure& failure)
{
    switch (format) {
    case FileSniffer::Format::Binary:
        failure.set(ReadFailure::Kind::Refused, what);
        return false;
    case FileSniffer::Format::Zip:
        // The archive's failure is copied whether opening the archive failed or reading the
        // package did.
        if (openArchive(archive) && readPackage(archive, units, stop))
            return true;
        failure = archive.failure();
        return false;
    case FileSniffer::Format::Csv:
        // The device is still at its first byte, because readFile only peeked at the head and
        // readBytes opened a fresh buffer.
        return CsvReader(units, stop).read(*text, failure);
    case FileSniffer::Format::Text:
        break;
    }
    // Plain text has its own reader; reaching here is a caller's mistake.
    failure.set(ReadFailure::Kind::Unreadable, QStringLiteral("不是结构化文件"));
    return false;
}

bool finish(bool ok, const NumberList& found, NumberList& out, const QString& name,
            ReadFailure failure, const std::atomic<bool>* stop, QString& error)
{
    // A set stop flag overrides every other outcome, even success. A stopped read therefore adds
    // nothing, and message() leaves error empty.
    if (stop && stop->load())
        failure.set(ReadFailure::Kind::Stopped, QString());
    // The numbers join out only when the reader returned true and nothing recorded a failure, so a
    // partly read file adds nothing.
    if (ok && !failure.failed()) {
        out += found;
        return true;
    }
    // A false return with no recorded reason is reported as a damaged file.
    if (!failure.failed())
        failure.set(ReadFailure::Kind::Damaged, QString());
    error = OfficeReader::message(name, failure);
    return false;
}

} // namespace

bool OfficeReader::handles(const QByteArray& head, const QString& fileName)
{
    // Binary formats that are refused later are also "handled" here, so their refusal message
    // comes from this reader rather than from the text path.
    return FileSniffer::sniff(head, fileName) != FileSniffer::Format::Text;
}

QString OfficeReader::fileFilter()
{
    return QStringLiteral("号码文件 (*.txt *.csv *.xlsx *.xlsm *.docx);;文本文件 (*.txt);;"
                          "CSV 文件 (*.csv);;Excel 工作簿 (*.xlsx *.xlsm);;Word 文档 (*.docx);;"
                          "所有文件 (*)");
}

QString OfficeReader::formatsRead()
{
    return QStringLiteral("文本文件（GBK）、CSV 文件（.csv）、Excel 工作簿（.xlsx、.xlsm）、"
                          "Word 文档（.docx）");
}

QString OfficeReader::message(const QString& name, const ReadFailure& failure)
{
    // A non-empty detail is shown in full-width brackets after the name. An empty one adds
    // nothing.
    const QString detail = failure.detail.isEmpty()
                               ? QString()
                               : QStringLiteral("（") + failure.detail + QStringLiteral("）");
    switch (failure.kind) {
    case ReadFailure::Kind::None:
    case ReadFailure::Kind::Stopped:
        return QString();
    case ReadFailure::Kind::Unreadable:
        return QStringLiteral("无法读取文件：%1%2").arg(name, detail);
    case ReadFailure::Kind::Refused:
        // For a refusal the detail replaces the generic "此格式", then the readable formats are
        // listed.
        return QStringLiteral("不能导入文件 %1：不支持%2。能读取的格式：%3。")
            .arg(name, failure.detail.isEmpty() ? QStringLiteral("此格式") : failure.detail,
                 formatsRead());
    case ReadFailure::Kind::Damaged:
        return QStringLiteral("文件已损坏，无法读取：%1%2").arg(name, detail);
    case ReadFailure::Kind::TooLarge:
        return QStringLiteral("文件超出读取上限（可能是压缩炸弹），已拒绝：%1%2").arg(name, detail);
    }
    // Reached only for a kind value outside the enum.
    return QString();
}

bool OfficeReader::readFile(const QString& path, bool pickup, NumberList& out, QString& error,
                            const std::atomic<bool>* stop, Plan plan, const QString& shownName,
                            const ZipLimits& limits)
{
    const QString name = shownName.isEmpty() ? path : shownName;
    QFile file(path);
    ReadFailure failure;
    // A file that cannot be opened is reported with the system's error text as the detail.
    if (!file.open(QIODevice::ReadOnly)) {
        failure.set(ReadFailure::Kind::Unreadable, file.errorString());
        error = message(name, failure);
        return false;
    }
    QString what;
    const FileSniffer::Format format =
        FileSniffer::sniff(file.peek(FileSniffer::headSize), path, &what);
    NumberList found;
    // found stays separate from out until finish() decides whether anything is kept.
    TextUnits units(pickup, found, plan);
    ZipArchive archive(limits);
    const bool ok = readSniffed(
        format, what, archive, [&path](ZipArchive& a) { return a.openFile(path); }, &file, units,
        stop, failure);
    return finish(ok, found, out, name, failure, stop, error);
}

bool OfficeReader::readBytes(const QByteArray& bytes, const QString& fileName, bool pickup,
                             NumberList& out, QString& error, const std::atomic<bool>* stop,
                             Plan plan, const ZipLimits& limits)
{
    QString what;
    const FileSniffer::Format format =
        FileSniffer::sniff(bytes.left(FileSniffer::headSize), fileName, &what);
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    NumberList found;
    TextUnits units(pickup, found, plan);
    ZipArchive archive(limits);
    ReadFailure failure;
    const bool ok = readSniffed(
        format, what, archive, [&bytes](ZipArchive& a) { return a.openBuffer(bytes); }, &buffer,
        units, stop, failure);
    return finish(ok, found, out, fileName, failure, stop, error);
}
