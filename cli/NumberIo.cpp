#include "NumberIo.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>

#include "FileSniffer.h"
#include "NumberScanner.h"
#include "NumberWriter.h"
#include "OfficeReader.h"
#include "XlsxWriter.h"

namespace NumberIo {

namespace {

std::string describe(const std::string& path, int error)
{
    return (path == "-" ? std::string("standard input") : path) + ": " + std::strerror(error);
}

} // namespace

namespace {

// Reads up to size bytes, fewer only at the end of the input; -1 on an error (errno says).
ssize_t readFully(int fd, char* data, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = ::read(fd, data + done, size - done);
        if (got == 0)
            break;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        done += std::size_t(got);
    }
    return ssize_t(done);
}

// A workbook on standard input is read from memory: at most this much of it.
constexpr qint64 maxStandardInput = qint64(1) << 30;

// A workbook, document or CSV file (recognised by head, its first bytes) read whole by
// OfficeReader into out; from memory for standard input, which then is read to its end.
bool readStructured(const std::string& path, int fd, const QByteArray& head, bool pickup, Plan plan,
                    NumberList& out, std::string& error)
{
    QString message;
    bool ok = false;
    if (path != "-") {
        ok = OfficeReader::readFile(QString::fromLocal8Bit(path.c_str()), pickup, out, message,
                                    nullptr, plan);
    } else {
        QByteArray bytes = head;
        QString what;
        // A refused format needs nothing more than its first bytes.
        if (FileSniffer::sniff(head, QString(), &what) == FileSniffer::Format::Zip) {
            char block[65536];
            for (;;) {
                const ssize_t got = readFully(fd, block, sizeof block);
                if (got < 0) {
                    error = describe(path, errno);
                    return false;
                }
                if (got == 0)
                    break;
                if (bytes.size() + got > maxStandardInput) {
                    ReadFailure failure;
                    failure.set(ReadFailure::Kind::TooLarge,
                                QStringLiteral("超过 %1 MB").arg(maxStandardInput >> 20));
                    error = OfficeReader::message(QStringLiteral("standard input"), failure)
                                .toLocal8Bit()
                                .toStdString();
                    return false;
                }
                bytes.append(block, int(got));
            }
        }
        ok = OfficeReader::readBytes(bytes, QStringLiteral("standard input"), pickup, out, message,
                                     nullptr, plan);
    }
    if (!ok)
        error = message.toLocal8Bit().toStdString();
    return ok;
}

// Scans every input into out; after each block read, consume (when given) takes what was found
// so far and out is emptied.
bool scanInputs(const std::vector<std::string>& inputs, bool pickup, Plan plan, NumberList& out,
                const std::function<bool(const NumberList& block)>* consume, std::string& error)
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
            if (!consume && !pickup && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode))
                out.reserve(out.size() + info.st_size / 13 + 1);
        }
        // The first bytes say whether this is text or a workbook, document or CSV file.
        char head[FileSniffer::headSize];
        const ssize_t headRead = readFully(fd, head, sizeof head);
        if (headRead < 0) {
            error = describe(path, errno);
            if (!standardInput)
                ::close(fd);
            return false;
        }
        const QByteArray headBytes(head, int(headRead));
        if (OfficeReader::handles(
                headBytes, standardInput ? QString() : QString::fromLocal8Bit(path.c_str()))) {
            const bool read = readStructured(path, fd, headBytes, pickup, plan, out, error);
            if (!standardInput)
                ::close(fd);
            if (!read)
                return false;
            if (consume && !out.isEmpty()) {
                if (!(*consume)(out))
                    return false;
                out.truncate(0);
            }
            continue;
        }
        std::size_t headLeft = std::size_t(headRead);
        int readError = 0;
        bool stopped = false;
        NumberScanner scanner(pickup, out, plan);
        const bool ok = scanner.scanAll([&](char* data, std::size_t size) {
            // The scanner has handed over everything it found before asking for more.
            if (consume && !out.isEmpty()) {
                if (!(*consume)(out)) {
                    stopped = true;
                    return -1LL;
                }
                // Emptied in place: the next block reuses the memory.
                out.truncate(0);
            }
            // The bytes read to tell the format come first.
            if (headLeft > 0 && size > 0) {
                const std::size_t n = std::min(headLeft, size);
                std::memcpy(data, head + (std::size_t(headRead) - headLeft), n);
                headLeft -= n;
                return static_cast<long long>(n);
            }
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
        if (stopped)
            return false;
        if (!ok) {
            error = describe(path, readError);
            return false;
        }
    }
    if (consume && !out.isEmpty()) {
        if (!(*consume)(out))
            return false;
        out.clear();
    }
    return true;
}

} // namespace

