#include "AppStartup.h"

#include <QApplication>
#include <QDir>
#include <QFile>

#include "InstallPaths.h"
#include "StandardTexts.h"

namespace AppStartup {

void prepare(QApplication& app)
{
    // Installed, the programs work in the user's data folder (their logs, the page store) and
    // read what they ship from the installation.
    if (InstallPaths::installed())
        QDir::setCurrent(InstallPaths::userDir());
    QFile styleSheet(InstallPaths::inWorkingDir(QStringLiteral("./qss/main.qss")));
    if (styleSheet.open(QIODevice::ReadOnly))
        app.setStyleSheet(QString::fromLatin1(styleSheet.readAll()));
    StandardTexts::installChinese(&app);
}

} // namespace AppStartup
