// Numbers out of workbooks, Word documents and CSV files: cell, paragraph and field as units,
// every reader path (import, extraction, filter file, compare, the window, tessary-cli), the
// formats refused, and hostile archives (zip bombs, damaged archives, DOCTYPEs).
#include <zip.h>

#include <QApplication>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QtTest>

#include "CompareOps.h"
#include "Dispatch.h"
#include "FileDialog.h"
#include "FileHelpers.h"
#include "Gbk.h"
#include "ImportOps.h"
#include "MessageBox.h"
#include "NumberLists.h"
#include "OfficeReader.h"
#include "Tessary.h"
#include "TessaryClass.h"
#include "TextUnits.h"
#include "WorkRequest.h"
#include "XlsxReader.h"

namespace {

using Parts = QList<QPair<QString, QByteArray>>;

// The four namespace URIs are put into the generated parts as default or prefixed namespaces.
// Worksheet and workbook parts use the sheet namespace, relationship parts use the package one,
// and the document body uses the word one.
const char* const sheetNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const char* const relNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const char* const packageRelNs = "http://schemas.openxmlformats.org/package/2006/relationships";
const char* const wordNs = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";

// A zip archive of the parts, in their order; deflated unless stored.
bool writeZip(const QString& path, const Parts& parts, bool stored = false)
{
    int error = 0;
    // ZIP_TRUNCATE lets a name be written again and replaces the earlier archive. cells() relies
    // on this, since it rewrites cells.xlsx for every data row.
    zip_t* archive =
        zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        return false;
    for (const auto& part : parts) {
        // With a freep argument of 0, libzip reads straight from the part's QByteArray and never
        // frees that buffer.
        zip_source_t* source = zip_source_buffer(archive, part.second.constData(),
                                                 zip_uint64_t(part.second.size()), 0);
        // ZIP_FL_ENC_UTF_8 marks each name as UTF-8. Entries get indexes in the order of parts, so
        // the archive keeps the list's order.
        const zip_int64_t index =
            zip_file_add(archive, part.first.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
        // A source that zip_file_add rejected still belongs to the caller, so it is freed here.
        // zip_discard then drops the archive without writing it.
        if (index < 0) {
            zip_source_free(source);
            zip_discard(archive);
            return false;
        }
        // Each entry gets its compression method. With stored, its bytes appear in the archive as
        // given; otherwise they are deflated.
        zip_set_file_compression(archive, zip_uint64_t(index),
                                 stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
    }
    // The buffers (held by parts) must live until here, where the data is written.
    return zip_close(archive) == 0;
}

// Declares a default type for .xml parts and one override for the main part. The path is given
// without its leading slash, so "xl/workbook.xml" becomes PartName "/xl/workbook.xml".
QByteArray contentTypes(const QString& mainPart, const QString& mainType)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                          "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                          "content-types\"><Default Extension=\"xml\" ContentType=\"application/"
                          "xml\"/><Override PartName=\"/%1\" ContentType=\"%2\"/></Types>")
        .arg(mainPart, mainType)
        .toUtf8();
}

// The package-level relationship rId1 of type officeDocument, pointing at the main part. It is
// what links the package root to the workbook or the document.
QByteArray rootRels(const QString& mainPart)
{
    return QStringLiteral("<Relationships xmlns=\"%1\"><Relationship Id=\"rId1\" "
                          "Type=\"%2/officeDocument\" Target=\"%3\"/></Relationships>")
        .arg(QLatin1String(packageRelNs), QLatin1String(relNs), mainPart)
        .toUtf8();
}

// The main-part type of an ordinary workbook; recognisedByContent swaps it for the macro-enabled
// type.
QString xlsxType()
{
    return QStringLiteral(
        "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml");
}

// A workbook: each sheet's sheetData content, in the workbook's order given by order (indexes
// into sheets; all of them in turn when empty), and the shared strings' si items.
Parts workbook(const QStringList& sheets, const QStringList& shared = {},
               const QList<int>& order = {})
{
    // The part order is fixed: content types at 0, root relationships at 1, then sheet1 at 2.
    // hostile_data edits parts[2] and the third local header of the archive as the first sheet.
    Parts parts;
    parts << qMakePair(QStringLiteral("[Content_Types].xml"),
                       contentTypes(QStringLiteral("xl/workbook.xml"), xlsxType()));
    parts << qMakePair(QStringLiteral("_rels/.rels"), rootRels(QStringLiteral("xl/workbook.xml")));
    QString list;
    QString rels;
    // An empty order stands for 0..n-1. For example, three sheets give {0, 1, 2}.
    QList<int> shown = order;
    if (shown.isEmpty()) {
        for (int i = 0; i < sheets.size(); ++i)
            shown << i;
    }
    // Name, sheetId and r:id all come from the index, so a repeated index gives duplicate entries
    // sharing one relationship. The order {0,1,0,0,2} lists S1 three times.
    for (int i : shown)
        list += QStringLiteral("<sheet name=\"S%1\" sheetId=\"%1\" r:id=\"rId%1\"/>").arg(i + 1);
    // Relationships and worksheet parts always follow index order, whatever order says. The
    // workbook's list is therefore the only place the reading order can come from.
    for (int i = 0; i < sheets.size(); ++i) {
        rels += QStringLiteral("<Relationship Id=\"rId%1\" Type=\"%2/worksheet\" "
                               "Target=\"worksheets/sheet%1.xml\"/>")
                    .arg(i + 1)
                    .arg(QLatin1String(relNs));
        parts << qMakePair(QStringLiteral("xl/worksheets/sheet%1.xml").arg(i + 1),
                           QStringLiteral("<?xml version=\"1.0\"?><worksheet xmlns=\"%1\">"
                                          "<sheetData>%2</sheetData></worksheet>")
                               .arg(QLatin1String(sheetNs), sheets[i])
                               .toUtf8());
    }
    // The shared strings target is absolute ("/xl/...") while the worksheet targets are relative,
    // so the reader is given both forms.
    if (!shared.isEmpty()) {
        rels += QStringLiteral("<Relationship Id=\"rIdS\" Type=\"%1/sharedStrings\" "
                               "Target=\"/xl/sharedStrings.xml\"/>")
                    .arg(QLatin1String(relNs));
        // The si items are joined with no separator. An item's position in shared is the index
        // that sharedCell refers to.
        parts << qMakePair(QStringLiteral("xl/sharedStrings.xml"),
                           QStringLiteral("<sst xmlns=\"%1\">%2</sst>")
                               .arg(QLatin1String(sheetNs), shared.join(QString()))
                               .toUtf8());
    }
    // workbook.xml and its relationships come after the sheets in the archive, so the main part is
    // not the first entry.
    parts << qMakePair(QStringLiteral("xl/workbook.xml"),
                       QStringLiteral("<workbook xmlns=\"%1\" xmlns:r=\"%2\"><sheets>%3</sheets>"
                                      "</workbook>")
                           .arg(QLatin1String(sheetNs), QLatin1String(relNs), list)
                           .toUtf8());
    parts << qMakePair(QStringLiteral("xl/_rels/workbook.xml.rels"),
                       QStringLiteral("<Relationships xmlns=\"%1\">%2</Relationships>")
                           .arg(QLatin1String(packageRelNs), rels)
                           .toUtf8());
    return parts;
}

// A Word document whose body holds the given XML.
Parts document(const QString& body)
{
    // Same layout as workbook(): content types, root relationships, then the single main part.
    Parts parts;
    parts << qMakePair(QStringLiteral("[Content_Types].xml"),
                       contentTypes(QStringLiteral("word/document.xml"),
                                    QStringLiteral("application/vnd.openxmlformats-officedocument."
                                                   "wordprocessingml.document.main+xml")));
    parts << qMakePair(QStringLiteral("_rels/.rels"),
                       rootRels(QStringLiteral("word/document.xml")));
    // The mc prefix is declared here so that a body can hold mc:AlternateContent, as docx() does.
    parts << qMakePair(QStringLiteral("word/document.xml"),
                       QStringLiteral("<?xml version=\"1.0\"?><w:document xmlns:w=\"%1\" "
                                      "xmlns:mc=\"http://schemas.openxmlformats.org/"
                                      "markup-compatibility/2006\"><w:body>%2</w:body>"
                                      "</w:document>")
                           .arg(QLatin1String(wordNs), body)
                           .toUtf8());
    return parts;
}

// xml:space="preserve" keeps leading and trailing spaces in the run's text as written.
QString paragraph(const QString& text)
{
    return QStringLiteral("<w:p><w:r><w:t xml:space=\"preserve\">%1</w:t></w:r></w:p>").arg(text);
}

// One row of cells, each given as its inner XML with its attributes: {"t=\"s\"", "<v>0</v>"}.
QString row(const QList<QPair<QString, QString>>& cells)
{
    // cell.first goes into the attribute position as it is. An empty string gives "<c >", a cell
    // with no type, which is read as a number.
    QString xml = QStringLiteral("<row>");
    for (const auto& cell : cells)
        xml += QStringLiteral("<c %1>%2</c>").arg(cell.first, cell.second);
    return xml + QStringLiteral("</row>");
}

// A cell with no t attribute. Its v holds the raw number text that numericText turns into digits.
QString numberCell(const QString& value)
{
    return QStringLiteral("<c><v>%1</v></c>").arg(value);
}

// An inline string cell. Its text is in the sheet itself, not in the shared table.
QString inlineCell(const QString& text)
{
    return QStringLiteral("<c t=\"inlineStr\"><is><t>%1</t></is></c>").arg(text);
}

// The index points into the si list, counting from 0. An int lets cells_data pass -1.
QString sharedCell(int index)
{
    return QStringLiteral("<c t=\"s\"><v>%1</v></c>").arg(index);
}

QString si(const QString& text)
{
    return QStringLiteral("<si><t xml:space=\"preserve\">%1</t></si>").arg(text);
}

// The offset of the n-th occurrence of signature in bytes.
int nth(const QByteArray& bytes, const QByteArray& signature, int n = 0)
{
    // Each search starts one past the previous hit, and n = 0 means the first occurrence. It
    // returns -1 when fewer than n + 1 occurrences exist. For example, nth(bytes, "PK\x03\x04", 2)
    // gives the third local header, the sheet's.
    int at = -1;
    for (int i = 0; i <= n; ++i) {
        at = bytes.indexOf(signature, at + 1);
        if (at < 0)
            return -1;
    }
    return at;
}

// Writes value little-endian into bytes at..at+3, lowest byte first; the caller must keep at+3
// inside bytes. For example, 1000 (0x3E8) becomes E8 03 00 00.
void putLe32(QByteArray& bytes, int at, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char((value >> (8 * i)) & 0xFF);
}

} // namespace

