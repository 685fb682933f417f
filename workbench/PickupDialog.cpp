/*
 * Builds the two-choice dialog that asks where numbers are extracted from, and reports the choice
 * together with the cancelled flag.
 */
#include "PickupDialog.h"

#include <QPushButton>
#include <QRadioButton>

#include "FormWidgets.h"

using FormWidgets::make;

PickupDialog::PickupDialog(QWidget* parent)
    : OptionDialog("PickupDialog", QStringLiteral("提取号码"), QSize(272, 150), parent)
{
    radioButton = make<QRadioButton>(this, "radioButton", QStringLiteral("从指定文本文件提取"),
                                     QPoint(70, 30));
    // The file choice starts checked, and the two radios share a parent and so exclude each other,
    // so fromFile is false only when the clipboard is chosen.
    radioButton->setChecked(true);
    radioButton_2 = make<QRadioButton>(this, "radioButton_2", QStringLiteral("从粘贴板直接提取"),
                                       QPoint(70, 60));
    pushButton = addButton("pushButton", QStringLiteral("确定"), QPoint(40, 110));
    pushButton_2 = addButton("pushButton_2", QStringLiteral("取消"), QPoint(160, 110));

    connect(pushButton, &QPushButton::clicked, this, &PickupDialog::slot_ok);
    connect(pushButton_2, &QPushButton::clicked, this, &PickupDialog::slot_cancel);
}

bool PickupDialog::getFromFile(bool& fromFile) const
{
    // fromFile is set even when the dialog was cancelled.
    fromFile = radioButton->isChecked();
    return cancelled;
}

void PickupDialog::slot_ok()
{
    confirm();
}

void PickupDialog::slot_cancel()
{
    dismiss();
}
