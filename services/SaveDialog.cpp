/*
 * Shows a save-mode file dialog whose default suffix is what FileHelpers::filterSuffix takes from
 * the filter, and returns the first chosen path, or an empty string when cancelled.
 */
#include "SaveDialog.h"

#include <QFileDialog>

#include "FileHelpers.h"

namespace SaveDialog {

QString ask(QWidget* parent, const QString& caption, const QString& dir, const QString& filter)
{
    QFileDialog dialog(parent, caption, dir, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(FileHelpers::filterSuffix(filter));
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
}

} // namespace SaveDialog
