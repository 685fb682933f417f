#include "NumberFile.h"

#include <QFile>

#include "FileHelpers.h"
#include "Gbk.h"
#include "NumberWriter.h"

namespace NumberFile {

namespace {

void extendPath(QString& path, qint64 textLength)
{
    // Whole lines of eleven digits plus CR LF are 13 characters each.
    path += QLatin1Char('_') + QString::number(textLength / 13) + QStringLiteral("条.txt");
}

} // namespace

QString block(const NumberList& numbers)
{
    QString out;
    out.reserve(int(NumberWriter::textLength(numbers)));
    for (int i = 0; i < numbers.size(); ++i) {
        out += numbers.at(i);
        out += QLatin1String("\r\n");
    }
    return out;
}

bool saveNumberFile(const QString& content, QString& path)
{
    if (path.size() <= 4)
        return false;
    extendPath(path, content.size());
    FileHelpers::writeWholeFile(path, Gbk::encode(content));
    return true;
}

bool saveNumberList(const NumberList& numbers, QString& path, bool* written)
{
    if (written)
        *written = true;
    if (path.size() <= 4)
        return false;
    extendPath(path, NumberWriter::textLength(numbers));
    // An empty result creates no file and leaves an existing one alone.
    if (numbers.isEmpty())
        return true;
    const bool ok = writeNumbers(path, numbers);
    if (written)
        *written = ok;
    return true;
}

bool writeNumbers(const QString& path, const NumberList& numbers)
{
    return FileHelpers::writeFileWith(path, [&numbers](QIODevice& file) {
        NumberWriter writer([&file](const char* data, std::size_t size) {
            return file.write(data, qint64(size)) == qint64(size);
        });
        return writer.write(numbers);
    });
}

} // namespace NumberFile
