/*
 * Builds the dialog that asks for a seven-digit number segment. It checks the typed characters
 * against a pattern chosen by the numbering plan, refuses OK until seven are typed, and hands the
 * text back through getSegment.
 */
#include "SegmentDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "FormWidgets.h"
#include "MessageBox.h"
#include "NumberPatterns.h"

using FormWidgets::make;

SegmentDialog::SegmentDialog(QWidget* parent, Plan plan)
    : OptionDialog("SegmentDialog", QStringLiteral("输入号段"), QSize(246, 134), parent)
{
    // The label and edit sit in a horizontal layout in this row, so their own geometry is left
    // empty.
    auto* row = make<QWidget>(this, "layoutWidget", QRect(40, 30, 161, 22));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    label = make<QLabel>(row, "label", QStringLiteral("号段："), QPoint());
    // Under 现行规则 the blocks opened since the classic patterns (17x, 19x...) are segments too.
    lineEdit =
        FormWidgets::lineEdit(row, "lineEdit", QRect(), 7,
                              plan == Plan::Classic ? NumberPatterns::segment
                                                    : NumberPlan::current().validPrefixPattern());
    layout->addWidget(label);
    layout->addWidget(lineEdit);

    label_2 =
        make<QLabel>(this, "label_2", QStringLiteral("7位数字，不包括最后4位数字"), QPoint(40, 60));
    pushButton = addButton("pushButton", QStringLiteral("确定"), QPoint(50, 90));
    pushButton_2 = addButton("pushButton_2", QStringLiteral("取消"), QPoint(130, 90));

    connect(pushButton, &QPushButton::clicked, this, &SegmentDialog::slot_ok);
    connect(pushButton_2, &QPushButton::clicked, this, &SegmentDialog::slot_cancel);
}

bool SegmentDialog::getSegment(QString& segment) const
{
    // The text is copied whether or not the dialog was cancelled.
    segment = lineEdit->text();
    return cancelled;
}

void SegmentDialog::slot_ok()
{
    // Typing can stop short of seven characters, so length is checked here; for example, 138001
    // has six and the dialog stays open for another try.
    if (lineEdit->text().size() < 7) {
        MessageBox::critical(nullptr, tr("错误"),
                             tr("输入位数不足7位！\n\n请重新输入前7位号码段。"),
                             QMessageBox::Cancel);
        return;
    }
    confirm();
}

void SegmentDialog::slot_cancel()
{
    dismiss();
}
