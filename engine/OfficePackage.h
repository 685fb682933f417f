#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include "ReadFailure.h"

class ZipArchive;

// What the package parts of an Office Open XML file say: the content type of each part, and a
// part's relationships. Part names are handled as the archive stores them: no leading "/".
class OfficePackage
{
public:
    enum class Kind { Other, Workbook, Document };

    explicit OfficePackage(ZipArchive& archive);

    // Reads [Content_Types].xml; false with the archive's failure set.
    bool readContentTypes();
    // The main part and what kind of document it is (Other: the detail says which type).
    Kind mainKind(QString& mainPart, QString& detail) const;

    struct Relationship
    {
        QString id;
        QString type;   // the type's last path segment: "worksheet", "sharedStrings", ...
        QString target; // resolved to a part name
    };
    // The relationships of part, in file order (none when it has no relationship part).
    bool relationships(const QString& part, QList<Relationship>& out);

    // target taken relative to the folder of part, "." and ".." resolved.
    static QString resolve(const QString& part, const QString& target);

private:
    ZipArchive& m_archive;
    QHash<QString, QString> m_overrides; // lower-case part name -> content type
    QStringList m_overrideOrder;
};