// Test fixture for reading workbooks, documents and CSV files. Every file lives in one temporary
// directory, and the window exists only in windowImportAndDrop; cleanup destroys it after each
// test.
class TestOfficeRead : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Created only by windowImportAndDrop and reset in cleanup, so no window outlives its test
    // function.
    std::unique_ptr<Tessary> m_window;

    QString path(const QString& name) const { return m_dir.filePath(name); }
    // qFatal stops the whole run if the archive cannot be written, because every later check would
    // then read nothing.
    QString zipFile(const QString& name, const Parts& parts)
    {
        const QString file = path(name);
        if (!writeZip(file, parts))
            qFatal("cannot write %s", qPrintable(file));
        return file;
    }
    // A short write counts as a failure, just as a failed open does. Any earlier file of the same
    // name is removed first.
    QString file(const QString& name, const QByteArray& bytes)
    {
        const QString file = path(name);
        QFile::remove(file);
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(file));
        return file;
    }

    // Whole-line import and extraction of a file through the engine's one entry.
    static QStringList read(const QString& file, bool pickup, QString* error = nullptr)
    {
        // pickup false imports whole units, true extracts every number found. The return value of
        // importFile is not used; the found list and the message decide the outcome.
        NumberList found;
        QString message;
        ImportOps::importFile(file, pickup, found, nullptr, Plan::Classic, &message);
        // The message stays empty when the file was read. Tests compare it with QString() to prove
        // no error was reported.
        if (error)
            *error = message;
        return found.toStringList();
    }

    // tessary-cli with args; its exit status, standard output and error.
    static int cli(const QStringList& args, QByteArray& out, QByteArray& err,
                   const QByteArray& input = QByteArray())
    {
        QProcess process;
        // CLI_PATH is a compile-time string naming the command-line program to run.
        process.start(QStringLiteral(CLI_PATH), args);
        // -1 tells a start failure or a timeout apart from the exit statuses 0 and 1 that the
        // tests expect.
        if (!process.waitForStarted())
            return -1;
        if (!input.isEmpty())
            process.write(input);
        // Closing the write channel gives the program end of input, so a "-" argument with no
        // input does not wait forever.
        process.closeWriteChannel();
        if (!process.waitForFinished(60000))
            return -1;
        // out and err are overwritten on every call, so a test can reuse the same two arrays for
        // successive runs.
        out = process.readAllStandardOutput();
        err = process.readAllStandardError();
        return process.exitCode();
    }

    // Polls until the window reports no pending work, for up to 30 seconds. Imports and drops
    // finish asynchronously, so checks must wait for this.
    void settle() { QTRY_VERIFY_WITH_TIMEOUT(!m_window->hasPendingWork(), 30000); }
    // A copy of the window's Source list, taken at the moment of the call.
    QStringList source() { return m_window->lists().snapshot(NumberLists::Which::Source); }

