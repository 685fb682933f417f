#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include "FileHelpers.h"

// Shared by the fuzz targets: one application object for the process, and a property check
// that stops the run with a message, so libFuzzer keeps the input.
namespace FuzzSupport {

inline void application()
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app =
        QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    (void)app;
}

inline void check(bool holds, const char* property)
{
    if (!holds) {
        fprintf(stderr, "property failed: %s\n", property);
        std::abort();
    }
}

// A file of the given name in a scratch folder, in memory when the system has one (file round
// trips at memory speed), holding content; none at all for empty content.
inline QString scratchFile(const QString& name, const QByteArray& content = QByteArray())
{
    static QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists()
                                 ? QStringLiteral("/dev/shm/fuzz-XXXXXX")
                                 : QDir::tempPath() + QStringLiteral("/fuzz-XXXXXX"));
    const QString path = dir.filePath(name);
    QFile::remove(path);
    if (!content.isEmpty())
        FileHelpers::writeWholeFile(path, content);
    return path;
}

inline QByteArray bytes(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), int(size));
}

} // namespace FuzzSupport
