#pragma once

#include <cstdio>
#include <memory>

#include <QString>

namespace ProcessRunner {

struct CaptureCloser
{
    void operator()(std::FILE* f) const
    {
        if (f)
            std::fclose(f);
    }
};
// The capture file "popen.log" opened for reading in text mode; empty when there is none.
using Capture = std::unique_ptr<std::FILE, CaptureCloser>;

// Starts commandLine (a program path, optionally in double quotes, then arguments split on
// blanks with double quotes grouping) in a new session, without a controlling terminal,
// standard input from /dev/null, standard output and error to "popen.log" in the current
// directory (created anew on every call). Waits up to waitMilliseconds: when the program has
// ended by then, sets exitCode and returns the capture; otherwise returns nothing and the
// program keeps running (it is reaped in the background, never left as a zombie).
// A negative wait waits until the program ends. exitCode is the program's exit status, or
// 128 + the signal number when a signal ended it; it is left alone when nothing is returned.
// inheritHandles is kept for callers' sake; the capture is always given to the child.
Capture runCommand(const QString& commandLine, int waitMilliseconds, int& exitCode,
                   bool inheritHandles);

} // namespace ProcessRunner
