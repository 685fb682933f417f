#pragma once

#include <QUrl>
#include <QWidget>

class QWebView;
class SameHostAccess;

// The one wrapper around the browser engine. Pages come from arbitrary sites, so
// JavaScript, plugins and Java are off, and the view fetches only from the host of the page it
// was last told to show (load() or setHtml()'s base address), by http or https: a page cannot
// make it reach other hosts, and a link followed inside the view to another host stays unloaded.
class WebPane : public QWidget
{
    Q_OBJECT
public:
    explicit WebPane(QWidget* parent = nullptr);

    void load(const QUrl& url);
    void setHtml(const QString& html, const QUrl& baseUrl = QUrl());
    QUrl url() const;

signals:
    void loadFinished(bool ok);

private:
    QWebView* m_view;
    SameHostAccess* m_access;
};
