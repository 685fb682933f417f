#include "IniFile.h"

#include <QByteArray>
#include <QStringList>

#include "FileHelpers.h"
#include "Gbk.h"

namespace IniFile {

namespace {

constexpr char utf8Bom[] = "\xEF\xBB\xBF";
constexpr int utf8BomSize = sizeof utf8Bom - 1;

} // namespace

QString readValue(const QString& path, const QString& section, const QString& key,
                  const QString& defaultValue)
{
    QByteArray content;
    if (!FileHelpers::readWholeFile(path, content))
        return defaultValue;

    // Split at '\n' (never part of a two-byte character) and each line decoded on its own, as
    // the writer does, so a line reads the same whatever follows it. Only then parsed: a GBK
    // trail byte can be ']'.
    // A file saved with a UTF-8 signature is UTF-8 whatever the convention says; decoding it as
    // GBK would garble every Chinese value.
    const bool bom = content.startsWith(utf8Bom);
    if (bom)
        content.remove(0, utf8BomSize);
    bool inSection = false;
    for (QByteArray raw : content.split('\n')) {
        // The CR of a CR LF line end goes before decoding, as the writer takes lines.
        if (raw.endsWith('\r'))
            raw.chop(1);
        const QString line = (bom ? QString::fromUtf8(raw) : Gbk::decode(raw)).trimmed();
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

bool writeValue(const QString& path, const QString& section, const QString& key,
                const QString& value)
{
    QByteArray content;
    const bool exists = FileHelpers::readWholeFile(path, content);
    const bool bom = content.startsWith(utf8Bom);
    // Lines stay bytes, so every line but the one written keeps its bytes exactly (text that is
    // not valid GBK included); each is decoded alone to be read ('\n' is never part of a
    // two-byte character).
    QList<QByteArray> lines = exists ? content.split('\n') : QList<QByteArray>();
    const bool crlf = !exists || content.contains("\r\n");
    for (QByteArray& line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
    }
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    const auto encode = [bom](const QString& text) {
        return bom ? text.toUtf8() : Gbk::encode(text);
    };
    const QByteArray entry = encode(key + QLatin1Char('=') + value);
    // The key's line in the section if it has one; else the section's end; else a new section.
    int sectionStart = -1;
    int insertAt = -1;
    bool done = false;
    for (int i = 0; i < lines.size() && !done; ++i) {
        QByteArray raw = lines[i];
        if (i == 0 && bom)
            raw = raw.mid(utf8BomSize);
        const QString line = (bom ? QString::fromUtf8(raw) : Gbk::decode(raw)).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            if (sectionStart >= 0) {
                insertAt = i;
                break;
            }
            const int close = line.indexOf(QLatin1Char(']'));
            if (close > 0 &&
                line.mid(1, close - 1).trimmed().compare(section, Qt::CaseInsensitive) == 0)
                sectionStart = i;
            continue;
        }
        if (sectionStart < 0 || line.startsWith(QLatin1Char(';')) ||
            line.startsWith(QLatin1Char('#')))
            continue;
        const int equals = line.indexOf(QLatin1Char('='));
        if (equals > 0 && line.left(equals).trimmed().compare(key, Qt::CaseInsensitive) == 0) {
            lines[i] = entry;
            done = true;
        }
    }
    if (!done) {
        if (sectionStart < 0) {
            lines << encode(QLatin1Char('[') + section + QLatin1Char(']')) << entry;
        } else {
            if (insertAt < 0)
                insertAt = lines.size();
            // Behind the section's last non-blank line.
            while (insertAt > sectionStart + 1 && lines[insertAt - 1].trimmed().isEmpty())
                --insertAt;
            lines.insert(insertAt, entry);
        }
    }
    QByteArray bytes = lines.join(crlf ? "\r\n" : "\n") + (crlf ? "\r\n" : "\n");
    // A file that was empty but for its signature keeps it in front.
    if (bom && !bytes.startsWith(utf8Bom))
        bytes.prepend(utf8Bom);
    return FileHelpers::writeWholeFile(path, bytes);
}

} // namespace IniFile
