#pragma once

#include <IceUtil/RecMutex.h>

#include <QDialog>
#include <QElapsedTimer>
#include <QStringList>

#include "SearchNumDialog.h"
#include "SearchPages.h"
#include "UrlStore.h"

class DownLoadHtml;
class QStringListModel;

// The harvester window: starts and stops crawls, shows each examined page, the log with its
// page counter and timer, and the de-duplicated numbers found, which it copies or saves.
class SearchNum : public QDialog
{
    Q_OBJECT
public:
    explicit SearchNum(QWidget* parent = nullptr,
                       const QString& storePath = UrlStore::defaultPath(),
                       const SearchPages::Hosts& hosts = configuredHosts());
    // Stops every crawl still winding down; the crawlers, children of the window, wait for
    // their threads as they are deleted with it.
    ~SearchNum() override;

    // The search hosts from [Search] baidu= and google= of iniPath, each defaulting to
    // SearchPages::defaultHosts().
    static SearchPages::Hosts configuredHosts(const QString& iniPath);
    // The same from "Kestrawl.ini" beside the program.
    static SearchPages::Hosts configuredHosts();

    // Writes the CR LF separated numbers to baseName + "_" + count + "条.txt". False, with
    // nothing written, for a base name shorter than 5 characters or a failed write.
    static bool saveNumbers(const QString& numbers, const QString& baseName);
    // The file saveNumbers writes: the base name and the count, "<base>_<count>条.txt".
    static QString numbersFileName(const QString& numbers, const QString& baseName);

    SearchNumDialog& form() { return ui; }
    QStringListModel* numberModel() const { return m_numbers; }
    // The coordinator of the current or last crawl, or null before the first start.
    DownLoadHtml* crawler() const { return m_crawler; }

public slots:
    void onLoadUrl();
    void updateTextEdit(QString str);
    // A crawl that reached one of its bounds: the log says which, and the window stops as
    // 停止搜索 does.
    void crawlEnded(QString why);
    void loadUrl(QString str);
    void updateNumList(QStringList list);
    void onStop();
    void onStart();
    void onSave();
    void onCopyNum();
    void finishLoading();
    void onImport();
    void onSaveKey();

private:
    void reportWriteFailure(const QString& name);
    SearchNumDialog ui;
    QString m_storePath;
    SearchPages::Hosts m_hosts;
    DownLoadHtml* m_crawler = nullptr;
    QStringListModel* m_numbers;
    int m_pages = 0;
    QElapsedTimer m_timer;
    bool m_stopped = true;
    IceUtil::RecMutex m_lock;
};
