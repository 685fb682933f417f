/*
 * Builds the fixed form that asks how to pick the numbers to move. getCriteria turns the ticked
 * options into four criteria strings: a substring, a regular expression for a run of equal digits,
 * one for a digit repeated back to back, and a free regular expression. Widgets are placed by
 * absolute geometry through FormWidgets. OK and Cancel only close the dialog and set cancelled,
 * and getCriteria reads the widgets afterwards.
 */
#include "MoveByType.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include "FormWidgets.h"

namespace {
QCheckBox* addCheckBox(QWidget* parent, const char* name, const QString& text,
                       const QRect& geometry)
{
    return FormWidgets::make<QCheckBox>(parent, name, text, geometry);
}

QLineEdit* addLineEdit(QWidget* parent, const char* name, const QRect& geometry, int maxLength,
                       const char* validPattern)
{
    return FormWidgets::lineEdit(parent, name, geometry, maxLength,
                                 QString::fromLatin1(validPattern));
}

QSpinBox* addSpinBox(QWidget* parent, const char* name, const QRect& geometry, int minimum,
                     int maximum)
{
    auto* spin = FormWidgets::make<QSpinBox>(parent, name, geometry);
    spin->setRange(minimum, maximum);
    // Each spin box starts at its minimum: a run of 2, a count of 1.
    spin->setValue(minimum);
    return spin;
}

QLabel* addLabel(QWidget* parent, const char* name, const QString& text, const QRect& geometry)
{
    return FormWidgets::make<QLabel>(parent, name, text, geometry);
}
} // namespace

MoveByType::MoveByType(QWidget* parent)
    : OptionDialog("MoveByType", QStringLiteral("选择类型"), QSize(271, 196), parent)
{

    m_containsBox =
        addCheckBox(this, "checkBox", QStringLiteral("包含特定字符串："), QRect(31, 30, 113, 20));
    // The free-text fields take anything; a comma in them splits the joined criteria.
    m_contains = addLineEdit(this, "lineEdit_1", QRect(144, 30, 111, 20), 11, "");

    m_runBox = addCheckBox(this, "checkBox_2", QStringLiteral("至少包含连续号码长度"),
                           QRect(31, 61, 146, 20));
    m_runLength = addSpinBox(this, "spinBox_2", QRect(180, 60, 42, 22), 2, 10);
    addLabel(this, "label", QStringLiteral("位"), QRect(227, 62, 16, 16));

    m_countBox = addCheckBox(this, "checkBox_3", QStringLiteral("至少包含多少个某位数"),
                             QRect(31, 92, 146, 20));
    m_count = addSpinBox(this, "spinBox", QRect(180, 90, 42, 22), 1, 10);
    addLabel(this, "label_2", QStringLiteral("个"), QRect(227, 93, 12, 16));
    // One character, and only a digit, so the count pattern built from it stays a literal digit.
    m_digit = addLineEdit(this, "lineEdit_2", QRect(240, 91, 16, 20), 1, "\\d");

    m_patternBox =
        addCheckBox(this, "checkBox_4", QStringLiteral("正则表达式："), QRect(31, 120, 94, 20));
    m_pattern = addLineEdit(this, "lineEdit_3", QRect(125, 118, 131, 20), 11, "");

    auto* ok = addButton("pushButton", QStringLiteral("确定"), QPoint(50, 160), QSize(75, 23));
    auto* cancel =
        addButton("pushButton_2", QStringLiteral("取消"), QPoint(160, 160), QSize(75, 23));

    connect(ok, &QPushButton::clicked, this, &MoveByType::onMoveByType);
    connect(cancel, &QPushButton::clicked, this, &MoveByType::onCancel);
}

bool MoveByType::getCriteria(QStringList& criteria) const
{
    QString contains;
    if (m_containsBox->isChecked())
        contains = m_contains->text();

    // A run of N equal digits: one digit, then N - 1 repeats of it.
    QString run;
    if (m_runBox->isChecked())
        run = QStringLiteral("([0-9])\\1{%1}").arg(m_runLength->value() - 1);

    QString count;
    // A ticked box with no digit entered yields an empty element.
    if (m_countBox->isChecked() && !m_digit->text().isEmpty())
        count = QStringLiteral("%1{%2}").arg(m_digit->text(), QString::number(m_count->value()));

    QString pattern;
    if (m_patternBox->isChecked())
        pattern = m_pattern->text();

    // All four are appended even when empty, so each element keeps its position for the reader.
    criteria << contains << run << count << pattern;
    return cancelled;
}

void MoveByType::onMoveByType()
{
    confirm();
}

void MoveByType::onCancel()
{
    dismiss();
}
