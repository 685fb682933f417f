/*
 * Option dialog built in code, with two radio buttons labelled for province or city and two
 * buttons wired to the base class's confirm and dismiss.
 */
#include "ExportAreaDialog.h"

#include <QPushButton>
#include <QRadioButton>

#include "FormWidgets.h"

using FormWidgets::make;

ExportAreaDialog::ExportAreaDialog(QWidget* parent)
    : OptionDialog("ExportAreaDialog", QStringLiteral("按地区分类导出"), QSize(247, 137), parent)
{
    radioButton =
        make<QRadioButton>(this, "radioButton", QStringLiteral("以省为分类单位"), QPoint(60, 30));
    // Province is preselected, so getByProvince reports true unless the city button is chosen.
    radioButton->setChecked(true);
    radioButton_2 =
        make<QRadioButton>(this, "radioButton_2", QStringLiteral("以市为分类单位"), QPoint(60, 60));
    pushButton = addButton("pushButton", QStringLiteral("确定"), QPoint(30, 90));
    pushButton_2 = addButton("pushButton_2", QStringLiteral("取消"), QPoint(130, 90));

    connect(pushButton, &QPushButton::clicked, this, &ExportAreaDialog::slot_ok);
    connect(pushButton_2, &QPushButton::clicked, this, &ExportAreaDialog::slot_cancel);
}

bool ExportAreaDialog::getByProvince(bool& byProvince) const
{
    byProvince = radioButton->isChecked();
    // The return value is the cancelled flag, not the choice; the choice comes back through
    // byProvince.
    return cancelled;
}

void ExportAreaDialog::slot_ok()
{
    confirm();
}

void ExportAreaDialog::slot_cancel()
{
    dismiss();
}
