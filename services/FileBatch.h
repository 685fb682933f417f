#pragma once

#include <functional>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

class QIODevice;

// Whole files written together, each of which replaces its final name only when whole. add()
// writes a file to a temporary name beside its final one and closes it; commit() makes every
// file added so far durable with one sync for them all and renames each into place. Between
// the two only names are held, so one batch can take the hundreds of thousands of files of an
// export by prefix.
class FileBatch
{
public:
    // Puts the content into the device; false when it could not be written.
    using Writer = std::function<bool(QIODevice& device)>;

    FileBatch();
    // Removes the temporary files of whatever was added and never committed.
    ~FileBatch();
    FileBatch(const FileBatch&) = delete;
    FileBatch& operator=(const FileBatch&) = delete;

    // Writes path's content and closes it. False, with nothing left behind and path counted as
    // failed, when the path is empty, its folder is missing, an existing file there is
    // read-only, or the content could not be written or closed whole. A device or a pipe is
    // written directly, and so is a writable file in a folder that takes no new files.
    bool add(const QString& path, const Writer& write);
    // The same with the content at hand.
    bool add(const QString& path, const QByteArray& content);

    // Writes the file at the name it is given and closes it; false when it could not.
    using NamedWriter = std::function<bool(const QString& fileName)>;
    // The same as add() for a writer that writes a file by its name rather than into a device
    // (a library that opens its output itself): it is handed the temporary name beside path, or
    // path itself where add() would write in place.
    bool addNamed(const QString& path, const NamedWriter& write);

    // Puts every file added since the last commit in place. False when any of them is not:
    // when the sync fails, none of them is renamed.
    bool commit();

    // The files committed so far that are whole under their final names, and those that could
    // not be written, each in the order they were added.
    const QStringList& written() const { return m_written; }
    const QStringList& failed() const { return m_failed; }

private:
    enum class State : char { Temporary, InPlace, Device, Failed };

    struct Entry
    {
        QString path;
        // The file replaced when it differs from path's own: the one a link names.
        QByteArray target;
        int folder;
        State state;
        // The temporary name's random part; the rest follows from the target.
        char suffix[6];
    };

    bool add(const QString& path, const Writer* writer, const NamedWriter* named);
    bool write(Entry& entry, const QByteArray& target, int fd, const Writer* writer,
               const NamedWriter* named);
    int folderOf(const QByteArray& target, int fd);
    bool sync();

    std::vector<Entry> m_entries;
    QList<QByteArray> m_folders;
    QHash<QByteArray, int> m_folderIndex;
    // One open descriptor on each file system written to, for its sync. Opened before the
    // first write there, so a write-back error from any later one is reported.
    std::vector<std::pair<quint64, int>> m_fileSystems;
    QStringList m_written;
    QStringList m_failed;
};
