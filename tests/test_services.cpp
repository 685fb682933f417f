/*
 * Qt Test suite for the program's file helpers, batch file writer, INI reader and writer, GBK
 * codec, command runner and site ping. Before each test function and each data row, init moves the
 * process into a new temporary folder, and cleanup leaves it and deletes it, so relative names
 * such as popen.log and the test files land only there. Data-driven tests pair a _data slot that
 * adds named rows with a slot that fetches the same columns. The anonymous-namespace helpers read
 * and write whole files, drain a capture stream, list this process's children from /proc, and run
 * a loopback listener and a minimal HTTP server that the ping tests talk to from another thread.
 */
#include <csignal>
#include <cstdio>
#include <memory>
#include <thread>

#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QtTest>

#include "FileBatch.h"
#include "FileHelpers.h"
#include "Gbk.h"
#include "IniFile.h"
#include "ProcessRunner.h"
#include "SitePing.h"

namespace {

// Returns an empty array when the file cannot be opened, so a missing file and an empty file
// compare the same here; tests that must tell them apart use QFileInfo instead.
QByteArray fileContent(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// QVERIFY and QCOMPARE inside a void helper record the failure and return from this helper only;
// the calling test keeps running but is already marked failed.
void putFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(content), qint64(content.size()));
}

// Reads from wherever the stream's position stands until fread returns 0, at end of file or on
// error; it never seeks, so the caller sees only what is left in the stream.
QByteArray readCapture(std::FILE* capture)
{
    QByteArray content;
    char buffer[4096];
    std::size_t n;
    // The cast to int cannot overflow, because n is never larger than the 4096-byte buffer.
    while ((n = std::fread(buffer, 1, sizeof buffer, capture)) > 0)
        content.append(buffer, static_cast<int>(n));
    return content;
}

// Children of this process, pid to state letter, straight from /proc.
QMap<int, char> childProcesses()
{
    QMap<int, char> children;
    // Non-numeric folders such as "self" are listed too; the toInt check below skips them.
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& entry : entries) {
        bool isPid = false;
        const int pid = entry.toInt(&isPid);
        if (!isPid)
            continue;
        // A process that ends between the listing and this read gives an empty stat, which has no
        // ')' and is skipped.
        const QByteArray stat = fileContent(QStringLiteral("/proc/%1/stat").arg(pid));
        // "pid (comm) state ppid ...": comm may hold blanks, so split after its ')'.
        const int commEnd = stat.lastIndexOf(')');
        if (commEnd < 0)
            continue;
        // The two bytes after ')' are a space and the state letter. For "123 (my prog) S 456 ...",
        // fields[0] is "S" and fields[1] is "456", the parent pid.
        const QList<QByteArray> fields = stat.mid(commEnd + 2).split(' ');
        // Only direct children of this test process count, zombies (state 'Z') included.
        if (fields.size() > 1 && fields.at(1).toInt() == getpid())
            children.insert(pid, fields.at(0).at(0));
    }
    return children;
}

// A TCP socket listening on 127.0.0.1 at a port the kernel picks; it never accepts by itself.
int listenLocally(quint16& port)
{
    // SOCK_CLOEXEC keeps the listening socket out of any program that runCommand starts from this
    // process.
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // sin_port stays 0 from the zero initialisation, so bind takes a free port and getsockname
    // reads back which one.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // Each call runs only if the ones before it succeeded; on any failure the socket is closed, -1
    // is returned and port is left unchanged.
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(fd, 4) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (fd >= 0)
            close(fd);
        return -1;
    }
    port = ntohs(address.sin_port);
    return fd;
}

// Serves up to `connections` requests, one per connection: "/old" redirects to "/new",
// anything else answers 200. Records each request line.
void serveHttp(int listenFd, int connections, QStringList& requestLines)
{
    for (int served = 0; served < connections; ++served) {
        pollfd waiting{listenFd, POLLIN, 0};
        // Waits at most 5 s per connection and returns early on timeout or error, so requestLines
        // holds fewer lines, the test's comparison fails and the join never hangs.
        if (poll(&waiting, 1, 5000) <= 0)
            return;
        const int client = accept(listenFd, nullptr, nullptr);
        if (client < 0)
            return;
        QByteArray request;
        char buffer[1024];
        // Collects bytes until the blank line that ends the headers; a closed peer or an error
        // stops the loop with whatever has arrived.
        while (!request.contains("\r\n\r\n")) {
            const ssize_t n = recv(client, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            request.append(buffer, static_cast<int>(n));
        }
        // Without any CRLF, indexOf gives -1 and left(-1) keeps the whole request.
        const QByteArray requestLine = request.left(request.indexOf("\r\n"));
        requestLines.append(QString::fromLatin1(requestLine));
        // The space after "/old" keeps a path such as "/older" from being redirected.
        const QByteArray reply = requestLine.startsWith("GET /old ")
                                     ? QByteArray("HTTP/1.1 302 Found\r\nLocation: /new\r\n"
                                                  "Content-Length: 0\r\nConnection: close\r\n\r\n")
                                     : QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n"
                                                  "Connection: close\r\n\r\nok");
        // MSG_NOSIGNAL makes a send to a client that has already gone fail with EPIPE instead of
        // raising SIGPIPE, which would end the whole test process.
        send(client, reply.constData(), static_cast<std::size_t>(reply.size()), MSG_NOSIGNAL);
        close(client);
    }
}

} // namespace