private slots:
    void initTestCase()
    {
        // Turns off debug output of the default category so the test log keeps only results.
        QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
        QVERIFY(m_dir.isValid());
    }
    // Runs after every test function and destroys the window created by windowImportAndDrop, if
    // there was one.
    void cleanup() { m_window.reset(); }

    void numericText_data();
    void numericText();
    void cells_data();
    void cells();
    void sheetsInWorkbookOrder();
    void sharedStringsOverManyCells();
    void longUnitExtraction();
    void csv_data();
    void csv();
    void docx();
    void refused_data();
    void refused();
    void hostile_data();
    void hostile();
    void recognisedByContent();
    void filterAndCompare();
    void commandLine();
    void windowImportAndDrop();
};

// Each row pairs the text of a cell's v element with the digits it should read as. For example,
// "1.3800138E10" moves the point ten places to give 13800138000. "1.38001380001E10" gives
// 13800138000.1, and "2.5E-3" gives 0.0025.
void TestOfficeRead::numericText_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("integer") << "13800138000"
                             << "13800138000";
    QTest::newRow("exponent") << "1.3800138E10"
                              << "13800138000";
    QTest::newRow("exponent with sign") << "1.3800138000E+10"
                                        << "13800138000";
    QTest::newRow("trailing zero fraction") << "13800138000.0"
                                            << "13800138000";
    QTest::newRow("fraction kept") << "13800138000.5"
                                   << "13800138000.5";
    QTest::newRow("small exponent fraction") << "1.38001380001E10"
                                             << "13800138000.1";
    QTest::newRow("negative") << "-1.5E2"
                              << "-150";
    QTest::newRow("below one") << "2.5E-3"
                               << "0.0025";
    // Negative zero reads as plain "0", with no sign.
    QTest::newRow("zero") << "-0.0"
                          << "0";
    QTest::newRow("not a number") << "abc"
                                  << "abc";
    // An exponent past what the number can hold leaves the text unchanged, just like text that is
    // not a number.
    QTest::newRow("huge exponent kept as text") << "1E999999"
                                                << "1E999999";
}

void TestOfficeRead::numericText()
{
    QFETCH(QString, value);
    QFETCH(QString, text);
    // numericText is checked directly, with no archive involved.
    QCOMPARE(XlsxReader::numericText(value), text);
}

// Each row gives a sheet's XML, its shared string items, and two expected lists. imported holds
// what import takes as whole cells, and extracted holds every number found inside any cell.
void TestOfficeRead::cells_data()
{
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QStringList>("shared");
    QTest::addColumn<QStringList>("imported");
    QTest::addColumn<QStringList>("extracted");

    QTest::newRow("numeric cells as their digits")
        << "<row>" + numberCell("13800138000") + numberCell("1.3900139E10") +
               numberCell("15012345678.0") + "</row>"
        << QStringList() << QStringList{"13800138000", "13900139000", "15012345678"}
        << QStringList{"13800138000", "13900139000", "15012345678"};
    QTest::newRow("shared and inline strings")
        << "<row>" + sharedCell(1) + inlineCell("18612345678") + sharedCell(0) + "</row>"
        << QStringList{si("13800138000"), si("13900139000")}
        << QStringList{"13900139000", "18612345678", "13800138000"}
        << QStringList{"13900139000", "18612345678", "13800138000"};
    // Text around the numbers means the cell is not a whole number, so import takes nothing while
    // extraction finds both. The separator between them is a full-width comma.
    QTest::newRow("a cell with text and two numbers")
        << "<row>" + inlineCell("张三 13800138000，李四13900139000") + "</row>" << QStringList()
        << QStringList() << QStringList{"13800138000", "13900139000"};
    // Each cell is a unit of its own. 138001 and 38000, or 1380013 and 8000, side by side are
    // never joined into one number.
    QTest::newRow("never across two cells")
        << "<row>" + inlineCell("138001") + inlineCell("38000") + numberCell("1380013") +
               numberCell("8000") + "</row>"
        << QStringList() << QStringList() << QStringList();
    // The trailing space is enough to keep the cell from import, but extraction still finds the
    // digits.
    QTest::newRow("a number with a space is not a whole cell")
        << "<row>" + inlineCell("13800138000 ") + "</row>" << QStringList() << QStringList()
        << QStringList{"13800138000"};
    // The text of both runs of one si item is joined: 138001 followed by 38000 gives 13800138000.
    // The phonetic run's 9 is not part of the unit.
    QTest::newRow("rich text runs, phonetic hint left out")
        << "<row><c t=\"s\"><v>0</v></c></row>"
        << QStringList{"<si><r><t>138001</t></r><r><t>38000</t></r><rPh><t>9</t></rPh></si>"}
        << QStringList{"13800138000"} << QStringList{"13800138000"};
    // Only the cached v values count. 13700137000 and 13600136000 appear only inside f elements
    // and are in neither list.
    QTest::newRow("formula string result, formula itself left out")
        << "<row><c t=\"str\"><f>\"13700137000\"</f><v>13900139000</v></c>"
           "<c><f>13600136000</f><v>15012345678</v></c></row>"
        << QStringList() << QStringList{"13900139000", "15012345678"}
        << QStringList{"13900139000", "15012345678"};
    // A boolean's 1 and an error's #N/A give no units at all.
    QTest::newRow("booleans and errors hold nothing")
        << "<row><c t=\"b\"><v>1</v></c><c t=\"e\"><v>#N/A</v></c></row>" << QStringList()
        << QStringList() << QStringList();
    // _x0030_ is the escape for the digit zero, so the second cell reads 1380013800 followed by 0,
    // that is 13800138000. Extraction finds a number in each cell, while import keeps one.
    QTest::newRow("escaped characters undone")
        << "<row>" + inlineCell("13800138000_x000D_") + inlineCell("1380013800_x0030_") + "</row>"
        << QStringList() << QStringList{"13800138000"} << QStringList{"13800138000", "13800138000"};
    // Two rows built with row(); the second cell of the first row has an empty attribute string.
    // The expected lists keep row order and left-to-right order within a row.
    QTest::newRow("rows in order, cells left to right")
        << row({{"t=\"inlineStr\"", "<is><t>13800000001</t></is>"}, {"", "<v>13800000002</v>"}}) +
               row({{"t=\"s\"", "<v>0</v>"}})
        << QStringList{si("13800000003")}
        << QStringList{"13800000001", "13800000002", "13800000003"}
        << QStringList{"13800000001", "13800000002", "13800000003"};
    // Index 7 is past the one-item table and -1 is below it. Both give nothing, and cells() checks
    // that no error is reported either.
    QTest::newRow("a shared index out of range is nothing")
        << "<row>" + sharedCell(7) + sharedCell(-1) + "</row>" << QStringList{si("13800138000")}
        << QStringList() << QStringList();
}

