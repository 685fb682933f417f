#pragma once

#include <QByteArray>
#include <QString>

// What a file is, from its first bytes (and, for a CSV file, its name): a zip package, a CSV
// file, a binary format that is not read, or anything else, which is read as GBK text.
class FileSniffer
{
public:
    enum class Format { Text, Csv, Zip, Binary };

    // How many leading bytes sniff() wants.
    static constexpr int headSize = 8;

    // For Binary, what sets it apart, for the message.
    static Format sniff(const QByteArray& head, const QString& fileName, QString* what = nullptr);
};
