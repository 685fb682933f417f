/*
 * Tests for UrlStore, which keeps fetched pages in the UrlList table of a SQLite file with columns
 * url, Content, isParse and Mobile. init gives each test a new temporary directory holding a
 * Crawler.db path that does not exist yet, and cleanup deletes the directory. The helpers check
 * the file through a QSQLITE connection of their own, so every assertion reads what is on disk
 * rather than what the store's connection reports. The tests follow a page through storePage,
 * getUnparsedPages and markParsed, and cover clearing with compaction, the body length limit, URLs
 * with quotes, GBK narrowing on read, several threads at once, and reuse of space once bodies are
 * dropped.
 */
#include "UrlStore.h"

#include <atomic>
#include <memory>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

namespace {

// One UrlList row as readRows returns it, with columns in the order of its select.
struct Row
{
    QString url;
    QString content;
    // 0 while the row is unexamined and 1 after markParsed, as the tests assert.
    int isParse;
    // Kept as QVariant so a test can tell a NULL Mobile (never marked) from empty text (marked, no
    // numbers found).
    QVariant mobile;
};

// The table as it is on disk, read through a connection of the test's own.
QList<Row> readRows(const QString& path)
{
    // The fixed connection name is added and removed on each call, so two calls must not run at
    // once on different threads.
    const QString name = QStringLiteral("inspect");
    QList<Row> rows;
    {
        // If the file does not open or the select fails, the list comes back empty, which the
        // tests read as "no rows".
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery query(db);
            // Ordered by rowid, so rows[i] is the i-th insert and tests can index rows by the
            // order they were stored.
            if (query.exec(QStringLiteral(
                    "select url, Content, isParse, Mobile from UrlList order by rowid"))) {
                while (query.next())
                    rows.append({query.value(0).toString(), query.value(1).toString(),
                                 query.value(2).toInt(), query.value(3)});
            }
        }
        // The handle and query are closed and leave scope before removeDatabase, so no object
        // still uses the connection when it is removed.
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return rows;
}

// Pages of the database as a reader sees them, write-ahead log included.
int pageCount(const QString& path)
{
    const QString name = QStringLiteral("pages");
    int pages = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery query(db);
            // A reader's page_count includes pages still in the write-ahead log, so it is correct
            // before any checkpoint.
            if (query.exec(QStringLiteral("PRAGMA page_count")) && query.next())
                pages = query.value(0).toInt();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return pages;
}

// The database file and its write-ahead log together.
qint64 onDisk(const QString& path)
{
    // QFileInfo reports 0 for a missing file, so an absent or checkpointed-away -wal file adds
    // nothing.
    return QFileInfo(path).size() + QFileInfo(path + QStringLiteral("-wal")).size();
}

// Counts the rows whose isParse equals the given value; the tests use it to check that every row
// was marked.
int countWhere(const QList<Row>& rows, int isParse)
{
    int n = 0;
    for (const Row& row : rows)
        n += row.isParse == isParse ? 1 : 0;
    return n;
}

// Longer than ten characters, so storePage accepts it (see bodyLength), and it holds the number
// string the tests pass to markParsed.
const QString kBody = QStringLiteral("<html>13800138000</html>");

} // namespace

class TestUrlStore : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void defaultPath();
    void createsFileAndTable();
    void reopenKeepsRows();
    void notADatabase_data();
    void notADatabase();
    void connectionRemovedWithObject();
    void lifeCycle();
    void clearEmpties();
    void bodyLength_data();
    void bodyLength();
    void pageWithoutNumbers();
    void sameUrlTwice();
    void awkwardUrls_data();
    void awkwardUrls();
    void gbkRoundTrip_data();
    void gbkRoundTrip();
    void concurrentThreads();
    void examinedBodyDropped();

private:
    // Held by pointer so cleanup can delete the directory, and the database files in it, between
    // tests.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
};

void TestUrlStore::init()
{
    // A new directory for each test, so no test sees another test's Crawler.db.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Only the path is set here; the file is created by UrlStore::open, which createsFileAndTable
    // checks.
    m_path = m_dir->filePath(QStringLiteral("Crawler.db"));
}

void TestUrlStore::cleanup()
{
    // Stores are locals of each test and are already destroyed by now, so their connections are
    // gone before their files are deleted.
    m_dir.reset();
}