void TestOfficeRead::cells()
{
    QFETCH(QString, sheet);
    QFETCH(QStringList, shared);
    QFETCH(QStringList, imported);
    QFETCH(QStringList, extracted);
    // The same cells.xlsx is rewritten for each data row, which works because writeZip truncates.
    const QString book = zipFile(QStringLiteral("cells.xlsx"), workbook({sheet}, shared));
    QString error;
    // Both modes must return their lists and leave the message empty.
    QCOMPARE(read(book, false, &error), imported);
    QCOMPARE(error, QString());
    QCOMPARE(read(book, true, &error), extracted);
    QCOMPARE(error, QString());
}

void TestOfficeRead::sheetsInWorkbookOrder()
{
    // The workbook lists the third sheet, then the first, then the second; the archive and the
    // relationships hold them 1, 2, 3.
    const QStringList sheets{"<row>" + numberCell("13800000001") + "</row>",
                             "<row>" + numberCell("13800000002") + "</row>",
                             "<row>" + numberCell("13800000003") + "</row>"};
    // The order {2, 0, 1} lists S3 first, so the third sheet's number must come first.
    const QString book =
        zipFile(QStringLiteral("order.xlsx"), workbook(sheets, {}, QList<int>{2, 0, 1}));
    QCOMPARE(read(book, false), (QStringList{"13800000003", "13800000001", "13800000002"}));
    // A sheet named twice in the workbook is read once.
    const QString twice =
        zipFile(QStringLiteral("twice.xlsx"), workbook(sheets, {}, QList<int>{0, 1, 0, 0, 2}));
    // {0,1,0,0,2} names S1 three times. Each sheet is still read once, in the order of its first
    // appearance.
    QCOMPARE(read(twice, false), (QStringList{"13800000001", "13800000002", "13800000003"}));
}

void TestOfficeRead::sharedStringsOverManyCells()
{
    // Many rows over a small table: each cell looks its string up, none is taken twice.
    QString sheet;
    QStringList shared;
    QStringList expected;
    // 500 strings from 13800000000 to 13800000499, the index padded to four digits. For example, i
    // = 7 gives "13800000007".
    for (int i = 0; i < 500; ++i)
        shared << si(QStringLiteral("1380000%1").arg(i, 4, 10, QLatin1Char('0')));
    for (int i = 0; i < 2000; ++i) {
        // 7 and 500 share no factor, so i = 0..499 reaches every index once, and the 2000 rows use
        // each index four times. For example, i = 72 gives 504 mod 500 = 4.
        const int index = (i * 7) % 500;
        sheet += "<row>" + sharedCell(index) + "</row>";
        // The expected list keeps every repeat, so reading must not drop a string that was already
        // used.
        expected << QStringLiteral("1380000%1").arg(index, 4, 10, QLatin1Char('0'));
    }
    const QString book = zipFile(QStringLiteral("many.xlsx"), workbook({sheet}, shared));
    QCOMPARE(read(book, false), expected);
    QCOMPARE(read(book, true), expected);
}

void TestOfficeRead::longUnitExtraction()
{
    // A unit far longer than what extraction holds at once: numbers at every offset around the
    // points where it scans, one straddling each, found once and in order.
    for (const int pad : {0, 1, 5, 10, 11}) {
        // pad moves the first number to just before, at, or past offset 65536. With pad 1 it
        // starts at 65535 and straddles that point.
        QString text(65536 - pad, QLatin1Char('x'));
        QStringList expected;
        for (int i = 0; i < 40; ++i) {
            const QString number = QStringLiteral("138%1").arg(i, 8, 10, QLatin1Char('0'));
            // Each number is 11 characters ("138" plus eight padded digits), and the gap after
            // number i shrinks by 7 each time. The numbers therefore fall at a different offset
            // from the scan points on every turn.
            text += number + QString(65536 - 7 * i, QLatin1Char('y'));
            expected << number;
        }
        NumberList found;
        TextUnits units(true, found);
        // The text arrives in 4093-character pieces. That size does not divide 65536, so the cuts
        // land inside numbers as well as between them.
        for (int at = 0; at < text.size(); at += 4093)
            units.append(QStringView(text).mid(at, 4093));
        // endUnit closes the single unit, so numbers still held from the last pieces are reported
        // too.
        units.endUnit();
        QCOMPARE(found.toStringList(), expected);
        // Extraction over the whole string must give the same list as the piecewise feed.
        QCOMPARE(ImportOps::extractNumbers(text).toStringList(), expected);
    }
}

