#include "SegmentDatabase.h"
#include "InstallPaths.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>
#include <QVector>

#include <sqlite3.h>

#include "Gbk.h"

namespace SegmentDatabase {

namespace {

// What a row's text becomes after the trip through the 8-bit code page.
QString throughGbk(const QString& text)
{
    return Gbk::decode(Gbk::encode(text));
}

// The budget of the statement running on a connection: SQLite's progress handler counts its
// steps and watches the clock; the statement trace starts both afresh when a statement begins.
// Owned by the connection's handle and freed when SQLite closes it.
struct StatementBudget
{
    static constexpr int stepsPerTick = 1000;
    qint64 ticks = 0;
    QElapsedTimer clock;

    static int onProgress(void* context)
    {
        auto* budget = static_cast<StatementBudget*>(context);
        ++budget->ticks;
        return budget->ticks > maxStatementSteps / stepsPerTick ||
               budget->clock.hasExpired(maxStatementMillis);
    }

    static int onTrace(unsigned event, void* context, void* p, void* x)
    {
        auto* budget = static_cast<StatementBudget*>(context);
        if (event == SQLITE_TRACE_CLOSE) {
            // Nothing may call into the budget once it is gone.
            sqlite3_progress_handler(static_cast<sqlite3*>(p), 0, nullptr, nullptr);
            delete budget;
        } else if (event == SQLITE_TRACE_STMT) {
            // A trigger's sub-program reports itself as a comment; it belongs to the statement
            // that fired it and gets no budget of its own.
            const char* text = static_cast<const char*>(x);
            if (!text || qstrncmp(text, "--", 2) != 0) {
                budget->ticks = 0;
                budget->clock.start();
            }
        }
        return 0;
    }
};

// A row of the real table is a few dozen bytes; a value this long only makes memory grow.
constexpr int maxValueLength = 64 * 1024;

// Size and header, before SQLite reads anything: a rollback-journal SQLite 3 file (a WAL file
// would let a "-wal" beside it change what was checked).
bool checkFile(const QString& path, QString* reason)
{
    const QFileInfo info(path);
    if (!info.exists()) {
        *reason = QStringLiteral("file not found");
        return false;
    }
    if (!info.isFile()) {
        *reason = QStringLiteral("not a regular file");
        return false;
    }
    if (info.size() > maxFileSize) {
        *reason = QStringLiteral("file too large (%1 bytes, at most %2)")
                      .arg(info.size())
                      .arg(maxFileSize);
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *reason = QStringLiteral("cannot read the file");
        return false;
    }
    const QByteArray header = file.read(100);
    if (header.size() < 100 || !header.startsWith(QByteArray("SQLite format 3\0", 16))) {
        *reason = QStringLiteral("not an SQLite database");
        return false;
    }
    if (header.at(18) != 1 || header.at(19) != 1) {
        *reason = QStringLiteral("not a rollback-journal database (WAL or unknown format)");
        return false;
    }
    return true;
}

// Puts the bounds on a freshly opened connection: the step budget on every statement, a cap on
// value length, no functions or virtual tables of the schema running with our trust.
bool bound(QSqlDatabase& db, QString* reason)
{
    const QVariant handle = db.driver()->handle();
    sqlite3* h = nullptr;
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
        h = *static_cast<sqlite3* const*>(handle.constData());
    if (!h) {
        *reason = QStringLiteral("no SQLite handle");
        return false;
    }
    auto* budget = new StatementBudget;
    budget->clock.start();
    if (sqlite3_trace_v2(h, SQLITE_TRACE_STMT | SQLITE_TRACE_CLOSE, StatementBudget::onTrace,
                         budget) != SQLITE_OK) {
        delete budget;
        *reason = QStringLiteral("cannot bound the statements");
        return false;
    }
    sqlite3_progress_handler(h, StatementBudget::stepsPerTick, StatementBudget::onProgress, budget);
    sqlite3_limit(h, SQLITE_LIMIT_LENGTH, maxValueLength);
    sqlite3_db_config(h, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(h, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    QSqlQuery pragma(db);
    if (!pragma.exec(QStringLiteral("PRAGMA trusted_schema=OFF"))) {
        *reason = QStringLiteral("cannot turn off trusted_schema");
        return false;
    }
    return true;
}

// A name from the file as a quoted SQL identifier.
QString quoted(QString name)
{
    return QLatin1Char('"') + name.replace(QLatin1Char('"'), QLatin1String("\"\"")) +
           QLatin1Char('"');
}

QString failure(const QSqlQuery& query)
{
    // SQLITE_INTERRUPT: the progress handler stopped it.
    if (query.lastError().nativeErrorCode() == QLatin1String("9"))
        return QStringLiteral("query stopped: over its step or time budget");
    const QString text = query.lastError().databaseText();
    return text.isEmpty() ? QStringLiteral("query failed") : text.simplified();
}

// A table we read: stored in the file, no generated columns (those are expressions run on read).
bool checkTable(QSqlDatabase& db, const QString& table, QString* reason)
{
    QSqlQuery columns(db);
    if (!columns.exec(QStringLiteral("PRAGMA table_xinfo(%1)").arg(quoted(table)))) {
        *reason = failure(columns);
        return false;
    }
    QSet<QString> names;
    while (columns.next()) {
        names.insert(columns.value(1).toString().toLower());
        if (columns.value(6).toInt() != 0) {
            *reason = QStringLiteral("table %1 has a generated column %2")
                          .arg(table, columns.value(1).toString());
            return false;
        }
    }
    if (table == QLatin1String("smssegment")) {
        for (const char* column : {"num", "city", "province"}) {
            if (!names.contains(QLatin1String(column))) {
                *reason = QStringLiteral("table smssegment has no column %1").arg(column);
                return false;
            }
        }
    }
    return true;
}

// An index over plain columns of the whole table: no expression (cid -2) and no WHERE clause.
bool checkIndex(QSqlDatabase& db, const QString& table, const QString& index, QString* reason)
{
    QSqlQuery list(db);
    if (!list.exec(QStringLiteral("PRAGMA index_list(%1)").arg(quoted(table)))) {
        *reason = failure(list);
        return false;
    }
    while (list.next()) {
        if (list.value(1).toString() == index && list.value(4).toInt() != 0) {
            *reason = QStringLiteral("index %1 is partial").arg(index);
            return false;
        }
    }
    QSqlQuery keys(db);
    if (!keys.exec(QStringLiteral("PRAGMA index_xinfo(%1)").arg(quoted(index)))) {
        *reason = failure(keys);
        return false;
    }
    while (keys.next()) {
        if (keys.value(1).toInt() == -2) {
            *reason = QStringLiteral("index %1 has an expression").arg(index);
            return false;
        }
    }
    return true;
}

// Only the segment table (and the metadata table smsinfo) with plain indexes on them: a view,
// trigger or virtual table could run anything when we query.
bool checkSchema(QSqlDatabase& db, QString* reason)
{
    const QSet<QString> tables = {QStringLiteral("smssegment"), QStringLiteral("smsinfo")};
    QSqlQuery master(db);
    if (!master.exec(QStringLiteral("select type, name, tbl_name, rootpage from sqlite_master"))) {
        *reason = failure(master);
        return false;
    }
    struct Entry
    {
        QString type, name, table;
        qint64 rootpage;
    };
    QVector<Entry> entries;
    while (master.next())
        entries.append({master.value(0).toString(), master.value(1).toString(),
                        master.value(2).toString(), master.value(3).toLongLong()});
    if (master.lastError().isValid()) {
        *reason = failure(master);
        return false;
    }
    bool segmentTable = false;
    for (const Entry& e : qAsConst(entries)) {
        if (e.type == QLatin1String("table") && e.rootpage <= 0) {
            *reason = QStringLiteral("virtual table %1").arg(e.name);
            return false;
        }
        if (e.type == QLatin1String("table") && tables.contains(e.name)) {
            segmentTable = segmentTable || e.name == QLatin1String("smssegment");
            continue;
        }
        if (e.type == QLatin1String("index") && tables.contains(e.table) && e.rootpage > 0)
            continue;
        *reason = QStringLiteral("unexpected %1 %2").arg(e.type, e.name);
        return false;
    }
    if (!segmentTable) {
        *reason = QStringLiteral("no table smssegment");
        return false;
    }
    for (const Entry& e : qAsConst(entries)) {
        if (e.type == QLatin1String("table") ? !checkTable(db, e.name, reason)
                                             : !checkIndex(db, e.table, e.name, reason))
            return false;
    }
    return true;
}

bool quickCheck(QSqlDatabase& db, QString* reason)
{
    QSqlQuery check(db);
    if (!check.exec(QStringLiteral("PRAGMA quick_check"))) {
        *reason = failure(check);
        return false;
    }
    const QString first = check.next() ? check.value(0).toString() : QString();
    if (first != QLatin1String("ok")) {
        *reason = QStringLiteral("quick_check: ") +
                  (first.isEmpty() ? failure(check) : first.simplified().left(120));
        return false;
    }
    return true;
}

// A query fails when it did not run or stopped between rows (the budget ran out, the file broke).
void report(const QSqlQuery& query, bool ran, bool* ok, QString* reason)
{
    const bool whole = ran && !query.lastError().isValid();
    if (ok)
        *ok = whole;
    if (!whole && reason)
        *reason = failure(query);
}

} // namespace

bool verifyFile(const QString& path, QString* reason)
{
    const QString connection = QStringLiteral("SegmentDatabase.verify.") +
                               QUuid::createUuid().toString(QUuid::WithoutBraces);
    const bool ok = open(path, QString(), QString(), connection, reason);
    if (ok)
        close(connection);
    return ok;
}

QString databasePath()
{
    return InstallPaths::readable(QStringLiteral("sms.db"));
}

QString outlinePath()
{
    return InstallPaths::readable(QStringLiteral("sms.dat"));
}

bool open(const QString& path, const QString& userName, const QString& password,
          const QString& connection, QString* reason)
{
    QString why;
    const QString name = connection.isEmpty() ? path : connection;
    {
        QSqlDatabase db = QSqlDatabase::contains(name)
                              ? QSqlDatabase::database(name, false)
                              : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        if (db.isOpen())
            db.close();
        db.setDatabaseName(path);
        db.setUserName(userName);
        db.setPassword(password);
        // Read-only never creates the file; SQLite would otherwise make an empty database.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        bool ok = checkFile(path, &why);
        if (ok && !db.open()) {
            why = db.lastError().databaseText().simplified();
            if (why.isEmpty())
                why = QStringLiteral("cannot open the database");
            ok = false;
        }
        // SQLite reads the file lazily: a file that is not a database fails only at the first
        // statement, which already runs under the bounds.
        ok = ok && bound(db, &why) && checkSchema(db, &why) && quickCheck(db, &why);
        if (ok)
            return true;
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    if (reason)
        *reason = why;
    return false;
}

void close(const QString& connection)
{
    {
        QSqlDatabase db = QSqlDatabase::database(connection, false);
        if (db.isValid())
            db.close();
    }
    QSqlDatabase::removeDatabase(connection);
}

QStringList segmentsOfCity(const QString& connection, const QString& city, bool* ok,
                           QString* reason)
{
    QStringList out;
    QSqlQuery query(QSqlDatabase::database(connection, false));
    query.prepare(QStringLiteral("select num from smssegment where city=:city"));
    query.bindValue(QStringLiteral(":city"), city);
    const bool ran = query.exec();
    while (ran && query.next())
        out.append(throughGbk(query.value(0).toString()));
    report(query, ran, ok, reason);
    return out;
}

QHash<QString, QString> areas(const QString& connection, bool province, bool* ok, QString* reason)
{
    QHash<QString, QString> out;
    QSqlQuery query(QSqlDatabase::database(connection, false));
    query.setForwardOnly(true);
    const bool ran = query.exec(province ? QStringLiteral("select num, province from smssegment")
                                         : QStringLiteral("select num, city from smssegment"));
    while (ran && query.next())
        out.insert(query.value(0).toString(), throughGbk(query.value(1).toString()));
    report(query, ran, ok, reason);
    return out;
}

QStringList segments(const QString& connection, const QString& province, const QString& city,
                     bool* ok, QString* reason)
{
    QStringList out;
    QSqlQuery query(QSqlDatabase::database(connection, false));
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("select distinct num from smssegment where "
                                 "(:province = '' or province = :province) and "
                                 "(:city = '' or city = :city) order by num"));
    query.bindValue(QStringLiteral(":province"), province);
    query.bindValue(QStringLiteral(":city"), city);
    const bool ran = query.exec();
    while (ran && query.next())
        out.append(query.value(0).toString());
    report(query, ran, ok, reason);
    return out;
}

namespace {

// A value of the file's shown to a person: one line of printable text, not too long.
QString printable(const QString& value)
{
    constexpr int maxShown = 200;
    QString out;
    for (const QChar c : value.left(maxShown))
        out += c.isPrint() && !(c.isSpace() && c != QLatin1Char(' ')) ? c : QLatin1Char(' ');
    return out.trimmed();
}

} // namespace

Info info(const QString& connection, bool* ok, QString* reason)
{
    Info out;
    const QSqlDatabase db = QSqlDatabase::database(connection, false);
    QSqlQuery query(db);
    query.setForwardOnly(true);
    bool ran = query.exec(
        QStringLiteral("select count(*) from sqlite_master where type='table' and name='smsinfo'"));
    const bool haveTable = ran && query.next() && query.value(0).toInt() > 0;
    if (ran && haveTable) {
        ran = query.exec(QStringLiteral("select key, value from smsinfo where key <> 'outline'"));
        while (ran && query.next()) {
            const QString key = query.value(0).toString();
            const QString value = printable(query.value(1).toString());
            if (key == QLatin1String("source"))
                out.source = value;
            else if (key == QLatin1String("date"))
                out.date = value;
            else if (key == QLatin1String("tool"))
                out.tool = value;
            else if (key == QLatin1String("segments"))
                out.segments = value.toLongLong();
        }
        out.known = !out.source.isEmpty();
    }
    // An old file, or one whose count is missing: count what is there.
    if (ran && !query.lastError().isValid() && out.segments < 0) {
        ran = query.exec(QStringLiteral("select count(distinct num) from smssegment"));
        if (ran && query.next())
            out.segments = query.value(0).toLongLong();
    }
    report(query, ran, ok, reason);
    return out;
}

QByteArray outline(const QString& connection)
{
    QSqlQuery query(QSqlDatabase::database(connection, false));
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("select count(*) from sqlite_master where type='table' and "
                                   "name='smsinfo'")) ||
        !query.next() || query.value(0).toInt() == 0)
        return QByteArray();
    if (!query.exec(QStringLiteral("select value from smsinfo where key='outline'")) ||
        !query.next())
        return QByteArray();
    return Gbk::encode(query.value(0).toString());
}

} // namespace SegmentDatabase
