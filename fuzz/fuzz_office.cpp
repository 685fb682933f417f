// The readers of workbooks, Word documents and CSV files over hostile input. The first byte
// picks what the rest is: a whole archive, a CSV file, or the XML of a worksheet, a shared
// string table or a document, packed into an otherwise sound package, so the XML readers are
// reached without the fuzzer having to forge an archive. Whatever the input: no crash, the two
// modes agree on whether the file reads, every number found is valid, and each number the
// whole-unit import takes is found, in its order, by extraction too.
#include <zip.h>

#include "FuzzSupport.h"
#include "NumberPatterns.h"
#include "OfficeReader.h"

using FuzzSupport::check;

namespace {

using Parts = std::vector<std::pair<const char*, QByteArray>>;

const char* const contentTypesXlsx =
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/"
    "vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/></Types>";
const char* const contentTypesDocx =
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Override PartName=\"/word/document.xml\" ContentType=\"application/"
    "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>";
const char* const workbookXml =
    "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
    "<sheet name=\"a\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
const char* const workbookRels =
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
    "relationships/worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" "
    "Target=\"sharedStrings.xml\"/></Relationships>";
const char* const sheetOfShared =
    "<worksheet><sheetData><row><c t=\"s\"><v>0</v></c><c t=\"s\"><v>1</v></c><c t=\"s\"><v>2"
    "</v></c><c t=\"s\"><v>3</v></c></row></sheetData></worksheet>";
const char* const sharedOfNumbers =
    "<sst><si><t>13800138000</t></si><si><t>x 13900139000</t></si></sst>";

// The parts zipped into a file in the scratch folder.
QString package(const Parts& parts)
{
    const QString path = FuzzSupport::scratchFile(QStringLiteral("package.zip"));
    int error = 0;
    zip_t* archive =
        zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    check(archive != nullptr, "the scratch archive opens");
    for (const auto& part : parts) {
        zip_source_t* source = zip_source_buffer(archive, part.second.constData(),
                                                 zip_uint64_t(part.second.size()), 0);
        check(zip_file_add(archive, part.first, source, 0) >= 0, "a part is added");
    }
    check(zip_close(archive) == 0, "the scratch archive is written");
    return path;
}

// Reads the file both ways and checks what the readers promise.
void readBoth(const QString& path, const QByteArray* bytes, const QString& name)
{
    NumberList lines;
    NumberList found;
    QString lineError;
    QString foundError;
    const bool linesRead = bytes ? OfficeReader::readBytes(*bytes, name, false, lines, lineError)
                                 : OfficeReader::readFile(path, false, lines, lineError);
    const bool foundRead = bytes ? OfficeReader::readBytes(*bytes, name, true, found, foundError)
                                 : OfficeReader::readFile(path, true, found, foundError);
    check(linesRead == foundRead, "both modes agree on whether the file reads");
    check(linesRead == lineError.isEmpty(), "a failure comes with a message, success without");
    if (!linesRead) {
        check(lines.isEmpty() && found.isEmpty(), "a failed read adds nothing");
        return;
    }
    const QStringList whole = lines.toStringList();
    const QStringList any = found.toStringList();
    for (const QString& number : any)
        check(NumberPatterns::isValidNumber(number), "every number found is valid");
    int at = 0;
    for (const QString& number : whole) {
        while (at < any.size() && any[at] != number)
            ++at;
        check(at < any.size(), "whole-unit numbers are found by extraction, in order");
        ++at;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::application();
    if (size == 0)
        return 0;
    const QByteArray rest = FuzzSupport::bytes(data + 1, size - 1);
    switch (data[0] % 5) {
    case 0:
        readBoth(QString(), &rest, QStringLiteral("input.xlsx"));
        break;
    case 1:
        readBoth(QString(), &rest, QStringLiteral("input.csv"));
        break;
    case 2:
        readBoth(package({{"[Content_Types].xml", contentTypesXlsx},
                          {"xl/workbook.xml", workbookXml},
                          {"xl/_rels/workbook.xml.rels", workbookRels},
                          {"xl/sharedStrings.xml", sharedOfNumbers},
                          {"xl/worksheets/sheet1.xml", rest}}),
                 nullptr, QString());
        break;
    case 3:
        readBoth(package({{"[Content_Types].xml", contentTypesXlsx},
                          {"xl/workbook.xml", workbookXml},
                          {"xl/_rels/workbook.xml.rels", workbookRels},
                          {"xl/sharedStrings.xml", rest},
                          {"xl/worksheets/sheet1.xml", sheetOfShared}}),
                 nullptr, QString());
        break;
    default:
        readBoth(package({{"[Content_Types].xml", contentTypesDocx}, {"word/document.xml", rest}}),
                 nullptr, QString());
        break;
    }
    return 0;
}
