#include "NumberFile.h"

#include "FileHelpers.h"
#include "Gbk.h"

namespace NumberFile {

QString block(const NumberList& numbers)
{
    qsizetype size = 0;
    for (const QString& n : numbers)
        size += n.size() + 2;
    QString out;
    out.reserve(int(size));
    for (const QString& n : numbers) {
        out += n;
        out += QLatin1String("\r\n");
    }
    return out;
}

bool saveNumberFile(const QString& content, QString& path)
{
    if (path.size() <= 4)
        return false;
    // Whole lines of eleven digits plus CR LF are 13 characters each.
    path += QLatin1Char('_') + QString::number(content.size() / 13) + QStringLiteral("条.txt");
    FileHelpers::writeWholeFile(path, Gbk::encode(content));
    return true;
}

} // namespace NumberFile
