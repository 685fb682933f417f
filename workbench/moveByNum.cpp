/*
 * A dialog asking which digits a number must have to be moved. It shows the first digit as a fixed
 * "1" and gives ten single-position edits for the positions after it. getCriteria reports the ten
 * texts in order, with an empty text meaning no limit on that position. The OK and cancel buttons
 * hand over to OptionDialog's confirm and dismiss.
 */
#include "moveByNum.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "FormWidgets.h"

using FormWidgets::make;

moveByNum::moveByNum(QWidget* parent)
    : OptionDialog("MoveByNumDialog", QStringLiteral("设置"), QSize(353, 200), parent)
{

    make<QLabel>(this, "label", QStringLiteral("移动符合下列条件的号码:"), QRect(20, 14, 300, 16));
    make<QLabel>(this, "label_2", QStringLiteral("1"), QRect(40, 44, 16, 16));

    // The gaps group the row as 1 | 2 3 | 4 5 6 7 | 8 9 10 11.
    static const int xs[10] = {60, 80, 110, 130, 150, 170, 200, 220, 240, 260};
    for (int i = 0; i < 10; ++i) {
        // Names run lineEdit, then lineEdit_2 to lineEdit_10.
        const QByteArray name =
            i == 0 ? QByteArray("lineEdit") : "lineEdit_" + QByteArray::number(i + 1);
        m_digits[i] = FormWidgets::lineEdit(this, name.constData(), QRect(xs[i], 42, 16, 20), 1,
                                            QStringLiteral("\\d"));
    }

    QLabel* note =
        make<QLabel>(this, "label_3",
                     QStringLiteral("注：在需要控制的位上设定号码数值，如果位不控制请保留为空。"),
                     QRect(4, 84, 345, 16));
    // Plain text, so the note's characters are shown as they stand and never read as rich-text
    // markup.
    note->setTextFormat(Qt::PlainText);
    make<QLabel>(this, "label_4", QStringLiteral("如果某位为空，则表示该位不作限制，可为任意值。"),
                 QRect(28, 104, 320, 16));
    make<QLabel>(this, "label_5",
                 QStringLiteral("请不要在每位都填入数字，这样可能没有符合条件的号码。"),
                 QRect(28, 124, 320, 16));
    make<QLabel>(this, "label_6", QStringLiteral("如果全部为空的话，可能是所有的号码都要移动。"),
                 QRect(28, 144, 320, 16));

    auto* ok = addButton("pushButton", QStringLiteral("确定"), QPoint(80, 164), QSize(75, 23));
    auto* cancel =
        addButton("pushButton_2", QStringLiteral("取消"), QPoint(180, 164), QSize(75, 23));

    connect(ok, &QPushButton::clicked, this, &moveByNum::onMoveByNum);
    connect(cancel, &QPushButton::clicked, this, &moveByNum::onCancel);
}

bool moveByNum::getCriteria(QStringList& criteria) const
{
    // The ten texts are appended to whatever criteria already holds, so the caller passes an empty
    // list to get them alone.
    for (const QLineEdit* edit : m_digits)
        criteria.append(edit->text());
    // True means the dialog was cancelled, not that criteria were given.
    return cancelled;
}

void moveByNum::onMoveByNum()
{
    confirm();
}

void moveByNum::onCancel()
{
    dismiss();
}
