#include "MoveBySP.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "FormWidgets.h"
#include "MessageBox.h"
#include "NumberPatterns.h"

namespace {
QRadioButton* addRadio(QWidget* parent, const char* name, const QString& text, int x, int y)
{
    return FormWidgets::make<QRadioButton>(parent, name, text, QRect(x, y, 90, 20));
}

// Only a prefix of a valid mobile number can be typed (of any block, under the current plan).
QLineEdit* addNumberEdit(QWidget* parent, const char* name, int x, int y, Plan plan)
{
    return FormWidgets::lineEdit(parent, name, QRect(x, y, 113, 20), 11,
                                 plan == Plan::Current ? QStringLiteral("^1\\d{0,10}")
                                                       : NumberPatterns::numberPrefix);
}
} // namespace

MoveBySP::MoveBySP(QWidget* parent, Plan plan)
    : OptionDialog("MoveBySPDialog", QStringLiteral("号码范围"), QSize(322, 196), parent),
      m_plan(plan)
{

    // Siblings are auto-exclusive, and none is checked at first. The current plan adds a fourth
    // carrier, so the four share the row.
    if (plan == Plan::Current) {
        m_mobile = addRadio(this, "radioButton", QStringLiteral("中国移动"), 14, 30);
        m_unicom = addRadio(this, "radioButton_2", QStringLiteral("中国联通"), 89, 30);
        m_telecom = addRadio(this, "radioButton_3", QStringLiteral("中国电信"), 164, 30);
        m_broadnet = addRadio(this, "radioButton_5", QStringLiteral("中国广电"), 239, 30);
    } else {
        m_mobile = addRadio(this, "radioButton", QStringLiteral("中国移动"), 29, 30);
        m_unicom = addRadio(this, "radioButton_2", QStringLiteral("中国联通"), 129, 30);
        m_telecom = addRadio(this, "radioButton_3", QStringLiteral("中国电信"), 229, 30);
    }
    m_range = addRadio(this, "radioButton_4", QStringLiteral("号码范围"), 29, 70);

    m_rangeStart = addNumberEdit(this, "lineEdit", 39, 100, plan);
    m_rangeEnd = addNumberEdit(this, "lineEdit_2", 179, 100, plan);

    auto* ok = addButton("pushButton", QStringLiteral("确定"), QPoint(79, 150), QSize(75, 23));
    auto* cancel =
        addButton("pushButton_2", QStringLiteral("取消"), QPoint(179, 150), QSize(75, 23));

    connect(ok, &QPushButton::clicked, this, &MoveBySP::onMoveBySP);
    connect(cancel, &QPushButton::clicked, this, &MoveBySP::onCancel);
}

bool MoveBySP::getCriteria(QStringList& criteria) const
{
    const bool range = m_range->isChecked();
    const auto pattern = [](const QRadioButton* button, const QString& text) {
        return button->isChecked() ? text : QString();
    };
    if (m_plan == Plan::Current) {
        // Each carrier's blocks today; 中国广电 follows the range as a sixth field.
        const NumberPlan& plan = NumberPlan::current();
        criteria << pattern(m_mobile, plan.carrierPattern(NumberPlan::Mobile))
                 << pattern(m_unicom, plan.carrierPattern(NumberPlan::Unicom))
                 << pattern(m_telecom, plan.carrierPattern(NumberPlan::Telecom))
                 << (range ? m_rangeStart->text() : QString())
                 << (range ? m_rangeEnd->text() : QString())
                 << pattern(m_broadnet, plan.carrierPattern(NumberPlan::Broadnet));
        return cancelled;
    }
    // The move's China Mobile pattern leaves 183 out, unlike the export pattern.
    criteria << pattern(m_mobile, NumberPatterns::mobileMove)
             << pattern(m_unicom, NumberPatterns::unicom)
             << pattern(m_telecom, NumberPatterns::telecom)
             << (range ? m_rangeStart->text() : QString())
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
    confirm();
}

void MoveBySP::onCancel()
{
    dismiss();
}
