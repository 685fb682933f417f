#include <QApplication>

#include "AppStartup.h"
#include "SearchNum.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    // Names the user's settings (the choosers' folders), whatever the executable is called.
    QApplication::setApplicationName(QStringLiteral("Kestrawl"));
    // The resources live in a static library, whose initialiser the linker would drop.
    Q_INIT_RESOURCE(kestrawl);

    AppStartup::prepare(app);

    SearchNum window;
    window.show();
    return app.exec();
}