bool read(const std::vector<std::string>& inputs, bool pickup, NumberList& out, std::string& error,
          Plan plan)
{
    return scanInputs(inputs, pickup, plan, out, nullptr, error);
}

bool readBlocks(const std::vector<std::string>& inputs, bool pickup,
                const std::function<bool(const NumberList& block)>& consume, std::string& error,
                Plan plan)
{
    NumberList block;
    return scanInputs(inputs, pickup, plan, block, &consume, error);
}

Output::Output(const std::string& path, bool crlf, FileFormat format)
    : m_path(path), m_name(path.empty() || path == "-" ? "standard output" : path),
      m_standard(path.empty() || path == "-"),
      m_writer([this](const char* data, std::size_t size) { return writeBytes(data, size); }, crlf),
      m_format(format)
{
}

bool Output::writeBytes(const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t done = ::write(m_fd, data, size);
        if (done < 0) {
            if (errno == EINTR)
                continue;
            m_error = errno;
            return false;
        }
        data += done;
        size -= std::size_t(done);
    }
    return true;
}

Output::~Output()
{
    // An abandoned workbook writes nothing.
    m_xlsx.reset();
    if (!m_workbook.empty())
        ::unlink(m_workbook.c_str());
    if (!m_standard && m_fd >= 0)
        ::close(m_fd);
    // Never committed: the old file stays as it was.
    if (!m_temp.empty())
        ::unlink(m_temp.c_str());
}

WriteResult Output::failed(std::string& error)
{
    if (m_error == EPIPE)
        return WriteResult::BrokenPipe;
    error = m_name + ": " + std::strerror(m_error);
    return WriteResult::Failed;
}

