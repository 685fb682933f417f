#pragma once

#include <fstream>
#include <string>

#include <Ice/Logger.h>
#include <IceUtil/RecMutex.h>

namespace Orvane {
namespace Utility {

// The background services' text log: an Ice logger that appends one line per entry to a file,
// "time<TAB>category<TAB>message". A category starts with a digit, the entry's level; entries
// whose digit is above the log's level are not written (level 5 writes everything).
class Log : public Ice::Logger
{
public:
    // Opens fileName for appending; a file that cannot be opened makes every write a no-op.
    Log(const std::string& fileName, int level);

    void setLevel(int level);
    int level() const;

    void print(const std::string& message) override;
    void trace(const std::string& category, const std::string& message) override;
    void warning(const std::string& message) override;
    void error(const std::string& message) override;
    std::string getPrefix() override;
    // A log of its own on the same file; the prefix goes in front of every message.
    Ice::LoggerPtr cloneWithPrefix(const std::string& prefix) override;

    // Whether level lets an entry of category through.
    static bool passes(const std::string& category, int level);

    // The default file name, in the working directory.
    static const char* const defaultFileName;
    // Whether a configured log file name is a bare name: not empty, no folder part, not "." or
    // "..", no control characters. Anything else could aim the log at any file.
    static bool isBareFileName(const std::string& name);
    // Text from outside (a server's reply, an exception it caused, a configured value) made fit
    // for a log line: at most cap bytes of it (a GBK pair is never split; a cut says how long the
    // whole was), control characters and backslashes escaped ("\x1b", "\\").
    static std::string outside(const std::string& text, size_t cap = 200);

private:
    std::string m_fileName;
    std::string m_prefix;
    std::ofstream m_stream;
    int m_level;
    mutable IceUtil::RecMutex m_mutex;
};

typedef IceUtil::Handle<Log> LogPtr;

} // namespace Utility
} // namespace Orvane
