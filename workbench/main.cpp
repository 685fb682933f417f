#include <atomic>
#include <thread>

#include <QApplication>

#include "AppStartup.h"
#include "MainWindow.h"
#include "SitePing.h"
#include "Tessary.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    // Names the user's settings (the choosers' folders), whatever the executable is called.
    QApplication::setApplicationName(QStringLiteral("Tessary"));
    // The resources live in a static library, whose initialiser the linker would drop.
    Q_INIT_RESOURCE(tessary);

    AppStartup::prepare(app);

    // The greeting request to the maker's site runs beside the window with a short time-out,
    // so an unreachable site never delays start-up; its answer is not used. It is abandoned
    // and joined at exit, so it never outlives what it uses.
    std::atomic<bool> quitting{false};
    std::thread greeting([url = Tessary::makerSite().toString(), &quitting] {
        SitePing::ping(url, 5000, &quitting);
    });

    int status = 0;
    {
        // Destroyed before the application: the services thread is joined with it.
        MainWindow window;
        window.startServices();
        window.show();
        status = app.exec();
    }
    quitting.store(true);
    greeting.join();
    return status;
}
