#pragma once

#include <QUrl>
#include <QWidget>

class QWebView;

// The one wrapper around the browser engine. Pages come from arbitrary sites, so
// JavaScript, plugins and Java are off.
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
};
