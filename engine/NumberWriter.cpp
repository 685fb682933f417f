/*
 * Formats a NumberList as GBK lines and passes them to a sink through one reusable buffer. write()
 * sizes the buffer on first use. For each entry it either formats a plain code in place or encodes
 * the entry's side text together with its line end, and it calls reserve() before every copy.
 * reserve() flushes the held bytes to the sink, and it grows the buffer only when a single entry
 * is larger than the buffer. bytes() gathers all the output into one QByteArray, presized with
 * textLength().
 */
#include "NumberWriter.h"

#include <cstring>

#include "Gbk.h"

namespace {
// Caps the first buffer. Without it, a million plain entries would ask for about 13 MB at once.
constexpr std::size_t blockSize = 1 << 20;
}

NumberWriter::NumberWriter(Sink sink, bool crlf) : m_sink(std::move(sink)), m_crlf(crlf) {}

bool NumberWriter::reserve(std::size_t size)
{
    if (m_used + size <= m_capacity)
        return true;
    if (!flush())
        return false;
    if (size > m_capacity) {
        m_buffer.reset(new char[size]);
        m_capacity = size;
    }
    return true;
}

bool NumberWriter::flush()
{
    if (m_used == 0)
        return true;
    const bool ok = m_sink(m_buffer.get(), m_used);
    // m_used is cleared even when the sink refuses, so a refused block is dropped, not retried.
    m_used = 0;
    return ok;
}

bool NumberWriter::write(const NumberList& list)
{
    const NumberList::Code* codes = list.codes();
    const int n = list.size();
    const std::size_t lineEnd = m_crlf ? 2 : 1;
    if (m_capacity == 0) {
        // Each plain entry needs at most plainLength + 2 bytes, so 100 entries ask for 100 * 13 +
        // 64 = 1364 bytes.
        const std::size_t want = std::size_t(n) * (NumberList::plainLength + 2) + 64;
        m_capacity = want < blockSize ? want : blockSize;
        m_buffer.reset(new char[m_capacity]);
    }
    for (int i = 0; i < n; ++i) {
        const NumberList::Code code = codes[i];
        if (NumberList::isPlain(code)) {
            // Two line-end bytes are reserved even for LF, because the next two lines write both.
            // With LF only one is counted in m_used, and the extra '\n' lies past m_used, where
            // the next entry overwrites it or it is never flushed.
            if (!reserve(NumberList::plainLength + 2))
                return false;
            char* w = m_buffer.get() + m_used;
            NumberList::formatPlain(code, w);
            w[NumberList::plainLength] = m_crlf ? '\r' : '\n';
            w[NumberList::plainLength + 1] = '\n';
            m_used += NumberList::plainLength + lineEnd;
            continue;
        }
        // Encoded with its line end, as in the whole text: a lone surrogate at the end of an
        // entry then becomes "?" instead of vanishing.
        const QByteArray text = Gbk::encode(list.sideText(code) +
                                            (m_crlf ? QLatin1String("\r\n") : QLatin1String("\n")));
        const std::size_t need = std::size_t(text.size());
        if (!reserve(need))
            return false;
        std::memcpy(m_buffer.get() + m_used, text.constData(), need);
        m_used += need;
    }
    return flush();
}

QByteArray NumberWriter::bytes(const NumberList& list, bool crlf)
{
    QByteArray out;
    // textLength counts side text in QString characters with a two-character line end, so it is
    // only a size hint for the GBK bytes.
    out.reserve(int(textLength(list)));
    NumberWriter writer(
        [&out](const char* data, std::size_t size) {
            out.append(data, int(size));
            return true;
        },
        crlf);
    // This sink never refuses a block, so write() cannot fail here and its result is not needed.
    writer.write(list);
    return out;
}

qint64 NumberWriter::textLength(const NumberList& list)
{
    qint64 total = 0;
    const NumberList::Code* codes = list.codes();
    for (int i = 0; i < list.size(); ++i) {
        const NumberList::Code code = codes[i];
        // Two plain entries and one side entry of 12 characters give 13 + 13 + 14 = 40.
        total +=
            (NumberList::isPlain(code) ? NumberList::plainLength : list.sideText(code).size()) + 2;
    }
    return total;
}