// QTest runs each private slot as a test function, calling initTestCase once before all of them
// and init and cleanup around every function and every data row.
class TestServices : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void readWholeFileFailureLeavesContent_data();
    void readWholeFileFailureLeavesContent();
    void readWholeFileOfEmptyFile();
    void writeWholeFileRefusal_data();
    void writeWholeFileRefusal();
    void writeWholeFileRoundTrip_data();
    void writeWholeFileRoundTrip();
    void chineseFileName();

    void failedWriteKeepsTheOldFile();
    void batchPutsFilesInPlaceOnCommit();
    void batchFailure_data();
    void batchFailure();
    void batchNotCommittedLeavesNothing();
    void iniWriteKeepsOtherBytes_data();
    void iniWriteKeepsOtherBytes();
    void filterSuffix_data();
    void filterSuffix();
    void gbkRoundTrip_data();
    void gbkRoundTrip();

    void iniWriteValue_data();
    void iniWriteValue();
    void iniReadValue_data();
    void iniReadValue();

    void runCommandFinished_data();
    void runCommandFinished();
    void runCommandReplacesCapture();
    void runCommandLongRunnerIsReaped();
    void runCommandNotStarted_data();
    void runCommandNotStarted();

    void sitePingFails_data();
    void sitePingFails();
    void sitePingAbandoned();
    void sitePingFollowsRedirect();

private:
    // Held by pointer so each init can make a new folder and cleanup can delete it with reset(),
    // which removes the folder and everything written into it.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Current folder before init, restored in cleanup before the temporary folder is deleted.
    QString m_previousDir;
};

void TestServices::initTestCase()
{
    // The local servers below must be reached directly, whatever proxy the machine sets.
    qputenv("no_proxy", "127.0.0.1");
    // Both spellings are set, since different HTTP libraries read different ones.
    qputenv("NO_PROXY", "127.0.0.1");
}

void TestServices::init()
{
    // Every test works in a fresh folder: popen.log and test files never reach the source tree.
    m_previousDir = QDir::currentPath();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir::setCurrent(m_dir->path()));
}

void TestServices::cleanup()
{
    // Leaves the temporary folder before deleting it, so the process is never left inside a
    // removed folder.
    QDir::setCurrent(m_previousDir);
    m_dir.reset();
}

void TestServices::readWholeFileFailureLeavesContent_data()
{
    QTest::addColumn<QString>("path");
    QTest::addRow("missing file") << QStringLiteral("missing.txt");
    // A null QString stands for an empty path.
    QTest::addRow("empty path") << QString();
    // "." names the current folder, which can be opened but not read as a file.
    QTest::addRow("folder") << QStringLiteral(".");
}

void TestServices::readWholeFileFailureLeavesContent()
{
    QFETCH(QString, path);
    // Preset content shows that a failed read leaves the caller's buffer as it was.
    QByteArray content("untouched");
    QVERIFY(!FileHelpers::readWholeFile(path, content));
    QCOMPARE(content, QByteArray("untouched"));
}

void TestServices::readWholeFileOfEmptyFile()
{
    putFile(QStringLiteral("empty.txt"), QByteArray());
    // A successful read of an empty file must clear the old "old" content, not keep it.
    QByteArray content("old");
    QVERIFY(FileHelpers::readWholeFile(QStringLiteral("empty.txt"), content));
    QVERIFY(content.isEmpty());
}

void TestServices::writeWholeFileRefusal_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("existing"); // null: no file beforehand
    QTest::addColumn<QByteArray>("content");

    // Empty content is refused whether or not a file already stands under the name.
    QTest::addRow("empty content, file exists")
        << QStringLiteral("a.txt") << QByteArray("keep\r\n") << QByteArray();
    QTest::addRow("empty content, no file")
        << QStringLiteral("b.txt") << QByteArray() << QByteArray();
    QTest::addRow("empty path") << QString() << QByteArray() << QByteArray("x");
    QTest::addRow("missing folder")
        << QStringLiteral("no/such/folder/c.txt") << QByteArray() << QByteArray("x");
}

void TestServices::writeWholeFileRefusal()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, existing);
    QFETCH(QByteArray, content);
    // isNull tells a default-constructed QByteArray (no file) from one with content; every row
    // that sets existing here gives it content.
    if (!existing.isNull())
        putFile(path, existing);
    // Snapshot of the folder: a refused write must leave neither a new file nor a temporary one
    // behind.
    const QStringList before = QDir().entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    QVERIFY(!FileHelpers::writeWholeFile(path, content));

    QCOMPARE(QDir().entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    // The file that stood there must keep every byte.
    if (!existing.isNull())
        QCOMPARE(fileContent(path), existing);
}

