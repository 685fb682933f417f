#include "FileDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>

#include "SaveDialog.h"

namespace {
struct Preset
{
    bool armed = false;
    QString name;
    QString caption;
    QString filter;
};
Preset& preset()
{
    static Preset p;
    return p;
}
} // namespace

QString FileDialog::answer(const QString& caption, const QString& filter, bool& presetUsed)
{
    Preset& p = preset();
    p.caption = caption;
    p.filter = filter;
    presetUsed = p.armed;
    p.armed = false;
    return p.name;
}

QString FileDialog::getOpenFileName(QWidget* parent, const QString& caption, const QString& dir,
                                    const QString& filter)
{
    bool presetUsed = false;
    const QString name = answer(caption, filter, presetUsed);
    return presetUsed ? name : QFileDialog::getOpenFileName(parent, caption, dir, filter);
}

QString FileDialog::getSaveFileName(QWidget* parent, const QString& caption, const QString& dir,
                                    const QString& filter)
{
    bool presetUsed = false;
    const QString name = answer(caption, filter, presetUsed);
    return presetUsed ? name : SaveDialog::ask(parent, caption, dir, filter);
}

QString FileDialog::getExistingDirectory(QWidget* parent, const QString& caption,
                                         const QString& dir)
{
    bool presetUsed = false;
    const QString name = answer(caption, QString(), presetUsed);
    return presetUsed
               ? name
               : QFileDialog::getExistingDirectory(parent, caption, dir, QFileDialog::ShowDirsOnly);
}

QString FileDialog::desktopDir()
{
    // A desktop folder that was never created would be offered as a file name.
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    return QDir(desktop).exists() ? desktop : QDir::homePath();
}

void FileDialog::setNextFileName(const QString& name)
{
    preset().armed = true;
    preset().name = name;
}

QString FileDialog::lastCaption()
{
    return preset().caption;
}

QString FileDialog::lastFilter()
{
    return preset().filter;
}
