#include "FileHelpers.h"

#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>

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
    if (path.isEmpty() || content.isEmpty())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    if (file.write(content) != content.size())
        return false;
    // Buffered data may only fail to reach the disk here (disk full, quota).
    return file.flush();
}

bool replaceWholeFile(const QString& path, const QByteArray& content)
{
    if (path.isEmpty() || content.isEmpty())
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(content) != content.size()) {
        file.cancelWriting();
        file.commit();
        return false;
    }
    return file.commit();
}

QString filterSuffix(const QString& filter)
{
    static const QRegularExpression pattern(QStringLiteral("\\*\\.([^\\s;*?()]+)"));
    return pattern.match(filter).captured(1);
}

} // namespace FileHelpers
