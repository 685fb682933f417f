/*
 * Sends every workbench file or folder chooser through one process-wide preset, so tests can
 * supply the answer, and through FolderMemory, so each purpose reopens where it was last used.
 * Each chooser first records its starting folder. It then calls answer(), which stores the caption
 * and filter for inspection and consumes an armed name. The real dialog opens only when no name
 * was armed. Whatever comes back, including an empty cancel, is passed to remember.
 */
#include "FileDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>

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
    // A function-local static is built on first use and shared by every chooser and every test
    // setter.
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
    // Disarming here means a preset name answers exactly one chooser call. The next call shows a
    // real dialog unless it is armed again.
    p.armed = false;
    return p.name;
}

namespace {

FolderMemory memory()
{
    // Each call builds its own FolderMemory under the same name, so this file holds no memory
    // state between calls.
    return FolderMemory(QStringLiteral("Tessary"));
}

// The folder a chooser opens in: the one last used for its purpose, when there is one.
QString startIn(const QString& purpose, const QString& dir)
{
    const QString folder = memory().folder(purpose, dir);
    // lastDir reports this folder even when a preset answer skips the dialog.
    preset().dir = folder;
    return folder;
}

} // namespace

QString FileDialog::getOpenFileName(QWidget* parent, const QString& caption, const QString& dir,
                                    const QString& filter, const QString& purpose)
{
    const QString start = startIn(purpose, dir);
    bool presetUsed = false;
    QString name = answer(caption, filter, presetUsed);
    if (!presetUsed)
        name = QFileDialog::getOpenFileName(parent, caption, start, filter);
    memory().remember(purpose, name);
    return name;
}

QString FileDialog::getSaveFileName(QWidget* parent, const QString& caption, const QString& dir,
                                    const QString& filter, const QString& purpose)
{
    const QString start = startIn(purpose, dir);
    bool presetUsed = false;
    QString name = answer(caption, filter, presetUsed);
    if (!presetUsed)
        name = SaveDialog::ask(parent, caption, start, filter);
    memory().remember(purpose, name);
    return name;
}

QString FileDialog::getExistingDirectory(QWidget* parent, const QString& caption,
                                         const QString& dir, const QString& purpose)
{
    const QString start = startIn(purpose, dir);
    bool presetUsed = false;
    QString name = answer(caption, QString(), presetUsed);
    if (!presetUsed)
        name = QFileDialog::getExistingDirectory(parent, caption, start, QFileDialog::ShowDirsOnly);
    // Only the folder chooser passes true, since its answer is a folder rather than a file.
    memory().remember(purpose, name, true);
    return name;
}

QString FileDialog::lastDir()
{
    return preset().dir;
}

QString FileDialog::desktopDir()
{
    // A desktop folder that was never created would be offered as a file name.
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    return QDir(desktop).exists() ? desktop : QDir::homePath();
}

void FileDialog::setNextFileName(const QString& name)
{
    // Arming leaves caption and filter alone. They change only when the next chooser runs.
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
