#include <QApplication>
#include <QDir>
#include <QFile>

#include "InstallPaths.h"
#include "SearchNum.h"
#include "StandardTexts.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    // The resources live in a static library, whose initialiser the linker would drop.
    Q_INIT_RESOURCE(kestrawl);

    // Installed, the programs work in the user's data folder (their logs, the page store) and
    // read what they ship from the installation.
    if (InstallPaths::installed())
        QDir::setCurrent(InstallPaths::userDir());
    QFile styleSheet(InstallPaths::inWorkingDir(QStringLiteral("./qss/main.qss")));
    if (styleSheet.open(QIODevice::ReadOnly))
        app.setStyleSheet(QString::fromLatin1(styleSheet.readAll()));
    StandardTexts::installChinese(&app);

    SearchNum window;
    window.show();
    return app.exec();
}
