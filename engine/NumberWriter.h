#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include <QByteArray>

#include "NumberList.h"

// Writes a list as a number file: each entry as GBK followed by CR LF (or LF), formatted
// straight into a buffer that goes to the sink a block at a time, so a list of millions never
// becomes one text.
class NumberWriter
{
public:
    // Takes a block of bytes; false when they could not be written.
    using Sink = std::function<bool(const char* data, std::size_t size)>;

    explicit NumberWriter(Sink sink, bool crlf = true);

    // False as soon as the sink refuses a block.
    bool write(const NumberList& list);

    // The whole output in memory.
    static QByteArray bytes(const NumberList& list, bool crlf = true);
    // Characters of the text the list writes with CR LF: eleven digits plus two per plain entry.
    static qint64 textLength(const NumberList& list);

private:
    bool flush();

    // Room for size bytes more, flushing first when needed.
    bool reserve(std::size_t size);

    Sink m_sink;
    bool m_crlf;
    // Not zero-filled, and only as large as the output needs: an export by prefix writes
    // hundreds of thousands of small files.
    std::unique_ptr<char[]> m_buffer;
    std::size_t m_capacity = 0;
    std::size_t m_used = 0;
};
