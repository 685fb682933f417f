#include "FileHelpers.h"

#include <QFile>
#include <QFileInfo>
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
    if (content.isEmpty())
        return false;
    return writeFileWith(
        path, [&content](QIODevice& device) { return device.write(content) == content.size(); });
}

bool writeFileWith(const QString& path, const std::function<bool(QIODevice& device)>& write)
{
    if (path.isEmpty())
        return false;
    // A device or a pipe is written as it is: renaming a file over it would replace it.
    const QFileInfo target(path);
    if (target.exists() && !target.isFile()) {
        QFile device(path);
        return device.open(QIODevice::WriteOnly) && write(device) && device.flush();
    }
    // Through a temporary file renamed into place: a write that fails part way (disk full)
    // leaves the file that stood there whole. A folder without write access for the temporary
    // file is written directly.
    QSaveFile file(path);
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (!write(file)) {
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
