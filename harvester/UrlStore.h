#pragma once

#include <QMap>
#include <QString>

class QSqlDatabase;

// The harvester's page store "Crawler.db" (table UrlList: url, Content, isParse, Mobile). Fetchers
// insert pages, the coordinator reads the unexamined ones and marks them examined, all at once on
// one file: every thread has a UrlStore of its own, each under its own connection name, and a
// UrlStore is used only by the thread that opened it.
class UrlStore
{
public:
    // The application's folder + "/Crawler.db".
    static QString defaultPath();

    explicit UrlStore(const QString& path);
    ~UrlStore();
    UrlStore(const UrlStore&) = delete;
    UrlStore& operator=(const UrlStore&) = delete;

    // Opens the file, creating it and UrlList when missing. False, with the connection removed,
    // when the file cannot be opened or is not a database.
    bool open();
    // Closes the connection and removes it from Qt's registry; open() may follow again.
    void close();

    QString path() const { return m_path; }
    // The path followed by a suffix unique to this object.
    QString connectionName() const { return m_connection; }

    // "delete from UrlList", then "VACUUM"; whether the VACUUM succeeded.
    bool clearUrlList();
    // Unexamined pages by url (the last row of a url wins). Every text passes through GBK and
    // back, so a character GBK lacks arrives as "?". ok is false when the query fails.
    QMap<QString, QString> getUnparsedPages(bool* ok = nullptr);
    // Marks every unexamined row of url examined, with numbers as its Mobile text, and drops its
    // Content (NULL), which nothing reads once the page is examined.
    bool markParsed(const QString& url, const QString& numbers);
    // Stores a page unexamined; only a content longer than 10 characters is stored.
    bool storePage(const QString& url, const QString& content);

private:
    bool tryOpen();

    // The open connection, or an invalid one when open() failed or was never called.
    QSqlDatabase database() const;

    QString m_path;
    QString m_connection;
};
