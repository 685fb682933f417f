#include "SegmentPlaces.h"

#include <algorithm>

#include <sqlite3.h>

#include <QHash>
#include <QSqlDatabase>
#include <QSqlDriver>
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

bool failed(const QSqlQuery& query, QString& reason)
{
    reason = query.lastError().text();
    if (reason.trimmed().isEmpty())
        reason = QStringLiteral("query failed");
    return false;
}

// The whole table in one statement, straight from SQLite: a third of a million rows read
// through QSqlQuery cost more than the rest of the figures of ten million numbers.
bool scanTable(const QString& connection, const std::vector<quint32>& segments,
               ListStats::Places& places, Names& names, QString& reason)
{
    const QVariant handle = QSqlDatabase::database(connection, false).driver()->handle();
    sqlite3* db = handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0
                      ? *static_cast<sqlite3* const*>(handle.constData())
                      : nullptr;
    if (!db) {
        reason = QStringLiteral("not an SQLite connection");
        return false;
    }
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "select num, province, city from smssegment", -1, &statement,
                           nullptr) != SQLITE_OK) {
        reason = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_finalize(statement);
        return false;
    }
    // Raw names to their ids; most rows repeat a name seen before.
    QHash<QByteArray, qint32> ids;
    const auto idOf = [&](int column) {
        const char* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
        const int size = sqlite3_column_bytes(statement, column);
        const QByteArray key = QByteArray::fromRawData(text ? text : "", size);
        const auto it = ids.constFind(key);
        if (it != ids.constEnd())
            return it.value();
        const qint32 id = names.id(QString::fromUtf8(key));
        ids.insert(QByteArray(key.constData(), key.size()), id);
        return id;
    };
    int status;
    while ((status = sqlite3_step(statement)) == SQLITE_ROW) {
        const char* num = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        if (!num || sqlite3_column_bytes(statement, 0) != 7)
            continue;
        quint32 segment = 0;
        bool digits = true;
        for (int i = 0; i < 7; ++i) {
            digits = digits && num[i] >= '0' && num[i] <= '9';
            segment = segment * 10 + quint32(num[i] - '0');
        }
        if (!digits)
            continue;
        const auto it = std::lower_bound(segments.begin(), segments.end(), segment);
        if (it == segments.end() || *it != segment)
            continue;
        // Every row replaces the place, so the last one wins.
        const size_t i = size_t(it - segments.begin());
        places.province[i] = idOf(1);
        places.city[i] = idOf(2);
    }
    // A statement cut off by its bound ends with an error, never as the end of its rows.
    const bool whole = status == SQLITE_DONE;
    if (!whole)
        reason = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(statement);
    return whole;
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
    query.finish();
    return scanTable(connection, segments, places, names, reason);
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
