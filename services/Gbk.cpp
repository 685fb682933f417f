#include "Gbk.h"

#include <cstdint>
#include <cstring>

#include <QTextCodec>

namespace Gbk {

namespace {

QTextCodec* codec()
{
    // Looked up once: codecForName walks Qt's codec registry under a lock.
    static QTextCodec* const gbk = QTextCodec::codecForName("GBK");
    return gbk;
}

// Every byte below 0x80 means plain ASCII, which Latin-1 maps identically. 0x80 itself is
// not ASCII in this code page (it is the euro sign), so the test is on the top bit.
bool isAscii(const char* data, qsizetype size)
{
    constexpr std::uint64_t highBits = 0x8080808080808080ULL;
    qsizetype i = 0;
    // Eight bytes at a time: this runs over every byte of files hundreds of MB long.
    for (; i + 8 <= size; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, data + i, sizeof word);
        if (word & highBits)
            return false;
    }
    for (; i < size; ++i) {
        if (static_cast<unsigned char>(data[i]) >= 0x80)
            return false;
    }
    return true;
}

bool isAscii(const QChar* data, qsizetype size)
{
    for (qsizetype i = 0; i < size; ++i) {
        if (data[i].unicode() >= 0x80)
            return false;
    }
    return true;
}

} // namespace

QString decode(const QByteArray& bytes)
{
    // The (data, size) overload: the QByteArray one stops at the first NUL byte.
    if (isAscii(bytes.constData(), bytes.size()))
        return QString::fromLatin1(bytes.constData(), bytes.size());
    return codec()->toUnicode(bytes);
}

QByteArray encode(const QString& text)
{
    if (isAscii(text.constData(), text.size()))
        return text.toLatin1();
    return codec()->fromUnicode(text);
}

} // namespace Gbk
