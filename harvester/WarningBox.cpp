/*
 * Warnings share one record: show() stores the text and counts it, opening a modal box only when
 * not set quiet; lastText() and count() read it back.
 */
#include "WarningBox.h"

#include <QMessageBox>
#include <QWidget>

namespace {

struct Record
{
    bool quiet = false;
    QString text;
    int count = 0;
};

Record& record()
{
    // A function-local static, created on first use and shared by every call, quiet or not.
    static Record r;
    return r;
}

} // namespace

void WarningBox::show(QWidget* parent, const QString& text)
{
    Record& r = record();
    r.text = text;
    ++r.count;
    if (!r.quiet)
        QMessageBox::warning(parent, parent ? parent->window()->windowTitle() : QString(), text);
}

void WarningBox::setQuiet(bool quiet)
{
    record().quiet = quiet;
}

QString WarningBox::lastText()
{
    return record().text;
}

int WarningBox::count()
{
    return record().count;
}