void TestUrlStore::defaultPath()
{
    // The default database sits beside the executable, under the fixed name Crawler.db.
    QCOMPARE(UrlStore::defaultPath(), QCoreApplication::applicationDirPath() + "/Crawler.db");
}

void TestUrlStore::createsFileAndTable()
{
    // The new directory from init must not hold the file yet, or the exists check after open would
    // prove nothing.
    QVERIFY(!QFile::exists(m_path));
    {
        UrlStore store(m_path);
        QVERIFY(store.open());
        QVERIFY(QFile::exists(m_path));
    }
    // A plain insert that does not name isParse leaves the row unexamined.
    {
        // A raw insert that names only url and Content shows the table's own defaults: isParse 0
        // and Mobile NULL.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "raw");
        db.setDatabaseName(m_path);
        QVERIFY(db.open());
        QSqlQuery query(db);
        QVERIFY(query.exec("insert into UrlList (url, Content) values ('u', 'c')"));
        db.close();
    }
    // Removed after the block closes, so the QSqlDatabase handle no longer exists.
    QSqlDatabase::removeDatabase("raw");
    const QList<Row> rows = readRows(m_path);
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].isParse, 0);
    QVERIFY(rows[0].mobile.isNull());
}

void TestUrlStore::reopenKeepsRows()
{
    {
        UrlStore store(m_path);
        QVERIFY(store.open());
        QVERIFY(store.storePage("http://a/", kBody));
    }
    // A second store on the same file, after the first is destroyed, still sees the earlier row as
    // unexamined.
    UrlStore store(m_path);
    QVERIFY(store.open());
    QCOMPARE(store.getUnparsedPages().value("http://a/"), kBody);
}

void TestUrlStore::notADatabase_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // Two kinds of file that SQLite cannot use: readable text and a 4096-byte block of one
    // repeated byte.
    QTest::addRow("text") << QByteArray("this is a plain text file, not SQLite at all\n");
    QTest::addRow("binary") << QByteArray(4096, '\xab');
}

void TestUrlStore::notADatabase()
{
    QFETCH(QByteArray, bytes);
    QFile file(m_path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();

    UrlStore store(m_path);
    // open fails on such a file, and the next check shows it leaves no connection registered under
    // its name.
    QVERIFY(!store.open());
    QVERIFY(!QSqlDatabase::contains(store.connectionName()));
    // Statements on a store that did not open fail instead of reaching some other connection.
    QVERIFY(!store.storePage("http://a/", kBody));
    QVERIFY(!store.markParsed("http://a/", QString()));
    QVERIFY(!store.clearUrlList());
    // Starts true so the test can see getUnparsedPages set it to false on a store that did not
    // open.
    bool ok = true;
    QVERIFY(store.getUnparsedPages(&ok).isEmpty());
    QVERIFY(!ok);
    // The file is left as it was.
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), bytes);
}

void TestUrlStore::connectionRemovedWithObject()
{
    auto first = std::make_unique<UrlStore>(m_path);
    UrlStore second(m_path);
    QVERIFY(first->open());
    QVERIFY(second.open());
    // Connection names begin with the file path and differ per object, so two stores on one file
    // never share a connection.
    const QString name = first->connectionName();
    QVERIFY(name.startsWith(m_path));
    QVERIFY(name != second.connectionName());
    // Destroying the object removes its named connection from QSqlDatabase's registry.
    first.reset();
    QVERIFY(!QSqlDatabase::contains(name));
    // The other object's connection on the same file is untouched.
    QVERIFY(second.storePage("http://a/", kBody));
    QCOMPARE(second.getUnparsedPages().size(), 1);
}

void TestUrlStore::lifeCycle()
{
    UrlStore store(m_path);
    QVERIFY(store.open());
    const QString url = QStringLiteral("http://h/a.html");

    QVERIFY(store.storePage(url, kBody));
    // storePage inserts the row with isParse 0.
    QCOMPARE(readRows(m_path)[0].isParse, 0);
    QMap<QString, QString> pages = store.getUnparsedPages();
    QCOMPARE(pages.keys(), QStringList{url});
    QCOMPARE(pages.value(url), kBody);

    // markParsed sets isParse to 1 and stores the given text in Mobile unchanged, trailing comma
    // included.
    QVERIFY(store.markParsed(url, "13800138000,13900139000,"));
    QList<Row> rows = readRows(m_path);
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].isParse, 1);
    QCOMPARE(rows[0].mobile.toString(), QStringLiteral("13800138000,13900139000,"));
    QVERIFY(store.getUnparsedPages().isEmpty());

    // Fetched again: a new unexamined row, the examined one stays as it was.
    const QString again = QStringLiteral("<html>second fetch</html>");
    QVERIFY(store.storePage(url, again));
    rows = readRows(m_path);
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0].isParse, 1);
    QCOMPARE(rows[1].isParse, 0);
    QCOMPARE(store.getUnparsedPages().value(url), again);

    // Marking again touches only the new row: the first keeps its numbers.
    QVERIFY(store.markParsed(url, QString()));
    rows = readRows(m_path);
    // Both rows now have isParse 1, while the first keeps its numbers (checked next).
    QCOMPARE(countWhere(rows, 1), 2);
    QCOMPARE(rows[0].mobile.toString(), QStringLiteral("13800138000,13900139000,"));
    QCOMPARE(rows[1].mobile.toString(), QString(""));
}

