/*
 * Turns the worksheets of a workbook package into text units, one per non-empty cell. read() loads
 * the workbook's relationships, reads the first shared string table into one flat string with an
 * offset table, then streams each worksheet in the order the workbook lists them. readSheet()
 * collects each cell's type and text and hands them to cell(), which picks the shown text: digits
 * via numericText(), table entries by offset, escaped text via unescape(). The shared string table
 * must be read before any sheet, because cell() resolves indexes against it. A false result from
 * any part stops the whole read.
 */
#include "XlsxReader.h"

#include <QHash>

#include "OfficePackage.h"
#include "PartXml.h"
#include "TextUnits.h"
#include "ZipArchive.h"

namespace {

// A cheap test that lets callers skip unescape's copy; it is also true for a bare "_x" that is no
// escape, which unescape then copies unchanged.
bool hasEscape(QStringView text)
{
    return text.contains(QLatin1String("_x"));
}

int hexValue(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    // Any character that is not a hex digit gives -1, which ends the escape test in unescape.
    return -1;
}

bool allAsciiDigits(QStringView text)
{
    for (const QChar c : text) {
        if (c.unicode() < '0' || c.unicode() > '9')
            return false;
    }
    // An empty value is not all digits, so it would go to numericText, but cell() drops empty
    // values first.
    return !text.isEmpty();
}

} // namespace

XlsxReader::XlsxReader(ZipArchive& archive, TextUnits& units, const std::atomic<bool>* stop)
    : m_archive(archive), m_units(units), m_stop(stop)
{
}

QString XlsxReader::unescape(QStringView text)
{
    if (!hasEscape(text))
        return text.toString();
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        // The escape needs seven characters, "_x" plus four hex digits plus "_": "_x000D_" gives
        // code 0x000D, a carriage return.
        if (text[i] == QLatin1Char('_') && i + 6 < text.size() && text[i + 1] == QLatin1Char('x') &&
            text[i + 6] == QLatin1Char('_')) {
            int code = 0;
            bool hex = true;
            for (int k = 2; k < 6 && hex; ++k) {
                const int v = hexValue(text[i + k]);
                hex = v >= 0;
                code = code * 16 + v;
            }
            // On a bad digit the underscore is copied as it stands and scanning resumes at the
            // next character, so "_xZZZZ_" survives whole.
            if (hex) {
                out.append(QChar(ushort(code)));
                // With the loop's ++i this steps past all seven characters of the escape.
                i += 6;
                continue;
            }
        }
        out.append(text[i]);
    }
    return out;
}

QString XlsxReader::numericText(QStringView value)
{
    // sign, digits with at most one point, then an optional exponent
    int i = 0;
    const int n = value.size();
    bool negative = false;
    if (i < n && (value[i] == QLatin1Char('-') || value[i] == QLatin1Char('+'))) {
        negative = value[i] == QLatin1Char('-');
        ++i;
    }
    QString digits;
    int pointAt = -1;
    for (; i < n; ++i) {
        const ushort u = value[i].unicode();
        if (u >= '0' && u <= '9')
            digits.append(QChar(u));
        else if (u == '.' && pointAt < 0)
            pointAt = digits.size();
        else
            break;
    }
    // A lone sign or point, or text such as "abc", has no digits and is returned untouched.
    if (digits.isEmpty())
        return value.toString();
    // Without a point, every digit is whole: "42" puts the point after both digits.
    if (pointAt < 0)
        pointAt = digits.size();
    long long exponent = 0;
    if (i < n && (value[i] == QLatin1Char('e') || value[i] == QLatin1Char('E'))) {
        ++i;
        bool expNegative = false;
        if (i < n && (value[i] == QLatin1Char('-') || value[i] == QLatin1Char('+'))) {
            expNegative = value[i] == QLatin1Char('-');
            ++i;
        }
        const int expStart = i;
        for (; i < n && value[i].unicode() >= '0' && value[i].unicode() <= '9'; ++i) {
            exponent = exponent * 10 + (value[i].unicode() - '0');
            // No double reaches this far; a longer one is not a number a cell holds.
            if (exponent > 400)
                return value.toString();
        }
        if (i == expStart)
            return value.toString();
        if (expNegative)
            exponent = -exponent;
    }
    // Anything after the number, such as "12abc", makes the value not a plain decimal, so it comes
    // back as given.
    if (i != n)
        return value.toString();
    // Trace "1.3800138E10": digits "13800138", point after 1, plus 10 gives 11, so three zeros pad
    // the whole part to "13800138000". "1.5E-3" gives point -2 and fraction "0015", so "0.0015".
    const int point = pointAt + int(exponent);
    QString whole;
    QString fraction;
    if (point <= 0) {
        fraction = QString(-point, QLatin1Char('0')) + digits;
    } else if (point >= digits.size()) {
        whole = digits + QString(point - digits.size(), QLatin1Char('0'));
    } else {
        whole = digits.left(point);
        fraction = digits.mid(point);
    }
    int lead = 0;
    // Leading zeros go but one digit always stays: "007" gives "7", "000" gives "0".
    while (lead < whole.size() - 1 && whole[lead] == QLatin1Char('0'))
        ++lead;
    whole.remove(0, lead);
    if (whole.isEmpty())
        whole = QStringLiteral("0");
    int end = fraction.size();
    while (end > 0 && fraction[end - 1] == QLatin1Char('0'))
        --end;
    fraction.truncate(end);
    QString text = whole;
    if (!fraction.isEmpty())
        text += QLatin1Char('.') + fraction;
    // A negative zero such as "-0.0" comes out as "0", without the sign.
    if (negative && text != QLatin1String("0"))
        text.prepend(QLatin1Char('-'));
    return text;
}

