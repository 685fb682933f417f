#include "FileChooser.h"

#include <QFileDialog>

#include "FolderMemory.h"
#include "SaveDialog.h"

namespace {

struct Preset
{
    bool armed = false;
    QString name;
    QString caption;
    QString filter;
    QString dir;
};

Preset& preset()
{
    static Preset p;
    return p;
}

// Records what the dialog would show; true, with the preset name, when a test armed one.
bool takePreset(const QString& caption, const QString& filter, QString& name)
{
    Preset& p = preset();
    p.caption = caption;
    p.filter = filter;
    const bool armed = p.armed;
    p.armed = false;
    name = p.name;
    return armed;
}

FolderMemory memory()
{
    return FolderMemory(QStringLiteral("Kestrawl"));
}

} // namespace

QString FileChooser::getOpenFileName(QWidget* parent, const QString& caption, const QString& dir,
                                     const QString& filter, const QString& purpose)
{
    const QString start = memory().folder(purpose, dir);
    preset().dir = start;
    QString name;
    if (!takePreset(caption, filter, name))
        name = QFileDialog::getOpenFileName(parent, caption, start, filter);
    memory().remember(purpose, name);
    return name;
}

QString FileChooser::getSaveFileName(QWidget* parent, const QString& caption, const QString& dir,
                                     const QString& filter, const QString& purpose)
{
    const QString start = memory().folder(purpose, dir);
    preset().dir = start;
    QString name;
    if (!takePreset(caption, filter, name))
        name = SaveDialog::ask(parent, caption, start, filter);
    memory().remember(purpose, name);
    return name;
}

QString FileChooser::lastDir()
{
    return preset().dir;
}

void FileChooser::setNextFileName(const QString& name)
{
    preset().armed = true;
    preset().name = name;
}

QString FileChooser::lastCaption()
{
    return preset().caption;
}

QString FileChooser::lastFilter()
{
    return preset().filter;
}
