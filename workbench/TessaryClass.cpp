/*
 * Builds the workbench form by hand: each widget is created under its form object name at a fixed
 * pixel rectangle, in bands stacked down the window. The bands are the source group, the move
 * band, the destination group, the export group, and then a progress bar with a status label.
 * makeButton and makeLabel wrap FormWidgets::make so that every button is 26 pixels high and every
 * label 20 by default. setupUi fills the TessaryClass pointers the window reads afterwards, so it
 * must run before any of them is used.
 */
#include "TessaryClass.h"

#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QUrl>

#include "FormWidgets.h"
#include "WebPane.h"

using FormWidgets::make;

namespace {

// The default width of 62, against the row step of 64, leaves a 2-pixel gap between neighbouring
// buttons.
QPushButton* makeButton(QWidget* parent, const char* name, const QString& text, int x, int y,
                        int w = 62)
{
    return make<QPushButton>(parent, name, text, QRect(x, y, w, 26));
}

// Only label_4 overrides the default height, using 18 so it fits under the progress bar.
QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, int x, int y, int w,
                  int h = 20)
{
    return make<QLabel>(parent, name, text, QRect(x, y, w, h));
}

} // namespace

void TessaryClass::setupUi(QWidget* Tessary)
{
    Tessary->setObjectName(QStringLiteral("TessaryClass"));
    // Fixed size. The lowest widget, label_4, spans y 530 to 548, inside the 550-pixel height.
    Tessary->resize(925, 550);

    // Five rows of 21 pixels plus the horizontal scroll bar.
    const int viewHeight = 126;
    // The arrows point toward the group above (source) or below (destination) the move band.
    const QString up = QStringLiteral("↑↑↑↑");
    const QString down = QStringLiteral("↓↓↓↓");

    groupBox = make<QGroupBox>(Tessary, "groupBox");
    groupBox->setTitle(QStringLiteral("原始号码："));
    groupBox->setGeometry(8, 2, 909, 186);
    tableView = make<QTableView>(groupBox, "tableView");
    tableView->setGeometry(10, 20, 889, viewHeight);
    // At y 154 the count label sits level with the buttons at y 151. They end at 177, inside the
    // group's 186-pixel height.
    label = makeLabel(groupBox, "label", QStringLiteral("当前原始号码共计0个号码"), 10, 154, 190);
    // Eleven buttons stepping 64 from x 196. The last starts at 196 + 10 × 64 = 836 and ends at
    // 898, just inside the view's right edge at 899.
    int x = 196;
    const int y = 151;
    const int step = 64;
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

    // Move band: four columns, each a caption over an up and a down button with one character
    // of the decoration "号码移动" between them.
    const int bandY = 194;
    // The buttons sit at y 216 to 242, clear of the destination group that starts at y 264.
    const int upY = bandY + 22;
    const int blockWidth = 150;
    // Columns start 215 apart: 60, 275, 490 and 705. The last block ends at 705 + 150 = 855.
    const int columns[4] = {60, 60 + 215, 60 + 2 * 215, 60 + 3 * 215};
    auto caption = [&](const char* name, const QString& text, int column) {
        return makeLabel(Tessary, name, text, columns[column], bandY, blockWidth);
    };
    label_3 = caption("label_3", QStringLiteral("按号码数值"), 0);
    label_6 = caption("label_6", QStringLiteral("按号码类型"), 1);
    label_5 = caption("label_5", QStringLiteral("按组合特征"), 2);
    label_7 = caption("label_7", QStringLiteral("全部号码"), 3);
    auto upButton = [&](const char* name, int column) {
        return makeButton(Tessary, name, up, columns[column], upY, 56);
    };
    auto downButton = [&](const char* name, int column) {
        // The down button is right-aligned in the block, at column + 94. This leaves a 38-pixel
        // gap after the up button's 56 pixels.
        return makeButton(Tessary, name, down, columns[column] + blockWidth - 56, upY, 56);
    };
    auto decoration = [&](const char* name, const QString& text, int column) {
        // Centred in the gap: column + 75 − 12 = column + 63, spanning 63 to 87 inside 56 to 94.
        // It is 3 pixels lower so the 20-pixel label centres on the 26-pixel buttons.
        return makeLabel(Tessary, name, text, columns[column] + blockWidth / 2 - 12, upY + 3, 24);
    };
    pushButton_21 = upButton("pushButton_21", 0);
    pushButton_22 = downButton("pushButton_22", 0);
    pushButton_18 = upButton("pushButton_18", 1);
    pushButton_3 = downButton("pushButton_3", 1);
    pushButton_19 = upButton("pushButton_19", 2);
    pushButton_20 = downButton("pushButton_20", 2);
    pushButton_23 = upButton("pushButton_23", 3);
    pushButton_24 = downButton("pushButton_24", 3);
    label_8 = decoration("label_8", QStringLiteral("号"), 0);
    label_9 = decoration("label_9", QStringLiteral("码"), 1);
    label_10 = decoration("label_10", QStringLiteral("移"), 2);
    label_11 = decoration("label_11", QStringLiteral("动"), 3);
    for (QLabel* l : {label_3, label_6, label_5, label_7, label_8, label_9, label_10, label_11})
        l->setAlignment(Qt::AlignCenter);
    for (QLabel* l : {label_8, label_9, label_10, label_11})
        l->setStyleSheet(QStringLiteral("font-weight: bold; color: #2a5db0;"));

    groupBox_2 = make<QGroupBox>(Tessary, "groupBox_2");
    groupBox_2->setTitle(QStringLiteral("目标号码："));
    groupBox_2->setGeometry(8, 264, 909, 186);
    tableView2 = make<QTableView>(groupBox_2, "tableView2");
    tableView2->setGeometry(10, 20, 889, viewHeight);
    // It takes exactly tableView2's rectangle, so the two share one area in the destination group.
    webView = make<WebPane>(groupBox_2, "webView");
    webView->setGeometry(10, 20, 889, viewHeight);
    webView->load(QUrl(QStringLiteral("about:blank")));
    label_2 =
        makeLabel(groupBox_2, "label_2", QStringLiteral("当前目标号码共计0个号码"), 10, 154, 190);
    // x = 196 + 6 × 64 = 580. The five destination buttons then end at 836, the same right edge as
    // the source row.
    x = 196 + 6 * step;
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
    radioButton = make<QRadioButton>(groupBox_3, "radioButton", QStringLiteral("原始号码"),
                                     QRect(12, 24, 80, 20));
    radioButton_2 = make<QRadioButton>(groupBox_3, "radioButton_2", QStringLiteral("目标号码"),
                                       QRect(96, 24, 80, 20));
    // The destination list is the export choice at start-up.
    radioButton_2->setChecked(true);
    // Seven buttons of one width: the six exports and 号码统计.
    x = 184;
    const int ey = 21;
    const int ew = 99;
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
    pushButton_34 =
        makeButton(groupBox_3, "pushButton_34", QStringLiteral("号码统计"), x += ew + 4, ey, ew);

    progressBar = make<QProgressBar>(Tessary, "progressBar");
    progressBar->setGeometry(8, 514, 909, 14);
    // The bar shows progress only by its fill; any text goes to label_4 beneath it.
    progressBar->setTextVisible(false);
    label_4 = makeLabel(Tessary, "label_4", QString(), 8, 530, 909, 18);
    label_4->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}