bool XlsxReader::read(const QString& workbookPart)
{
    OfficePackage package(m_archive);
    QList<OfficePackage::Relationship> relationships;
    if (!package.relationships(workbookPart, relationships))
        return false;
    QHash<QString, QString> sheetParts; // relationship id -> worksheet part
    for (const OfficePackage::Relationship& r : relationships) {
        // Only the first shared string part that the archive holds is read; a later one is ignored
        // because m_sharedStart is then filled.
        if (r.type == QLatin1String("worksheet"))
            sheetParts.insert(r.id, r.target);
        else if (r.type == QLatin1String("sharedStrings") && m_sharedStart.empty() &&
                 m_archive.contains(r.target) && !readSharedStrings(r.target))
            return false;
    }
    // With no table, a single offset makes every shared index fail the bound check in cell(), so
    // such cells give nothing.
    if (m_sharedStart.empty())
        m_sharedStart.push_back(0);

    // The sheets in the workbook's order (not the archive's, nor the relationships').
    QStringList sheets;
    PartXml workbook(m_archive, workbookPart, m_stop);
    while (workbook.next()) {
        if (!workbook.isStart(QLatin1String("sheet")))
            continue;
        const QXmlStreamAttributes attributes = workbook.reader().attributes();
        for (const QXmlStreamAttribute& attribute : attributes) {
            // The sheet's relationship id is the namespaced "id" attribute; its plain "sheetId"
            // has no namespace and is passed over.
            if (attribute.name() == QLatin1String("id") && !attribute.namespaceUri().isEmpty()) {
                const QString part = sheetParts.value(attribute.value().toString());
                // A chart sheet has no cells; its relationship is of another type. A sheet named
                // twice is read once: a hostile workbook could name one part thousands of times.
                if (!part.isEmpty() && !sheets.contains(part))
                    sheets.append(part);
                break;
            }
        }
    }
    if (!workbook.ok())
        return false;
    for (const QString& sheet : sheets) {
        if (!readSheet(sheet))
            return false;
    }
    return true;
}