void TestOfficeRead::csv_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("imported");
    QTest::addColumn<QStringList>("extracted");
    // The rows cover CRLF and LF line ends, a quoted comma, a doubled quote, a quoted field
    // spanning three lines, and a quoted whole number.
    const QString text = QStringLiteral("姓名,电话,备注\r\n张三,13800138000,\"家,13900139000\"\r\n"
                                        "\"李\"\"四\",\"15012345678\",\"多行\n18612345678\n"
                                        "13700137000\"\r\n王五,\"13600136000\"\n");
    // Only fields that are whole numbers import, quoted ones included ("15012345678",
    // "13600136000"). The quoted "家,13900139000" stays a single field that holds text.
    const QStringList imported{"13800138000", "15012345678", "13600136000"};
    // Extraction adds 13900139000 from the quoted comma field, and 18612345678 and 13700137000
    // from the three-line field.
    const QStringList extracted{"13800138000", "13900139000", "15012345678",
                                "18612345678", "13700137000", "13600136000"};
    QTest::newRow("UTF-8 with signature")
        << QByteArray("\xEF\xBB\xBF") + text.toUtf8() << imported << extracted;
    QTest::newRow("UTF-8") << text.toUtf8() << imported << extracted;
    // The same text GBK-encoded must give identical lists, with no signature to mark the encoding.
    QTest::newRow("GBK") << Gbk::encode(text) << imported << extracted;
    // Full-width digits decode from either encoding and are digits to the patterns.
    const QString number = QStringLiteral("13８００１３８０００");
    const QString wide = QStringLiteral("号码,") + number + QStringLiteral("\n");
    QTest::newRow("full-width digits, UTF-8")
        << wide.toUtf8() << QStringList{number} << QStringList{number};
    QTest::newRow("full-width digits, GBK")
        << Gbk::encode(wide) << QStringList{number} << QStringList{number};
    // The quote never closes, so "13900139000\n14512345678" is one field running to the end of the
    // file. It is not a whole number and only extraction sees the two numbers inside it.
    QTest::newRow("an unterminated quote runs to the end")
        << QByteArray("13800138000,\"13900139000\n14512345678") << QStringList{"13800138000"}
        << QStringList{"13800138000", "13900139000", "14512345678"};
    // A lone CR ends the first record, and the last record counts even though no line end follows
    // it.
    QTest::newRow("no line end at the end, CR alone ends a record")
        << QByteArray("13800138000\r13900139000") << QStringList{"13800138000", "13900139000"}
        << QStringList{"13800138000", "13900139000"};
}

void TestOfficeRead::csv()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, imported);
    QFETCH(QStringList, extracted);
    // The upper-case .CSV extension must still select CSV reading, since the expected lists differ
    // from a whole-line text read of these bytes.
    const QString csv = file(QStringLiteral("list.CSV"), bytes);
    QString error;
    QCOMPARE(read(csv, false, &error), imported);
    QCOMPARE(error, QString());
    QCOMPARE(read(csv, true), extracted);
    // The same bytes under a text file's name are a text file, as ever.
    const QString text = file(QStringLiteral("list.txt"), bytes);
    NumberList plain;
    QVERIFY(ImportOps::importFile(text, true, plain));
    // Under a .txt name, the file must give exactly what importBytes gives for the same bytes.
    QCOMPARE(plain, ImportOps::importBytes(bytes, true));
}

void TestOfficeRead::docx()
{
    // Expected results: a paragraph's runs join (1380000 + 0002), while two table cells never do
    // (1380000 | 0005 gives nothing). The second paragraph of a cell, "备用 13800000004", holds
    // text, so only extraction finds 4.
    const QString body =
        paragraph(QStringLiteral("客户名单")) + paragraph(QStringLiteral("13800000001")) +
        QStringLiteral("<w:p><w:r><w:t>1380000</w:t></w:r><w:r><w:t>0002</w:t></w:r></w:p>") +
        QStringLiteral("<w:tbl><w:tr><w:tc>%1</w:tc><w:tc>%2%3</w:tc></w:tr>"
                       "<w:tr><w:tc>%4</w:tc><w:tc>%5</w:tc></w:tr></w:tbl>")
            .arg(paragraph(QStringLiteral("张三")), paragraph(QStringLiteral("13800000003")),
                 paragraph(QStringLiteral("备用 13800000004")),
                 paragraph(QStringLiteral("1380000")), paragraph(QStringLiteral("0005"))) +
        // A line break inside a paragraph starts a line of its own; a tab is a character.
        QStringLiteral("<w:p><w:r><w:t>13800000006</w:t><w:br/><w:t>13800000007</w:t>"
                       "<w:tab/><w:t>x</w:t></w:r></w:p>") +
        // Deleted text and a text box's fallback copy are not read; its first copy is.
        QStringLiteral("<w:p><w:del><w:r><w:delText>13900000000</w:delText></w:r></w:del>"
                       "<w:r><mc:AlternateContent><mc:Choice>%1</mc:Choice>"
                       "<mc:Fallback>%1</mc:Fallback></mc:AlternateContent></w:r></w:p>")
            .arg(paragraph(QStringLiteral("13800000008")));
    const QString doc = zipFile(QStringLiteral("list.docx"), document(body));
    QString error;
    // Import gets 6 but not 7, because the line after the break carries a tab and an x. The
    // deleted 13900000000 never appears, and 8 appears once despite the fallback copy.
    QCOMPARE(read(doc, false, &error), (QStringList{"13800000001", "13800000002", "13800000003",
                                                    "13800000006", "13800000008"}));
    QCOMPARE(error, QString());
    // Extraction adds 4 and 7 to the import list, in document order.
    QCOMPARE(read(doc, true),
             (QStringList{"13800000001", "13800000002", "13800000003", "13800000004", "13800000006",
                          "13800000007", "13800000008"}));
}

void TestOfficeRead::refused_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("said");
    // An 8-byte signature padded to 512 bytes, then a number line. The number must never be read
    // out of it.
    QByteArray ole("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    ole += QByteArray(504, '\0') + "13800138000\r\n";
    QTest::newRow("xls") << "old.xls" << ole << ".xls";
    // The same bytes under a .txt name: the content still gets them refused, and this time the
    // message names .doc instead of .xls.
    QTest::newRow("doc named txt") << "old.txt" << ole << ".doc";
    // A PDF header followed by a plain number line. It is refused instead of being read as text.
    QTest::newRow("pdf") << "list.pdf" << QByteArray("%PDF-1.4\n13800138000\r\n") << ".pdf";
    QTest::newRow("png") << "list.png" << QByteArray("\x89PNG\r\n\x1a\n13800138000\r\n") << "PNG";
}

void TestOfficeRead::refused()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, said);
    const QString path = file(name, bytes);
    // Both import and extraction must return nothing. The message must name the file, the refused
    // kind, and the three kinds that are read.
    for (const bool pickup : {false, true}) {
        QString error;
        QCOMPARE(read(path, pickup, &error), QStringList());
        QVERIFY2(error.contains(path) && error.contains(said) && error.contains(".xlsx") &&
                     error.contains(".docx") && error.contains(".csv"),
                 qPrintable(error));
    }
}

