#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include "HostileSegmentDb.h"
#include "SegmentDatabase.h"

// The segment database is checked before it is used: hostile files are refused with a reason,
// good ones are read, and no statement on an opened connection can run without end.
class TestSegmentDb : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    QString pathOf(const QString& kind) const { return m_dir.filePath(kind + ".db"); }

    // Builds the file of the kind, skipping the row when this SQLite lacks what it needs.
    bool prepare(const QString& kind, QString& path)
    {
        path = pathOf(kind);
        const QString error = HostileSegmentDb::make(kind, path);
        if (error.contains("no such module")) {
            QTest::qSkip(qPrintable("SQLite without this module: " + error), __FILE__, __LINE__);
            return false;
        }
        if (!error.isEmpty()) {
            QTest::qFail(qPrintable(error), __FILE__, __LINE__);
            return false;
        }
        return true;
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void refused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("cause"); // a word the reason must name
        const QHash<QString, QString> causes = {{"recursive-view", "view smssegment"},
                                                {"trigger", "trigger grow"},
                                                {"virtual-table", "virtual table"},
                                                {"expression-index", "expression"},
                                                {"partial-index", "partial"},
                                                {"generated-column", "generated"},
                                                {"extra-table", "table other"},
                                                {"no-table", "no table smssegment"},
                                                {"random-bytes", "not an SQLite"},
                                                {"truncated", "malformed"},
                                                {"scrambled-pages", "quick_check"},
                                                {"oversized", "too large"},
                                                {"wal", "WAL"},
                                                {"empty-file", "not an SQLite"},
                                                {"missing", "not found"}};
        for (const QString& kind : HostileSegmentDb::hostileKinds())
            QTest::newRow(qPrintable(kind)) << kind << causes.value(kind, "?");
    }

    // Each hostile file is refused by the check and by open, which leaves no connection behind.
    void refused()
    {
        QFETCH(QString, kind);
        QFETCH(QString, cause);
        QString path;
        if (!prepare(kind, path))
            return;
        QString reason;
        QVERIFY(!SegmentDatabase::verifyFile(path, &reason));
        QVERIFY(!reason.isEmpty());
        QVERIFY2(!reason.contains('\n'), qPrintable(reason));
        QVERIFY2(reason.contains(cause, Qt::CaseInsensitive), qPrintable(reason));
        QString openReason;
        QVERIFY(!SegmentDatabase::open(path, QString(), QString(), "refused", &openReason));
        QCOMPARE(openReason, reason);
        QVERIFY(!QSqlDatabase::contains("refused"));
        QVERIFY(!QSqlDatabase::contains(path));
    }

    void accepted_data()
    {
        QTest::addColumn<QStringList>("extra");
        QTest::newRow("plain") << QStringList();
        QTest::newRow("metadata table")
            << QStringList{"CREATE TABLE smsinfo (key TEXT, value TEXT)",
                           "INSERT INTO smsinfo VALUES ('version', '2')",
                           "CREATE INDEX smsinfo_key ON smsinfo (key)"};
        QTest::newRow("unique and composite index")
            << QStringList{"CREATE UNIQUE INDEX smssegment_all ON smssegment (num, city, province)",
                           "CREATE INDEX smssegment_pc ON smssegment (province, city)"};
        QTest::newRow("quote in an index name")
            << QStringList{"CREATE INDEX \"odd\"\"name\" ON smssegment (province)"};
        QTest::newRow("primary key table")
            << QStringList{"CREATE TABLE smsinfo (key TEXT PRIMARY KEY, value TEXT)"};
    }

    // The files we build and ship pass, and are read as before.
    void accepted()
    {
        QFETCH(QStringList, extra);
        const QString path = m_dir.filePath(QString("good-%1.db").arg(QTest::currentDataTag()));
        QVERIFY(HostileSegmentDb::build(path, HostileSegmentDb::goodTable() + extra));
        QString reason = "unset";
        QVERIFY2(SegmentDatabase::verifyFile(path, &reason), qPrintable(reason));
        QVERIFY(SegmentDatabase::open(path, QString(), QString()));
        bool ok = false;
        QCOMPARE(SegmentDatabase::segmentsOfCity(path, "北京", &ok), QStringList{"1380013"});
        QVERIFY(ok);
        const QHash<QString, QString> provinces = SegmentDatabase::areas(path, true, &ok);
        QVERIFY(ok);
        QCOMPARE(provinces.value("1390000"), QString("广东"));
        QCOMPARE(SegmentDatabase::segments(path, "广东", "", &ok), QStringList{"1390000"});
        QVERIFY(ok);
        SegmentDatabase::close(path);
        QVERIFY(!QSqlDatabase::contains(path));
    }

    // The step bound leaves room for a table far larger than the real one.
    void largeTableReadWhole()
    {
        const QString path = m_dir.filePath("large.db");
        QVERIFY(HostileSegmentDb::build(path, HostileSegmentDb::goodTable(200000)));
        QVERIFY(SegmentDatabase::open(path, QString(), QString()));
        bool ok = false;
        QCOMPARE(SegmentDatabase::areas(path, false, &ok).size(), 200002);
        QVERIFY(ok);
        QCOMPARE(SegmentDatabase::segments(path, "", "", &ok).size(), 200002);
        QVERIFY(ok);
        SegmentDatabase::close(path);
    }

    // Any statement on a connection opened here ends, even one none of our functions would run:
    // SQLite interrupts it at the step budget and the query fails.
    void runawayStatementInterrupted()
    {
        const QString path = pathOf("bounded");
        QVERIFY(HostileSegmentDb::makeGood(path));
        QVERIFY(SegmentDatabase::open(path, QString(), QString()));
        {
            QSqlQuery query(QSqlDatabase::database(path, false));
            QVERIFY(!query.exec("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) "
                                "SELECT count(*) FROM c"));
            QVERIFY2(query.lastError().databaseText().contains("interrupt"),
                     qPrintable(query.lastError().text()));
            // The connection still answers afterwards.
            QVERIFY(query.exec("select count(*) from smssegment"));
            QVERIFY(query.next());
            QCOMPARE(query.value(0).toInt(), 2);
        }
        SegmentDatabase::close(path);
    }

    // Opened read-only with the schema untrusted: nothing can be written through it.
    void readOnly()
    {
        const QString path = pathOf("readonly");
        QVERIFY(HostileSegmentDb::makeGood(path));
        QVERIFY(SegmentDatabase::open(path, QString(), QString()));
        {
            QSqlQuery query(QSqlDatabase::database(path, false));
            QVERIFY(!query.exec("insert into smssegment values ('1', '', 'x', 'y')"));
            QVERIFY(query.exec("PRAGMA trusted_schema"));
            QVERIFY(query.next());
            QCOMPARE(query.value(0).toInt(), 0);
        }
        SegmentDatabase::close(path);
    }

    // A file that becomes hostile after an accepted open is refused at the next open.
    void checkedAtEveryOpen()
    {
        const QString path = pathOf("changing");
        QVERIFY(HostileSegmentDb::makeGood(path));
        QVERIFY(SegmentDatabase::open(path, QString(), QString()));
        SegmentDatabase::close(path);
        QVERIFY(HostileSegmentDb::build(path, {"CREATE VIEW smsview AS SELECT * FROM smssegment"}));
        QString reason;
        QVERIFY(!SegmentDatabase::open(path, QString(), QString(), QString(), &reason));
        QVERIFY2(reason.contains("smsview"), qPrintable(reason));
    }
};

QTEST_GUILESS_MAIN(TestSegmentDb)
#include "test_segmentdb.moc"
