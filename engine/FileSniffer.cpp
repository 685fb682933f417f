#include "FileSniffer.h"

namespace {

struct Signature
{
    const char* bytes;
    int size;
    const char* what; // UTF-8
};

// Formats with numbers in them that are still not read, and common binaries dropped by
// mistake. Text formats (RTF, HTML) stay text.
const Signature binaries[] = {
    {"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8,
     "Excel 97-2003 工作簿（.xls）、Word 97-2003 文档（.doc）或加密的 Office 文件"},
    {"%PDF", 4, "PDF 文档（.pdf）"},
    {"\x89PNG", 4, "PNG 图片"},
    {"\xFF\xD8\xFF", 3, "JPEG 图片"},
    {"GIF8", 4, "GIF 图片"},
    {"Rar!", 4, "RAR 压缩包"},
    {"7z\xBC\xAF", 4, "7z 压缩包"},
    {"\x1F\x8B", 2, "gzip 压缩文件"},
    {"BZh", 3, "bzip2 压缩文件"},
    {"\xFD"
     "7zXZ",
     5, "xz 压缩文件"},
    {"\x28\xB5\x2F\xFD", 4, "zstd 压缩文件"},
    {"\x7F"
     "ELF",
     4, "程序文件"},
};

bool startsWith(const QByteArray& head, const char* bytes, int size)
{
    return head.size() >= size && std::equal(bytes, bytes + size, head.constData());
}

} // namespace

FileSniffer::Format FileSniffer::sniff(const QByteArray& head, const QString& fileName,
                                       QString* what)
{
    // A local file header, or the end record of an empty archive.
    if (startsWith(head, "PK\x03\x04", 4) || startsWith(head, "PK\x05\x06", 4) ||
        startsWith(head, "PK\x07\x08", 4))
        return Format::Zip;
    for (const Signature& signature : binaries) {
        if (startsWith(head, signature.bytes, signature.size)) {
            if (what)
                *what = QString::fromUtf8(signature.what);
            return Format::Binary;
        }
    }
    if (fileName.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive))
        return Format::Csv;
    return Format::Text;
}
