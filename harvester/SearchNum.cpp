#include "SearchNum.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QStringListModel>
#include <QTextEdit>
#include <QUrl>

#include "DownLoadHtml.h"
#include "FileDialog.h"
#include "FileHelpers.h"
#include "Gbk.h"
#include "IniFile.h"
#include "InstallPaths.h"
#include "MessageBox.h"
#include "WebPane.h"

namespace {

const QString txtFilter = QStringLiteral("Txt Files(*.txt)");

// The text's GBK bytes taken as an encoded address: bytes outside printable ASCII are
// percent-encoded so they reach the site as GBK, the way the pages were addressed.
QUrl gbkUrl(const QString& text)
{
    QByteArray encoded;
    for (const char c : Gbk::encode(text)) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte > 0x20 && byte < 0x7f)
            encoded += c;
        else
            encoded += '%' + QByteArray::number(byte, 16).rightJustified(2, '0').toUpper();
    }
    return QUrl::fromEncoded(encoded, QUrl::TolerantMode);
}

} // namespace

SearchNum::SearchNum(QWidget* parent, const QString& storePath, const SearchPages::Hosts& hosts)
    : QDialog(parent), m_storePath(storePath), m_hosts(hosts), m_numbers(new QStringListModel(this))
{
    ui.setupUi(this);
    ui.listView->setModel(m_numbers);

    // Queued: the view reports a finished load from inside its own loading, where changing
    // the address box re-entered the view and crashed it.
    connect(ui.webView, &WebPane::loadFinished, this, &SearchNum::finishLoading,
            Qt::QueuedConnection);
    connect(ui.pushButton_2, &QPushButton::clicked, this, &SearchNum::onLoadUrl);
    connect(ui.pushButton, &QPushButton::clicked, this, &SearchNum::onCopyNum);
    // Ctrl+C copies the numbers unless a text field or the page has the focus (they keep the key
    // for their own selection); Ctrl+S saves them as 保存 does.
    auto* copy = new QAction(this);
    copy->setShortcut(QKeySequence::Copy);
    copy->setShortcutContext(Qt::WindowShortcut);
    connect(copy, &QAction::triggered, this, &SearchNum::onCopyNum);
    addAction(copy);
    auto* save = new QAction(this);
    save->setShortcut(QKeySequence::Save);
    save->setShortcutContext(Qt::WindowShortcut);
    connect(save, &QAction::triggered, this, &SearchNum::onSave);
    addAction(save);
    ui.pushButton->setToolTip(QStringLiteral("复制 (Ctrl+C)"));
    ui.pushButton_3->setToolTip(QStringLiteral("保存 (Ctrl+S)"));
    connect(ui.pushButton_3, &QPushButton::clicked, this, &SearchNum::onSave);
    connect(ui.pushButton_6, &QPushButton::clicked, this, &SearchNum::onImport);
    connect(ui.pushButton_7, &QPushButton::clicked, this, &SearchNum::onSaveKey);
    connect(ui.pushButton_4, &QPushButton::clicked, this, &SearchNum::onStart);
    connect(ui.pushButton_5, &QPushButton::clicked, this, &SearchNum::onStop);
}

SearchNum::~SearchNum()
{
    // Tell them all first so they wind down side by side rather than one after another; what
    // they still report has nowhere to go.
    for (DownLoadHtml* crawler :
         findChildren<DownLoadHtml*>(QString(), Qt::FindDirectChildrenOnly)) {
        crawler->disconnect(this);
        crawler->stop();
    }
}

SearchPages::Hosts SearchNum::configuredHosts()
{
    return configuredHosts(InstallPaths::readable(QStringLiteral("Kestrawl.ini")));
}

SearchPages::Hosts SearchNum::configuredHosts(const QString& iniPath)
{
    const SearchPages::Hosts defaults = SearchPages::defaultHosts();
    const QString section = QStringLiteral("Search");
    return {IniFile::readValue(iniPath, section, QStringLiteral("baidu"), defaults.baidu),
            IniFile::readValue(iniPath, section, QStringLiteral("google"), defaults.second)};
}

QString SearchNum::numbersFileName(const QString& numbers, const QString& baseName)
{
    const int count = numbers.isEmpty() ? 0 : numbers.count(QStringLiteral("\r\n")) + 1;
    return baseName + QStringLiteral("_") + QString::number(count) + QStringLiteral("条.txt");
}

bool SearchNum::saveNumbers(const QString& numbers, const QString& baseName)
{
    if (baseName.size() < 5)
        return false;
    return FileHelpers::writeWholeFile(numbersFileName(numbers, baseName), Gbk::encode(numbers));
}

void SearchNum::onLoadUrl()
{
    IceUtil::RecMutex::Lock lock(m_lock);
    ui.webView->load(gbkUrl(ui.lineEdit->text()));
}

void SearchNum::updateTextEdit(QString str)
{
    if (m_stopped)
        return;
    ++m_pages;
    const qint64 seconds = m_timer.elapsed() / 1000;
    ui.label_2->setText(QStringLiteral("已经搜索[") + QString::number(m_pages) +
                        QStringLiteral("]个网页,耗时[") + QString::number(seconds) +
                        QStringLiteral("]秒。"));
    ui.textEdit->append(str);
}

