/*
 * Puts a QWebView with scripts, plugins and Java switched off into a margin-free layout, sends all
 * of its requests through a SameHostAccess, and passes the view's loadFinished on as this widget's
 * own signal.
 */
#include "WebPane.h"

#include <QVBoxLayout>
#include <QWebPage>
#include <QWebSettings>
#include <QWebView>

#include "SameHostAccess.h"

WebPane::WebPane(QWidget* parent)
    : QWidget(parent), m_view(new QWebView(this)), m_access(new SameHostAccess(this))
{
    m_view->page()->setNetworkAccessManager(m_access);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    QWebSettings* settings = m_view->settings();
    settings->setAttribute(QWebSettings::JavascriptEnabled, false);
    settings->setAttribute(QWebSettings::PluginsEnabled, false);
    settings->setAttribute(QWebSettings::JavaEnabled, false);
    connect(m_view, &QWebView::loadFinished, this, &WebPane::loadFinished);
}

void WebPane::load(const QUrl& url)
{
    // The host is set before the view starts loading, so the new host is already in place when the
    // view makes its first request.
    m_access->setHost(url.host(QUrl::FullyEncoded));
    m_view->load(url);
}

void WebPane::setHtml(const QString& html, const QUrl& baseUrl)
{
    m_access->setHost(baseUrl.host(QUrl::FullyEncoded));
    m_view->setHtml(html, baseUrl);
}

QUrl WebPane::url() const
{
    return m_view->url();
}
