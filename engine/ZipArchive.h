#pragma once

#include <memory>

#include <QByteArray>
#include <QString>

#include "ReadFailure.h"

struct zip;
class ZipPart;

// Bounds on what reading an archive may cost. A part is refused before any of it is inflated
// when its declared size or ratio is past them, and reading stops as soon as the bytes really
// inflated pass them (declared sizes can lie).
struct ZipLimits
{
    int maxParts = 10000;
    qint64 maxPartSize = qint64(1) << 30;  // uncompressed bytes of one part
    qint64 maxTotalSize = qint64(4) << 30; // uncompressed bytes of all parts read
    // Uncompressed to compressed; small parts may compress better (a run of blanks).
    qint64 maxRatio = 200;
    qint64 ratioGrace = qint64(4) << 20;
};

// A zip archive read through libzip: its table checked on opening, its parts streamed one at a
// time with the bounds above, in the order asked for.
class ZipArchive
{
public:
    explicit ZipArchive(const ZipLimits& limits = ZipLimits());
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    // False with failure() set when the archive is damaged or holds too many parts.
    bool openFile(const QString& path);
    // The archive in memory; bytes must stay alive while the archive is open.
    bool openBuffer(const QByteArray& bytes);

    // The part of that name (case ignored, as package part names are), or -1.
    qint64 find(const QString& name) const;
    bool contains(const QString& name) const { return find(name) >= 0; }
    // The whole of a small part, at most maxSize bytes; empty with failure() set otherwise.
    QByteArray readSmall(const QString& name, qint64 maxSize);
    // A part opened for reading, or null with failure() set.
    std::unique_ptr<ZipPart> open(const QString& name);

    const ReadFailure& failure() const { return m_failure; }
    ReadFailure& failure() { return m_failure; }

private:
    friend class ZipPart;
    bool checkTable();
    // Counts bytes a part inflated against the total bound; false past it.
    bool countInflated(qint64 bytes);

    ZipLimits m_limits;
    zip* m_zip = nullptr;
    qint64 m_inflated = 0;
    ReadFailure m_failure;
};