void TestUrlStore::clearEmpties()
{
    UrlStore store(m_path);
    QVERIFY(store.open());
    // 50 rows, each body kBody repeated 100 times (about 2,400 characters), so the file spans many
    // pages and compaction has something to remove.
    for (int i = 0; i < 50; ++i)
        QVERIFY(store.storePage(QStringLiteral("http://h/%1").arg(i), kBody.repeated(100)));
    // One examined row, so clearing has to remove examined and unexamined rows alike.
    QVERIFY(store.markParsed("http://h/3", "13800138000,"));
    const qint64 full = onDisk(m_path);
    // Confirms the data is big enough that the "<= 3 pages" check after clearing means something.
    QVERIFY(pageCount(m_path) > 20);

    QVERIFY(store.clearUrlList());
    QVERIFY(readRows(m_path).isEmpty());
    QVERIFY(store.getUnparsedPages().isEmpty());
    // Compacted, not just emptied: the pages are gone from the database and from the disk. What
    // is left is the schema and the empty table and index.
    QVERIFY(pageCount(m_path) <= 3);
    // Database plus log must shrink to under a quarter of the full size, which emptying the table
    // alone would not do.
    QVERIFY(onDisk(m_path) < full / 4);
    // The store keeps working after the compaction.
    QVERIFY(store.storePage("http://h/new", kBody));
    QCOMPARE(readRows(m_path).size(), 1);
}

void TestUrlStore::bodyLength_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<bool>("stored");
    // The limit counts characters: an empty body and one of 10 characters are refused, and 11
    // characters are stored.
    QTest::addRow("empty") << QString() << false;
    QTest::addRow("10 ascii") << QString(10, 'x') << false;
    QTest::addRow("11 ascii") << QString(11, 'x') << true;
    // Characters, not bytes: ten Chinese characters are 20 bytes in GBK and still too short.
    QTest::addRow("10 chinese") << QStringLiteral("号码号码号码号码号码") << false;
    QTest::addRow("11 chinese") << QStringLiteral("号码号码号码号码号码号") << true;
}

void TestUrlStore::bodyLength()
{
    QFETCH(QString, content);
    QFETCH(bool, stored);
    UrlStore store(m_path);
    QVERIFY(store.open());
    // A refused body makes storePage return false, and the next check shows that no row was
    // written.
    QCOMPARE(store.storePage("http://h/", content), stored);
    const QList<Row> rows = readRows(m_path);
    QCOMPARE(rows.size(), stored ? 1 : 0);
    if (stored)
        QCOMPARE(rows[0].content, content);
}

void TestUrlStore::pageWithoutNumbers()
{
    UrlStore store(m_path);
    QVERIFY(store.open());
    QVERIFY(store.storePage("http://h/", "<html>no numbers here</html>"));
    // An empty QString still marks the row and writes empty text to Mobile.
    QVERIFY(store.markParsed("http://h/", QString()));
    const QList<Row> rows = readRows(m_path);
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].isParse, 1);
    // Empty text, not NULL.
    QVERIFY(!rows[0].mobile.isNull());
    QCOMPARE(rows[0].mobile.toString(), QString(""));
}

