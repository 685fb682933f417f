#pragma once

#include <QIODevice>

struct zip_file;
class ZipArchive;

// One part of a ZipArchive as a sequential device, for QXmlStreamReader. Reading fails (and the
// archive's failure says why) when the part inflates past its declared size or a bound.
class ZipPart : public QIODevice
{
public:
    ZipPart(ZipArchive& archive, zip_file* file, const QString& name, qint64 declaredSize,
            qint64 compressedSize);
    ~ZipPart() override;

    bool isSequential() const override { return true; }
    bool failed() const { return m_failed; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    qint64 fail(int kind, const QString& detail);

    ZipArchive& m_archive;
    zip_file* m_file;
    QString m_name;
    qint64 m_declared;
    qint64 m_compressed;
    qint64 m_read = 0;
    bool m_failed = false;
};