bool XlsxReader::readSharedStrings(const QString& part)
{
    m_sharedStart.clear();
    m_shared.clear();
    PartXml xml(m_archive, part, m_stop);
    bool inItem = false;
    bool inText = false;
    int itemStart = 0;
    while (xml.next()) {
        QXmlStreamReader& r = xml.reader();
        switch (r.tokenType()) {
        case QXmlStreamReader::StartElement:
            if (r.name() == QLatin1String("si")) {
                inItem = true;
                itemStart = m_shared.size();
                m_sharedStart.push_back(quint32(itemStart));
                // The check runs as each item starts, so a table over the bound stops before its
                // text is gathered.
                if (qint64(m_sharedStart.size()) > maxSharedStrings) {
                    m_archive.failure().set(
                        ReadFailure::Kind::TooLarge,
                        QStringLiteral("共享字符串超过 %1 个").arg(maxSharedStrings));
                    return false;
                }
            } else if (inItem && r.name() == QLatin1String("t")) {
                inText = true;
            } else if (inItem && r.name() == QLatin1String("rPh")) {
                // Phonetic hints are not the cell's text.
                xml.skip();
            }
            break;
        case QXmlStreamReader::Characters:
            if (inText) {
                // Runs of rich text each hold their own "t", so their pieces join into one item.
                m_shared.append(r.text());
                if (m_shared.size() > maxSharedChars) {
                    m_archive.failure().set(
                        ReadFailure::Kind::TooLarge,
                        QStringLiteral("共享字符串超过 %1 MB").arg(maxSharedChars >> 19));
                    return false;
                }
            }
            break;
        case QXmlStreamReader::EndElement:
            if (r.name() == QLatin1String("t")) {
                inText = false;
            } else if (r.name() == QLatin1String("si")) {
                inItem = false;
                const QStringView item = QStringView(m_shared).mid(itemStart);
                // Undoing escapes only shortens the item; its start offset is already recorded and
                // the next item's start is taken later, so the offsets stay right.
                if (hasEscape(item)) {
                    const QString plain = unescape(item);
                    m_shared.truncate(itemStart);
                    m_shared.append(plain);
                }
            }
            break;
        default:
            break;
        }
    }
    // The closing offset gives the last item its end, so item k always spans m_sharedStart[k] to
    // m_sharedStart[k+1].
    m_sharedStart.push_back(quint32(m_shared.size()));
    m_shared.squeeze();
    return xml.ok();
}

bool XlsxReader::readSheet(const QString& part)
{
    PartXml xml(m_archive, part, m_stop);
    bool inCell = false;
    bool inValue = false;
    bool inInline = false;
    bool inText = false;
    QString type;
    QString value;
    while (xml.next()) {
        QXmlStreamReader& r = xml.reader();
        switch (r.tokenType()) {
        case QXmlStreamReader::StartElement: {
            const QStringRef name = r.name();
            if (name == QLatin1String("c")) {
                inCell = true;
                // A missing "t" attribute leaves the type empty, which cell() treats as a number.
                type = r.attributes().value(QLatin1String("t")).toString();
                value.clear();
            } else if (inCell) {
                if (name == QLatin1String("v"))
                    inValue = true;
                else if (name == QLatin1String("is"))
                    inInline = true;
                else if (inInline && name == QLatin1String("t"))
                    inText = true;
                else if (name == QLatin1String("rPh") || name == QLatin1String("f"))
                    xml.skip(); // a formula or phonetic hint is not what the cell shows
            }
            break;
        }
        case QXmlStreamReader::Characters:
            if (inValue || inText)
                value.append(r.text());
            break;
        case QXmlStreamReader::EndElement: {
            const QStringRef name = r.name();
            if (name == QLatin1String("c")) {
                // A stray closing "c" outside a cell hands nothing on.
                if (inCell)
                    cell(type, value);
                inCell = inValue = inInline = inText = false;
            } else if (name == QLatin1String("v")) {
                inValue = false;
            } else if (name == QLatin1String("t")) {
                inText = false;
            } else if (name == QLatin1String("is")) {
                inInline = false;
            }
            break;
        }
        default:
            break;
        }
    }
    return xml.ok();
}

void XlsxReader::cell(QStringView type, const QString& value)
{
    if (value.isEmpty())
        return;
    if (type.isEmpty() || type == QLatin1String("n")) {
        // Plain digits go through unchanged, keeping leading zeros: "0138" stays "0138", where
        // numericText would give "138".
        if (allAsciiDigits(value))
            m_units.unit(value);
        else
            m_units.unit(numericText(value));
    } else if (type == QLatin1String("s")) {
        bool ok = false;
        const qint64 index = value.trimmed().toLongLong(&ok);
        // The bound needs an end offset too: with three strings there are four offsets, so index 2
        // is read and index 3 is dropped.
        if (ok && index >= 0 && index + 1 < qint64(m_sharedStart.size())) {
            const quint32 start = m_sharedStart[size_t(index)];
            const quint32 end = m_sharedStart[size_t(index) + 1];
            m_units.unit(QStringView(m_shared).mid(int(start), int(end - start)));
        }
    } else if (type == QLatin1String("inlineStr") || type == QLatin1String("str") ||
               type == QLatin1String("d")) {
        // Inline and formula strings are unescaped here, because readSharedStrings only handled
        // the shared table's items.
        if (hasEscape(value))
            m_units.unit(unescape(value));
        else
            m_units.unit(value);
    }
    // Booleans and errors hold no number.
}
