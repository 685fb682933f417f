#include "FileBatch.h"

#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QRandomGenerator>

namespace {

// The longest name a folder entry may have on the usual file systems.
constexpr int nameMax = 255;
constexpr int suffixLength = 6;

QByteArray folderPart(const QByteArray& target)
{
    const int slash = target.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    return slash == 0 ? QByteArrayLiteral("/") : target.left(slash);
}

// "." + the name + "." + the suffix, beside the target. A name near the longest a folder takes
// is cut, so that its temporary name still fits.
QByteArray temporaryName(const QByteArray& target, const char* suffix)
{
    const int slash = target.lastIndexOf('/');
    QByteArray name = target.mid(slash + 1);
    name.truncate(nameMax - suffixLength - 2);
    return target.left(slash + 1) + '.' + name + '.' + QByteArray(suffix, suffixLength);
}

// A new file of its own beside the target, with the permissions a new file gets (0666 less
// the umask, applied by the system: no umask() call that other threads would see).
int createTemporary(const QByteArray& target, char* suffix)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        for (int i = 0; i < suffixLength; ++i)
            suffix[i] = letters[QRandomGenerator::global()->bounded(int(sizeof letters) - 1)];
        const int fd = ::open(temporaryName(target, suffix).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

} // namespace

FileBatch::FileBatch() = default;

FileBatch::~FileBatch()
{
    for (const Entry& entry : m_entries) {
        if (entry.state == State::Temporary) {
            const QByteArray target =
                entry.target.isNull() ? QFile::encodeName(entry.path) : entry.target;
            ::unlink(temporaryName(target, entry.suffix).constData());
        }
    }
    for (const auto& fileSystem : m_fileSystems)
        ::close(fileSystem.second);
}

bool FileBatch::add(const QString& path, const Writer& writer)
{
    return add(path, &writer, nullptr);
}

bool FileBatch::addNamed(const QString& path, const NamedWriter& writer)
{
    return add(path, nullptr, &writer);
}

bool FileBatch::add(const QString& path, const Writer* writer, const NamedWriter* named)
{
    m_entries.push_back(Entry{path, QByteArray(), -1, State::Failed, {}});
    Entry& entry = m_entries.back();
    if (path.isEmpty())
        return false;
    QByteArray target = QFile::encodeName(path);
    struct stat info;
    const bool exists = ::stat(target.constData(), &info) == 0;
    if (exists && !S_ISREG(info.st_mode)) {
        // A device or a pipe is written as it is: renaming a file over it would replace it.
        // A folder fails to open here.
        const int fd = ::open(target.constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (fd < 0)
            return false;
        entry.state = State::Device;
        return write(entry, target, fd, writer, named);
    }
    // A read-only file keeps its content.
    if (exists && ::access(target.constData(), W_OK) != 0)
        return false;
    if (exists) {
        struct stat link;
        if (::lstat(target.constData(), &link) == 0 && S_ISLNK(link.st_mode)) {
            // The file a link names is the one replaced; the link stays a link.
            if (char* real = ::realpath(target.constData(), nullptr)) {
                target = real;
                entry.target = target;
                std::free(real);
            }
        }
    }
    int fd = createTemporary(target, entry.suffix);
    if (fd >= 0) {
        entry.state = State::Temporary;
        // The file replaced keeps its permissions.
        if (exists)
            ::fchmod(fd, info.st_mode & 07777);
    } else if (exists && (errno == EACCES || errno == EPERM)) {
        // A writable file in a folder that takes no new files is written in place, as the
        // windows always did; only there can a failed write cut the old file.
        fd = ::open(target.constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (fd >= 0)
            entry.state = State::InPlace;
    }
    if (fd < 0)
        return false;
    entry.folder = folderOf(target, fd);
    return write(entry, target, fd, writer, named);
}

bool FileBatch::add(const QString& path, const QByteArray& content)
{
    return add(path,
               [&content](QIODevice& device) { return device.write(content) == content.size(); });
}

int FileBatch::folderOf(const QByteArray& target, int fd)
{
    const QByteArray folder = folderPart(target);
    const auto known = m_folderIndex.constFind(folder);
    if (known != m_folderIndex.constEnd())
        return known.value();
    struct stat info;
    if (::fstat(fd, &info) != 0)
        return -1;
    bool seen = false;
    for (const auto& fileSystem : m_fileSystems)
        seen = seen || fileSystem.first == quint64(info.st_dev);
    if (!seen) {
        // This very file's descriptor serves for the sync: a folder may be writable without
        // being readable, and the error state the sync reports dates from its opening.
        const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
        if (copy < 0)
            return -1;
        m_fileSystems.emplace_back(quint64(info.st_dev), copy);
    }
    m_folders.append(folder);
    m_folderIndex.insert(folder, m_folders.size() - 1);
    return m_folders.size() - 1;
}

bool FileBatch::write(Entry& entry, const QByteArray& target, int fd, const Writer* writer,
                      const NamedWriter* named)
{
    bool ok = entry.state == State::Device || entry.folder >= 0;
    if (ok && named) {
        // The writer opens the file again by its name; the descriptor held meanwhile is the
        // one the folder's file system is known by.
        const QByteArray name =
            entry.state == State::Temporary ? temporaryName(target, entry.suffix) : target;
        ok = (*named)(QFile::decodeName(name));
    } else if (ok) {
        // Unbuffered: every write the writer makes reaches the file, and fails, at once.
        QFile file;
        ok = file.open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered,
                       QFileDevice::DontCloseHandle) &&
             (*writer)(file) && file.error() == QFileDevice::NoError;
    }
    // Some file systems report a failed write only on closing.
    ok = ::close(fd) == 0 && ok;
    if (ok)
        return true;
    if (entry.state == State::Temporary)
        ::unlink(temporaryName(target, entry.suffix).constData());
    entry.state = State::Failed;
    return false;
}

bool FileBatch::sync()
{
    const Entry* only = nullptr;
    int count = 0;
    for (const Entry& entry : m_entries) {
        if (entry.state == State::Temporary || entry.state == State::InPlace) {
            only = &entry;
            ++count;
        }
    }
    if (count == 0)
        return true;
    if (count == 1) {
        // A single file syncs its own data only, as a single save always did, rather than
        // waiting for whatever else the file system holds.
        const QByteArray target =
            only->target.isNull() ? QFile::encodeName(only->path) : only->target;
        const QByteArray name =
            only->state == State::Temporary ? temporaryName(target, only->suffix) : target;
        int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            fd = ::open(name.constData(), O_WRONLY | O_CLOEXEC);
        if (fd >= 0) {
            const bool ok = ::fdatasync(fd) == 0;
            ::close(fd);
            return ok;
        }
    }
    bool ok = true;
#ifdef __linux__
    // One sync of each file system for the whole batch: an export by prefix writes hundreds of
    // thousands of small files, and syncing each by itself cost more than all else together.
    for (const auto& fileSystem : m_fileSystems)
        ok = ::syncfs(fileSystem.second) == 0 && ok;
#else
    ::sync();
#endif
    return ok;
}

bool FileBatch::commit()
{
    // Why a sync before the renames at all: the renames alone keep the old file when a write
    // fails, as every write and close is checked. But after a crash or a power cut the file
    // system may hold a rename whose file's data never reached the disk, an empty or cut
    // file under the final name; and some write errors surface only when the data is written
    // back. So the data is synced first, once for the batch, and only then renamed.
    const bool synced = sync();
    std::vector<bool> renamedInto(size_t(m_folders.size()), false);
    for (Entry& entry : m_entries) {
        if (entry.state == State::Device || entry.state == State::Failed)
            continue;
        if (!synced && entry.state == State::InPlace) {
            entry.state = State::Failed;
            continue;
        }
        if (entry.state != State::Temporary)
            continue;
        const QByteArray target =
            entry.target.isNull() ? QFile::encodeName(entry.path) : entry.target;
        const QByteArray temporary = temporaryName(target, entry.suffix);
        if (synced && ::rename(temporary.constData(), target.constData()) == 0) {
            entry.state = State::InPlace;
            renamedInto[size_t(entry.folder)] = true;
        } else {
            ::unlink(temporary.constData());
            entry.state = State::Failed;
        }
    }
    // The renames made durable, once a folder. Should this fail, a crash would show the old
    // file or none under a name, never a cut one, so the files still count as written.
    for (int i = 0; i < m_folders.size(); ++i) {
        if (!renamedInto[size_t(i)])
            continue;
        const int fd = ::open(m_folders.at(i).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0) {
            ::fsync(fd);
            ::close(fd);
        }
    }
    bool ok = true;
    for (const Entry& entry : m_entries) {
        if (entry.state == State::Failed) {
            m_failed.append(entry.path);
            ok = false;
        } else {
            m_written.append(entry.path);
        }
    }
    m_entries.clear();
    m_entries.shrink_to_fit();
    m_folders.clear();
    m_folderIndex.clear();
    for (const auto& fileSystem : m_fileSystems)
        ::close(fileSystem.second);
    m_fileSystems.clear();
    return ok;
}
