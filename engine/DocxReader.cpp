/*
 * Walks the document's main part as a stream of XML tokens and feeds its visible text into the
 * units. Text is taken only inside t elements. Paragraphs, table cells and breaks close the
 * current unit, tabs and non-breaking hyphens become their characters, and alternative,
 * moved-from, deleted and field-code elements are handed to xml.skip().
 */
#include "DocxReader.h"

#include "PartXml.h"
#include "TextUnits.h"
#include "ZipArchive.h"

DocxReader::DocxReader(ZipArchive& archive, TextUnits& units, const std::atomic<bool>* stop)
    : m_archive(archive), m_units(units), m_stop(stop)
{
}

bool DocxReader::read(const QString& documentPart)
{
    PartXml xml(m_archive, documentPart, m_stop);
    // True only between a t element's start and its end, so character data anywhere else in the
    // part adds nothing to a unit.
    bool inText = false;
    while (xml.next()) {
        QXmlStreamReader& r = xml.reader();
        switch (r.tokenType()) {
        case QXmlStreamReader::StartElement: {
            const QStringRef name = r.name();
            if (name == QLatin1String("t")) {
                inText = true;
            } else if (name == QLatin1String("p") || name == QLatin1String("br") ||
                       name == QLatin1String("cr") || name == QLatin1String("tc")) {
                // A paragraph inside another (a text box) ends the text before it, too.
                m_units.endUnit();
            } else if (name == QLatin1String("tab")) {
                m_units.append(u"\t");
            } else if (name == QLatin1String("noBreakHyphen")) {
                m_units.append(u"-");
            } else if (name == QLatin1String("Fallback") || name == QLatin1String("moveFrom") ||
                       name == QLatin1String("del") || name == QLatin1String("instrText")) {
                // The same text again (alternative content, a tracked move) or text not shown.
                xml.skip();
            }
            break;
        }
        case QXmlStreamReader::Characters:
            if (inText)
                m_units.append(r.text());
            break;
        // A paragraph or cell also ends its unit where it closes, so text that follows a nested
        // paragraph does not run into the next paragraph's text.
        case QXmlStreamReader::EndElement: {
            const QStringRef name = r.name();
            if (name == QLatin1String("t"))
                inText = false;
            else if (name == QLatin1String("p") || name == QLatin1String("tc"))
                m_units.endUnit();
            break;
        }
        default:
            break;
        }
    }
    // Closes the last unit, which no closing element ended. The result comes from the parser's
    // state, not from whether any text was found.
    m_units.endUnit();
    return xml.ok();
}
