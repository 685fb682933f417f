/*
 * Keeps one process-wide record of critical boxes so tests can preset an answer and read back what
 * was asked. critical always updates title, text and count first, then either spends a preset
 * answer or shows a real box.
 */
#include "MessageBox.h"

namespace {
struct Record
{
    bool armed = false;
    QMessageBox::StandardButton answer = QMessageBox::NoButton;
    QString title;
    QString text;
    int count = 0;
};
Record& record()
{
    static Record r;
    return r;
}
} // namespace

QMessageBox::StandardButton MessageBox::critical(QWidget* parent, const QString& title,
                                                 const QString& text,
                                                 QMessageBox::StandardButton button)
{
    Record& r = record();
    r.title = title;
    r.text = text;
    ++r.count;
    // An armed answer is used for one box only; the next call shows a real box again.
    if (r.armed) {
        r.armed = false;
        return r.answer;
    }
    return QMessageBox::critical(parent, title, text, button);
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

int MessageBox::count()
{
    return record().count;
}
