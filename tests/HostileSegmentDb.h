/*
 * Builds SQLite segment databases for tests, each in the file a test names. make() maps a kind
 * name either to statements run through build() or to raw bytes written straight to the file. It
 * returns empty text on success, otherwise the reason the file could not be made. Most kinds start
 * from goodTable(), the valid smssegment table with two rows and two plain column indexes, and add
 * one thing a checker must refuse. The damaged kinds first build a large good table and then cut
 * or overwrite the file. make() also accepts "good", which hostileKinds() leaves out.
 */
#pragma once

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QUuid>

#include "SegmentDatabase.h"

// Segment databases a download could deliver, good and hostile, built in a test's own folder.
namespace HostileSegmentDb {

// Every kind of file verifyFile must refuse.
inline QStringList hostileKinds()
{
    // Tests build their rows from this list in this order; "good" is deliberately absent.
    return {QStringLiteral("recursive-view"),
            QStringLiteral("trigger"),
            QStringLiteral("virtual-table"),
            QStringLiteral("expression-index"),
            QStringLiteral("partial-index"),
            QStringLiteral("generated-column"),
            QStringLiteral("extra-table"),
            QStringLiteral("no-table"),
            QStringLiteral("random-bytes"),
            QStringLiteral("truncated"),
            QStringLiteral("scrambled-pages"),
            QStringLiteral("oversized"),
            QStringLiteral("wal"),
            QStringLiteral("empty-file"),
            QStringLiteral("missing")};
}

// Runs statements on a writable connection to path; false (with the error in error) when one
// fails, e.g. a module SQLite was built without.
inline bool build(const QString& path, const QStringList& statements, QString* error = nullptr)
{
    // A new connection name on every call, so a repeated build never meets a connection name that
    // is still registered.
    const QString name = QStringLiteral("hostile-fixture-") + QUuid::createUuid().toString();
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        // A failed open leaves ok false, so the loop runs no statement and error stays untouched.
        ok = db.open();
        QSqlQuery q(db);
        for (const QString& statement : statements) {
            if (!ok)
                break;
            // Statements run in order, and the first failure ends the loop on the next pass with
            // its message left in error; an empty list returns just the result of the open.
            ok = q.exec(statement);
            if (!ok && error)
                *error = q.lastError().text();
        }
        db.close();
    }
    // This runs after the inner block has destroyed db and q, so nothing still refers to the
    // connection being removed.
    QSqlDatabase::removeDatabase(name);
    return ok;
}

inline QStringList goodTable(int extraRows = 0)
{
    // num is kept as text so segments compare as strings; the two indexes are on plain columns
    // only.
    QStringList s = {QStringLiteral("CREATE TABLE smssegment (num TEXT, cardtype TEXT, city TEXT, "
                                    "province TEXT)"),
                     QStringLiteral("INSERT INTO smssegment VALUES "
                                    "('1380013', '', '北京', '北京'), ('1390000', '', '广州', "
                                    "'广东')"),
                     QStringLiteral("CREATE INDEX smssegment_num ON smssegment (num)"),
                     QStringLiteral("CREATE INDEX smssegment_city ON smssegment (city)")};
    // The counter runs from 0 while x + 1 < extraRows, so exactly extraRows rows are added. For
    // 5000, x runs from 0 to 4999, giving num 1500000 to 1504999, city 城市0 to 城市299 repeating, and
    // province 省0 to 省29 repeating.
    if (extraRows > 0)
        s << QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 0 UNION ALL SELECT x + 1 FROM c "
                            "WHERE x + 1 < %1) INSERT INTO smssegment SELECT "
                            "printf('15%05d', x), 'card', printf('城市%d', x % 300), "
                            "printf('省%d', x % 30) FROM c")
                 .arg(extraRows);
    return s;
}

// A good database: two rows, 1380013 in 北京/北京 and 1390000 in 广州/广东, plain indexes.
inline bool makeGood(const QString& path)
{
    // Any SQL error text is dropped here; only success or failure is returned.
    return build(path, goodTable());
}