void SearchNum::crawlEnded(QString why)
{
    IceUtil::RecMutex::Lock lock(m_lock);
    // A crawl already replaced by a new one may still report its end.
    if (m_stopped || sender() != m_crawler)
        return;
    ui.textEdit->append(why);
    m_stopped = true;
}

void SearchNum::loadUrl(QString str)
{
    ui.webView->load(gbkUrl(str));
    ui.lineEdit->setText(str);
}

void SearchNum::updateNumList(QStringList list)
{
    QStringList numbers = m_numbers->stringList() + list;
    numbers = QSet<QString>(numbers.cbegin(), numbers.cend()).values();
    ui.label->setText(QStringLiteral("总计:") + QString::number(numbers.size()) +
                      QStringLiteral("个号码"));
    m_numbers->setStringList(numbers);
    ui.listView->viewport()->update();
}

void SearchNum::onStop()
{
    IceUtil::RecMutex::Lock lock(m_lock);
    if (!m_crawler)
        return;
    m_crawler->stop();
    m_stopped = true;
}

void SearchNum::onStart()
{
    IceUtil::RecMutex::Lock lock(m_lock);
    onStop();

    // The previous crawler finishes its cycle by itself; numbers it still reports are taken,
    // and it is deleted once its thread has ended, so the window never waits for it.
    if (DownLoadHtml* previous = m_crawler) {
        connect(previous, &QThread::finished, previous, &QObject::deleteLater);
        if (previous->isFinished())
            previous->deleteLater();
    }

    m_crawler = new DownLoadHtml(this, m_storePath, m_hosts);
    connect(m_crawler, &DownLoadHtml::updateLogText, this, &SearchNum::updateTextEdit);
    connect(m_crawler, &DownLoadHtml::loadUrl, this, &SearchNum::loadUrl);
    connect(m_crawler, &DownLoadHtml::updateNumList, this, &SearchNum::updateNumList);
    connect(m_crawler, &DownLoadHtml::crawlEnded, this, &SearchNum::crawlEnded);

    if (ui.radioButton_2->isChecked()) {
        m_crawler->setKeywords(
            ui.textEdit_2->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts));
    } else {
        const QString site = ui.lineEdit_2->text();
        ui.webView->load(gbkUrl(site));
        m_crawler->setSiteUrl(site);
    }

    // Inherits the window thread's priority.
    m_crawler->start();
    m_pages = 0;
    m_timer.start();
    m_stopped = false;
}

void SearchNum::onSave()
{
    IceUtil::RecMutex::Lock lock(m_lock);
    const QString numbers = m_numbers->stringList().join(QStringLiteral("\r\n"));
    if (numbers.isEmpty())
        return;
    const QString name = FileDialog::getSaveFileName(this, QStringLiteral("导出号码"), QString(),
                                                     txtFilter, QStringLiteral("numbers"));
    if (name.size() <= 4)
        return;
    // A base name under five characters writes nothing, by rule, and is no failure.
    const QString base = name.left(name.size() - 4);
    if (!saveNumbers(numbers, base) && base.size() >= 5)
        reportWriteFailure(numbersFileName(numbers, base));
}

void SearchNum::onCopyNum()
{
    IceUtil::RecMutex::Lock lock(m_lock);
    QClipboard* clipboard = QApplication::clipboard();
    clipboard->clear();
    clipboard->setText(m_numbers->stringList().join(QLatin1Char('\n')));
}

void SearchNum::finishLoading()
{
    ui.lineEdit->setText(QString::fromLatin1(ui.webView->url().toEncoded()));
}

void SearchNum::onImport()
{
    IceUtil::RecMutex::Lock lock(m_lock);
    const QString name = FileDialog::getOpenFileName(this, QStringLiteral("导入关键字"), QString(),
                                                     txtFilter, QStringLiteral("keywords"));
    if (name.size() <= 4)
        return;
    QByteArray content;
    FileHelpers::readWholeFile(name, content);
    ui.textEdit_2->setPlainText(Gbk::decode(content));
}

void SearchNum::onSaveKey()
{
    IceUtil::RecMutex::Lock lock(m_lock);
    const QString text =
        ui.textEdit_2->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    if (text.isEmpty())
        return;
    const QString name = FileDialog::getSaveFileName(this, QStringLiteral("保存关键字"), QString(),
                                                     txtFilter, QStringLiteral("keywords"));
    if (!name.isEmpty() && !FileHelpers::writeWholeFile(name, Gbk::encode(text)))
        reportWriteFailure(name);
}

void SearchNum::reportWriteFailure(const QString& name)
{
    // The harvest is still in the window; the user can choose another place.
    MessageBox::warning(this, windowTitle(),
                        QStringLiteral("无法写入文件：\n") + QDir::toNativeSeparators(name),
                        QMessageBox::Ok);
}