void TestServices::writeWholeFileRoundTrip_data()
{
    QTest::addColumn<QByteArray>("existing"); // null: no file beforehand
    QTest::addColumn<QByteArray>("content");

    QTest::addRow("CR LF and high bytes")
        << QByteArray() << QByteArray("13800138000\r\n\x80\xff\xd6\xd0\r\n");
    QTest::addRow("lone CR and LF kept") << QByteArray() << QByteArray("a\nb\rc");
    // The length is passed explicitly because the char* constructor stops at the first NUL; here
    // all 4 bytes are kept.
    QTest::addRow("NUL bytes") << QByteArray() << QByteArray("a\0b\0", 4);
    // Writing 13 bytes over a 1000-byte file must read back 13 bytes, so the old file's tail must
    // not survive.
    QTest::addRow("shorter over longer") << QByteArray(1000, 'x') << QByteArray("13800138000\r\n");
}

void TestServices::writeWholeFileRoundTrip()
{
    QFETCH(QByteArray, existing);
    QFETCH(QByteArray, content);
    const QString path = QStringLiteral("numbers.txt");
    if (!existing.isNull())
        putFile(path, existing);

    QVERIFY(FileHelpers::writeWholeFile(path, content));
    // Checked twice: by a plain QFile read and by readWholeFile, so both paths agree with what was
    // written.
    QCOMPARE(fileContent(path), content);
    QByteArray readBack;
    QVERIFY(FileHelpers::readWholeFile(path, readBack));
    QCOMPARE(readBack, content);
}

void TestServices::chineseFileName()
{
    const QString name = QStringLiteral("文件交集_0条.txt");
    const QByteArray content("13800138000\r\n");
    QVERIFY(FileHelpers::writeWholeFile(name, content));

    // Exactly one entry, under the same name: the non-ASCII name survives the trip to disk and
    // back, and no temporary file is left.
    QCOMPARE(QDir().entryList(QDir::Files), QStringList{name});
    QByteArray readBack;
    QVERIFY(FileHelpers::readWholeFile(name, readBack));
    QCOMPARE(readBack, content);
}

void TestServices::failedWriteKeepsTheOldFile()
{
    // A write that fails part way (here by its writer) leaves the old file whole, and no
    // temporary file behind.
    const QString path = QStringLiteral("whole.txt");
    putFile(path, "the old content\r\n");
    // The writer lambda writes part of the new content and then reports failure by returning
    // false.
    QVERIFY(!FileHelpers::writeFileWith(path, [](QIODevice& device) {
        device.write("half of the new");
        return false;
    }));
    QByteArray content;
    QVERIFY(FileHelpers::readWholeFile(path, content));
    QCOMPARE(content, QByteArray("the old content\r\n"));
    // Hidden files are listed too, so a dot-prefixed temporary file would push the count above 1.
    QCOMPARE(QDir::current().entryList(QDir::Files | QDir::Hidden).filter("whole").size(), 1);
    // A later write to the same path still works, so the failed write left nothing in its way.
    QVERIFY(FileHelpers::writeWholeFile(path, "new"));
    QVERIFY(FileHelpers::readWholeFile(path, content));
    QCOMPARE(content, QByteArray("new"));

    // A full disk is reported, and the device stays a device.
    if (QFileInfo::exists("/dev/full")) {
        // Every write to /dev/full fails for lack of space, so this write must be reported as
        // failed.
        QVERIFY(!FileHelpers::writeWholeFile(QStringLiteral("/dev/full"), QByteArray(70000, 'x')));
        // The device node must not have been replaced by a regular file.
        QVERIFY(!QFileInfo(QStringLiteral("/dev/full")).isFile());
    }
}

