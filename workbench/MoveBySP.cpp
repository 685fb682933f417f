#include "MoveBySP.h"

#include <QFont>
#include <QIcon>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegExp>
#include <QRegExpValidator>

#include "MessageBox.h"

namespace {
// The move's own China Mobile pattern leaves 183 out, unlike the export pattern.
constexpr char mobilePattern[] = "^13[4-9]|^15[012789]|^18[278]|^147";
constexpr char unicomPattern[] = "^13[012]|^15[56]|^18[56]|^145";
constexpr char telecomPattern[] = "^13[3]|^15[3]|^18[09]";

// Lets only a prefix of a valid mobile number be typed.
constexpr char numberPrefixPattern[] =
    "^13\\d{9}|^14[57]\\d{8}|^15[012356789]\\d{8}|^18[02356789]\\d{8}";

QRadioButton* addRadio(QWidget* parent, const char* name, const QString& text, int x, int y)
{
    auto* button = new QRadioButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(x, y, 90, 20);
    return button;
}

QLineEdit* addNumberEdit(QWidget* parent, const char* name, int x, int y)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setGeometry(x, y, 113, 20);
    edit->setMaxLength(11);
    edit->setValidator(
        new QRegExpValidator(QRegExp(QLatin1String(numberPrefixPattern), Qt::CaseSensitive), edit));
    return edit;
}
} // namespace

MoveBySP::MoveBySP(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("MoveBySPDialog"));
    resize(322, 196);
    setWindowTitle(QStringLiteral("号码范围"));
    setWindowIcon(QIcon(QStringLiteral(":/Tessary/Images/ico.ico")));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    // The fixed form is drawn for 12-pixel glyphs; a larger desktop font would clip its texts.
    QFont glyphs = font();
    glyphs.setPixelSize(12);
    setFont(glyphs);

    // Siblings are auto-exclusive, and none is checked at first.
    m_mobile = addRadio(this, "radioButton", QStringLiteral("中国移动"), 29, 30);
    m_unicom = addRadio(this, "radioButton_2", QStringLiteral("中国联通"), 129, 30);
    m_telecom = addRadio(this, "radioButton_3", QStringLiteral("中国电信"), 229, 30);
    m_range = addRadio(this, "radioButton_4", QStringLiteral("号码范围"), 29, 70);

    m_rangeStart = addNumberEdit(this, "lineEdit", 39, 100);
    m_rangeEnd = addNumberEdit(this, "lineEdit_2", 179, 100);

    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("pushButton"));
    ok->setGeometry(79, 150, 75, 23);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("pushButton_2"));
    cancel->setGeometry(179, 150, 75, 23);

    connect(ok, &QPushButton::clicked, this, &MoveBySP::onMoveBySP);
    connect(cancel, &QPushButton::clicked, this, &MoveBySP::onCancel);
}

bool MoveBySP::getCriteria(QStringList& criteria) const
{
    const bool range = m_range->isChecked();
    const auto pattern = [](const QRadioButton* button, const char* text) {
        return button->isChecked() ? QString::fromLatin1(text) : QString();
    };
    criteria << pattern(m_mobile, mobilePattern) << pattern(m_unicom, unicomPattern)
             << pattern(m_telecom, telecomPattern) << (range ? m_rangeStart->text() : QString())
             << (range ? m_rangeEnd->text() : QString());
    return cancelled;
}

void MoveBySP::onMoveBySP()
{
    // Numbers are compared as text throughout, so the range check is a text comparison too.
    if (m_range->isChecked() && m_rangeStart->text() > m_rangeEnd->text()) {
        MessageBox::critical(nullptr, QStringLiteral("错误"),
                             tr("号码范围输入错误！\n\n请重新输入号码范围。"), QMessageBox::Cancel);
        return;
    }
    cancelled = false;
    accept();
}

void MoveBySP::onCancel()
{
    cancelled = true;
    reject();
}
