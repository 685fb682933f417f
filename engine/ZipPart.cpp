/*
 * Presents one opened libzip file as a sequential read-only QIODevice. readData inflates through
 * zip_fread and checks the running total of inflated bytes against the part's declared size, the
 * per-part size and ratio bounds, and the archive-wide total. The first breach latches m_failed
 * and records its reason in the owning archive's failure, so that read and every later read return
 * -1. The part owns the libzip file and closes it on destruction.
 */
#include "ZipPart.h"

#include <zip.h>

#include "ZipArchive.h"

ZipPart::ZipPart(ZipArchive& archive, zip_file* file, const QString& name, qint64 declaredSize,
                 qint64 compressedSize)
    : m_archive(archive), m_file(file), m_name(name), m_declared(declaredSize),
      m_compressed(compressedSize)
{
}

ZipPart::~ZipPart()
{
    zip_fclose(m_file);
}

qint64 ZipPart::fail(int kind, const QString& detail)
{
    m_failed = true;
    // The kind travels as an int and is cast back to ReadFailure::Kind here.
    m_archive.m_failure.set(ReadFailure::Kind(kind), detail);
    return -1;
}

qint64 ZipPart::readData(char* data, qint64 maxSize)
{
    // Once latched, a failure stops further inflation even if the caller keeps reading.
    if (m_failed)
        return -1;
    const zip_int64_t got = zip_fread(m_file, data, zip_uint64_t(maxSize));
    if (got < 0) {
        return fail(int(ReadFailure::Kind::Damaged),
                    QStringLiteral("部件 %1：%2")
                        .arg(m_name, QString::fromLocal8Bit(zip_file_strerror(m_file))));
    }
    m_read += got;
    const ZipLimits& limits = m_archive.m_limits;
    // Checked on the bytes really inflated: a table that understates them is caught here.
    if (m_read > m_declared)
        return fail(int(ReadFailure::Kind::Damaged),
                    QStringLiteral("部件 %1 比目录所记的长").arg(m_name));
    if (m_read > limits.maxPartSize)
        return fail(int(ReadFailure::Kind::TooLarge), QStringLiteral("部件 %1 解压后超过上限 %2 MB")
                                                          .arg(m_name)
                                                          .arg(limits.maxPartSize >> 20));
    // Applies the same grace and ratio rule as ZipArchive::open, this time to the bytes actually
    // inflated.
    if (m_read > limits.ratioGrace && m_read > limits.maxRatio * std::max<qint64>(m_compressed, 1))
        return fail(int(ReadFailure::Kind::TooLarge),
                    QStringLiteral("部件 %1 的压缩比超过 %2:1").arg(m_name).arg(limits.maxRatio));
    // countInflated records its own failure message, so only the latch is set here.
    if (!m_archive.countInflated(got)) {
        m_failed = true;
        return -1;
    }
    return got;
}

qint64 ZipPart::writeData(const char*, qint64)
{
    // Writing is always refused; parts are opened read-only.
    return -1;
}