void TestOfficeRead::hostile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("said");

    const Parts book = workbook({"<row>" + numberCell("13800138000") + "</row>"});
    // The lambda writes the workbook in its own temporary directory and keeps only the bytes, so
    // the archive file is gone once the bytes are read.
    const QByteArray good = [&] {
        QTemporaryDir dir;
        writeZip(dir.filePath("g.xlsx"), book);
        QByteArray bytes;
        FileHelpers::readWholeFile(dir.filePath("g.xlsx"), bytes);
        return bytes;
    }();
    QVERIFY(!good.isEmpty());

    // 64 MB of zeros deflate to about 64 KB: refused on the table's word, never inflated.
    QByteArray zeros(64 << 20, '0');
    Parts bomb = workbook({"<row>" + numberCell("13800138000") + "</row>"});
    // parts[2] is sheet1.xml, so the sheet becomes the 64 MB run.
    bomb[2].second = zeros; // the sheet
    const QByteArray bombBytes = [&] {
        QTemporaryDir dir;
        writeZip(dir.filePath("b.xlsx"), bomb);
        QByteArray bytes;
        FileHelpers::readWholeFile(dir.filePath("b.xlsx"), bytes);
        return bytes;
    }();
    // The archive must stay under 1 MB, so the ratio between its declared and stored sizes is very
    // high.
    QVERIFY(bombBytes.size() < 1 << 20);
    QTest::newRow("zip bomb") << "bomb.xlsx" << bombBytes << "压缩比";

    // The same bomb with its table saying the sheet is small: caught as it inflates.
    QByteArray lying = bombBytes;
    // The third header of each kind is the sheet's. Offsets 24 in the central header and 22 in the
    // local header are the uncompressed-size fields of the zip format, here set to claim 1000
    // bytes.
    const int central = nth(lying, "PK\x01\x02", 2);
    const int local = nth(lying, "PK\x03\x04", 2);
    QVERIFY(central > 0 && local >= 0);
    putLe32(lying, central + 24, 1000);
    putLe32(lying, local + 22, 1000);
    // "bomb" is a marker, not message text: hostile() accepts either of two messages for this row.
    QTest::newRow("zip bomb with a lying table") << "lying.xlsx" << lying << "bomb";

    // A table declaring a part of 4 GB.
    QByteArray huge = good;
    const int sheetCentral = nth(huge, "PK\x01\x02", 2);
    // 0xFFFFFF00 is 4294967040 bytes, just under 4 GiB, written into the same two size fields of
    // the sheet's headers.
    putLe32(huge, sheetCentral + 24, 0xFFFFFF00u);
    putLe32(huge, nth(huge, "PK\x03\x04", 2) + 22, 0xFFFFFF00u);
    QTest::newRow("declared far past the bound") << "huge.xlsx" << huge << "上限";

    // Cutting the archive in half loses the central directory at its end.
    QTest::newRow("truncated archive") << "cut.xlsx" << good.left(good.size() / 2) << "损坏";
    QByteArray corrupt = good;
    // 30 is the fixed length of a local header. 25 steps past the 24-character name
    // "xl/worksheets/sheet1.xml" into the data, provided no extra field follows it.
    const int data = nth(corrupt, "PK\x03\x04", 2) + 30 + 25; // inside the sheet's data
    for (int i = 0; i < 16; ++i)
        corrupt[data + i] = char(corrupt[data + i] ^ 0x5A);
    QTest::newRow("corrupt deflate data") << "corrupt.xlsx" << corrupt << "损坏";

    Parts doctype = workbook({"<row>" + numberCell("13800138000") + "</row>"});
    // Entity b expands to four copies of a. The file must be refused with a message naming
    // DOCTYPE, rather than having the entities expanded.
    doctype[2].second = QByteArray("<?xml version=\"1.0\"?><!DOCTYPE worksheet [<!ENTITY a "
                                   "\"13800138000\"><!ENTITY b \"&a;&a;&a;&a;\">]>"
                                   "<worksheet><sheetData><row><c t=\"inlineStr\"><is><t>&b;"
                                   "</t></is></c></row></sheetData></worksheet>");
    // One directory serves all the remaining rows and lives until the function returns, after
    // every read.
    QTemporaryDir dir;
    writeZip(dir.filePath("d.xlsx"), doctype);
    QByteArray doctypeBytes;
    FileHelpers::readWholeFile(dir.filePath("d.xlsx"), doctypeBytes);
    QTest::newRow("DOCTYPE with entities") << "doctype.xlsx" << doctypeBytes << "DOCTYPE";

    Parts broken = workbook({"<row>" + numberCell("13800138000") + "</row>"});
    // The sheet stops without closing its elements.
    broken[2].second = QByteArray("<worksheet><sheetData><row><c><v>13800138000</v></c>");
    writeZip(dir.filePath("x.xlsx"), broken);
    QByteArray brokenBytes;
    FileHelpers::readWholeFile(dir.filePath("x.xlsx"), brokenBytes);
    QTest::newRow("XML cut short") << "short.xlsx" << brokenBytes << "损坏";

    Parts missing = workbook({"<row>" + numberCell("13800138000") + "</row>"});
    // removeAt(2) drops sheet1.xml, while the workbook and its relationships still point at it.
    // The message must name that part.
    missing.removeAt(2);
    writeZip(dir.filePath("m.xlsx"), missing);
    QByteArray missingBytes;
    FileHelpers::readWholeFile(dir.filePath("m.xlsx"), missingBytes);
    QTest::newRow("a sheet missing") << "missing.xlsx" << missingBytes << "sheet1.xml";

    Parts odf;
    // An archive whose first entry is a mimetype naming a different spreadsheet kind. The message
    // must name .ods.
    odf << qMakePair(QStringLiteral("mimetype"),
                     QByteArray("application/vnd.oasis.opendocument.spreadsheet"));
    odf << qMakePair(QStringLiteral("content.xml"), QByteArray("<x>13800138000</x>"));
    writeZip(dir.filePath("o.ods"), odf);
    QByteArray odfBytes;
    FileHelpers::readWholeFile(dir.filePath("o.ods"), odfBytes);
    QTest::newRow("ods") << "list.ods" << odfBytes << ".ods";

    Parts plainZip;
    // A zip of one text file, with no content types part. It is refused as a zip rather than
    // opened.
    plainZip << qMakePair(QStringLiteral("list.txt"), QByteArray("13800138000\r\n"));
    writeZip(dir.filePath("z.zip"), plainZip);
    QByteArray zipBytes;
    FileHelpers::readWholeFile(dir.filePath("z.zip"), zipBytes);
    QTest::newRow("plain zip") << "list.zip" << zipBytes << "zip";
}

