/*
 * Turns text, raw bytes or a file into a NumberList. Text goes through NumberPatterns, either
 * searched for numbers anywhere or taken line by line; bytes and files go to a NumberScanner that
 * appends straight into the output list. importFile hands files that OfficeReader recognises from
 * their first bytes to OfficeReader instead. expandSegments and segmentsOfPlan build and filter
 * segment lists.
 */
#include "ImportOps.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QFile>

#include "FileSniffer.h"
#include "NumberPatterns.h"
#include "NumberScanner.h"
#include "OfficeReader.h"

namespace ImportOps {

NumberList extractNumbers(const QString& text, Plan plan)
{
    QElapsedTimer timer;
    timer.start();
    NumberList found;
    // Each match is taken as the eleven characters where it starts, and searching again from pos +
    // 11 keeps a match from overlapping the one before.
    int pos = NumberPatterns::indexOfNumber(text, 0, plan);
    qDebug("importNum bPickup1: %d ms", int(timer.elapsed()));
    while (pos != -1) {
        found.append(QStringView(text).mid(pos, 11));
        pos = NumberPatterns::indexOfNumber(text, pos + 11, plan);
    }
    qDebug("importNum bPickup2: %d ms", int(timer.elapsed()));
    return found;
}

NumberList importWholeLines(const QString& text, Plan plan)
{
    QElapsedTimer timer;
    timer.start();
    // Walk the CR LF separated parts in place: only valid numbers become entries.
    const QString separator = QStringLiteral("\r\n");
    qDebug("Time elapsed1: %d ms", int(timer.elapsed()));
    NumberList found;
    const int n = text.size();
    int start = 0;
    // The test is start <= n so the part after the last CR LF is still checked. Text ending in CR
    // LF leaves an empty final part that fails the length test, and start then passes n by two.
    while (start <= n) {
        int end = text.indexOf(separator, start);
        if (end == -1)
            end = n;
        const int length = end - start;
        // Only parts of exactly eleven characters are tested, so a line with spaces around the
        // number, or a file split by LF alone, gives nothing.
        if (length == 11 && NumberPatterns::isValidNumber(QStringView(text).mid(start, 11), plan))
            found.append(QStringView(text).mid(start, 11));
        start = end + separator.size();
    }
    qDebug("Time elapsed2: %d ms", int(timer.elapsed()));
    return found;
}

NumberList importNumbers(const QString& text, const QString& bPickup, Plan plan)
{
    // The comparison is case-sensitive: "true" and "False" both select extraction.
    if (bPickup == QLatin1String("false"))
        return importWholeLines(text, plan);
    return extractNumbers(text, plan);
}

NumberList importBytes(const QByteArray& bytes, bool pickup, Plan plan)
{
    NumberList found;
    NumberScanner scanner(pickup, found, plan);
    scanner.scan(bytes.constData(), std::size_t(bytes.size()), true);
    return found;
}

bool importFile(const QString& path, bool pickup, NumberList& out, const std::atomic<bool>* stop,
                Plan plan, QString* error)
{
    // An empty path, like a file that cannot be opened, fails without setting error.
    if (path.isEmpty())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // A regular file shows what it is in its first bytes; a pipe is text, as it always was
    // (peeking at one could wait for a writer).
    if (!file.isSequential() && OfficeReader::handles(file.peek(FileSniffer::headSize), path)) {
        file.close();
        QString message;
        const bool read = OfficeReader::readFile(path, pickup, out, message, stop, plan);
        if (error)
            *error = message;
        return read;
    }
    QElapsedTimer timer;
    timer.start();
    // About one number per 13 bytes in a number file: one allocation for the common case.
    if (!pickup && !file.isSequential())
        out.reserve(out.size() + file.size() / 13 + 1);
    // The reservation above is made only in whole-line mode on a regular file, where 11 digits
    // plus CR LF make 13 bytes. A 1,300,000-byte file adds room for 100,001 entries.
    NumberScanner scanner(pickup, out, plan);
    // Returning -1 when stop is set matches QFile::read on an error, so a stop ends the scan the
    // way a read error does.
    const bool ok = scanner.scanAll([&file, stop](char* data, std::size_t size) -> long long {
        if (stop && stop->load(std::memory_order_relaxed))
            return -1;
        return file.read(data, qint64(size));
    });
    qDebug(pickup ? "importNum bPickup2: %d ms" : "Time elapsed2: %d ms", int(timer.elapsed()));
    return ok;
}

NumberList expandSegments(const QStringList& segments)
{
    NumberList numbers;
    numbers.reserve(qsizetype(segments.size()) * 10000);
    for (const QString& segment : segments) {
        NumberList::Code base;
        // A plain segment's numbers are consecutive codes; anything else goes in as text.
        if (segment.size() == 7 && NumberList::plainCode(segment + QStringLiteral("0000"), base)) {
            for (int i = 0; i < 10000; ++i)
                numbers.appendCode(base + NumberList::Code(i));
        } else {
            for (int i = 0; i < 10000; ++i)
                numbers.append(segment + QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0')));
        }
    }
    return numbers;
}

QStringList segmentsOfPlan(const QStringList& segments, Plan plan)
{
    QStringList kept;
    for (const QString& segment : segments) {
        // A segment is kept when its first number is valid under the plan; its other numbers are
        // not checked.
        if (NumberPatterns::isValidNumber(segment + QStringLiteral("0000"), plan))
            kept.append(segment);
    }
    return kept;
}

} // namespace ImportOps