void TestUrlStore::sameUrlTwice()
{
    UrlStore store(m_path);
    QVERIFY(store.open());
    QVERIFY(store.storePage("http://h/b", "<html>first body</html>"));
    QVERIFY(store.storePage("http://h/a", "<html>other page</html>"));
    QVERIFY(store.storePage("http://h/b", "<html>second body</html>"));

    const QMap<QString, QString> pages = store.getUnparsedPages();
    // QMap returns its keys sorted, and the two rows for b give one entry that holds the later
    // body.
    QCOMPARE(pages.keys(), (QStringList{"http://h/a", "http://h/b"}));
    QCOMPARE(pages.value("http://h/b"), QStringLiteral("<html>second body</html>"));

    // Marks every unexamined row of b: rows are b, a, b in rowid order, so isParse becomes 1, 0,
    // 1.
    QVERIFY(store.markParsed("http://h/b", "13800138000,"));
    const QList<Row> rows = readRows(m_path);
    QCOMPARE(rows[0].isParse, 1);
    QCOMPARE(rows[1].isParse, 0);
    QCOMPARE(rows[2].isParse, 1);
    QCOMPARE(store.getUnparsedPages().keys(), QStringList{"http://h/a"});
}

void TestUrlStore::awkwardUrls_data()
{
    QTest::addColumn<QString>("url");
    // URLs with single and double quotes, backslashes, percent signs and text shaped like named
    // placeholders must be stored and matched exactly as given.
    QTest::addRow("quote") << QStringLiteral("http://h/it's.html");
    QTest::addRow("injection") << QStringLiteral("http://h/x' or '1'='1");
    QTest::addRow("backslash") << QStringLiteral("http://h/a\\b\\'");
    QTest::addRow("percent") << QStringLiteral("http://h/100%25?q=%%_");
    QTest::addRow("placeholder text") << QStringLiteral("http://h/?u=:Url&m=:Mobile");
    QTest::addRow("double quote") << QStringLiteral("http://h/\"x\";--");
}

void TestUrlStore::awkwardUrls()
{
    QFETCH(QString, url);
    UrlStore store(m_path);
    QVERIFY(store.open());
    // Stored first, so it is rows[0] and the awkward URL is rows[1].
    QVERIFY(store.storePage("http://h/other", kBody));
    QVERIFY(store.storePage(url, kBody));
    QVERIFY(store.getUnparsedPages().contains(url));

    QVERIFY(store.markParsed(url, "13800138000,"));
    const QList<Row> rows = readRows(m_path);
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[1].url, url);
    QCOMPARE(rows[1].isParse, 1);
    QCOMPARE(rows[1].mobile.toString(), QStringLiteral("13800138000,"));
    // Only that url: a spliced "or '1'='1" would have marked the other row too.
    QCOMPARE(rows[0].isParse, 0);
}

void TestUrlStore::gbkRoundTrip_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("readUrl");
    QTest::addColumn<QString>("readContent");
    // Columns: what is stored, then the url and body that getUnparsedPages returns.
    QTest::addRow("ascii") << "http://h/" << kBody << "http://h/" << kBody;
    QTest::addRow("chinese") << QStringLiteral("http://h/号码")
                             << QStringLiteral("<p>正在解析网址</p>")
                             << QStringLiteral("http://h/号码")
                             << QStringLiteral("<p>正在解析网址</p>");
    // A character that GBK cannot encode comes back as '?' in both url and body, while Chinese
    // characters survive the read.
    QTest::addRow("thai") << QStringLiteral("http://h/\u0E01")
                          << QStringLiteral("<p>a\u0E01b</p>中文") << "http://h/?"
                          << QStringLiteral("<p>a?b</p>中文");
}

void TestUrlStore::gbkRoundTrip()
{
    QFETCH(QString, url);
    QFETCH(QString, content);
    QFETCH(QString, readUrl);
    QFETCH(QString, readContent);
    UrlStore store(m_path);
    QVERIFY(store.open());
    QVERIFY(store.storePage(url, content));
    const QMap<QString, QString> pages = store.getUnparsedPages();
    QCOMPARE(pages.keys(), QStringList{readUrl});
    QCOMPARE(pages.value(readUrl), readContent);
    // The file keeps what was stored; only reading narrows it.
    QCOMPARE(readRows(m_path)[0].content, content);
}