namespace {

// Everything in the current folder, hidden files included.
QStringList entries()
{
    // Sorted by name so the result can be compared with a sorted list of expected names.
    return QDir().entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

int openDescriptors()
{
    // The entries in /proc/self/fd are symbolic links, many of them to sockets or pipes;
    // QDir::System is needed so those are counted too.
    return QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size();
}

} // namespace

void TestServices::batchPutsFilesInPlaceOnCommit()
{
    putFile("old.txt", "old\r\n");
    // A mode of 0640 is set so the commit can be checked for keeping the replaced file's
    // permissions.
    QCOMPARE(::chmod("old.txt", 0640), 0);
    putFile("linked.txt", "old\r\n");
    // link.txt is a symbolic link to linked.txt; committing link.txt must write through the link,
    // not replace it.
    QVERIFY(QFile::link("linked.txt", "link.txt"));
    QStringList names;
    // 300 non-ASCII names, plus the existing file and the link, go into one batch.
    for (int i = 0; i < 300; ++i)
        names << QStringLiteral("文件%1.txt").arg(i);
    names << "old.txt"
          << "link.txt";

    // Count before the batch starts; the check below allows at most one more descriptor to stay
    // open while adding.
    const int descriptors = openDescriptors();
    FileBatch batch;
    for (const QString& name : names)
        QVERIFY(batch.add(name, "new " + name.toUtf8()));
    // Closed as they were written: hundreds of thousands of files must not run out of handles.
    QVERIFY(openDescriptors() <= descriptors + 1);
    // Nothing under a final name before the commit.
    QVERIFY(!QFileInfo::exists(names.first()));
    QCOMPARE(fileContent("old.txt"), QByteArray("old\r\n"));
    QCOMPARE(fileContent("linked.txt"), QByteArray("old\r\n"));

    QVERIFY(batch.commit());
    // written() lists the names in the order they were added.
    QCOMPARE(batch.written(), names);
    QVERIFY(batch.failed().isEmpty());
    for (const QString& name : names)
        QCOMPARE(fileContent(name), "new " + name.toUtf8());
    // No temporary file left; the replaced file keeps its permissions, the link stays a link.
    QStringList expected = names;
    expected << "linked.txt";
    expected.sort();
    QCOMPARE(entries(), expected);
    struct stat info;
    QCOMPARE(::stat("old.txt", &info), 0);
    // Masking with 07777 drops the file-type bits and keeps the permission and special bits.
    QCOMPARE(info.st_mode & 07777, mode_t(0640));
    QVERIFY(QFileInfo("link.txt").isSymLink());
    // The content meant for link.txt ended up in its target.
    QCOMPARE(fileContent("linked.txt"), QByteArray("new link.txt"));
}

void TestServices::batchFailure_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("kind");
    // The kind column picks the setup in batchFailure; an empty kind means no file is prepared.
    QTest::addRow("missing folder") << "no/such/folder/x.txt"
                                    << "";
    QTest::addRow("folder under the name") << "x.txt"
                                           << "folder";
    QTest::addRow("writer fails part way") << "x.txt"
                                           << "half";
    // The disk filling up part way: a file-size limit stops the writes even for root.
    QTest::addRow("file size limit") << "x.txt"
                                     << "limit";
    QTest::addRow("read-only file") << "x.txt"
                                    << "read-only";
    QTest::addRow("full device") << "/dev/full"
                                 << "";
}

void TestServices::batchFailure()
{
    // One file that cannot be written among others: reported, the others put in place, the
    // file that stood there untouched, and no temporary file left.
    QFETCH(QString, path);
    QFETCH(QString, kind);
    // Permission bits do not stop root, so this row could not fail and is skipped.
    if (kind == "read-only" && getuid() == 0)
        QSKIP("root writes read-only files");
    if (path.startsWith("/dev/") && !QFileInfo::exists(path))
        QSKIP("no such device here");
    const QByteArray old = "13900139000\r\n";
    // A folder is made at x.txt for "folder"; a bare relative name gets the old file (read-only
    // for "read-only"); the missing folder and /dev/full rows get nothing.
    if (kind == "folder") {
        QVERIFY(QDir().mkdir(path));
    } else if (!path.startsWith('/') && !path.contains('/')) {
        putFile(path, old);
        if (kind == "read-only")
            QVERIFY(QFile::setPermissions(path, QFile::ReadOwner));
    }
    // After a failed batch the folder must hold what it held after setup, plus a.txt and b.txt.
    QStringList expected = entries();
    expected << "a.txt"
             << "b.txt";
    expected.sort();

    // 70000 bytes is well above the 4096-byte file-size limit set in the "limit" row.
    const QByteArray big(70000, '1');
    FileBatch batch;
    QVERIFY(batch.add("a.txt", "a"));
    rlimit previous{};
    // With SIGXFSZ ignored, a write past RLIMIT_FSIZE fails with EFBIG instead of killing the
    // process; the old handler is restored right after the add.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    if (kind == "limit") {
        // Only the soft limit is lowered; the hard limit stays, so the old value can be set back
        // without privilege.
        getrlimit(RLIMIT_FSIZE, &previous);
        rlimit small = previous;
        small.rlim_cur = 4096;
        setrlimit(RLIMIT_FSIZE, &small);
    }
    const bool added = batch.add(path, [&](QIODevice& device) {
        if (kind == "half") {
            device.write(big.left(100));
            return false;
        }
        // The writer reports success only when all 70000 bytes were accepted.
        return device.write(big) == big.size();
    });
    // The limit is lifted straight after the failing add, so the later writes are not cut short.
    if (kind == "limit")
        setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, oldHandler);
    QVERIFY(!added);
    // A failed add does not stop the batch: later files are still accepted.
    QVERIFY(batch.add("b.txt", "b"));

    // commit returns false because one file failed, yet it still puts a.txt and b.txt in place.
    QVERIFY(!batch.commit());
    QCOMPARE(batch.written(), (QStringList{"a.txt", "b.txt"}));
    QCOMPARE(batch.failed(), QStringList{path});
    QCOMPARE(entries(), expected);
    QCOMPARE(fileContent("a.txt"), QByteArray("a"));
    // What stood under the failing name stays as it was: the folder stays a folder, the old file
    // keeps its content, and the device does not become a regular file.
    if (kind == "folder") {
        QVERIFY(QFileInfo(path).isDir());
    } else if (QFileInfo(path).isFile()) {
        QCOMPARE(fileContent(path), old);
    } else if (path.startsWith('/')) {
        QVERIFY(!QFileInfo(path).isFile());
    }
}

