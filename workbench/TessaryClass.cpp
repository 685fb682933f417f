#include "TessaryClass.h"

#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QUrl>

#include "WebPane.h"

namespace {

template <typename W> W* make(QWidget* parent, const char* name)
{
    auto* w = new W(parent);
    w->setObjectName(QLatin1String(name));
    return w;
}

template <typename W> W* makeText(QWidget* parent, const char* name, const QString& text)
{
    auto* w = make<W>(parent, name);
    w->setText(text);
    return w;
}

QPushButton* makeButton(QWidget* parent, const char* name, const QString& text, int x, int y,
                        int w = 64)
{
    auto* b = makeText<QPushButton>(parent, name, text);
    b->setGeometry(x, y, w, 26);
    return b;
}

QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, int x, int y, int w,
                  int h = 20)
{
    auto* l = makeText<QLabel>(parent, name, text);
    l->setGeometry(x, y, w, h);
    return l;
}

} // namespace

void TessaryClass::setupUi(QWidget* Tessary)
{
    Tessary->setObjectName(QStringLiteral("TessaryClass"));
    Tessary->resize(925, 550);

    // Five rows of 21 pixels plus the horizontal scroll bar.
    const int viewHeight = 126;
    const QString up = QStringLiteral("↑↑↑↑");
    const QString down = QStringLiteral("↓↓↓↓");

    groupBox = make<QGroupBox>(Tessary, "groupBox");
    groupBox->setTitle(QStringLiteral("原始号码："));
    groupBox->setGeometry(8, 2, 909, 186);
    tableView = make<QTableView>(groupBox, "tableView");
    tableView->setGeometry(10, 20, 889, viewHeight);
    label = makeLabel(groupBox, "label", QStringLiteral("当前原始号码共计0个号码"), 10, 154, 190);
    int x = 200;
    const int y = 151;
    const int step = 64 + 1;
    pushButton = makeButton(groupBox, "pushButton", QStringLiteral("文件对比"), x, y);
    pushButton_25 = makeButton(groupBox, "pushButton_25", QStringLiteral("输入号段"), x += step, y);
    pushButton_4 = makeButton(groupBox, "pushButton_4", QStringLiteral("导入号段"), x += step, y);
    pushButton_5 = makeButton(groupBox, "pushButton_5", QStringLiteral("导入文件"), x += step, y);
    pushButton_6 = makeButton(groupBox, "pushButton_6", QStringLiteral("提取号码"), x += step, y);
    pushButton_7 = makeButton(groupBox, "pushButton_7", QStringLiteral("号码排序"), x += step, y);
    pushButton_26 = makeButton(groupBox, "pushButton_26", QStringLiteral("号码乱序"), x += step, y);
    pushButton_2 = makeButton(groupBox, "pushButton_2", QStringLiteral("滤除号码"), x += step, y);
    pushButton_8 = makeButton(groupBox, "pushButton_8", QStringLiteral("清除重号"), x += step, y);
    pushButton_27 = makeButton(groupBox, "pushButton_27", QStringLiteral("复制号码"), x += step, y);
    pushButton_10 = makeButton(groupBox, "pushButton_10", QStringLiteral("清空号码"), x += step, y);

    // Move band: four columns of caption, up and down button, one decoration character each.
    const int bandY = 192;
    const int columns[4] = {130, 330, 530, 730};
    label_3 = makeLabel(Tessary, "label_3", QStringLiteral("按号码数值"), columns[0], bandY, 80);
    label_6 = makeLabel(Tessary, "label_6", QStringLiteral("按号码类型"), columns[1], bandY, 80);
    label_5 = makeLabel(Tessary, "label_5", QStringLiteral("按组合特征"), columns[2], bandY, 80);
    label_7 = makeLabel(Tessary, "label_7", QStringLiteral("全部号码"), columns[3], bandY, 80);
    const int upY = bandY + 20;
    const int downY = upY + 28;
    pushButton_21 = makeButton(Tessary, "pushButton_21", up, columns[0] - 60, upY, 56);
    pushButton_22 = makeButton(Tessary, "pushButton_22", down, columns[0] + 70, upY, 56);
    pushButton_18 = makeButton(Tessary, "pushButton_18", up, columns[1] - 60, upY, 56);
    pushButton_3 = makeButton(Tessary, "pushButton_3", down, columns[1] + 70, upY, 56);
    pushButton_19 = makeButton(Tessary, "pushButton_19", up, columns[2] - 60, upY, 56);
    pushButton_20 = makeButton(Tessary, "pushButton_20", down, columns[2] + 70, upY, 56);
    pushButton_23 = makeButton(Tessary, "pushButton_23", up, columns[3] - 60, upY, 56);
    pushButton_24 = makeButton(Tessary, "pushButton_24", down, columns[3] + 70, upY, 56);
    label_8 = makeLabel(Tessary, "label_8", QStringLiteral("号"), columns[0] + 30, downY - 4, 20);
    label_9 = makeLabel(Tessary, "label_9", QStringLiteral("码"), columns[1] + 30, downY - 4, 20);
    label_10 = makeLabel(Tessary, "label_10", QStringLiteral("移"), columns[2] + 30, downY - 4, 20);
    label_11 = makeLabel(Tessary, "label_11", QStringLiteral("动"), columns[3] + 30, downY - 4, 20);
    for (QLabel* l : {label_3, label_6, label_5, label_7, label_8, label_9, label_10, label_11})
        l->setAlignment(Qt::AlignCenter);
    for (QLabel* l : {label_8, label_9, label_10, label_11})
        l->setStyleSheet(QStringLiteral("font-weight: bold;"));

    groupBox_2 = make<QGroupBox>(Tessary, "groupBox_2");
    groupBox_2->setTitle(QStringLiteral("目标号码："));
    groupBox_2->setGeometry(8, 264, 909, 186);
    tableView2 = make<QTableView>(groupBox_2, "tableView2");
    tableView2->setGeometry(10, 20, 889, viewHeight);
    webView = make<WebPane>(groupBox_2, "webView");
    webView->setGeometry(10, 20, 889, viewHeight);
    webView->load(QUrl(QStringLiteral("about:blank")));
    label_2 =
        makeLabel(groupBox_2, "label_2", QStringLiteral("当前目标号码共计0个号码"), 10, 154, 190);
    x = 200 + 6 * step;
    pushButton_14 = makeButton(groupBox_2, "pushButton_14", QStringLiteral("号码排序"), x, y);
    pushButton_13 =
        makeButton(groupBox_2, "pushButton_13", QStringLiteral("号码乱序"), x += step, y);
    pushButton_15 =
        makeButton(groupBox_2, "pushButton_15", QStringLiteral("滤除号码"), x += step, y);
    pushButton_16 =
        makeButton(groupBox_2, "pushButton_16", QStringLiteral("清除重号"), x += step, y);
    pushButton_17 =
        makeButton(groupBox_2, "pushButton_17", QStringLiteral("清空号码"), x += step, y);

    groupBox_3 = make<QGroupBox>(Tessary, "groupBox_3");
    groupBox_3->setTitle(QStringLiteral("导出号码："));
    groupBox_3->setGeometry(8, 452, 909, 56);
    radioButton = makeText<QRadioButton>(groupBox_3, "radioButton", QStringLiteral("原始号码"));
    radioButton->setGeometry(12, 24, 86, 20);
    radioButton_2 = makeText<QRadioButton>(groupBox_3, "radioButton_2", QStringLiteral("目标号码"));
    radioButton_2->setGeometry(102, 24, 86, 20);
    radioButton_2->setChecked(true);
    x = 240;
    const int ey = 21;
    const int ew = 104;
    pushButton_30 =
        makeButton(groupBox_3, "pushButton_30", QStringLiteral("按地区分类导出"), x, ey, ew);
    pushButton_31 = makeButton(groupBox_3, "pushButton_31", QStringLiteral("按运营商导出"),
                               x += ew + 4, ey, ew);
    pushButton_28 =
        makeButton(groupBox_3, "pushButton_28", QStringLiteral("按号段导出"), x += ew + 4, ey, ew);
    pushButton_29 = makeButton(groupBox_3, "pushButton_29", QStringLiteral("按重复次数导出"),
                               x += ew + 4, ey, ew);
    pushButton_32 =
        makeButton(groupBox_3, "pushButton_32", QStringLiteral("分批导出"), x += ew + 4, ey, ew);
    pushButton_33 =
        makeButton(groupBox_3, "pushButton_33", QStringLiteral("全部导出"), x += ew + 4, ey, ew);

    progressBar = make<QProgressBar>(Tessary, "progressBar");
    progressBar->setGeometry(8, 514, 909, 14);
    progressBar->setTextVisible(false);
    label_4 = makeLabel(Tessary, "label_4", QString(), 8, 530, 909, 18);
    label_4->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}
