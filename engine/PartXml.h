#pragma once

#include <atomic>
#include <memory>

#include <QString>
#include <QXmlStreamReader>

class ZipArchive;
class ZipPart;

// One XML part of a package, streamed token by token. A document type declaration is refused
// outright (no entity is ever declared, let alone expanded), and external references are never
// followed: QXmlStreamReader resolves none. Failures land in the archive's failure.
class PartXml
{
public:
    PartXml(ZipArchive& archive, const QString& name, const std::atomic<bool>* stop = nullptr);
    ~PartXml();

    // The next token; false at the end of the document or on any failure (see ok()).
    bool next();
    bool ok() const { return m_ok; }

    QXmlStreamReader& reader() { return m_reader; }
    bool isStart(QLatin1String local) const
    {
        return m_reader.isStartElement() && m_reader.name() == local;
    }
    bool isEnd(QLatin1String local) const
    {
        return m_reader.isEndElement() && m_reader.name() == local;
    }
    // Skips what is left of the current element.
    void skip();

private:
    void fail();

    ZipArchive& m_archive;
    QString m_name;
    const std::atomic<bool>* m_stop;
    std::unique_ptr<ZipPart> m_part;
    QXmlStreamReader m_reader;
    bool m_ok = false;
    bool m_done = false;
    unsigned m_tokens = 0;
};
