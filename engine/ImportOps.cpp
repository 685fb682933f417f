#include "ImportOps.h"

#include <QDebug>
#include <QElapsedTimer>

#include "NumberPatterns.h"

namespace ImportOps {

NumberList extractNumbers(const QString& text)
{
    QElapsedTimer timer;
    timer.start();
    NumberList found;
    int pos = NumberPatterns::indexOfNumber(text, 0);
    qDebug("importNum bPickup1: %d ms", int(timer.elapsed()));
    while (pos != -1) {
        found.append(text.mid(pos, 11));
        pos = NumberPatterns::indexOfNumber(text, pos + 11);
    }
    qDebug("importNum bPickup2: %d ms", int(timer.elapsed()));
    return found;
}

NumberList importWholeLines(const QString& text)
{
    QElapsedTimer timer;
    timer.start();
    // Walk the CR LF separated parts in place: only valid numbers become strings.
    const QString separator = QStringLiteral("\r\n");
    qDebug("Time elapsed1: %d ms", int(timer.elapsed()));
    NumberList found;
    const int n = text.size();
    int start = 0;
    while (start <= n) {
        int end = text.indexOf(separator, start);
        if (end == -1)
            end = n;
        const int length = end - start;
        if (length == 11 && NumberPatterns::isValidNumber(QStringView(text).mid(start, 11)))
            found.append(text.mid(start, 11));
        start = end + separator.size();
    }
    qDebug("Time elapsed2: %d ms", int(timer.elapsed()));
    return found;
}

NumberList importNumbers(const QString& text, const QString& bPickup)
{
    if (bPickup == QLatin1String("false"))
        return importWholeLines(text);
    return extractNumbers(text);
}

} // namespace ImportOps
