#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QByteArray>
#include <QCoreApplication>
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

inline QByteArray bytes(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), int(size));
}

} // namespace FuzzSupport
