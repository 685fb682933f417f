/*
 * Builds the harvester window's widgets in code, each at a fixed position, and stores their
 * pointers in the form's members, which SearchNum connects and reads once setupUi has run. Every
 * widget is created with the dialog or one of its three group boxes as parent, so that parent owns
 * and deletes it. The helpers set the object name and geometry, plus the text or title where a
 * widget shows one.
 */
#include "SearchNumDialog.h"

#include <QDialog>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QUrl>

#include "WebPane.h"

namespace {

// Passing the parent at construction makes the widget a Qt child, shown inside it and deleted with
// it; the object name given matches the member's name.
template <typename W> W* make(QWidget* parent, const char* name, const QRect& geometry)
{
    auto* widget = new W(parent);
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(geometry);
    return widget;
}

// For widgets that have setText(QString): here line edits, labels, push buttons and radio buttons.
template <typename W>
W* make(QWidget* parent, const char* name, const QString& text, const QRect& geometry)
{
    auto* widget = make<W>(parent, name, geometry);
    widget->setText(text);
    return widget;
}

QGroupBox* makeGroup(QWidget* parent, const char* name, const QString& title, const QRect& geometry)
{
    auto* box = make<QGroupBox>(parent, name, geometry);
    box->setTitle(title);
    return box;
}

} // namespace

void SearchNumDialog::setupUi(QDialog* SearchNum)
{
    SearchNum->setObjectName(QStringLiteral("SearchNumDialog"));
    SearchNum->resize(869, 585);
    SearchNum->setWindowTitle(QStringLiteral("Kestrawl"));
    SearchNum->setWindowIcon(QIcon(QStringLiteral(":/Kestrawl/ico128.ico")));
    // Clears only the context-help hint and keeps the other flags the dialog already had, so the
    // title bar shows no help button.
    SearchNum->setWindowFlags(SearchNum->windowFlags() & ~Qt::WindowContextHelpButtonHint);
    SearchNum->setSizeGripEnabled(true);
    // Not modal, so it does not block input to the program's other windows.
    SearchNum->setModal(false);

    // Initial address; 访问 loads whatever this box holds, and finishLoading rewrites it with the
    // address actually loaded.
    lineEdit = make<QLineEdit>(SearchNum, "lineEdit", QStringLiteral("http://www.huangye88.com/"),
                               QRect(230, 17, 421, 20));
    pushButton_2 = make<QPushButton>(SearchNum, "pushButton_2", QStringLiteral("访问"),
                                     QRect(658, 15, 61, 23));
    webView = make<WebPane>(SearchNum, "webView", QRect(230, 40, 501, 241));
    webView->load(QUrl(QStringLiteral("about:blank")));
    label_2 = make<QLabel>(SearchNum, "label_2", QStringLiteral("已经搜索[0]个网页,耗时[0]秒。"),
                           QRect(230, 290, 341, 16));
    textEdit = make<QTextEdit>(SearchNum, "textEdit", QRect(230, 310, 501, 261));

    listView = make<QListView>(SearchNum, "listView", QRect(740, 20, 121, 451));
    label =
        make<QLabel>(SearchNum, "label", QStringLiteral("总计：0个号码"), QRect(740, 480, 111, 16));
    pushButton =
        make<QPushButton>(SearchNum, "pushButton", QStringLiteral("复制"), QRect(750, 510, 91, 21));
    pushButton_3 = make<QPushButton>(SearchNum, "pushButton_3", QStringLiteral("保存"),
                                     QRect(750, 550, 91, 21));

    groupBox =
        makeGroup(SearchNum, "groupBox", QStringLiteral("1.关键字搜索："), QRect(10, 10, 211, 271));
    textEdit_2 = make<QTextEdit>(groupBox, "textEdit_2", QRect(10, 20, 191, 211));
    textEdit_2->setUndoRedoEnabled(true);
    // Keywords are plain lines; pasted formatting would only get in the way.
    textEdit_2->setAcceptRichText(false);
    pushButton_6 =
        make<QPushButton>(groupBox, "pushButton_6", QStringLiteral("导入"), QRect(20, 240, 61, 23));
    pushButton_7 = make<QPushButton>(groupBox, "pushButton_7", QStringLiteral("保存"),
                                     QRect(110, 240, 61, 23));

    groupBox_2 =
        makeGroup(SearchNum, "groupBox_2", QStringLiteral("2.整站搜索："), QRect(10, 290, 211, 81));
    label_3 = make<QLabel>(groupBox_2, "label_3", QStringLiteral("要搜索的网站地址："),
                           QRect(10, 20, 111, 16));
    // Default site for whole-site mode; onStart loads it and hands it to the crawler when 整站搜索 is
    // chosen.
    lineEdit_2 = make<QLineEdit>(groupBox_2, "lineEdit_2", QStringLiteral("http://www.tessary.cn/"),
                                 QRect(10, 45, 191, 21));

    groupBox_3 =
        makeGroup(SearchNum, "groupBox_3", QStringLiteral("开始搜索"), QRect(10, 390, 211, 81));
    // Both radio buttons share groupBox_3 as parent, so Qt's auto-exclusive behaviour lets only
    // one be checked.
    radioButton_2 = make<QRadioButton>(groupBox_3, "radioButton_2", QStringLiteral("关键字搜索"),
                                       QRect(10, 20, 89, 16));
    // Keyword search is the default mode; onStart checks only this button to choose between the
    // keywords and the site address.
    radioButton_2->setChecked(true);
    radioButton = make<QRadioButton>(groupBox_3, "radioButton", QStringLiteral("整站搜索"),
                                     QRect(110, 20, 89, 16));
    pushButton_4 = make<QPushButton>(groupBox_3, "pushButton_4", QStringLiteral("开始搜索"),
                                     QRect(10, 50, 75, 23));
    pushButton_5 = make<QPushButton>(groupBox_3, "pushButton_5", QStringLiteral("停止搜索"),
                                     QRect(110, 50, 75, 23));
}
