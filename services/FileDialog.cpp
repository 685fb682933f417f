/*
 * Wraps Qt's file and folder choosers so that a test can queue answers ahead of time and read back
 * what each chooser was shown. Every public chooser runs the same steps: startIn picks and records
 * the opening folder, answer records the caption and filter and takes the oldest queued name if
 * there is one, and only then is a real dialog shown. The result goes to FolderMemory under the
 * purpose. All recorded state lives in one function-local Preset shared by every chooser in the
 * process.
 */
#include "FileDialog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>

#include "FileHelpers.h"
#include "FolderMemory.h"

namespace {
// Holds the queued answers plus what the latest chooser was given, which lastCaption, lastFilter
// and lastDir read back.
struct Preset
{
    // Answers for the next choosers, first first.
    QStringList names;
    QString caption;
    QString filter;
    QString dir;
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
    // Queue order: after setNextFileNames({"a","b"}) the first chooser gets "a" and leaves one
    // answer pending, the second gets "b", and the third shows a dialog. A queued empty name still
    // counts as used, so that chooser returns empty just as a cancel does.
    presetUsed = !p.names.isEmpty();
    return presetUsed ? p.names.takeFirst() : QString();
}

namespace {

// Each program keeps its own folders, though both share this chooser.
FolderMemory memory()
{
    return FolderMemory(QCoreApplication::applicationName());
}

// The folder a chooser opens in: the one last used for its purpose, when there is one.
QString startIn(const QString& purpose, const QString& dir)
{
    const QString folder = memory().folder(purpose, dir);
    // Recorded before any preset answer is taken, so lastDir holds the opening folder even when no
    // dialog appears.
    preset().dir = folder;
    return folder;
}

QString askSaveName(QWidget* parent, const QString& caption, const QString& dir,
                    const QString& filter)
{
    // The dialog lives on the stack through the whole exec, so the lambda's reference to it stays
    // valid for as long as the signal can fire.
    QFileDialog dialog(parent, caption, dir, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(FileHelpers::filterSuffix(filter));
    // With several types offered, a name typed bare gets the extension of the type chosen.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& f) {
        dialog.setDefaultSuffix(FileHelpers::filterSuffix(f));
    });
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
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
    // A cancelled chooser returns an empty name, which FolderMemory::remember ignores, so the
    // folder remembered before stays in place.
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
        name = askSaveName(parent, caption, start, filter);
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
    // Passing true stores the chosen folder itself rather than its parent.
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
    setNextFileNames({name});
}

void FileDialog::setNextFileNames(const QStringList& names)
{
    preset().names = names;
}

int FileDialog::pendingAnswers()
{
    return preset().names.size();
}

QString FileDialog::lastCaption()
{
    return preset().caption;
}

QString FileDialog::lastFilter()
{
    return preset().filter;
}
