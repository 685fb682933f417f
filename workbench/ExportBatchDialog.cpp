/*
 * Builds a fixed-position form asking how many numbers go into each file and whether the whole
 * list is split automatically. The OK slot closes the form only for a count above zero. getBatch
 * then returns the raw field text, the check box state and the cancelled flag, which confirm or
 * dismiss set in the base dialog.
 */
#include "ExportBatchDialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>

#include "DigitsValidator.h"
#include "FormWidgets.h"

using FormWidgets::make;

ExportBatchDialog::ExportBatchDialog(QWidget* parent)
    : OptionDialog("ExportBatchDialog", QStringLiteral("号码分批保存"), QSize(311, 157), parent)
{
    auto* row = make<QWidget>(this, "layoutWidget", QRect(40, 30, 255, 22));
    // With zero margins, the label, the field and the unit label fill the row's given geometry,
    // and the trailing expanding spacer keeps the three packed to the left.
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    label = make<QLabel>(row, "label", QStringLiteral("每个文件保存号码"), QPoint());
    lineEdit = make<QLineEdit>(row, "lineEdit");
    lineEdit->setValidator(new DigitsValidator(1, 10000000, lineEdit));
    label_2 = make<QLabel>(row, "label_2", QStringLiteral("个"), QPoint());
    layout->addWidget(label);
    layout->addWidget(lineEdit);
    layout->addWidget(label_2);
    layout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));

    checkBox =
        make<QCheckBox>(this, "checkBox", QStringLiteral("全部号码自动分批保存"), QPoint(40, 70));
    // Automatic splitting starts switched on, so a caller that only reads the count still gets
    // true unless the user unticks it.
    checkBox->setChecked(true);
    pushButton = addButton("pushButton", QStringLiteral("确定"), QPoint(70, 120));
    pushButton_2 = addButton("pushButton_2", QStringLiteral("取消"), QPoint(170, 120));

    connect(pushButton, &QPushButton::clicked, this, &ExportBatchDialog::slot_ok);
    connect(pushButton_2, &QPushButton::clicked, this, &ExportBatchDialog::slot_cancel);
}

bool ExportBatchDialog::getBatch(QString& count, bool& automatic) const
{
    count = lineEdit->text();
    automatic = checkBox->isChecked();
    return cancelled;
}

void ExportBatchDialog::slot_ok()
{
    // Text that is no number reads as 0 and is refused like 0 itself.
    if (lineEdit->text().toInt(nullptr, 10) > 0)
        confirm();
}

void ExportBatchDialog::slot_cancel()
{
    dismiss();
}
