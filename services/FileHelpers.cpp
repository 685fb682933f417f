#include "FileHelpers.h"

#include <QFile>
#include <QRegularExpression>

#include "FileBatch.h"

namespace FileHelpers {

bool readWholeFile(const QString& path, QByteArray& content)
{
    if (path.isEmpty())
        return false;
    QFile file(path);
    // No QIODevice::Text: content goes through byte for byte, CR LF included.
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes = file.readAll();
    // A read error part way must not pass off a truncated file as the whole one.
    if (file.error() != QFileDevice::NoError)
        return false;
    content = std::move(bytes);
    return true;
}

bool writeWholeFile(const QString& path, const QByteArray& content)
{
    // Checked before opening so that an empty result never truncates an existing file.
    if (content.isEmpty())
        return false;
    return writeFileWith(
        path, [&content](QIODevice& device) { return device.write(content) == content.size(); });
}

bool writeFileWith(const QString& path, const std::function<bool(QIODevice& device)>& write)
{
    // A batch of one: the same temporary file, checks and rename as every export's files.
    FileBatch batch;
    return batch.add(path, write) && batch.commit();
}

QString filterSuffix(const QString& filter)
{
    static const QRegularExpression pattern(QStringLiteral("\\*\\.([^\\s;*?()]+)"));
    return pattern.match(filter).captured(1);
}

} // namespace FileHelpers
