/*
 * Reads the package-level parts of an Office Open XML archive through PartXml. readContentTypes()
 * must run before mainKind(), because mainKind() walks the Override entries it recorded, in file
 * order, to find and classify the first main-document type. relationships() parses the .rels part
 * next to a given part and turns each internal target into an archive part name with resolve().
 * Both parsers stop with a TooLarge failure past 100000 entries, and they return false when the
 * XML could not be read to its end.
 */
#include "OfficePackage.h"

#include "PartXml.h"
#include "ZipArchive.h"

OfficePackage::OfficePackage(ZipArchive& archive) : m_archive(archive) {}

bool OfficePackage::readContentTypes()
{
    PartXml xml(m_archive, QStringLiteral("[Content_Types].xml"));
    while (xml.next()) {
        if (!xml.isStart(QLatin1String("Override")))
            continue;
        const QXmlStreamAttributes attributes = xml.reader().attributes();
        QString part = attributes.value(QLatin1String("PartName")).toString();
        // Content-type part names start with "/" but archive names do not, so "/xl/workbook.xml"
        // becomes "xl/workbook.xml".
        if (part.startsWith(QLatin1Char('/')))
            part.remove(0, 1);
        // Lookups ignore case because the key is lowered. A repeated name keeps its first place in
        // the order but takes the last content type given for it.
        const QString key = part.toLower();
        if (!m_overrides.contains(key))
            m_overrideOrder.append(part);
        m_overrides.insert(key, attributes.value(QLatin1String("ContentType")).toString());
        // Bounds the memory a hostile or broken content-types part can make the hash take.
        if (m_overrides.size() > 100000) {
            m_archive.failure().set(ReadFailure::Kind::TooLarge,
                                    QStringLiteral("[Content_Types].xml 项目过多"));
            return false;
        }
    }
    return xml.ok();
}

OfficePackage::Kind OfficePackage::mainKind(QString& mainPart, QString& detail) const
{
    // The first override whose type ends in ".main+xml" or ".main" decides. mainPart is set to it
    // even when the kind returned is Other.
    for (const QString& part : m_overrideOrder) {
        const QString type = m_overrides.value(part.toLower());
        if (!type.endsWith(QLatin1String(".main+xml")) && !type.endsWith(QLatin1String(".main")))
            continue;
        mainPart = part;
        // The binary check comes first because the .xlsb main type also contains "ms-excel" and
        // would otherwise be taken as a readable workbook.
        if (type.contains(QLatin1String("binary"))) {
            detail = QStringLiteral("Excel 二进制工作簿（.xlsb）");
            return Kind::Other;
        }
        if (type.contains(QLatin1String("spreadsheetml")) ||
            type.contains(QLatin1String("ms-excel")))
            return Kind::Workbook;
        if (type.contains(QLatin1String("wordprocessingml")) ||
            type.contains(QLatin1String("ms-word")))
            return Kind::Document;
        if (type.contains(QLatin1String("presentationml")) ||
            type.contains(QLatin1String("ms-powerpoint"))) {
            detail = QStringLiteral("PowerPoint 演示文稿（.pptx）");
            return Kind::Other;
        }
    }
    // Reached when no override has a main type. mainPart is then left as the caller passed it.
    detail = QStringLiteral("不是 Excel 工作簿或 Word 文档的 Office 文件包");
    return Kind::Other;
}

QString OfficePackage::resolve(const QString& part, const QString& target)
{
    // Relative targets start from the folder of part: "word/document.xml" with "../media/a.png"
    // gives "word/../media/a.png", which resolves to "media/a.png". "/xl/styles.xml" gives
    // "xl/styles.xml".
    QString path = target;
    if (path.startsWith(QLatin1Char('/'))) {
        path.remove(0, 1);
    } else {
        const int slash = part.lastIndexOf(QLatin1Char('/'));
        path = (slash < 0 ? QString() : part.left(slash + 1)) + path;
    }
    QStringList kept;
    for (const QString& segment : path.split(QLatin1Char('/'))) {
        if (segment.isEmpty() || segment == QLatin1String("."))
            continue;
        // A ".." at the top is dropped, so the result never climbs above the package root.
        if (segment == QLatin1String("..")) {
            if (!kept.isEmpty())
                kept.removeLast();
            continue;
        }
        kept.append(segment);
    }
    return kept.join(QLatin1Char('/'));
}

bool OfficePackage::relationships(const QString& part, QList<Relationship>& out)
{
    const int slash = part.lastIndexOf(QLatin1Char('/'));
    // "xl/workbook.xml" maps to "xl/_rels/workbook.xml.rels". An empty part, where slash is -1,
    // maps to the package's "_rels/.rels".
    const QString relsPart = part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1) +
                             QStringLiteral(".rels");
    // A part with no relationship part is not an error. out is left untouched.
    if (!m_archive.contains(relsPart))
        return true;
    PartXml xml(m_archive, relsPart);
    while (xml.next()) {
        if (!xml.isStart(QLatin1String("Relationship")))
            continue;
        const QXmlStreamAttributes attributes = xml.reader().attributes();
        // A link out of the package is never followed.
        if (attributes.value(QLatin1String("TargetMode")) == QLatin1String("External"))
            continue;
        Relationship relationship;
        relationship.id = attributes.value(QLatin1String("Id")).toString();
        const QString type = attributes.value(QLatin1String("Type")).toString();
        // ".../relationships/worksheet" keeps "worksheet". A type with no "/" is kept whole, since
        // lastIndexOf gives -1 and mid starts at 0.
        relationship.type = type.mid(type.lastIndexOf(QLatin1Char('/')) + 1);
        relationship.target = resolve(part, attributes.value(QLatin1String("Target")).toString());
        out.append(relationship);
        // The limit counts whatever out held before the call as well.
        if (out.size() > 100000) {
            m_archive.failure().set(ReadFailure::Kind::TooLarge,
                                    QStringLiteral("%1 项目过多").arg(relsPart));
            return false;
        }
    }
    return xml.ok();
}