void TestOfficeRead::hostile()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, said);
    const QString path = file(name, bytes);
    for (const bool pickup : {false, true}) {
        QString error;
        QCOMPARE(read(path, pickup, &error), QStringList());
        QVERIFY2(error.contains(path), qPrintable(error));
        // For the bomb marker either message is accepted; every other row's text must appear in
        // the message.
        if (said != QLatin1String("bomb"))
            QVERIFY2(error.contains(said), qPrintable(error));
        else
            QVERIFY2(error.contains(QStringLiteral("压缩比")) ||
                         error.contains(QStringLiteral("损坏")),
                     qPrintable(error));
    }
    // From memory (standard input) the same.
    NumberList found;
    QString error;
    // readBytes, the in-memory path used for standard input, must also return false, leave found
    // empty, and give a message.
    QVERIFY(!OfficeReader::readBytes(bytes, name, false, found, error));
    QVERIFY(found.isEmpty());
    QVERIFY(!error.isEmpty());
}

void TestOfficeRead::recognisedByContent()
{
    // A workbook under a text file's name is still a workbook; a text file named .xlsx is text.
    const Parts book = workbook({"<row>" + numberCell("13800138000") + "</row>"});
    QCOMPARE(read(zipFile(QStringLiteral("book.txt"), book), false), QStringList{"13800138000"});
    // With no extension at all, the content alone decides.
    QCOMPARE(read(zipFile(QStringLiteral("book"), book), false), QStringList{"13800138000"});
    // Text bytes under a .xlsx name are read as text lines.
    QCOMPARE(read(file(QStringLiteral("text.xlsx"), "13900139000\r\n"), false),
             QStringList{"13900139000"});
    // A CSV file that is really a workbook is a workbook.
    QCOMPARE(read(zipFile(QStringLiteral("book.csv"), book), false), QStringList{"13800138000"});
    // A macro-enabled workbook reads the same.
    Parts xlsm = book;
    // Only the main part's content type changes. The result must be the same number.
    xlsm[0].second =
        contentTypes(QStringLiteral("xl/workbook.xml"),
                     QStringLiteral("application/vnd.ms-excel.sheet.macroEnabled.main+xml"));
    QCOMPARE(read(zipFile(QStringLiteral("book.xlsm"), xlsm), false), QStringList{"13800138000"});
}

void TestOfficeRead::filterAndCompare()
{
    const QString book = zipFile(
        QStringLiteral("filter.xlsx"),
        workbook({"<row>" + numberCell("13800000001") + inlineCell("13800000002") + "</row>"}));
    const QString list =
        file(QStringLiteral("list.txt"), "13800000001\r\n13800000002\r\n13800000003\r\n");
    // Compare: the workbook against a text file.
    CompareOps::Report report;
    QStringList written;
    // The callback collects each path written, but nothing here checks that list.
    report.written = [&written](const QString& p) { written << p; };
    QVERIFY(CompareOps::export2File(list, book, path(QStringLiteral("out")), report));
    QByteArray same;
    // The output name is built from the first input's base name, "list". Its content is the common
    // numbers, CRLF-ended, in the list's order.
    QVERIFY(FileHelpers::readWholeFile(path(QStringLiteral("out/list-相同号码文件.txt")), same));
    QCOMPARE(same, QByteArray("13800000001\r\n13800000002\r\n"));
    QVERIFY(report.readErrors.isEmpty());

    // A refused input: nothing written, the message in the report.
    const QString xls =
        file(QStringLiteral("old.xls"), QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"
                                                   "0000",
                                                   12));
    CompareOps::Report refused;
    QVERIFY(!CompareOps::export2File(list, xls, path(QStringLiteral("out2")), refused));
    QCOMPARE(refused.readErrors.size(), 1);
    QVERIFY(refused.readErrors.first().contains(xls));
    // When an input is refused, the output directory is not created at all.
    QVERIFY(!QFileInfo::exists(path(QStringLiteral("out2"))));

    // 滤除号码 with a workbook as its filter file; a refused one removes nothing and says why.
    NumberList working{"13800000001", "13800000003", "13800000002"};
    QStringList errors;
    const auto shown = [&errors](const QString& text) { errors << text; };
    // The workbook's 1 and 2 are filtered from the working list, leaving only 3.
    Dispatch::run(WorkRequest::filterByFile(NumberLists::Which::Source, book), working, nullptr, {},
                  nullptr, shown);
    QCOMPARE(working.toStringList(), QStringList{"13800000003"});
    QVERIFY(errors.isEmpty());
    // The refused filter file removes nothing. It sends one message naming the file through shown.
    Dispatch::run(WorkRequest::filterByFile(NumberLists::Which::Source, xls), working, nullptr, {},
                  nullptr, shown);
    QCOMPARE(working.toStringList(), QStringList{"13800000003"});
    QCOMPARE(errors.size(), 1);
    QVERIFY(errors.first().contains(xls));

    // 文件对比 through the worker: the refused input's message reaches the error box.
    errors.clear();
    NumberList none;
    // none is an empty working list; the compare request needs only its paths.
    Dispatch::run(WorkRequest::compare(WorkRequest::Operation::Compare2, list, xls,
                                       path(QStringLiteral("out3"))),
                  none, nullptr, {}, nullptr, shown);
    QCOMPARE(errors.size(), 1);
    QVERIFY(errors.first().contains(xls));
    QVERIFY(!QFileInfo::exists(path(QStringLiteral("out3"))));
    // A merge skips it, says so, and merges the rest.
    errors.clear();
    // The merge goes on without the refused file and reports it once.
    Dispatch::run(WorkRequest::merge({book, xls, list}, path(QStringLiteral("merged"))), none,
                  nullptr, {}, nullptr, shown);
    QCOMPARE(errors.size(), 1);
    QVERIFY(errors.first().contains(xls));
    QByteArray merged;
    QVERIFY(FileHelpers::readWholeFile(path(QStringLiteral("merged/至少重复一次号码文件.txt")),
                                       merged));
    // 1 and 2 appear in both the workbook and the text list; 3 is only in the list and is absent.
    QCOMPARE(merged, QByteArray("13800000001\r\n13800000002\r\n"));
}

