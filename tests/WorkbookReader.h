#pragma once

// Reads a written workbook back as a spreadsheet program would find it, for the tests: its
// sheets in the workbook's order, each cell's place, type and text, and the number format of
// its style. The sheets are streamed, so a sheet of a million rows costs its texts only.

#include <zip.h>

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

struct WorkbookSheet
{
    QString name;
    // The cells' texts in document order.
    QStringList texts;
    // Cells that are not text cells (no t="inlineStr" or t="s"), outside column A, out of row
    // order, or in a row holding more than one cell.
    int notText = 0;
    int misplaced = 0;
    // The number formats of the cells' styles, each once.
    QStringList formats;
};

struct Workbook
{
    QString error;
    QList<WorkbookSheet> sheets;

    bool ok() const { return error.isEmpty(); }
    QStringList allTexts() const
    {
        QStringList all;
        for (const WorkbookSheet& sheet : sheets)
            all += sheet.texts;
        return all;
    }
};

namespace WorkbookReader {

// Feeds a part of the archive to reader a block at a time; false when it is missing.
template <typename Step> bool streamPart(zip_t* archive, const QString& name, Step step)
{
    zip_file_t* file = zip_fopen(archive, name.toUtf8().constData(), 0);
    if (!file)
        return false;
    QXmlStreamReader xml;
    char buffer[1 << 16];
    bool ended = false, failed = false;
    while (!ended && !failed) {
        const zip_int64_t got = zip_fread(file, buffer, sizeof buffer);
        if (got > 0)
            xml.addData(QByteArray(buffer, int(got)));
        for (;;) {
            const QXmlStreamReader::TokenType token = xml.readNext();
            if (xml.error() == QXmlStreamReader::PrematureEndOfDocumentError)
                break;
            if (xml.hasError()) {
                failed = true;
                break;
            }
            step(xml);
            if (token == QXmlStreamReader::EndDocument) {
                ended = true;
                break;
            }
        }
        // The part ended before its document did.
        if (got <= 0 && !ended)
            failed = true;
    }
    zip_fclose(file);
    return ended;
}

inline Workbook read(const QString& fileName)
{
    Workbook book;
    int code = 0;
    zip_t* archive = zip_open(fileName.toLocal8Bit().constData(), ZIP_RDONLY, &code);
    if (!archive) {
        book.error = QStringLiteral("not a zip archive");
        return book;
    }
    // Which part each sheet is, by its relationship.
    QHash<QString, QString> targets;
    streamPart(archive, QStringLiteral("xl/_rels/workbook.xml.rels"), [&](QXmlStreamReader& x) {
        if (x.isStartElement() && x.name() == QLatin1String("Relationship"))
            targets.insert(x.attributes().value("Id").toString(),
                           x.attributes().value("Target").toString());
    });
    QList<QPair<QString, QString>> order;
    const bool hasBook =
        streamPart(archive, QStringLiteral("xl/workbook.xml"), [&](QXmlStreamReader& x) {
            if (x.isStartElement() && x.name() == QLatin1String("sheet")) {
                QString id;
                for (const QXmlStreamAttribute& a : x.attributes()) {
                    if (a.name() == QLatin1String("id"))
                        id = a.value().toString();
                }
                order.append({x.attributes().value("name").toString(), targets.value(id)});
            }
        });
    // Styles: each cell format's number format, "@" being text.
    QHash<int, QString> customFormats;
    QList<QString> styleFormats;
    bool inCellXfs = false;
    streamPart(archive, QStringLiteral("xl/styles.xml"), [&](QXmlStreamReader& x) {
        if (x.isStartElement() && x.name() == QLatin1String("numFmt"))
            customFormats.insert(x.attributes().value("numFmtId").toInt(),
                                 x.attributes().value("formatCode").toString());
        if (x.name() == QLatin1String("cellXfs"))
            inCellXfs = x.isStartElement();
        if (inCellXfs && x.isStartElement() && x.name() == QLatin1String("xf")) {
            const int id = x.attributes().value("numFmtId").toInt();
            styleFormats.append(id == 49 ? QStringLiteral("@")
                                         : customFormats.value(id, QString::number(id)));
        }
    });
    QStringList shared;
    streamPart(archive, QStringLiteral("xl/sharedStrings.xml"), [&](QXmlStreamReader& x) {
        if (x.isStartElement() && x.name() == QLatin1String("si"))
            shared.append(QString());
        if (x.isCharacters() && !shared.isEmpty())
            shared.last() += x.text();
    });
    if (!hasBook)
        book.error = QStringLiteral("no xl/workbook.xml");
    for (const auto& [name, target] : order) {
        WorkbookSheet sheet;
        sheet.name = name;
        QString type, text, ref;
        int row = 0, cellsInRow = 0;
        bool inCell = false, inText = false;
        const QString part =
            target.startsWith(QLatin1Char('/')) ? target.mid(1) : QStringLiteral("xl/") + target;
        const bool found = streamPart(archive, part, [&](QXmlStreamReader& x) {
            if (x.isStartElement() && x.name() == QLatin1String("row")) {
                ++row;
                cellsInRow = 0;
                if (x.attributes().value("r").toInt() != row)
                    ++sheet.misplaced;
            } else if (x.isStartElement() && x.name() == QLatin1String("c")) {
                inCell = true;
                type = x.attributes().value("t").toString();
                ref = x.attributes().value("r").toString();
                text.clear();
                const QString format =
                    styleFormats.value(x.attributes().value("s").toInt(), QStringLiteral("0"));
                if (!sheet.formats.contains(format))
                    sheet.formats.append(format);
                if (++cellsInRow > 1 || ref != QStringLiteral("A") + QString::number(row))
                    ++sheet.misplaced;
            } else if (x.isStartElement() &&
                       (x.name() == QLatin1String("t") || x.name() == QLatin1String("v"))) {
                inText = inCell;
            } else if (x.isEndElement() &&
                       (x.name() == QLatin1String("t") || x.name() == QLatin1String("v"))) {
                inText = false;
            } else if (x.isCharacters() && inText) {
                text += x.text();
            } else if (x.isEndElement() && x.name() == QLatin1String("c")) {
                inCell = false;
                if (type == QLatin1String("s"))
                    text = shared.value(text.toInt());
                else if (type != QLatin1String("inlineStr"))
                    ++sheet.notText;
                sheet.texts.append(text);
            }
        });
        if (!found && book.error.isEmpty())
            book.error = QStringLiteral("cannot read ") + part;
        book.sheets.append(sheet);
    }
    zip_close(archive);
    return book;
}

} // namespace WorkbookReader
