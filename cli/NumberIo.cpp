#include "NumberIo.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "NumberScanner.h"
#include "NumberWriter.h"

namespace NumberIo {

namespace {

std::string describe(const std::string& path, int error)
{
    return (path == "-" ? std::string("standard input") : path) + ": " + std::strerror(error);
}

} // namespace

bool read(const std::vector<std::string>& inputs, bool pickup, NumberList& out, std::string& error)
{
    const std::vector<std::string> all = inputs.empty() ? std::vector<std::string>{"-"} : inputs;
    for (const std::string& path : all) {
        const bool standardInput = path == "-";
        const int fd = standardInput ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            error = describe(path, errno);
            return false;
        }
        if (!standardInput) {
            ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
            // A number file holds about one number per 13 bytes: one allocation for it all.
            struct stat info;
            if (!pickup && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode))
                out.reserve(out.size() + info.st_size / 13 + 1);
        }
        int readError = 0;
        NumberScanner scanner(pickup, out);
        const bool ok = scanner.scanAll([fd, &readError](char* data, std::size_t size) {
            for (;;) {
                const ssize_t got = ::read(fd, data, size);
                if (got >= 0)
                    return static_cast<long long>(got);
                if (errno != EINTR) {
                    readError = errno;
                    return -1LL;
                }
            }
        });
        if (!standardInput)
            ::close(fd);
        if (!ok) {
            error = describe(path, readError);
            return false;
        }
    }
    return true;
}

WriteResult write(const NumberList& list, const std::string& path, bool crlf, std::string& error)
{
    const bool standardOutput = path.empty() || path == "-";
    const int fd = standardOutput
                       ? STDOUT_FILENO
                       : ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    const std::string name = standardOutput ? std::string("standard output") : path;
    if (fd < 0) {
        error = name + ": " + std::strerror(errno);
        return WriteResult::Failed;
    }
    int writeError = 0;
    NumberWriter writer(
        [fd, &writeError](const char* data, std::size_t size) {
            while (size > 0) {
                const ssize_t done = ::write(fd, data, size);
                if (done < 0) {
                    if (errno == EINTR)
                        continue;
                    writeError = errno;
                    return false;
                }
                data += done;
                size -= std::size_t(done);
            }
            return true;
        },
        crlf);
    bool ok = writer.write(list);
    if (!standardOutput && ::close(fd) != 0 && ok) {
        writeError = errno;
        ok = false;
    }
    if (ok)
        return WriteResult::Written;
    if (writeError == EPIPE)
        return WriteResult::BrokenPipe;
    error = name + ": " + std::strerror(writeError);
    return WriteResult::Failed;
}

} // namespace NumberIo