void TestServices::batchNotCommittedLeavesNothing()
{
    putFile("old.txt", "old\r\n");
    {
        // The batch is destroyed at the end of this block without a commit.
        FileBatch batch;
        QVERIFY(batch.add("old.txt", "new"));
        QVERIFY(batch.add("new.txt", "new"));
    }
    // Without a commit, old.txt keeps its old content, new.txt never appears and no temporary file
    // is left.
    QCOMPARE(entries(), QStringList{"old.txt"});
    QCOMPARE(fileContent("old.txt"), QByteArray("old\r\n"));
}

void TestServices::iniWriteKeepsOtherBytes_data()
{
    QTest::addColumn<QString>("fixture");
    // Found by fuzzing: a value that is not valid GBK was rewritten as "?" when the plan was
    // stored beside it; a lead byte at the very end read differently once a line followed it.
    QTest::addRow("invalid GBK value") << "ini-invalid-gbk.ini";
    QTest::addRow("lead byte at the end") << "ini-lead-byte-at-end.ini";
}

void TestServices::iniWriteKeepsOtherBytes()
{
    QFETCH(QString, fixture);
    QByteArray original;
    // TEST_DATA_DIR is a string literal macro, joined at compile time with "/fuzz/".
    QVERIFY(FileHelpers::readWholeFile(QStringLiteral(TEST_DATA_DIR "/fuzz/") + fixture, original));
    const QString path = QStringLiteral("fuzzed.ini");
    putFile(path, original);
    // Read before the write and compared after it: a write elsewhere in the file must not change
    // how other lines decode.
    const QString version = IniFile::readValue(path, "SystemInfo", "version");
    QVERIFY(IniFile::writeValue(path, "Numbers", "Plan", "current"));
    QCOMPARE(IniFile::readValue(path, "SystemInfo", "version"), version);
    QCOMPARE(IniFile::readValue(path, "Numbers", "Plan"), QStringLiteral("current"));
    QByteArray content;
    QVERIFY(FileHelpers::readWholeFile(path, content));
    // Every byte of the other lines is still there, in order.
    for (const QByteArray& line : original.split('\n')) {
        // The Plan line is the one being rewritten, so it is left out of the check.
        if (!line.contains("Plan="))
            QVERIFY(content.contains(line));
    }
    QFile::remove(path);
}

void TestServices::filterSuffix_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("suffix");
    // The first pattern's suffix is returned without "*."; "*" alone and an empty filter both give
    // an empty suffix.
    QTest::newRow("text files") << "Txt Files(*.txt)"
                                << "txt";
    QTest::newRow("first of several") << "Number files (*.txt *.csv);;All (*)"
                                      << "txt";
    QTest::newRow("any file") << "All files (*)"
                              << "";
    QTest::newRow("no filter") << ""
                               << "";
}

void TestServices::filterSuffix()
{
    QFETCH(QString, filter);
    QFETCH(QString, suffix);
    QCOMPARE(FileHelpers::filterSuffix(filter), suffix);
}

void TestServices::gbkRoundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");

    // A 20-character ASCII run on either side of a high byte.
    const QString longAscii(20, QLatin1Char('a'));
    QTest::addRow("pure ASCII") << QStringLiteral("13800138000\r\n")
                                << QByteArray("13800138000\r\n");
    QTest::addRow("empty") << QString() << QByteArray();
    // fromLatin1 with an explicit length keeps the NUL inside the text.
    QTest::addRow("NUL kept") << QString::fromLatin1("a\0b", 3) << QByteArray("a\0b", 3);
    QTest::addRow("NUL among Chinese") << QStringLiteral("中") + QChar(0) + QStringLiteral("文")
                                       << QByteArray("\xd6\xd0\0\xce\xc4", 5);
    QTest::addRow("Chinese") << QStringLiteral("中文") << QByteArray("\xd6\xd0\xce\xc4");
    QTest::addRow("euro is 0x80") << QStringLiteral("€") << QByteArray("\x80");
    QTest::addRow("full-width digits")
        << QStringLiteral("０１９") << QByteArray("\xa3\xb0\xa3\xb1\xa3\xb9");
    QTest::addRow("Latin-1 letter") << QStringLiteral("é") << QByteArray("\xa8\xa6");
    QTest::addRow("high byte after long ASCII run")
        << longAscii + QStringLiteral("€") << longAscii.toLatin1() + "\x80";
    QTest::addRow("high byte before long ASCII run")
        << QStringLiteral("中") + longAscii << "\xd6\xd0" + longAscii.toLatin1();
}

void TestServices::gbkRoundTrip()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    // Both directions are checked on every row, so decode and encode must be exact inverses for
    // these inputs.
    QCOMPARE(Gbk::decode(bytes), text);
    QCOMPARE(Gbk::encode(text), bytes);
}

