#pragma once

#include <QLineEdit>
#include <QRect>
#include <QRegExp>
#include <QRegExpValidator>
#include <QString>
#include <QWidget>

// Building blocks of the fixed-position forms: every widget gets its form object name and
// its place in one call.
namespace FormWidgets {

template <typename W> W* make(QWidget* parent, const char* name, const QRect& geometry = QRect())
{
    auto* widget = new W(parent);
    widget->setObjectName(QLatin1String(name));
    if (geometry.isValid())
        widget->setGeometry(geometry);
    return widget;
}

// A widget with a text; a geometry of only a position keeps the widget's natural size.
template <typename W>
W* make(QWidget* parent, const char* name, const QString& text, const QRect& geometry)
{
    auto* widget = make<W>(parent, name);
    widget->setText(text);
    if (geometry.size().isValid() && !geometry.size().isEmpty()) {
        widget->setGeometry(geometry);
    } else {
        widget->adjustSize();
        widget->move(geometry.topLeft());
    }
    return widget;
}

template <typename W>
W* make(QWidget* parent, const char* name, const QString& text, const QPoint& position)
{
    return make<W>(parent, name, text, QRect(position, QSize()));
}

// A line edit limited to maxLength characters and, when pattern is given, to what a
// QRegExpValidator on it lets through.
inline QLineEdit* lineEdit(QWidget* parent, const char* name, const QRect& geometry, int maxLength,
                           const QString& pattern = QString())
{
    auto* edit = make<QLineEdit>(parent, name, geometry);
    edit->setMaxLength(maxLength);
    if (!pattern.isEmpty())
        edit->setValidator(new QRegExpValidator(QRegExp(pattern, Qt::CaseSensitive), edit));
    return edit;
}

} // namespace FormWidgets
