#include "PickupDialog.h"

#include <QIcon>
#include <QPushButton>
#include <QRadioButton>

PickupDialog::PickupDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("PickupDialog"));
    resize(272, 150);
    setWindowTitle(QStringLiteral("提取号码"));
    setWindowIcon(QIcon(QStringLiteral(":/Tessary/Images/ico.ico")));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    radioButton = new QRadioButton(QStringLiteral("从指定文本文件提取"), this);
    radioButton->setObjectName(QStringLiteral("radioButton"));
    radioButton->move(70, 30);
    radioButton->setChecked(true);
    radioButton_2 = new QRadioButton(QStringLiteral("从粘贴板直接提取"), this);
    radioButton_2->setObjectName(QStringLiteral("radioButton_2"));
    radioButton_2->move(70, 60);

    pushButton = new QPushButton(QStringLiteral("确定"), this);
    pushButton->setObjectName(QStringLiteral("pushButton"));
    pushButton->move(40, 110);
    pushButton_2 = new QPushButton(QStringLiteral("取消"), this);
    pushButton_2->setObjectName(QStringLiteral("pushButton_2"));
    pushButton_2->move(160, 110);

    connect(pushButton, &QPushButton::clicked, this, &PickupDialog::slot_ok);
    connect(pushButton_2, &QPushButton::clicked, this, &PickupDialog::slot_cancel);
}

bool PickupDialog::getFromFile(bool& fromFile) const
{
    fromFile = radioButton->isChecked();
    return cancelled;
}

void PickupDialog::slot_ok()
{
    cancelled = false;
    accept();
}

void PickupDialog::slot_cancel()
{
    cancelled = true;
    reject();
}
