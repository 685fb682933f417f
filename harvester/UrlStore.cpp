#include "UrlStore.h"

#include <QThread>

#include <atomic>

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

#include "Gbk.h"
#include "InstallPaths.h"

namespace {

// What a stored text becomes after the trip through the 8-bit code page.
QString throughGbk(const QString& text)
{
    return Gbk::decode(Gbk::encode(text));
}

// QSQLITE binds a null QString as SQL NULL; the columns hold empty text instead.
QString notNull(const QString& text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

QString uniqueSuffix()
{
    static std::atomic<unsigned long long> counter{0};
    return QStringLiteral("#") + QString::number(++counter);
}

} // namespace

QString UrlStore::defaultPath()
{
    return InstallPaths::writable(QStringLiteral("Crawler.db"));
}

UrlStore::UrlStore(const QString& path) : m_path(path), m_connection(path + uniqueSuffix()) {}

UrlStore::~UrlStore()
{
    close();
}

bool UrlStore::open()
{
    // When a crawl starts, six connections open the file at once and the coordinator empties
    // it; switching to WAL needs the file to itself and fails at once rather than waiting, so
    // a failed open is tried again a few times.
    for (int attempt = 0; attempt < 20; ++attempt) {
        if (tryOpen())
            return true;
        QThread::msleep(50);
    }
    return false;
}

bool UrlStore::tryOpen()
{
    close();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
        db.setDatabaseName(m_path);
        // Six connections write this file at once: a statement that meets a lock waits for it
        // instead of failing (a failed insert would lose the page).
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        bool ok = db.open();
        if (ok) {
            QSqlQuery query(db);
            // WAL lets the coordinator read all unexamined pages every cycle while the fetchers
            // insert, instead of readers and the writer shutting each other out. The file is
            // scratch for one crawl, so commits need not wait for the disk. SQLite reads the file
            // lazily: these are also what fails on a file that is not a database.
            ok = query.exec(QStringLiteral("PRAGMA journal_mode=WAL")) &&
                 query.exec(QStringLiteral("PRAGMA synchronous=NORMAL")) &&
                 query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS UrlList (url text, "
                                           "Content text, isParse integer default 0, "
                                           "Mobile text)")) &&
                 // Every cycle reads the unexamined pages and marks each one examined by its
                 // url; without this both scan every stored page, and a long crawl slows down
                 // as the store grows.
                 query.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS UrlListUnparsed ON "
                                           "UrlList (isParse, url)"));
        }
        if (ok)
            return true;
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
    return false;
}

void UrlStore::close()
{
    if (!QSqlDatabase::contains(m_connection))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

QSqlDatabase UrlStore::database() const
{
    // Opens it again if something closed it; invalid when it was never added.
    return QSqlDatabase::database(m_connection, true);
}

bool UrlStore::clearUrlList()
{
    const QSqlDatabase db = database();
    if (!db.isOpen())
        return false;
    QSqlQuery query(db);
    query.exec(QStringLiteral("delete from UrlList"));
    const bool vacuumed = query.exec(QStringLiteral("VACUUM"));
    // Under WAL the compacted pages wait in the log; hand the space back to the disk now.
    query.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    return vacuumed;
}

QMap<QString, QString> UrlStore::getUnparsedPages(bool* ok)
{
    QMap<QString, QString> pages;
    const QSqlDatabase db = database();
    bool ran = db.isOpen();
    if (ran) {
        QSqlQuery query(db);
        query.setForwardOnly(true);
        ran = query.exec(QStringLiteral("SELECT url, Content FROM UrlList WHERE isParse=0"));
        while (ran && query.next())
            pages.insert(throughGbk(query.value(0).toString()),
                         throughGbk(query.value(1).toString()));
    }
    if (ok)
        *ok = ran;
    return pages;
}

bool UrlStore::markParsed(const QString& url, const QString& numbers)
{
    const QSqlDatabase db = database();
    if (!db.isOpen())
        return false;
    QSqlQuery query(db);
    // Nothing reads an examined page's body again: dropping it keeps the file to the pages not
    // yet examined, as SQLite reuses the freed space for the next ones.
    query.prepare(QStringLiteral("UPDATE UrlList SET Mobile=:Mobile, isParse=1, Content=NULL "
                                 "WHERE isParse=0 and Url=:Url"));
    query.bindValue(QStringLiteral(":Mobile"), notNull(numbers));
    query.bindValue(QStringLiteral(":Url"), notNull(url));
    return query.exec();
}

bool UrlStore::storePage(const QString& url, const QString& content)
{
    if (content.size() <= 10)
        return false;
    const QSqlDatabase db = database();
    if (!db.isOpen())
        return false;
    QSqlQuery query(db);
    query.prepare(QStringLiteral("INSERT INTO UrlList (url, Content) VALUES  (:url, :Content)"));
    query.bindValue(QStringLiteral(":url"), notNull(url));
    query.bindValue(QStringLiteral(":Content"), content);
    return query.exec();
}