void TestServices::iniReadValue_data()
{
    QTest::addColumn<QByteArray>("content"); // null: no file
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    // Holds a ';' comment, a '#'-commented key, a value with blanks around it, a GBK value, a
    // blank line and the same key in two sections.
    const QByteArray sysIni("; installed by setup\r\n"
                            "[SystemInfo]\r\n"
                            "version = 2.1.0 \r\n"
                            "ADTest=\xd6\xd0\xce\xc4\r\n"
                            "# Oem=yes\r\n"
                            "\r\n"
                            "[Other]\r\n"
                            "version=9\r\n");
    QTest::addRow("key in section, trimmed")
        << sysIni << QStringLiteral("SystemInfo") << QStringLiteral("version")
        << QStringLiteral("2.1.0");
    QTest::addRow("section and key ignore case")
        << sysIni << QStringLiteral("systeminfo") << QStringLiteral("VERSION")
        << QStringLiteral("2.1.0");
    QTest::addRow("same key in another section")
        << sysIni << QStringLiteral("Other") << QStringLiteral("version") << QStringLiteral("9");
    QTest::addRow("GBK value") << sysIni << QStringLiteral("SystemInfo") << QStringLiteral("ADTest")
                               << QStringLiteral("中文");
    QTest::addRow("commented-out key gives default")
        << sysIni << QStringLiteral("SystemInfo") << QStringLiteral("Oem")
        << QStringLiteral("default");
    QTest::addRow("missing key gives default")
        << sysIni << QStringLiteral("SystemInfo") << QStringLiteral("missing")
        << QStringLiteral("default");
    QTest::addRow("missing section gives default")
        << sysIni << QStringLiteral("Missing") << QStringLiteral("version")
        << QStringLiteral("default");
    QTest::addRow("missing file gives default")
        << QByteArray() << QStringLiteral("SystemInfo") << QStringLiteral("version")
        << QStringLiteral("default");
    // A key above the first section header belongs to no section.
    QTest::addRow("key before any section is outside it")
        << QByteArray("version=1\r\n[SystemInfo]\r\n") << QStringLiteral("SystemInfo")
        << QStringLiteral("version") << QStringLiteral("default");
    QTest::addRow("LF line ends") << QByteArray("[S]\nk=v\n") << QStringLiteral("S")
                                  << QStringLiteral("k") << QStringLiteral("v");
    // Only the first '=' splits key from value; the value keeps the rest.
    QTest::addRow("value holding '='")
        << QByteArray("[S]\r\nurl=http://a/?x=1\r\n") << QStringLiteral("S")
        << QStringLiteral("url") << QStringLiteral("http://a/?x=1");
    // 乚 is 0x81 0x5D in GBK: its second byte is ']'.
    QTest::addRow("GBK section name with ']' byte")
        << QByteArray("[\x81\x5d]\r\nk=v\r\n") << QStringLiteral("乚") << QStringLiteral("k")
        << QStringLiteral("v");
    // A file starting with the UTF-8 signature is read as UTF-8, not GBK.
    QTest::addRow("UTF-8 signature")
        << QByteArray("\xef\xbb\xbf[S]\r\nk=中文\r\n") << QStringLiteral("S") << QStringLiteral("k")
        << QStringLiteral("中文");
}

void TestServices::iniReadValue()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    const QString path = QStringLiteral("sys.ini");
    // A null content row writes no file, so the missing-file path is taken.
    if (!content.isNull())
        putFile(path, content);
    // The fourth argument is the value returned when no key is found.
    QCOMPARE(IniFile::readValue(path, section, key, QStringLiteral("default")), expected);
}

void TestServices::iniWriteValue_data()
{
    QTest::addColumn<QByteArray>("before"); // null: no file
    QTest::addColumn<QByteArray>("after");
    // Built with Gbk::encode so the file holds GBK bytes next to the new section.
    const QByteArray gbkVersion = "version=" + Gbk::encode(QStringLiteral("专业版"));
    // With no file, a new one is made holding only the section and key, with CR LF line ends.
    QTest::addRow("no file") << QByteArray() << QByteArray("[Numbers]\r\nPlan=current\r\n");
    QTest::addRow("new section, the rest kept")
        << ("[SystemInfo]\r\n" + gbkVersion + "\r\n; note\r\n")
        << ("[SystemInfo]\r\n" + gbkVersion + "\r\n; note\r\n[Numbers]\r\nPlan=current\r\n");
    // Section and key match whatever their case; the key line is rewritten as "Plan=current"
    // without blanks, while the section header keeps its own case.
    QTest::addRow("key replaced in place")
        << QByteArray("[numbers]\r\nplan = classic\r\nOther=1\r\n[SystemInfo]\r\nOem=no\r\n")
        << QByteArray("[numbers]\r\nPlan=current\r\nOther=1\r\n[SystemInfo]\r\nOem=no\r\n");
    // In an LF file the new key goes after the section's last key, before the blank line, with an
    // LF end.
    QTest::addRow("key added at the section's end")
        << QByteArray("[Numbers]\nOther=1\n\n[SystemInfo]\nOem=no\n")
        << QByteArray("[Numbers]\nOther=1\nPlan=current\n\n[SystemInfo]\nOem=no\n");
    // The signature and the UTF-8 bytes stay; the new lines are added as UTF-8.
    QTest::addRow("UTF-8 file stays UTF-8")
        << QByteArray("\xEF\xBB\xBF[SystemInfo]\r\nversion=专业版\r\n")
        << QByteArray(
               "\xEF\xBB\xBF[SystemInfo]\r\nversion=专业版\r\n[Numbers]\r\nPlan=current\r\n");
}

