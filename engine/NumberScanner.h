#pragma once

#include <cstddef>
#include <functional>

#include "NumberList.h"
#include "NumberPatterns.h"

// Finds numbers in GBK bytes without decoding them: whole CR LF lines that are valid numbers
// ("导入文件"), or numbers anywhere in running text ("提取号码"). The result is exactly what
// decoding the bytes as GBK and scanning the text would give:
// - digits, "1", CR and LF are single bytes that GBK never uses inside a two-byte character,
//   and a lead byte followed by one of them decodes to a replacement character while the byte
//   itself stays, so every such byte is a character of its own;
// - the only other digits in GBK are the full-width ones, A3 B0 to A3 B9, which the number
//   patterns accept wherever they accept any digit; entries holding them go to the side table.
class NumberScanner
{
public:
    // Reads up to size bytes into data; the count read, 0 at the end, -1 on an error.
    using Read = std::function<long long(char* data, std::size_t size)>;

    NumberScanner(bool pickup, NumberList& out, Plan plan = Plan::Classic);

    // Scans bytes; returns how many leading bytes are done. The rest must be handed in again,
    // followed by more bytes, or with atEnd when there are no more.
    std::size_t scan(const char* data, std::size_t size, bool atEnd);

    // Scans everything read() gives, a block at a time. False when read() failed; what was
    // found before the failure stays in the list.
    bool scanAll(const Read& read);

private:
    std::size_t scanLines(const char* data, std::size_t size, bool atEnd);
    std::size_t scanText(const char* data, std::size_t size, bool atEnd);
    void addLine(const char* line, std::size_t size, bool lastOfAll);

    // Codes found since the last flush: appending one at a time costs more than finding them.
    void add(NumberList::Code code)
    {
        m_pending[m_count++] = code;
        if (m_count == pendingSize)
            flush();
    }
    void flush()
    {
        m_out.appendCodes(m_pending, m_count);
        m_count = 0;
    }
    void addText(const QString& text)
    {
        flush();
        m_out.append(text);
    }

    static constexpr std::size_t pendingSize = 4096;
    NumberList::Code m_pending[pendingSize];
    std::size_t m_count = 0;
    bool m_pickup;
    NumberList& m_out;
    Plan m_plan;
    const NumberPatterns::BlockTable& m_blocks;
    // The current line is already too long to be a number; only its end is still wanted.
    bool m_lineTooLong = false;
};
