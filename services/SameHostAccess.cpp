#include "SameHostAccess.h"

#include <QNetworkRequest>
#include <QUrl>

SameHostAccess::SameHostAccess(QObject* parent) : QNetworkAccessManager(parent) {}

void SameHostAccess::setHost(const QString& host)
{
    m_host = host.toLower();
}

bool SameHostAccess::allowed(const QUrl& url, const QString& host)
{
    // data: reaches no host, but a data: frame is a whole other document; refused with the rest.
    const QString scheme = url.scheme();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return false;
    return !host.isEmpty() && url.host(QUrl::FullyEncoded).compare(host, Qt::CaseInsensitive) == 0;
}

QNetworkReply* SameHostAccess::createRequest(Operation operation, const QNetworkRequest& request,
                                             QIODevice* outgoingData)
{
    if (allowed(request.url(), m_host))
        return QNetworkAccessManager::createRequest(operation, request, outgoingData);
    // A request without an address fails at once with an error reply, and the view shows the
    // resource as missing.
    return QNetworkAccessManager::createRequest(operation, QNetworkRequest(), nullptr);
}