void TestServices::iniWriteValue()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    const QString path = QStringLiteral("written.ini");
    QFile::remove(path);
    if (!before.isNull())
        putFile(path, before);
    QVERIFY(IniFile::writeValue(path, "Numbers", "Plan", "current"));
    QByteArray content;
    QVERIFY(FileHelpers::readWholeFile(path, content));
    QCOMPARE(content, after);
    QCOMPARE(IniFile::readValue(path, "Numbers", "Plan"), QStringLiteral("current"));
    // A file that cannot be replaced (a folder in the way) is reported.
    QVERIFY(!IniFile::writeValue(QStringLiteral("."), "Numbers", "Plan", "current"));
    QFile::remove(path);
}

void TestServices::runCommandFinished_data()
{
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<int>("wait");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("capture");

    // Standard error ends up in the same capture as standard output.
    QTest::addRow("output and exit code")
        << QStringLiteral("/bin/sh -c \"echo hi; exit 3\"") << 5000 << 3 << QByteArray("hi\n");
    QTest::addRow("standard error captured")
        << QStringLiteral("/bin/sh -c \"echo err 1>&2\"") << 5000 << 0 << QByteArray("err\n");
    QTest::addRow("quoted program, grouped and empty arguments")
        << QStringLiteral("\"/usr/bin/printf\" [%s] a \"b c\" \"\"") << 5000 << 0
        << QByteArray("[a][b c][]");
    QTest::addRow("program found on PATH, tabs separate")
        << QStringLiteral("printf\t[%s]\tx  y") << 5000 << 0 << QByteArray("[x][y]");
    // A process ended by a signal reports 128 plus the signal number; SIGTERM is 15, so 143 is
    // expected.
    QTest::addRow("killed by a signal")
        << QStringLiteral("/bin/sh -c \"kill -TERM $$\"") << 5000 << 128 + 15 << QByteArray();
    // cat ends at once only if standard input is already at end of file; otherwise the command
    // would run until the wait runs out.
    QTest::addRow("standard input is empty")
        << QStringLiteral("/bin/sh -c \"cat; echo end\"") << 5000 << 0 << QByteArray("end\n");
    // Field 6 of /proc/<pid>/stat is the session: a session leader's session is its own pid.
    QTest::addRow("own session") << QStringLiteral(
                                        "/bin/sh -c \"set -- $(cat /proc/$$/stat); test $1 = $6\"")
                                 << 5000 << 0 << QByteArray();
    QTest::addRow("negative wait waits for the end")
        << QStringLiteral("/bin/sh -c \"sleep 0.2; echo done\"") << -1 << 0 << QByteArray("done\n");
}

void TestServices::runCommandFinished()
{
    QFETCH(QString, commandLine);
    QFETCH(int, wait);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, capture);

    // Sentinel to show whether runCommand wrote the exit code.
    int actualExitCode = -12345;
    // The capture is tested for truth and its get() is read as a FILE*.
    const ProcessRunner::Capture result =
        ProcessRunner::runCommand(commandLine, wait, actualExitCode, true);
    QVERIFY(result);
    QCOMPARE(readCapture(result.get()), capture);
    QCOMPARE(actualExitCode, exitCode);
}

void TestServices::runCommandReplacesCapture()
{
    int exitCode = -1;
    QVERIFY(ProcessRunner::runCommand(
        QStringLiteral("/bin/sh -c \"echo a first run with a longer output\""), 5000, exitCode,
        true));
    const ProcessRunner::Capture second =
        ProcessRunner::runCommand(QStringLiteral("/bin/sh -c \"echo two\""), 5000, exitCode, true);
    QVERIFY(second);
    QCOMPARE(readCapture(second.get()), QByteArray("two\n"));
    // The output is also written to popen.log in the current folder; the second run replaces the
    // first run's longer output rather than appending to it.
    QCOMPARE(fileContent(QStringLiteral("popen.log")), QByteArray("two\n"));
}

