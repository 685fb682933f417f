/*
 * Opens a zip archive through libzip, from a path or from bytes in memory, and hands out its parts
 * one at a time as ZipPart devices. Both ways of opening ask libzip for consistency checks and
 * then refuse a table holding more entries than the limit. open() refuses a part by its declared
 * sizes before any byte is inflated. ZipPart then reports each block it really inflates back
 * through countInflated, so m_inflated bounds the total over every part read from one archive.
 * Each refusal records a kind and a message in m_failure and returns false, null or empty.
 */
#include "ZipArchive.h"

#include <zip.h>

#include <QFile>

#include "ZipPart.h"

namespace {

QString libzipError(zip_error_t* error)
{
    return QString::fromLocal8Bit(zip_error_strerror(error));
}

} // namespace

ZipArchive::ZipArchive(const ZipLimits& limits) : m_limits(limits) {}

ZipArchive::~ZipArchive()
{
    if (m_zip)
        zip_discard(m_zip);
}

bool ZipArchive::openFile(const QString& path)
{
    int code = 0;
    // Consistency checks compare every local header with the central directory.
    m_zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!m_zip) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        // Codes that mean the file could not be opened, read or found count as Unreadable; any
        // other code means libzip reached the file and judged it Damaged.
        const bool missing = code == ZIP_ER_OPEN || code == ZIP_ER_READ || code == ZIP_ER_NOENT;
        m_failure.set(missing ? ReadFailure::Kind::Unreadable : ReadFailure::Kind::Damaged,
                      libzipError(&error));
        zip_error_fini(&error);
        return false;
    }
    return checkTable();
}

bool ZipArchive::openBuffer(const QByteArray& bytes)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source =
        zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error);
    // When the buffer source cannot be created, m_zip stays null and the failure branch reports
    // the creation error.
    if (source)
        m_zip = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!m_zip) {
        // A source that zip_open_from_source refused is still the caller's to free; once the
        // archive has opened, it owns the source.
        if (source)
            zip_source_free(source);
        m_failure.set(ReadFailure::Kind::Damaged, libzipError(&error));
        zip_error_fini(&error);
        return false;
    }
    zip_error_fini(&error);
    return checkTable();
}

bool ZipArchive::checkTable()
{
    const zip_int64_t count = zip_get_num_entries(m_zip, 0);
    // With the default limit of 10000, a table of 10001 entries is refused as TooLarge.
    if (count > m_limits.maxParts) {
        m_failure.set(
            ReadFailure::Kind::TooLarge,
            QStringLiteral("压缩包内有 %1 个部件，超过上限 %2").arg(count).arg(m_limits.maxParts));
        return false;
    }
    return true;
}

qint64 ZipArchive::find(const QString& name) const
{
    if (!m_zip)
        return -1;
    // Returns the entry's index; libzip's -1 for no match passes straight through.
    return zip_name_locate(m_zip, name.toUtf8().constData(), ZIP_FL_NOCASE | ZIP_FL_ENC_GUESS);
}

bool ZipArchive::countInflated(qint64 bytes)
{
    m_inflated += bytes;
    // m_inflated only grows, so once it passes the bound every later call fails too.
    if (m_inflated <= m_limits.maxTotalSize)
        return true;
    m_failure.set(ReadFailure::Kind::TooLarge,
                  QStringLiteral("解压后总大小超过上限 %1 MB").arg(m_limits.maxTotalSize >> 20));
    return false;
}

std::unique_ptr<ZipPart> ZipArchive::open(const QString& name)
{
    const qint64 index = find(name);
    if (index < 0) {
        m_failure.set(ReadFailure::Kind::Damaged, QStringLiteral("缺少部件 %1").arg(name));
        return nullptr;
    }
    zip_stat_t stat;
    zip_stat_init(&stat);
    // Both sizes must be recorded, because the size, ratio and total checks below depend on them.
    if (zip_stat_index(m_zip, zip_uint64_t(index), 0, &stat) != 0 ||
        !(stat.valid & ZIP_STAT_SIZE) || !(stat.valid & ZIP_STAT_COMP_SIZE)) {
        m_failure.set(ReadFailure::Kind::Damaged, QStringLiteral("部件 %1 的目录项损坏").arg(name));
        return nullptr;
    }
    // Clamping to 2^62 keeps the cast to qint64 non-negative when a table declares a huge size.
    const qint64 size = qint64(std::min<zip_uint64_t>(stat.size, zip_uint64_t(1) << 62));
    const qint64 compressed = qint64(std::min<zip_uint64_t>(stat.comp_size, zip_uint64_t(1) << 62));
    // Refused on what the table declares, before a byte is inflated.
    if (size > m_limits.maxPartSize) {
        m_failure.set(ReadFailure::Kind::TooLarge,
                      QStringLiteral("部件 %1 解压后 %2 MB，超过上限 %3 MB")
                          .arg(name)
                          .arg(size >> 20)
                          .arg(m_limits.maxPartSize >> 20));
        return nullptr;
    }
    // With the defaults (grace 4 MiB, ratio 200), a part declaring 10 MiB from 40 KiB compressed
    // is refused, since 200 × 40960 = 8192000 < 10485760. A 3 MiB part skips the ratio test, and a
    // compressed size of 0 counts as 1.
    if (size > m_limits.ratioGrace && size > m_limits.maxRatio * std::max<qint64>(compressed, 1)) {
        m_failure.set(ReadFailure::Kind::TooLarge,
                      QStringLiteral("部件 %1 的压缩比超过 %2:1").arg(name).arg(m_limits.maxRatio));
        return nullptr;
    }
    if (m_inflated + size > m_limits.maxTotalSize) {
        // countInflated records the failure message. It also adds the declared size to m_inflated,
        // so later opens are refused as well.
        countInflated(size);
        return nullptr;
    }
    zip_file_t* file = zip_fopen_index(m_zip, zip_uint64_t(index), 0);
    if (!file) {
        m_failure.set(
            ReadFailure::Kind::Damaged,
            QStringLiteral("无法打开部件 %1：%2").arg(name, libzipError(zip_get_error(m_zip))));
        return nullptr;
    }
    // The part holds a reference to this archive, so the archive must outlive it; the part closes
    // the libzip file.
    auto part = std::make_unique<ZipPart>(*this, file, name, size, compressed);
    // Unbuffered makes every read reach ZipPart::readData, so its checks see each block as it is
    // inflated.
    part->open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    return part;
}

QByteArray ZipArchive::readSmall(const QString& name, qint64 maxSize)
{
    std::unique_ptr<ZipPart> part = open(name);
    if (!part)
        return QByteArray();
    QByteArray bytes;
    char block[16384];
    for (;;) {
        const qint64 got = part->read(block, sizeof block);
        // A failed part keeps returning -1, and a read error records its reason in m_failure
        // before returning.
        if (got < 0 || part->failed())
            return QByteArray();
        if (got == 0)
            break;
        // With 16 KiB blocks and maxSize of 64 KiB, a fifth full block makes the total 80 KiB and
        // is refused.
        if (bytes.size() + got > maxSize) {
            m_failure.set(ReadFailure::Kind::TooLarge,
                          QStringLiteral("部件 %1 超过 %2 KB").arg(name).arg(maxSize >> 10));
            return QByteArray();
        }
        bytes.append(block, int(got));
    }
    return bytes;
}
