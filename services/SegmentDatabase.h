#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// The segment database "sms.db" (table smssegment: num, cardtype, city, province) and the
// region outline "sms.dat", both beside the program. The database is only ever read: it is
// opened read-only and never created, so a missing file stays missing (and is downloaded at the
// next start) instead of becoming an empty database that counts as present.
//
// The file may come from the network, so it is checked before any query runs: its size, its
// header, a schema of plain tables and indexes only (a view, trigger, virtual table or an index
// over expressions could run code of the file's choosing), SQLite's quick check; and every
// statement on a connection opened here is cut off after a bounded number of steps.
namespace SegmentDatabase {

// Larger files are refused unread (the real database is about 24 MB).
constexpr qint64 maxFileSize = 256 * 1024 * 1024;
// The virtual machine steps one statement may take before SQLite interrupts it: about three times
// what reading every row of a database at the size cap needs.
constexpr int maxStatementSteps = 250 * 1000 * 1000;
// And the time one statement may take, for steps that are slow one by one.
constexpr int maxStatementMillis = 30 * 1000;

// True when path is a segment database we accept; otherwise false with a one-line reason.
// Uses a connection of its own, so any thread may call it.
bool verifyFile(const QString& path, QString* reason = nullptr);

// The application's folder + "/sms.db" and + "/sms.dat".
QString databasePath();
QString outlinePath();

// Opens path as the SQLite connection named connection (path itself when empty), replacing an
// earlier connection of that name. False, with the connection removed and the reason in reason,
// when the file is missing, unreadable, not a database or fails the checks of verifyFile. A
// connection is used only by the thread that opened it.
bool open(const QString& path, const QString& userName, const QString& password,
          const QString& connection = QString(), QString* reason = nullptr);

// Closes the connection and removes it from Qt's registry.
void close(const QString& connection);

// "select num from smssegment where city=:city", in row order. Every value passes through GBK
// and back, so a character GBK lacks arrives as "?". ok is false when the query fails.
// ok is false when the query fails, with why in reason (for all the queries below).
QStringList segmentsOfCity(const QString& connection, const QString& city, bool* ok = nullptr,
                           QString* reason = nullptr);

// The province (or city) of every segment, read in one pass in row order, so for a segment with
// several rows the last row wins, as a query per number would give. ok is false when the query
// fails.
QHash<QString, QString> areas(const QString& connection, bool province, bool* ok = nullptr,
                              QString* reason = nullptr);

// Segments in ascending order, narrowed to a province and/or a city when they are not empty.
QStringList segments(const QString& connection, const QString& province, const QString& city,
                     bool* ok = nullptr, QString* reason = nullptr);

// What the data is, from the metadata table smsinfo the build writes. An older file has no such
// table: known is false and the segments are counted. Values are cut to one printable line.
struct Info
{
    bool known = false;
    QString source;
    QString date;
    QString tool;
    qint64 segments = -1;
};
Info info(const QString& connection, bool* ok = nullptr, QString* reason = nullptr);

// The region outline the database carries in smsinfo (key "outline"), as the bytes of
// "sms.dat" (GBK, CR LF): the one that names its cities as it does. Empty when it has none, or
// it cannot be read.
QByteArray outline(const QString& connection);

} // namespace SegmentDatabase
