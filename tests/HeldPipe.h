#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <QString>

// A named pipe the test holds open for writing: a request that reads it blocks until the test
// writes and closes, so that request is certainly still running meanwhile, however loaded the
// machine is.
struct HeldPipe
{
    QString path;
    int fd = -1;

    explicit HeldPipe(const QString& p) : path(p)
    {
        mkfifo(QFile::encodeName(path).constData(), 0600);
        // Read and write, so opening it never waits for the other end.
        fd = open(QFile::encodeName(path).constData(), O_RDWR);
    }
    HeldPipe(const HeldPipe&) = delete;
    HeldPipe& operator=(const HeldPipe&) = delete;
    ~HeldPipe() { finish(QByteArray()); }

    // Writes bytes and closes: the reader gets them, then the end of the file.
    void finish(const QByteArray& bytes)
    {
        if (fd < 0)
            return;
        [[maybe_unused]] const ssize_t n = write(fd, bytes.constData(), size_t(bytes.size()));
        close(fd);
        fd = -1;
    }
};
