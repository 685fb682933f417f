/*
 * Writes Ice log entries as single tab-separated lines to a file opened for appending, filtering
 * them by a digit-led category under a recursive mutex. print, warning and error all go through
 * trace with level-5 categories. outside and isBareFileName are static helpers for text and names
 * that come from outside.
 */
#include "Log.h"

#include <IceUtil/Time.h>

#include "Gbk.h"

namespace Orvane {
namespace Utility {

Log::Log(const std::string& fileName, int level)
    : m_fileName(fileName), m_stream(fileName.c_str(), std::ios::out | std::ios::app),
      m_level(level)
{
}

void Log::setLevel(int level)
{
    IceUtil::RecMutex::Lock lock(m_mutex);
    m_level = level;
}

int Log::level() const
{
    IceUtil::RecMutex::Lock lock(m_mutex);
    return m_level;
}

bool Log::passes(const std::string& category, int level)
{
    if (category.empty())
        return false;
    // Level 5 admits every category, even one not led by a digit. Below it, "3Net" passes at level
    // 3 or higher and is dropped at level 2, and a category without a leading digit never passes.
    if (level == 5)
        return true;
    const char first = category[0];
    if (first < '0' || first > '9')
        return false;
    return first - '0' <= level;
}

const char* const Log::defaultFileName = "Velto.log";

bool Log::isBareFileName(const std::string& name)
{
    if (name.empty() || name == "." || name == ".." || name.size() > 255)
        return false;
    for (const char c : name) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || byte < 0x20 || byte == 0x7f)
            return false;
    }
    return true;
}

std::string Log::outside(const std::string& text, size_t cap)
{
    static const char hex[] = "0123456789abcdef";
    std::string out;
    size_t i = 0;
    for (; i < text.size(); ++i) {
        const unsigned char byte = static_cast<unsigned char>(text[i]);
        std::string piece;
        // A control byte becomes four characters; for example, 0x1b gives "\x1b".
        if (byte < 0x20 || byte == 0x7f) {
            piece = "\\x";
            piece += hex[byte >> 4];
            piece += hex[byte & 0xf];
        } else if (byte == '\\') {
            piece = "\\\\";
        } else if (byte >= 0x81 && byte <= 0xfe && i + 1 < text.size() &&
                   static_cast<unsigned char>(text[i + 1]) >= 0x40 &&
                   static_cast<unsigned char>(text[i + 1]) != 0x7f) {
            // A GBK pair stays together: a lone lead byte would swallow what follows it.
            piece = text.substr(i, 2);
        } else {
            piece = std::string(1, text[i]);
        }
        // The cap counts output bytes, so escapes use it up faster than plain text does. The piece
        // that would overflow is dropped whole.
        if (out.size() + piece.size() > cap)
            break;
        out += piece;
        // Skips the trail byte of a GBK pair. The escaped backslash is also two bytes long, but
        // its source byte is 0x5c, below 0x81, so nothing is skipped for it.
        i += piece.size() == 2 && byte >= 0x81 ? 1 : 0;
    }
    // Reached only when the loop broke early; the note carries the full input length in bytes.
    if (i < text.size())
        out += "...(" + std::to_string(text.size()) +
               Gbk::encode(QStringLiteral("字节)")).toStdString();
    return out;
}

void Log::print(const std::string& message)
{
    trace("5AUDIT", message);
}

void Log::trace(const std::string& category, const std::string& message)
{
    IceUtil::RecMutex::Lock lock(m_mutex);
    if (!passes(category, m_level))
        return;
    // A log must never take its caller down: formatting or writing failures lose the entry.
    try {
        // One line per entry: the line breaks in Ice's exception descriptions become blanks.
        std::string text = m_prefix + message;
        std::string kind = category;
        for (std::string* part : {&text, &kind}) {
            for (char& c : *part) {
                if (c == '\n' || c == '\r')
                    c = ' ';
            }
        }
        m_stream << IceUtil::Time::now().toDateTime() << '\t' << kind << '\t' << text << '\n';
        m_stream.flush();
    } catch (...) {
    }
}

void Log::warning(const std::string& message)
{
    trace("5WARNNING", message);
}

void Log::error(const std::string& message)
{
    trace("5ERROR", message);
}

std::string Log::getPrefix()
{
    return m_prefix;
}

Ice::LoggerPtr Log::cloneWithPrefix(const std::string& prefix)
{
    // The clone opens its own stream on the same file and copies the current level. A later
    // setLevel on either log leaves the other unchanged.
    LogPtr clone = new Log(m_fileName, level());
    clone->m_prefix = prefix;
    return clone;
}

} // namespace Utility
} // namespace Orvane
