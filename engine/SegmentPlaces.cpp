#include "SegmentPlaces.h"

#include <algorithm>

#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QVariant>

#include "ExportOps.h"
#include "Gbk.h"
#include "SegmentDatabase.h"

namespace {

// Up to this many segments are looked up one by one; beyond it one read of the whole table
// costs less (about three hundred thousand rows).
constexpr size_t maxSingleLookups = 4096;

class Names
{
public:
    explicit Names(QStringList& names) : m_names(names) {}

    // The index of a usable name, or -1.
    qint32 id(const QString& raw)
    {
        auto it = m_raw.find(raw);
        if (it != m_raw.end())
            return it.value();
        const QString name = Gbk::decode(Gbk::encode(raw));
        qint32 id = -1;
        if (ExportOps::usableAreaName(name)) {
            const auto known = m_index.find(name);
            if (known != m_index.end()) {
                id = known.value();
            } else {
                id = qint32(m_names.size());
                m_names.append(name);
                m_index.insert(name, id);
            }
        }
        m_raw.insert(raw, id);
        return id;
    }

private:
    QStringList& m_names;
    QHash<QString, qint32> m_raw;
    QHash<QString, qint32> m_index;
};

bool segmentOf(const QString& text, quint32& segment)
{
    if (text.size() != 7)
        return false;
    quint32 value = 0;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        value = value * 10 + quint32(c.unicode() - '0');
    }
    segment = value;
    return true;
}

bool failed(const QSqlQuery& query, QString& reason)
{
    reason = query.lastError().text();
    if (reason.trimmed().isEmpty())
        reason = QStringLiteral("query failed");
    return false;
}

bool readPlaces(const QString& connection, const std::vector<quint32>& segments,
                ListStats::Places& places, QString& reason)
{
    places.province.assign(segments.size(), -1);
    places.city.assign(segments.size(), -1);
    Names names(places.names);
    QSqlQuery query(QSqlDatabase::database(connection, false));
    query.setForwardOnly(true);
    if (segments.size() <= maxSingleLookups) {
        if (!query.prepare(QStringLiteral("select province, city from smssegment where num=:num")))
            return failed(query, reason);
        for (size_t i = 0; i < segments.size(); ++i) {
            query.bindValue(QStringLiteral(":num"), QString::number(segments[i]));
            if (!query.exec())
                return failed(query, reason);
            // Every row replaces the place, so the last one wins.
            while (query.next()) {
                places.province[i] = names.id(query.value(0).toString());
                places.city[i] = names.id(query.value(1).toString());
            }
            if (query.lastError().isValid())
                return failed(query, reason);
        }
        return true;
    }
    if (!query.exec(QStringLiteral("select num, province, city from smssegment")))
        return failed(query, reason);
    while (query.next()) {
        quint32 segment;
        if (!segmentOf(query.value(0).toString(), segment))
            continue;
        const auto it = std::lower_bound(segments.begin(), segments.end(), segment);
        if (it == segments.end() || *it != segment)
            continue;
        const size_t i = size_t(it - segments.begin());
        places.province[i] = names.id(query.value(1).toString());
        places.city[i] = names.id(query.value(2).toString());
    }
    // A statement cut off by its bound ends like the end of its rows: only the error tells.
    if (query.lastError().isValid())
        return failed(query, reason);
    return true;
}

} // namespace

namespace SegmentPlaces {

bool read(const QString& database, const std::vector<quint32>& segments, ListStats::Places& places,
          QString& reason)
{
    if (database.isEmpty()) {
        reason = QStringLiteral("no database named");
        return false;
    }
    // A connection of this thread's own: another may hold the path's name.
    const QString connection =
        database + QStringLiteral("#stats-%1").arg(quintptr(QThread::currentThreadId()));
    if (!SegmentDatabase::open(database, QString(), QString(), connection, &reason))
        return false;
    const bool ok = readPlaces(connection, segments, places, reason);
    SegmentDatabase::close(connection);
    return ok;
}

ListStats::PlaceLookup lookup(const QString& database)
{
    return [database](const std::vector<quint32>& segments, ListStats::Places& places,
                      QString& error) { return read(database, segments, places, error); };
}

} // namespace SegmentPlaces
