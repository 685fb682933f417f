#include "IniFile.h"

#include <QByteArray>
#include <QStringList>

#include "FileHelpers.h"
#include "Gbk.h"

namespace IniFile {

namespace {

constexpr char utf8Bom[] = "\xEF\xBB\xBF";
constexpr int utf8BomSize = sizeof utf8Bom - 1;

QString decodeContent(QByteArray content)
{
    // A file saved with a UTF-8 signature is UTF-8 whatever the convention says; decoding it
    // as GBK would garble every Chinese value.
    if (content.startsWith(utf8Bom))
        return QString::fromUtf8(content.constData() + utf8BomSize, content.size() - utf8BomSize);
    return Gbk::decode(content);
}

} // namespace

QString readValue(const QString& path, const QString& section, const QString& key,
                  const QString& defaultValue)
{
    QByteArray content;
    if (!FileHelpers::readWholeFile(path, content))
        return defaultValue;

    // Decoded before parsing: a GBK trail byte can be ']', so bytes cannot be split safely.
    const QStringList lines = decodeContent(std::move(content)).split(QLatin1Char('\n'));
    bool inSection = false;
    for (const QString& rawLine : lines) {
        // trimmed() also drops the CR of CR LF line ends.
        const QString line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) ||
            line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            const int close = line.indexOf(QLatin1Char(']'));
            if (close < 0)
                continue;
            const QString name = line.mid(1, close - 1).trimmed();
            inSection = name.compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!inSection)
            continue;
        const int equals = line.indexOf(QLatin1Char('='));
        if (equals < 0)
            continue;
        if (line.left(equals).trimmed().compare(key, Qt::CaseInsensitive) == 0)
            return line.mid(equals + 1).trimmed();
    }
    return defaultValue;
}

} // namespace IniFile
