#pragma once

#include <QNetworkAccessManager>
#include <QString>

class QUrl;

// The page view's network access: only http and https, and only the host of the page it shows.
// A page from an arbitrary site then cannot make the view fetch from elsewhere (images, frames,
// style sheets on other hosts, file or data addresses); everything else is refused without a
// request leaving the program.
class SameHostAccess : public QNetworkAccessManager
{
    Q_OBJECT
public:
    explicit SameHostAccess(QObject* parent = nullptr);

    // The host of the page being shown, as QUrl::host(QUrl::FullyEncoded) gives it; an empty
    // host allows nothing.
    void setHost(const QString& host);
    QString host() const { return m_host; }

    // Whether the view may fetch url for a page on host.
    static bool allowed(const QUrl& url, const QString& host);

protected:
    QNetworkReply* createRequest(Operation operation, const QNetworkRequest& request,
                                 QIODevice* outgoingData) override;

private:
    QString m_host;
};
