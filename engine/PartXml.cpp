/*
 * Wraps a QXmlStreamReader over one archive part and records on the archive's ReadFailure why
 * reading ended early. next() advances one token at a time: it polls the stop flag, refuses a DTD,
 * and counts a part that failed to inflate as a failure even at EndDocument. skip() uses next() to
 * pass over the rest of the current element. m_ok becomes true only when the part opens.
 */
#include "PartXml.h"

#include "ZipArchive.h"
#include "ZipPart.h"

PartXml::PartXml(ZipArchive& archive, const QString& name, const std::atomic<bool>* stop)
    : m_archive(archive), m_name(name), m_stop(stop), m_part(archive.open(name))
{
    if (m_part) {
        m_reader.setDevice(m_part.get());
        m_ok = true;
    }
}

PartXml::~PartXml() = default;

void PartXml::fail()
{
    m_ok = false;
    // A part that failed to inflate has already set the archive's failure, and this keeps it from
    // being overwritten.
    if (m_part && m_part->failed())
        return; // the archive already says why
    m_archive.failure().set(ReadFailure::Kind::Damaged, QStringLiteral("部件 %1 第 %2 行：%3")
                                                            .arg(m_name)
                                                            .arg(m_reader.lineNumber())
                                                            .arg(m_reader.errorString()));
}

bool PartXml::next()
{
    if (!m_ok || m_done)
        return false;
    // The stop flag is looked at now and then, not on every token.
    if ((++m_tokens & 0xFFFF) == 0 && m_stop && m_stop->load(std::memory_order_relaxed)) {
        m_ok = false;
        m_archive.failure().set(ReadFailure::Kind::Stopped, QString());
        return false;
    }
    const QXmlStreamReader::TokenType token = m_reader.readNext();
    if (token == QXmlStreamReader::DTD) {
        m_ok = false;
        m_archive.failure().set(ReadFailure::Kind::Refused,
                                QStringLiteral("部件 %1 含有文档类型声明（DOCTYPE）").arg(m_name));
        return false;
    }
    if (token == QXmlStreamReader::Invalid) {
        fail();
        return false;
    }
    if (token == QXmlStreamReader::EndDocument) {
        // The end of the document, unless the part failed to inflate to its end.
        m_ok = !m_part->failed();
        m_done = true;
        return false;
    }
    return true;
}

void PartXml::skip()
{
    // Starts at depth 1 for the already-read start element and ends after its matching end
    // element.
    int depth = 1;
    while (depth > 0 && next()) {
        if (m_reader.isStartElement())
            ++depth;
        else if (m_reader.isEndElement())
            --depth;
    }
}
