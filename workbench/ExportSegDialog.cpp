/*
 * Builds a small form that reads as "export by the first N digits" and returns the typed N as
 * text. Unlike the batch dialog, OK confirms without checking the field. getPrefixLength can
 * therefore return an empty string together with a cancelled flag of false.
 */
#include "ExportSegDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "DigitsValidator.h"
#include "FormWidgets.h"

using FormWidgets::make;

ExportSegDialog::ExportSegDialog(QWidget* parent)
    : OptionDialog("ExportBySegDialog", QStringLiteral("按号码段导出"), QSize(246, 132), parent)
{
    setSizeGripEnabled(false);
    label = make<QLabel>(this, "label", QStringLiteral("按号码前"), QPoint(50, 30));
    lineEdit = make<QLineEdit>(this, "lineEdit", QRect(104, 26, 31, 21));
    // Two characters cover every length in the validator's range of 1 to 11.
    lineEdit->setMaxLength(2);
    lineEdit->setValidator(new DigitsValidator(1, 11, lineEdit));
    label_2 = make<QLabel>(this, "label_2", QStringLiteral("位进行导出"), QPoint(140, 30));

    // The two buttons share a margin-free row widget, so they are laid out side by side within its
    // 158-pixel width.
    auto* row = make<QWidget>(this, "layoutWidget", QRect(40, 90, 158, 25));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    pushButton = make<QPushButton>(row, "pushButton", QStringLiteral("确定"), QPoint());
    pushButton_2 = make<QPushButton>(row, "pushButton_2", QStringLiteral("取消"), QPoint());
    layout->addWidget(pushButton);
    layout->addWidget(pushButton_2);

    connect(pushButton, &QPushButton::clicked, this, &ExportSegDialog::slot_ok);
    connect(pushButton_2, &QPushButton::clicked, this, &ExportSegDialog::slot_cancel);
}

bool ExportSegDialog::getPrefixLength(QString& length) const
{
    length = lineEdit->text();
    return cancelled;
}

void ExportSegDialog::slot_ok()
{
    // No check: an empty length closes too and reaches the window as it is.
    confirm();
}

void ExportSegDialog::slot_cancel()
{
    dismiss();
}
