#pragma once

class QApplication;

// What both programs do first, once their application object exists: installed, they work in
// the user's data folder; the style sheet; Qt's own texts in Chinese. Each program's main
// still initialises its own resources.
namespace AppStartup {

void prepare(QApplication& app);

} // namespace AppStartup
