#include "SegmentDatabase.h"
#include "InstallPaths.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

#include "Gbk.h"

namespace SegmentDatabase {

namespace {

// What a row's text becomes after the trip through the 8-bit code page.
QString throughGbk(const QString& text)
{
    return Gbk::decode(Gbk::encode(text));
}

} // namespace

QString databasePath()
{
    return InstallPaths::readable(QStringLiteral("sms.db"));
}

QString outlinePath()
{
    return InstallPaths::readable(QStringLiteral("sms.dat"));
}

bool open(const QString& path, const QString& userName, const QString& password,
          const QString& connection)
{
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
        bool ok = QFileInfo(path).isFile() && db.open();
        // SQLite reads the file lazily: a file that is not a database fails only at the first
        // statement.
        if (ok) {
            QSqlQuery probe(db);
            ok = probe.exec(QStringLiteral("select count(*) from sqlite_master"));
        }
        if (ok)
            return true;
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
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

QStringList segmentsOfCity(const QString& connection, const QString& city, bool* ok)
{
    QStringList out;
    QSqlQuery query(QSqlDatabase::database(connection, false));
    query.prepare(QStringLiteral("select num from smssegment where city=:city"));
    query.bindValue(QStringLiteral(":city"), city);
    const bool ran = query.exec();
    if (ok)
        *ok = ran;
    while (ran && query.next())
        out.append(throughGbk(query.value(0).toString()));
    return out;
}

QHash<QString, QString> areas(const QString& connection, bool province, bool* ok)
{
    QHash<QString, QString> out;
    QSqlQuery query(QSqlDatabase::database(connection, false));
    query.setForwardOnly(true);
    const bool ran = query.exec(province ? QStringLiteral("select num, province from smssegment")
                                         : QStringLiteral("select num, city from smssegment"));
    if (ok)
        *ok = ran;
    while (ran && query.next())
        out.insert(query.value(0).toString(), throughGbk(query.value(1).toString()));
    return out;
}

QStringList segments(const QString& connection, const QString& province, const QString& city,
                     bool* ok)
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
    if (ok)
        *ok = ran;
    while (ran && query.next())
        out.append(query.value(0).toString());
    return out;
}

} // namespace SegmentDatabase
