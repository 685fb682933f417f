#include "SegmentDialog.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegExpValidator>

#include "MessageBox.h"

SegmentDialog::SegmentDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SegmentDialog"));
    resize(246, 134);
    setWindowTitle(QStringLiteral("输入号段"));
    setWindowIcon(QIcon(QStringLiteral(":/Tessary/Images/ico.ico")));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    auto* row = new QWidget(this);
    row->setObjectName(QStringLiteral("layoutWidget"));
    row->setGeometry(40, 30, 161, 22);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    label = new QLabel(QStringLiteral("号段："), row);
    label->setObjectName(QStringLiteral("label"));
    lineEdit = new QLineEdit(row);
    lineEdit->setObjectName(QStringLiteral("lineEdit"));
    lineEdit->setMaxLength(7);
    lineEdit->setValidator(new QRegExpValidator(
        QRegExp(
            QStringLiteral("^13\\d{5}|^14[57]\\d{4}|^15[012356789]\\d{4}|^18[02356789]\\d{4}$")),
        lineEdit));
    layout->addWidget(label);
    layout->addWidget(lineEdit);

    label_2 = new QLabel(QStringLiteral("7位数字，不包括最后4位数字"), this);
    label_2->setObjectName(QStringLiteral("label_2"));
    label_2->move(40, 60);

    pushButton = new QPushButton(QStringLiteral("确定"), this);
    pushButton->setObjectName(QStringLiteral("pushButton"));
    pushButton->move(50, 90);
    pushButton_2 = new QPushButton(QStringLiteral("取消"), this);
    pushButton_2->setObjectName(QStringLiteral("pushButton_2"));
    pushButton_2->move(130, 90);

    connect(pushButton, &QPushButton::clicked, this, &SegmentDialog::slot_ok);
    connect(pushButton_2, &QPushButton::clicked, this, &SegmentDialog::slot_cancel);
}

bool SegmentDialog::getSegment(QString& segment) const
{
    segment = lineEdit->text();
    return cancelled;
}

void SegmentDialog::slot_ok()
{
    if (lineEdit->text().size() < 7) {
        MessageBox::critical(nullptr, tr("错误"),
                             tr("输入位数不足7位！\n\n请重新输入前7位号码段。"),
                             QMessageBox::Cancel);
        return;
    }
    cancelled = false;
    accept();
}

void SegmentDialog::slot_cancel()
{
    cancelled = true;
    reject();
}