void TestServices::runCommandLongRunnerIsReaped()
{
    const QMap<int, char> before = childProcesses();
    int exitCode = -12345;
    // A 1 ms wait against a one-second sleep: runCommand gives up, returns an empty capture and
    // leaves the exit code alone.
    QVERIFY(!ProcessRunner::runCommand(QStringLiteral("sleep 1"), 1, exitCode, true));
    QCOMPARE(exitCode, -12345);

    // Children now minus children before: exactly one new child, the sleep, which must not yet be
    // a zombie.
    QMap<int, char> started = childProcesses();
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        started.remove(it.key());
    QCOMPARE(started.size(), 1);
    const int pid = started.firstKey();
    QVERIFY2(started.first() != 'Z', "the program should still be running");

    // Left unreaped, it would stay in /proc as a zombie and this would time out.
    const QString procEntry = QStringLiteral("/proc/%1").arg(pid);
    // The sleep ends after about a second, and its /proc entry goes away only once it has been
    // reaped.
    QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(procEntry), 10000);
    // No zombie child of this process is left at all.
    QVERIFY(!childProcesses().values().contains('Z'));
}

void TestServices::runCommandNotStarted_data()
{
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<QByteArray>("log"); // popen.log afterwards; it held "old" before

    // A command line that cannot start still empties popen.log; an empty command line leaves the
    // old log untouched.
    QTest::addRow("missing program path")
        << QStringLiteral("/nonexistent/folder/program arg") << QByteArray("");
    QTest::addRow("missing program on PATH")
        << QStringLiteral("no-such-program-tessary") << QByteArray("");
    QTest::addRow("blank command line") << QStringLiteral("   ") << QByteArray("");
    QTest::addRow("empty command line") << QString() << QByteArray("old");
}

void TestServices::runCommandNotStarted()
{
    QFETCH(QString, commandLine);
    QFETCH(QByteArray, log);
    // The log is seeded with "old" so each row can tell whether runCommand truncated it.
    putFile(QStringLiteral("popen.log"), "old");

    int exitCode = -12345;
    QVERIFY(!ProcessRunner::runCommand(commandLine, 5000, exitCode, true));
    QCOMPARE(exitCode, -12345);
    QVERIFY(QFile::exists(QStringLiteral("popen.log")));
    QCOMPARE(fileContent(QStringLiteral("popen.log")), log);
}

void TestServices::sitePingFails_data()
{
    QTest::addColumn<bool>("keepListening");
    // With the socket listening, connect succeeds into the backlog but no reply ever comes; once
    // closed, the connect is refused.
    QTest::addRow("server never answers") << true;
    QTest::addRow("nothing listening") << false;
}

void TestServices::sitePingFails()
{
    QFETCH(bool, keepListening);
    quint16 port = 0;
    const int fd = listenLocally(port);
    QVERIFY(fd >= 0);
    if (!keepListening)
        close(fd);

    QElapsedTimer timer;
    timer.start();
    const bool answered = SitePing::ping(QStringLiteral("http://127.0.0.1:%1/").arg(port), 500);
    const qint64 elapsed = timer.elapsed();
    // Closed only after the call, so the listener exists for the whole ping.
    if (keepListening)
        close(fd);

    QVERIFY(!answered);
    // A bound, not a measurement: without the timeout the call would hang for minutes.
    QVERIFY2(elapsed < 3000, qPrintable(QStringLiteral("took %1 ms").arg(elapsed)));
}

void TestServices::sitePingAbandoned()
{
    // A server that never answers and a long time-out: only the abort flag ends the wait.
    quint16 port = 0;
    const int fd = listenLocally(port);
    QVERIFY(fd >= 0);
    // Shared with the ping thread: this thread sets abort while the other reads it, and the other
    // sets answered.
    std::atomic<bool> abort{false};
    // Starts true, so the final check passes only if ping actually returned false.
    std::atomic<bool> answered{true};
    std::thread ping([&] {
        answered = SitePing::ping(QStringLiteral("http://127.0.0.1:%1/").arg(port), 600000, &abort);
    });
    // Gives the ping time to connect and start waiting before the flag is set.
    QThread::msleep(200);
    abort = true;
    // Bounded by the join: without the flag this would wait ten minutes.
    ping.join();
    // Closed after the join, so the ping thread never sees the listener disappear.
    close(fd);
    QVERIFY(!answered);
}

void TestServices::sitePingFollowsRedirect()
{
    quint16 port = 0;
    const int fd = listenLocally(port);
    QVERIFY(fd >= 0);
    QStringList requestLines;
    // Serves exactly two connections, /old and then /new; fd is copied into the thread, while
    // requestLines is shared and read only after the join.
    std::thread server([fd, &requestLines] { serveHttp(fd, 2, requestLines); });

    const bool answered = SitePing::ping(QStringLiteral("http://127.0.0.1:%1/old").arg(port), 5000);
    // The join comes before requestLines is read, so the two threads never touch the list at once.
    server.join();
    close(fd);

    QVERIFY(answered);
    // The second request line shows that ping followed the Location header from /old to /new.
    QCOMPARE(requestLines, QStringList({QStringLiteral("GET /old HTTP/1.1"),
                                        QStringLiteral("GET /new HTTP/1.1")}));
}

// Starts the tests with a QCoreApplication and no GUI; the moc include brings in the meta-object
// code that Q_OBJECT needs for a class declared in a .cpp file.
QTEST_GUILESS_MAIN(TestServices)
#include "test_services.moc"
