#pragma once

#include <QString>

class QWidget;

// The save file chooser of both programs.
namespace SaveDialog {

// A name typed without an extension gets the filter's, as the desktop's own save dialogs do:
// callers cut the last four characters off the name as its extension. Empty when cancelled.
QString ask(QWidget* parent, const QString& caption, const QString& dir, const QString& filter);

} // namespace SaveDialog