void TestUrlStore::concurrentThreads()
{
    // 5 fetchers times 200 pages gives 1000 rows, each one expected to be marked exactly once.
    constexpr int kFetchers = 5;
    constexpr int kPages = 200;
    {
        // Creates the file and table once, before the threads race to open the same file.
        UrlStore store(m_path);
        QVERIFY(store.open());
        QVERIFY(store.clearUrlList());
    }

    std::atomic<int> failures{0};
    std::atomic<int> fetchersDone{0};
    std::atomic<int> marked{0};
    const QString path = m_path;
    QList<QThread*> threads;
    for (int f = 0; f < kFetchers; ++f) {
        // Each thread builds its own UrlStore, so each uses its own connection. f is captured by
        // value so each fetcher gets its own index.
        threads.append(QThread::create([&, f] {
            UrlStore store(path);
            if (!store.open()) {
                ++failures;
            } else {
                for (int i = 0; i < kPages; ++i) {
                    const QString url = QStringLiteral("http://h/%1/%2").arg(f).arg(i);
                    // The body ends with the url, so the coordinator can check that a body came
                    // back under its own url.
                    if (!store.storePage(url, kBody + url))
                        ++failures;
                }
            }
            // Counted even after a failure, so the coordinator's loop still ends.
            ++fetchersDone;
        }));
    }
    // The coordinator reads and marks while the fetchers insert, one last pass after them.
    threads.append(QThread::create([&] {
        UrlStore store(path);
        if (!store.open()) {
            ++failures;
            return;
        }
        bool last = false;
        while (!last) {
            // Read before the pass starts: a pass that begins after all fetchers are done sees
            // every row, and the loop ends after it. If the last fetcher finishes during a pass,
            // last was false and one more pass runs.
            last = fetchersDone.load() == kFetchers;
            bool ok = false;
            const QMap<QString, QString> pages = store.getUnparsedPages(&ok);
            if (!ok)
                ++failures;
            for (auto it = pages.cbegin(); it != pages.cend(); ++it) {
                // Each url is marked before the next getUnparsedPages on this thread, so no row
                // can be counted twice in marked.
                if (it.value() != kBody + it.key() || !store.markParsed(it.key(), QString()))
                    ++failures;
                else
                    ++marked;
            }
        }
    }));
    // Started only after every thread exists, so the fetchers and the coordinator overlap.
    for (QThread* thread : threads)
        thread->start();
    for (QThread* thread : threads)
        QVERIFY(thread->wait(120000));
    // Deleted only after the waits, since deleting a running QThread is not allowed.
    qDeleteAll(threads);

    QCOMPARE(failures.load(), 0);
    const QList<Row> rows = readRows(m_path);
    QCOMPARE(rows.size(), kFetchers * kPages);
    QCOMPARE(countWhere(rows, 1), kFetchers * kPages);
    // marked equal to 1000 along with 1000 rows marked means each page was handed out and marked
    // exactly once.
    QCOMPARE(marked.load(), kFetchers * kPages);
}

void TestUrlStore::examinedBodyDropped()
{
    UrlStore store(m_path);
    QVERIFY(store.open());
    // About 200,000 characters per body, so 20 bodies make roughly 4 MB per round.
    const QString body = kBody + QString(200 * 1000, 'z');
    int pagesAfterFirst = 0;
    for (int round = 0; round < 5; ++round) {
        for (int i = 0; i < 20; ++i)
            QVERIFY(store.storePage(QStringLiteral("http://h/%1/%2").arg(round).arg(i), body));
        for (int i = 0; i < 20; ++i)
            QVERIFY(store.markParsed(QStringLiteral("http://h/%1/%2").arg(round).arg(i),
                                     "13800138000,"));
        // The size after one round is the baseline that the later rounds are measured against.
        if (round == 0)
            pagesAfterFirst = pageCount(m_path);
    }
    const QList<Row> rows = readRows(m_path);
    QCOMPARE(rows.size(), 100);
    for (const Row& row : rows) {
        QCOMPARE(row.isParse, 1);
        // markParsed drops the body, leaving Content NULL.
        QVERIFY(row.content.isNull());
        // The numbers stay.
        QCOMPARE(row.mobile.toString(), QStringLiteral("13800138000,"));
    }
    // Five rounds of 4 MB stored and examined fit in the space of one: the freed pages are
    // used again, so the file holds what is unexamined at a time, not all that was fetched.
    QVERIFY2(pagesAfterFirst > 500, qPrintable(QString::number(pagesAfterFirst)));
    QVERIFY2(pageCount(m_path) < pagesAfterFirst * 3 / 2,
             qPrintable(QStringLiteral("%1 %2").arg(pageCount(m_path)).arg(pagesAfterFirst)));
}

// Only QCoreApplication is needed; UrlStore uses no widgets.
QTEST_GUILESS_MAIN(TestUrlStore)
#include "test_urlstore.moc"
