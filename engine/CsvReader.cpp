/*
 * Splits CSV bytes from a device into fields and hands each field's text to TextUnits. read first
 * settles the encoding, either from a UTF-8 signature or by scanning the whole input with detect.
 * It then seeks back and runs a byte-level state machine whose state survives block boundaries.
 * addBytes gathers a field's bytes and endField closes it. A field that reaches pieceSize is
 * streamed through one stateful decoder, so a character split between pieces still decodes whole.
 */
#include "CsvReader.h"

#include <QIODevice>
#include <QTextCodec>
#include <QTextDecoder>

#include "Gbk.h"
#include "TextUnits.h"

namespace {

constexpr int blockSize = 1 << 16;
// A field longer than this is decoded and handed on in pieces.
constexpr int pieceSize = 1 << 16;

// Looked up once; any encoding other than Utf8 gets GBK.
QTextCodec* codecOf(CsvReader::Encoding encoding)
{
    static QTextCodec* const utf8 = QTextCodec::codecForName("UTF-8");
    static QTextCodec* const gbk = QTextCodec::codecForName("GBK");
    return encoding == CsvReader::Encoding::Utf8 ? utf8 : gbk;
}

bool isAscii(const QByteArray& bytes)
{
    for (const char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

bool isSpecial(char c)
{
    return c == '"' || c == ',' || c == '\r' || c == '\n';
}

} // namespace

CsvReader::CsvReader(TextUnits& units, const std::atomic<bool>* stop) : m_units(units), m_stop(stop)
{
}

CsvReader::~CsvReader() = default;

// Answers Utf8 only when every byte read forms well-formed UTF-8, so all-ASCII input counts as
// UTF-8. A read error, a bad byte or a sequence cut off at the end answers Gbk. For example, E0 80
// 80 fails, because after E0 the first continuation byte must lie in A0..BF.
CsvReader::Encoding CsvReader::detect(QIODevice& device, bool& readError)
{
    readError = false;
    QByteArray block(blockSize, Qt::Uninitialized);
    // Continuation bytes still owed by the last lead byte, and the bounds on the next one
    // (no overlong forms, no surrogates, nothing past U+10FFFF).
    int owed = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    for (;;) {
        const qint64 got = device.read(block.data(), blockSize);
        if (got < 0) {
            readError = true;
            return Encoding::Gbk;
        }
        if (got == 0)
            return owed == 0 ? Encoding::Utf8 : Encoding::Gbk;
        const auto* p = reinterpret_cast<const unsigned char*>(block.constData());
        for (qint64 i = 0; i < got; ++i) {
            const unsigned char c = p[i];
            if (owed > 0) {
                if (c < low || c > high)
                    return Encoding::Gbk;
                // The narrowed bounds apply to the first continuation byte only.
                low = 0x80;
                high = 0xBF;
                --owed;
                continue;
            }
            if (c < 0x80)
                continue;
            if (c >= 0xC2 && c <= 0xDF) {
                owed = 1;
            } else if (c >= 0xE0 && c <= 0xEF) {
                owed = 2;
                if (c == 0xE0)
                    low = 0xA0;
                else if (c == 0xED)
                    high = 0x9F;
            } else if (c >= 0xF0 && c <= 0xF4) {
                owed = 3;
                if (c == 0xF0)
                    low = 0x90;
                else if (c == 0xF4)
                    high = 0x8F;
            } else {
                return Encoding::Gbk;
            }
        }
    }
}

// The decoder is made only once a field reaches 64 KB, and it keeps any unfinished multibyte
// sequence between flushes. Shorter fields stay as raw bytes until endField.
void CsvReader::addBytes(const char* data, int size)
{
    m_field.append(data, size);
    if (m_field.size() < pieceSize)
        return;
    if (!m_decoder)
        m_decoder.reset(codecOf(m_encoding)->makeDecoder());
    m_units.append(m_decoder->toUnicode(m_field));
    m_field.clear();
}

// A streamed field ends with its remaining bytes and endUnit, and the decoder is dropped for the
// next field. An empty field with no decoder adds nothing, so a CR LF line end or a blank cell
// yields no unit.
void CsvReader::endField()
{
    if (m_decoder) {
        m_units.append(m_decoder->toUnicode(m_field));
        m_units.endUnit();
        m_decoder.reset();
    } else if (!m_field.isEmpty()) {
        // Bytes below 0x80 decode the same in Latin-1, UTF-8 and GBK, so the plain conversion
        // serves.
        if (isAscii(m_field))
            m_units.unit(QString::fromLatin1(m_field.constData(), m_field.size()));
        else if (m_encoding == Encoding::Gbk)
            m_units.unit(Gbk::decode(m_field));
        else
            m_units.unit(QString::fromUtf8(m_field.constData(), m_field.size()));
    }
    m_field.clear();
}

bool CsvReader::read(QIODevice& device, ReadFailure& failure)
{
    // The signature decides; otherwise the whole file does, and reading starts over.
    const qint64 start = device.pos();
    // peek leaves the position alone. detect reads to the end, so the seek below is what rewinds,
    // or skips the three signature bytes.
    const QByteArray signature = device.peek(3);
    qint64 from = start;
    if (signature == QByteArray("\xEF\xBB\xBF", 3)) {
        m_encoding = Encoding::Utf8;
        from += 3;
    } else {
        bool readError = false;
        m_encoding = detect(device, readError);
        if (readError) {
            failure.set(ReadFailure::Kind::Unreadable, device.errorString());
            return false;
        }
    }
    if (!device.seek(from)) {
        failure.set(ReadFailure::Kind::Unreadable, device.errorString());
        return false;
    }

    enum class State { FieldStart, Unquoted, Quoted, QuoteInQuoted };
    State state = State::FieldStart;
    QByteArray block(blockSize, Qt::Uninitialized);
    for (;;) {
        // Checked once per 64 KB block.
        if (m_stop && m_stop->load(std::memory_order_relaxed)) {
            failure.set(ReadFailure::Kind::Stopped, QString());
            return false;
        }
        const qint64 got = device.read(block.data(), blockSize);
        if (got < 0) {
            failure.set(ReadFailure::Kind::Unreadable, device.errorString());
            return false;
        }
        if (got == 0)
            break;
        const char* p = block.constData();
        const int n = int(got);
        int i = 0;
        while (i < n) {
            const char c = p[i];
            switch (state) {
            case State::FieldStart:
            case State::Unquoted:
                if (c == ',' || c == '\r' || c == '\n') {
                    endField();
                    state = State::FieldStart;
                    ++i;
                } else if (c == '"' && state == State::FieldStart) {
                    state = State::Quoted;
                    ++i;
                } else {
                    // A run of plain bytes at once; a quote inside an unquoted field is text.
                    int end = i + 1;
                    while (end < n && p[end] != ',' && p[end] != '\r' && p[end] != '\n')
                        ++end;
                    addBytes(p + i, end - i);
                    state = State::Unquoted;
                    i = end;
                }
                break;
            case State::Quoted: {
                int end = i;
                while (end < n && p[end] != '"')
                    ++end;
                if (end > i)
                    addBytes(p + i, end - i);
                if (end < n)
                    state = State::QuoteInQuoted;
                // Skips the closing quote. When no quote was found, i becomes n + 1, which ends
                // this block with the state still Quoted for the next one.
                i = end + 1;
                break;
            }
            case State::QuoteInQuoted:
                // A doubled quote inside quotes stands for one quote character.
                if (c == '"') {
                    addBytes(p + i, 1);
                    state = State::Quoted;
                    ++i;
                } else if (c == ',' || c == '\r' || c == '\n') {
                    endField();
                    state = State::FieldStart;
                    ++i;
                } else {
                    // Text after a closing quote belongs to the field, as spreadsheets read it.
                    int end = i + 1;
                    while (end < n && !isSpecial(p[end]))
                        ++end;
                    addBytes(p + i, end - i);
                    state = State::Unquoted;
                    i = end;
                }
                break;
            }
        }
    }
    // Closes the last field when the input lacks a final line end; an unclosed quoted field keeps
    // what it gathered.
    endField();
    return true;
}
