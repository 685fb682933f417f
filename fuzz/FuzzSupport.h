#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QString>
#include <QStringList>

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

// Element by element: NumberList's conversions make QStringList's == ambiguous.
inline bool same(const QStringList& a, const QStringList& b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        if (a.at(i) != b.at(i))
            return false;
    }
    return true;
}

// A scratch folder in memory when the system has one: file round trips at memory speed.
inline QString scratchTemplate()
{
    return QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/fuzz-XXXXXX")
                                                   : QDir::tempPath() + QStringLiteral("/fuzz-XXXXXX");
}

inline QByteArray bytes(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), int(size));
}

} // namespace FuzzSupport
