/*
 * Routes message boxes through one shared Record so a test can arm a single answer and read back
 * what the next box said. critical and warning go through remember, while exec fills the same
 * record directly. Each box bumps the count whether it is shown or skipped.
 */
#include "MessageBox.h"

#include <functional>

namespace {
struct Record
{
    bool armed = false;
    QMessageBox::StandardButton answer = QMessageBox::NoButton;
    QString title;
    QString text;
    QString heading;
    int count = 0;
};
Record& record()
{
    static Record r;
    return r;
}

// Records the box; the preset answer when a test armed one, else what show() gives.
QMessageBox::StandardButton remember(const QString& title, const QString& text,
                                     const std::function<QMessageBox::StandardButton()>& show)
{
    Record& r = record();
    r.title = title;
    r.text = text;
    ++r.count;
    // One-shot: the answer is disarmed before returning, so the following box is shown unless a
    // test arms it again.
    if (r.armed) {
        r.armed = false;
        return r.answer;
    }
    return show();
}

} // namespace

QMessageBox::StandardButton MessageBox::critical(QWidget* parent, const QString& title,
                                                 const QString& text,
                                                 QMessageBox::StandardButton button)
{
    // heading is not touched here, so lastHeading keeps the text of the last box run through exec.
    return remember(title, text,
                    [&] { return QMessageBox::critical(parent, title, text, button); });
}

QMessageBox::StandardButton MessageBox::warning(QWidget* parent, const QString& title,
                                                const QString& text,
                                                QMessageBox::StandardButton button)
{
    return remember(title, text, [&] { return QMessageBox::warning(parent, title, text, button); });
}

int MessageBox::exec(QMessageBox* box)
{
    Record& r = record();
    r.title = box->windowTitle();
    r.text = box->informativeText();
    r.heading = box->text();
    ++r.count;
    if (r.armed) {
        r.armed = false;
        // A skipped box is never closed, so one set to delete itself on close is deleted here. Any
        // other box stays owned by the caller.
        if (box->testAttribute(Qt::WA_DeleteOnClose))
            delete box;
        return r.answer;
    }
    return box->exec();
}

void MessageBox::setNextAnswer(QMessageBox::StandardButton answer)
{
    record().armed = true;
    record().answer = answer;
}

QString MessageBox::lastTitle()
{
    return record().title;
}

QString MessageBox::lastText()
{
    return record().text;
}

QString MessageBox::lastHeading()
{
    return record().heading;
}

int MessageBox::count()
{
    return record().count;
}
