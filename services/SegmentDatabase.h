#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// The segment database "sms.db" (table smssegment: num, cardtype, city, province) and the
// region outline "sms.dat", both beside the program. The database is only ever read: it is
// opened read-only and never created, so a missing file stays missing (and is downloaded at the
// next start) instead of becoming an empty database that counts as present.
namespace SegmentDatabase {

// The application's folder + "/sms.db" and + "/sms.dat".
QString databasePath();
QString outlinePath();

// Opens path as the SQLite connection named connection (path itself when empty), replacing an
// earlier connection of that name. False, with the connection removed, when the file is missing,
// unreadable or not a database. A connection is used only by the thread that opened it.
bool open(const QString& path, const QString& userName, const QString& password,
          const QString& connection = QString());

// Closes the connection and removes it from Qt's registry.
void close(const QString& connection);

// "select num from smssegment where city=:city", in row order. Every value passes through GBK
// and back, so a character GBK lacks arrives as "?". ok is false when the query fails.
QStringList segmentsOfCity(const QString& connection, const QString& city, bool* ok = nullptr);

// The province (or city) of every segment, read in one pass in row order, so for a segment with
// several rows the last row wins, as a query per number would give. ok is false when the query
// fails.
QHash<QString, QString> areas(const QString& connection, bool province, bool* ok = nullptr);

// Segments in ascending order, narrowed to a province and/or a city when they are not empty.
QStringList segments(const QString& connection, const QString& province, const QString& city,
                     bool* ok = nullptr);

} // namespace SegmentDatabase
