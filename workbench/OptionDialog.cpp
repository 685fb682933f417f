/*
 * Sets up the common look of the option dialogs and the two ways they close, each of which records
 * cancelled before closing.
 */
#include "OptionDialog.h"

#include <QFont>
#include <QIcon>
#include <QPushButton>

#include "FormWidgets.h"

OptionDialog::OptionDialog(const char* objectName, const QString& title, const QSize& size,
                           QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QLatin1String(objectName));
    // The size is only a starting size; the dialog is not fixed to it.
    resize(size);
    setWindowTitle(title);
    setWindowIcon(QIcon(QStringLiteral(":/Tessary/Images/ico.ico")));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setModal(true);
    // The fixed forms are drawn for 12-pixel glyphs; a larger desktop font would clip them.
    QFont glyphs = font();
    glyphs.setPixelSize(12);
    setFont(glyphs);
}

QPushButton* OptionDialog::addButton(const char* name, const QString& text, const QPoint& position,
                                     const QSize& size)
{
    return FormWidgets::make<QPushButton>(this, name, text, QRect(position, size));
}

void OptionDialog::confirm()
{
    // cancelled is set before accept, so it is already right when exec returns to the caller.
    cancelled = false;
    accept();
}

void OptionDialog::dismiss()
{
    cancelled = true;
    reject();
}
