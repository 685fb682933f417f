#include <QApplication>
#include <QFile>

#include "SearchNum.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    // The resources live in a static library, whose initialiser the linker would drop.
    Q_INIT_RESOURCE(kestrawl);

    QFile styleSheet(QStringLiteral("./qss/main.qss"));
    if (styleSheet.open(QIODevice::ReadOnly))
        app.setStyleSheet(QString::fromLatin1(styleSheet.readAll()));

    SearchNum window;
    window.show();
    return app.exec();
}