WriteResult Output::open(std::string& error)
{
    if (m_standard) {
        m_fd = STDOUT_FILENO;
        return m_format == FileFormat::Xlsx ? openWorkbook(true, error) : WriteResult::Written;
    }
    // A file is written beside its final name and renamed over it when whole, so a write
    // that fails part way (a full disk, a cut input) leaves the old file as it was. Devices
    // and pipes are written directly.
    m_target = m_path;
    struct stat info;
    const bool exists = ::stat(m_path.c_str(), &info) == 0;
    const bool direct = exists && !S_ISREG(info.st_mode);
    if (direct) {
        m_fd = ::open(m_path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    } else if (exists && ::access(m_path.c_str(), W_OK) != 0) {
        m_fd = -1;
    } else {
        if (exists) {
            // A link is followed, so the file it names is the one replaced.
            if (char* real = ::realpath(m_path.c_str(), nullptr)) {
                m_target = real;
                std::free(real);
            }
        }
        const std::size_t slash = m_target.rfind('/');
        const std::string folder =
            slash == std::string::npos ? std::string() : m_target.substr(0, slash + 1);
        const std::string base = slash == std::string::npos ? m_target : m_target.substr(slash + 1);
        std::string temp = folder + "." + base + ".XXXXXX";
        m_fd = ::mkostemp(&temp[0], O_CLOEXEC);
        if (m_fd >= 0) {
            m_temp = temp;
            mode_t mode = info.st_mode & 07777;
            if (!exists) {
                const mode_t mask = ::umask(0);
                ::umask(mask);
                mode = 0666 & ~mask;
            }
            ::fchmod(m_fd, mode);
        } else if (exists && (errno == EACCES || errno == EPERM)) {
            // A writable file in a folder that takes no new files is written in place, as the
            // windows do.
            m_fd = ::open(m_path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        }
    }
    if (m_fd < 0) {
        m_error = errno;
        return failed(error);
    }
    return m_format == FileFormat::Xlsx ? openWorkbook(direct, error) : WriteResult::Written;
}

WriteResult Output::openWorkbook(bool direct, std::string& error)
{
    // The library writes a file it opens by name and seeks in: a regular file is written where
    // the text would have gone (the temporary file, or the file itself in a folder that takes
    // no new files); standard output or a device gets a copy of a temporary file.
    std::string name = m_temp.empty() ? m_target : m_temp;
    // The rows wait in temporary files beside the workbook, on the disk it goes to.
    const std::size_t slash = name.rfind('/');
    std::string folder = slash == std::string::npos ? "."
                         : slash == 0               ? "/"
                                                    : name.substr(0, slash);
    if (direct) {
        if (::isatty(m_fd)) {
            error = m_name + ": a workbook is not written to a terminal";
            return WriteResult::Failed;
        }
        folder = QFile::encodeName(QDir::tempPath()).toStdString();
        std::string temp = folder + "/tessary-cli.XXXXXX";
        const int fd = ::mkostemp(&temp[0], O_CLOEXEC);
        if (fd < 0) {
            m_error = errno;
            error = temp + ": " + std::strerror(m_error);
            return WriteResult::Failed;
        }
        ::close(fd);
        m_workbook = temp;
        name = temp;
    } else if (m_temp.empty()) {
        // In place, in a folder that takes no new files: the rows wait in the system's
        // temporary folder.
        folder.clear();
    }
    m_xlsx = std::make_unique<XlsxWriter>();
    if (!m_xlsx->open(QFile::decodeName(QByteArray::fromStdString(name)),
                      QFile::decodeName(QByteArray::fromStdString(folder)))) {
        error = m_name + ": " + m_xlsx->reason().toLocal8Bit().toStdString();
        return WriteResult::Failed;
    }
    return WriteResult::Written;
}

WriteResult Output::closeWorkbook(std::string& error)
{
    const bool made = m_xlsx->close();
    const QString reason = m_xlsx->reason();
    m_xlsx.reset();
    if (!made) {
        error = m_name + ": " + reason.toLocal8Bit().toStdString();
        return WriteResult::Failed;
    }
    if (m_workbook.empty())
        return WriteResult::Written;
    // Copied to standard output or the device.
    const int in = ::open(m_workbook.c_str(), O_RDONLY | O_CLOEXEC);
    ::unlink(m_workbook.c_str());
    m_workbook.clear();
    if (in < 0) {
        m_error = errno;
        return failed(error);
    }
    bool ok = true;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(in, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            m_error = errno;
            ok = false;
            break;
        }
        if (got == 0 || !(ok = writeBytes(buffer, std::size_t(got))))
            break;
    }
    ::close(in);
    return ok ? WriteResult::Written : failed(error);
}

WriteResult Output::write(const NumberList& list, std::string& error)
{
    if (m_xlsx) {
        if (m_xlsx->append(list))
            return WriteResult::Written;
        error = m_name + ": " + m_xlsx->reason().toLocal8Bit().toStdString();
        return WriteResult::Failed;
    }
    return m_writer.write(list) ? WriteResult::Written : failed(error);
}

WriteResult Output::close(std::string& error)
{
    if (m_xlsx) {
        const WriteResult made = closeWorkbook(error);
        if (made != WriteResult::Written)
            return made;
    }
    if (m_standard || m_fd < 0)
        return WriteResult::Written;
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0 || (!m_temp.empty() && ::rename(m_temp.c_str(), m_target.c_str()) != 0)) {
        m_error = errno;
        return failed(error);
    }
    m_temp.clear();
    return WriteResult::Written;
}

WriteResult write(const NumberList& list, const std::string& path, bool crlf, std::string& error,
                  FileFormat format)
{
    Output output(path, crlf, format);
    WriteResult result = output.open(error);
    if (result == WriteResult::Written)
        result = output.write(list, error);
    if (result == WriteResult::Written)
        result = output.close(error);
    return result;
}

bool isOneOf(const std::string& path, const std::vector<std::string>& inputs)
{
    struct stat out;
    if (path.empty() || path == "-" || ::stat(path.c_str(), &out) != 0)
        return false;
    for (const std::string& input : inputs) {
        struct stat in;
        if (input != "-" && ::stat(input.c_str(), &in) == 0 && in.st_dev == out.st_dev &&
            in.st_ino == out.st_ino)
            return true;
    }
    return false;
}

} // namespace NumberIo