void TestOfficeRead::commandLine()
{
    // The numeric cell in exponent form, and an inline cell whose number follows a label.
    const QString book =
        zipFile(QStringLiteral("cli.xlsx"), workbook({"<row>" + numberCell("1.3800138E10") +
                                                      inlineCell("电话13900139000") + "</row>"}));
    QByteArray out;
    QByteArray err;
    QCOMPARE(cli({"import", "--lf", book}, out, err), 0);
    // Import takes only the numeric cell, since the inline cell holds text too. --lf ends each
    // output line with LF alone.
    QCOMPARE(out, QByteArray("13800138000\n"));
    QCOMPARE(cli({"extract", "--lf", book}, out, err), 0);
    QCOMPARE(out, QByteArray("13800138000\n13900139000\n"));
    // From standard input, by content alone.
    QByteArray bytes;
    QVERIFY(FileHelpers::readWholeFile(book, bytes));
    // "-" reads the archive from standard input with no name, so only its content can identify it.
    QCOMPARE(cli({"extract", "--lf", "-"}, out, err, bytes), 0);
    QCOMPARE(out, QByteArray("13800138000\n13900139000\n"));
    // A text file after it: both read, in turn.
    const QString text = file(QStringLiteral("after.txt"), "13700137000\r\n");
    QCOMPARE(cli({"import", "--lf", book, text}, out, err), 0);
    // Files given in turn are read in turn: the workbook's number first, then the text file's.
    QCOMPARE(out, QByteArray("13800138000\n13700137000\n"));
    // A CSV file by its name.
    const QString csv = file(QStringLiteral("cli.csv"), "a,13600136000\n");
    QCOMPARE(cli({"import", "--lf", csv}, out, err), 0);
    // The .csv name selects CSV reading, so the second field 13600136000 is a whole unit.
    QCOMPARE(out, QByteArray("13600136000\n"));

    // Refused and damaged: exit 1, the file named on standard error, nothing on the output.
    const QString xls = file(QStringLiteral("cli.xls"),
                             QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + "13800138000\r\n");
    // The run ends with status 1 and writes nothing to standard output. Standard error must name
    // the file and mention .xlsx.
    QCOMPARE(cli({"import", "--lf", xls}, out, err), 1);
    QVERIFY(out.isEmpty());
    QVERIFY2(QString::fromLocal8Bit(err).contains(xls), err.constData());
    QVERIFY(QString::fromLocal8Bit(err).contains(".xlsx"));
    // bytes still holds the whole workbook, so half of it is a cut archive; sort must also report
    // it by name.
    const QString cut = file(QStringLiteral("cut.xlsx"), bytes.left(bytes.size() / 2));
    QCOMPARE(cli({"sort", "--lf", cut}, out, err), 1);
    QVERIFY2(QString::fromLocal8Bit(err).contains(cut), err.constData());
    // A cut archive on standard input is reported as "standard input", since it has no file name.
    QCOMPARE(cli({"import", "--lf", "-"}, out, err, bytes.left(bytes.size() / 2)), 1);
    QVERIFY2(err.contains("standard input"), err.constData());
    // compare names the refused input.
    QCOMPARE(cli({"compare", text, xls, "--to", path(QStringLiteral("cliout"))}, out, err), 1);
    QVERIFY2(QString::fromLocal8Bit(err).contains(xls), err.constData());
    // merge skips it, names it, merges the rest and ends with 1.
    const QString merged = path(QStringLiteral("climerge"));
    // merge ends with 1 but still writes its outputs from the workbook and the text file.
    QCOMPARE(cli({"merge", book, xls, text, "--to", merged}, out, err), 1);
    QVERIFY2(QString::fromLocal8Bit(err).contains(xls), err.constData());
    QByteArray all;
    QVERIFY(FileHelpers::readWholeFile(merged + QStringLiteral("/文件并集.txt"), all));
    // The union holds 13700137000 before 13800138000 even though the text file comes after the
    // workbook, and its lines end in CRLF despite --lf.
    QCOMPARE(all, QByteArray("13700137000\r\n13800138000\r\n"));
}

void TestOfficeRead::windowImportAndDrop()
{
    // The window is kept in m_window so that settle and source can reach it, and cleanup destroys
    // it.
    m_window = std::make_unique<Tessary>(nullptr, QUrl("about:blank"));
    const QString book = zipFile(QStringLiteral("window.xlsx"),
                                 workbook({"<row>" + numberCell("13800000001") +
                                           inlineCell("号码 13800000002") + "</row>"}));
    const QString doc =
        zipFile(QStringLiteral("window.docx"), document(paragraph(QStringLiteral("13800000003"))));

    // 导入文件: whole cells; the chooser offers the workbook types.
    FileDialog::setNextFileName(book);
    QTest::mouseClick(m_window->form().pushButton_5, Qt::LeftButton);
    QVERIFY2(FileDialog::lastFilter().contains("*.xlsx") &&
                 FileDialog::lastFilter().contains("*.docx"),
             qPrintable(FileDialog::lastFilter()));
    settle();
    // Import keeps whole cells: the inline cell with a label adds nothing.
    QCOMPARE(source(), QStringList{"13800000001"});

    // Dropped files: a document, then a refused .xls whose message names it.
    const QString xls = file(QStringLiteral("window.xls"),
                             QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + "13800000009\r\n");
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(doc), QUrl::fromLocalFile(xls)});
    QWidget* target = m_window->form().tableView->viewport();
    // The count is taken before the drop, and Close is set as the answer so the error box does not
    // block.
    const int boxes = MessageBox::count();
    MessageBox::setNextAnswer(QMessageBox::Close);
    // The enter event is sent before the drop, in the order a real drag delivers them, both to the
    // table's viewport.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    settle();
    // QTRY waits for the box, which appears only after the dropped files have been processed.
    QTRY_COMPARE(MessageBox::count(), boxes + 1);
    QCOMPARE(MessageBox::lastTitle(), QStringLiteral("错误"));
    QVERIFY2(MessageBox::lastText().contains(xls), qPrintable(MessageBox::lastText()));
    // The document's 3 is added after 1, and the refused file adds nothing.
    QCOMPARE(source(), (QStringList{"13800000001", "13800000003"}));
}

// QTEST_MAIN creates a QApplication, which the window and its widgets need.
QTEST_MAIN(TestOfficeRead)
#include "test_officeread.moc"
