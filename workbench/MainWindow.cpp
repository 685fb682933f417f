#include "MainWindow.h"

#include <QCoreApplication>
#include <QIcon>

#include "IniFile.h"
#include "Tessary.h"

MainWindow::MainWindow(QWidget* parent, const QUrl& sitePage) : QMainWindow(parent)
{
    setGeometry(20, 50, 950, 600);
    m_workbench = new Tessary(this, sitePage.isEmpty() ? Tessary::makerSite() : sitePage);
    setCentralWidget(m_workbench);
    setWindowIcon(QIcon(QStringLiteral(":/Tessary/Images/ico.ico")));

    const QString ini = QCoreApplication::applicationDirPath() + QStringLiteral("/sys.ini");
    const QString version =
        IniFile::readValue(ini, QStringLiteral("SystemInfo"), QStringLiteral("version"));
    setWindowTitle(QStringLiteral("Tessary") + version);
}