// Writes the database of the given kind to path. Empty text when built; otherwise why not (a
// test skips the row when SQLite lacks the module, e.g. fts5).
inline QString make(const QString& kind, const QString& path)
{
    QString error;
    // Replaces whatever is at path with content. A failed open or a short write sets error;
    // nothing else is checked.
    const auto bytes = [&](const QByteArray& content) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            error = QStringLiteral("cannot write ") + path;
    };
    if (kind == QLatin1String("good")) {
        // build() reports SQL failures through error. For "good" that is the only way the result
        // can be non-empty.
        build(path, goodTable(), &error);
    } else if (kind == QLatin1String("recursive-view")) {
        // What the issue found: every query of "smssegment" runs an endless recursion.
        build(path,
              {QStringLiteral("CREATE VIEW smssegment AS WITH RECURSIVE c(x) AS (SELECT 1 UNION "
                              "ALL SELECT x + 1 FROM c) SELECT printf('%07d', x) AS num, '' AS "
                              "cardtype, 'c' || x AS city, 'p' || x AS province FROM c")},
              &error);
    } else if (kind == QLatin1String("trigger")) {
        // The trigger is created after the inserts, so it never fires while the file is being
        // built. Its body inserts the whole table into itself again.
        build(path,
              goodTable() << QStringLiteral("CREATE TRIGGER grow AFTER INSERT ON smssegment "
                                            "BEGIN INSERT INTO smssegment SELECT * FROM "
                                            "smssegment; END"),
              &error);
    } else if (kind == QLatin1String("virtual-table")) {
        // On a SQLite built without fts5, build fails with a "no such module" message, which the
        // CLI test turns into a skip.
        build(path,
              {QStringLiteral("CREATE VIRTUAL TABLE smssegment USING fts5(num, cardtype, city, "
                              "province)"),
               QStringLiteral("INSERT INTO smssegment VALUES ('1380013', '', '北京', '北京')")},
              &error);
    } else if (kind == QLatin1String("expression-index")) {
        // An index on an expression of num rather than on a plain column.
        build(path,
              goodTable() << QStringLiteral(
                  "CREATE INDEX smssegment_head ON smssegment (substr(num, 1, 3))"),
              &error);
    } else if (kind == QLatin1String("partial-index")) {
        // An index limited by a WHERE clause.
        build(path,
              goodTable() << QStringLiteral(
                  "CREATE INDEX smssegment_some ON smssegment (num) WHERE city <> ''"),
              &error);
    } else if (kind == QLatin1String("generated-column")) {
        // province is computed from city, so the INSERT names only the three stored columns.
        build(path,
              {QStringLiteral("CREATE TABLE smssegment (num TEXT, cardtype TEXT, city TEXT, "
                              "province TEXT AS (city || city))"),
               QStringLiteral("INSERT INTO smssegment (num, cardtype, city) VALUES ('1380013', "
                              "'', '北京')")},
              &error);
    } else if (kind == QLatin1String("extra-table")) {
        // A valid smssegment next to a second, unrelated table.
        build(path, goodTable() << QStringLiteral("CREATE TABLE other (x)"), &error);
    } else if (kind == QLatin1String("no-table")) {
        // A table exists, but none is named smssegment.
        build(path, {QStringLiteral("CREATE TABLE smsinfo (key TEXT, value TEXT)")}, &error);
    } else if (kind == QLatin1String("random-bytes")) {
        QByteArray content(64 * 1024, '\0');
        // A 32-bit xorshift generator from a fixed seed, so the 64 KiB are the same on every run.
        quint32 x = 2463534242u;
        for (char& c : content) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            c = char(x);
        }
        bytes(content);
    } else if (kind == QLatin1String("truncated") || kind == QLatin1String("scrambled-pages")) {
        // A real database with enough rows to span many pages, then damaged.
        if (build(path, goodTable(5000), &error)) {
            // The file is reopened only after build() has closed and removed its connection, so no
            // SQLite handle is open while the file is damaged.
            QFile file(path);
            if (!file.open(QIODevice::ReadWrite)) {
                error = QStringLiteral("cannot reopen ") + path;
            } else if (kind == QLatin1String("truncated")) {
                // Halving the size keeps the header and the early pages and cuts the table off
                // partway.
                file.resize(file.size() / 2);
            } else {
                // Keep the header and the schema page; garble every later page's start.
                for (qint64 at = 4096 * 2; at < file.size(); at += 4096) {
                    // Offsets step by 4096, SQLite's default page size, starting at the third
                    // page. The start of each later page gets 64 bytes of 0x5a.
                    file.seek(at);
                    file.write(QByteArray(64, char(0x5a)));
                }
            }
        }
    } else if (kind == QLatin1String("oversized")) {
        // A good database made sparse-large: cheap on disk, past the size cap.
        if (build(path, goodTable(), &error)) {
            QFile file(path);
            // QFile::resize works by file name when the file is not open. maxFileSize + 1 is the
            // smallest size over the cap.
            if (!file.resize(SegmentDatabase::maxFileSize + 1))
                error = QStringLiteral("cannot resize ") + path;
        }
    } else if (kind == QLatin1String("wal")) {
        build(path, QStringList{QStringLiteral("PRAGMA journal_mode=WAL")} << goodTable(), &error);
    } else if (kind == QLatin1String("empty-file")) {
        // A file that exists but holds no bytes at all.
        bytes(QByteArray());
    } else if (kind == QLatin1String("missing")) {
        // Any file at path is removed, and a failed removal is not reported.
        QFile::remove(path);
    } else {
        // An unknown kind makes no file and returns non-empty text, so a misspelt kind cannot pass
        // as built.
        error = QStringLiteral("unknown kind ") + kind;
    }
    return error;
}

} // namespace HostileSegmentDb
