#include "moveByNum.h"

#include <QFont>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegExp>
#include <QRegExpValidator>

namespace {
QLabel* addLabel(QWidget* parent, const char* name, const QString& text, const QRect& geometry)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(geometry);
    return label;
}
} // namespace

moveByNum::moveByNum(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("MoveByNumDialog"));
    resize(353, 200);
    setWindowTitle(QStringLiteral("设置"));
    setWindowIcon(QIcon(QStringLiteral(":/Tessary/Images/ico.ico")));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    // The fixed form is drawn for 12-pixel glyphs; a larger desktop font would clip its texts.
    QFont glyphs = font();
    glyphs.setPixelSize(12);
    setFont(glyphs);

    addLabel(this, "label", QStringLiteral("移动符合下列条件的号码:"), QRect(20, 14, 300, 16));
    addLabel(this, "label_2", QStringLiteral("1"), QRect(40, 44, 16, 16));

    // The gaps group the row as 1 | 2 3 | 4 5 6 7 | 8 9 10 11.
    static const int xs[10] = {60, 80, 110, 130, 150, 170, 200, 220, 240, 260};
    for (int i = 0; i < 10; ++i) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(i == 0 ? QStringLiteral("lineEdit")
                                   : QStringLiteral("lineEdit_%1").arg(i + 1));
        edit->setGeometry(xs[i], 42, 16, 20);
        edit->setValidator(
            new QRegExpValidator(QRegExp(QStringLiteral("\\d"), Qt::CaseSensitive), edit));
        m_digits[i] = edit;
    }

    QLabel* note =
        addLabel(this, "label_3",
                 QStringLiteral("注：在需要控制的位上设定号码数值，如果位不控制请保留为空。"),
                 QRect(4, 84, 345, 16));
    note->setTextFormat(Qt::PlainText);
    addLabel(this, "label_4", QStringLiteral("如果某位为空，则表示该位不作限制，可为任意值。"),
             QRect(28, 104, 320, 16));
    addLabel(this, "label_5",
             QStringLiteral("请不要在每位都填入数字，这样可能没有符合条件的号码。"),
             QRect(28, 124, 320, 16));
    addLabel(this, "label_6", QStringLiteral("如果全部为空的话，可能是所有的号码都要移动。"),
             QRect(28, 144, 320, 16));

    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("pushButton"));
    ok->setGeometry(80, 164, 75, 23);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("pushButton_2"));
    cancel->setGeometry(180, 164, 75, 23);

    connect(ok, &QPushButton::clicked, this, &moveByNum::onMoveByNum);
    connect(cancel, &QPushButton::clicked, this, &moveByNum::onCancel);
}

bool moveByNum::getCriteria(QStringList& criteria) const
{
    for (const QLineEdit* edit : m_digits)
        criteria.append(edit->text());
    return cancelled;
}

void moveByNum::onMoveByNum()
{
    cancelled = false;
    accept();
}

void moveByNum::onCancel()
{
    cancelled = true;
    reject();
}
