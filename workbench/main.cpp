#include <atomic>
#include <thread>

#include <QApplication>
#include <QDir>
#include <QFile>

#include "InstallPaths.h"
#include "MainWindow.h"
#include "SitePing.h"
#include "StandardTexts.h"
#include "Tessary.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    // The resources live in a static library, whose initialiser the linker would drop.
    Q_INIT_RESOURCE(tessary);

    // Installed, the programs work in the user's data folder (their logs, the page store) and
    // read what they ship from the installation.
    if (InstallPaths::installed())
        QDir::setCurrent(InstallPaths::userDir());
    QFile styleSheet(InstallPaths::inWorkingDir(QStringLiteral("./qss/main.qss")));
    if (styleSheet.open(QIODevice::ReadOnly))
        app.setStyleSheet(QString::fromLatin1(styleSheet.readAll()));
    StandardTexts::installChinese(&app);

    // The greeting request to the maker's site runs beside the window with a short time-out,
    // so an unreachable site never delays start-up; its answer is not used. It is abandoned
    // and joined at exit, so it never outlives what it uses.
    std::atomic<bool> quitting{false};
    std::thread greeting([url = Tessary::makerSite().toString(), &quitting] {
        SitePing::ping(url, 5000, &quitting);
    });

    int status = 0;
    {
        MainWindow window;
        window.show();
        status = app.exec();
    }
    quitting.store(true);
    greeting.join();
    return status;
}
