/*
 * Builds the program's main window around the Tessary workbench and titles it with the version
 * read from sys.ini. It adds a toolbar for choosing the numbering plan. Outside an OEM edition it
 * also adds a toolbar whose actions start the harvester or show one of three GBK text files in an
 * about box. Plan choices go through NumberPlan::configure, and the box is put back when saving
 * fails. The services thread is created only by startServices and is stopped both when the
 * application is about to quit and in the destructor.
 */
#include "MainWindow.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QToolBar>

#include "ADUpdateThread.h"
#include "FileHelpers.h"
#include "Gbk.h"
#include "IniFile.h"
#include "InstallPaths.h"
#include "MessageBox.h"
#include "NumberPlan.h"
#include "ProcessRunner.h"
#include "SegmentDatabase.h"
#include "Tessary.h"

MainWindow::MainWindow(QWidget* parent, const QUrl& sitePage) : QMainWindow(parent)
{
    setGeometry(20, 50, 950, 600);
    // An empty sitePage means the workbench opens its own maker site.
    m_workbench = new Tessary(this, sitePage.isEmpty() ? Tessary::makerSite() : sitePage);
    // What the workbench's requests need from the installation: the plan set in sys.ini, read
    // afresh for each, and the segment data the program ships.
    m_workbench->controller().setPlanSource(&NumberPlan::configured);
    m_workbench->setSegmentData(SegmentDatabase::databasePath(), SegmentDatabase::outlinePath());
    setCentralWidget(m_workbench);
    setWindowIcon(QIcon(QStringLiteral(":/Tessary/Images/ico.ico")));

    const QString ini = InstallPaths::readable(QStringLiteral("sys.ini"));
    const QString section = QStringLiteral("SystemInfo");
    // The version is appended right after the name, with nothing between them.
    setWindowTitle(QStringLiteral("Tessary") +
                   IniFile::readValue(ini, section, QStringLiteral("version")));

    // "号码规则" in every edition: which numbering plan the next operation follows.
    m_planBar = addToolBar(QStringLiteral("号码规则"));
    m_planBar->setObjectName(QStringLiteral("planBar"));
    m_planBar->addWidget(new QLabel(QStringLiteral("号码规则："), m_planBar));
    m_planBox = new QComboBox(m_planBar);
    m_planBox->setObjectName(QStringLiteral("planBox"));
    m_planBox->addItems({QStringLiteral("经典规则"), QStringLiteral("现行规则")});
    // The box starts on the plan already in force: index 1 for Plan::Current, 0 for anything else.
    m_planBox->setCurrentIndex(NumberPlan::configured() == Plan::Current ? 1 : 0);
    m_planBar->addWidget(m_planBox);
    // activated fires only on a user's choice, so the setCurrentIndex calls here and in
    // onPlanChosen never call onPlanChosen again.
    connect(m_planBox, qOverload<int>(&QComboBox::activated), this, &MainWindow::onPlanChosen);
    // An OEM edition stops here, so m_aboutBar stays null and no harvester or about actions exist.
    if (IniFile::readValue(ini, section, QStringLiteral("Oem")) == QLatin1String("yes"))
        return;

    // Each toolbar entry pairs its caption with the member slot its action triggers.
    struct Entry
    {
        QString caption;
        void (MainWindow::*slot)();
    };
    const Entry entries[] = {
        {QStringLiteral("Kestrawl"), &MainWindow::onOpenSearch},
        {QStringLiteral("短信群发"), &MainWindow::onAboutOrmsby},
        {QStringLiteral("代理加盟"), &MainWindow::onAboutVelto},
        {QStringLiteral("关于我们"), &MainWindow::onAboutUs},
    };
    m_aboutBar = addToolBar(QStringLiteral("关于"));
    m_aboutBar->setObjectName(QStringLiteral("aboutBar"));
    m_aboutBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Actions are parented to the window and added in table order, so the harvester's action comes
    // first.
    for (const Entry& entry : entries) {
        auto* action = new QAction(entry.caption, this);
        connect(action, &QAction::triggered, this, entry.slot);
        m_aboutBar->addAction(action);
    }
}

MainWindow::~MainWindow()
{
    stopServices();
}

void MainWindow::startServices()
{
    // A second call does nothing, which keeps a single services thread.
    if (m_services)
        return;
    m_services = std::make_unique<ADUpdateThread>();
    connect(m_services.get(), &ADUpdateThread::setAD, m_workbench, &Tessary::onADUpdate);
    // Stopping at aboutToQuit ends the thread while the application object still exists; the
    // destructor calls stopServices again for a window destroyed without a quit.
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
            &MainWindow::stopServices);
    m_services->start(QThread::InheritPriority);
}

void MainWindow::stopServices()
{
    // Whatever the thread is doing is aborted first, so the join is short.
    if (m_services)
        m_services->shutdown();
}

void MainWindow::onPlanChosen(int index)
{
    // Any index but 1 is taken as the classic plan.
    const Plan plan = index == 1 ? Plan::Current : Plan::Classic;
    // configure returns true when the plan was stored; only a failure goes on to reset the box and
    // report.
    if (NumberPlan::configure(plan))
        return;
    // Not stored: the box shows what is in force.
    m_planBox->setCurrentIndex(NumberPlan::configured() == Plan::Current ? 1 : 0);
    MessageBox::critical(this, QStringLiteral("错误"),
                         QStringLiteral("无法保存号码规则：\n") +
                             InstallPaths::writable(QStringLiteral("sys.ini")),
                         QMessageBox::Close);
}

QString MainWindow::harvesterCommand()
{
    // Installed programs have lower-case names.
    const QString dir = QCoreApplication::applicationDirPath();
    // The lower-case name wins when it exists; otherwise the capitalised name is used without
    // checking that it exists.
    const QString program = QFileInfo::exists(dir + QStringLiteral("/kestrawl"))
                                ? QStringLiteral("/kestrawl")
                                : QStringLiteral("/Kestrawl");
    // The quotes keep a directory with spaces in one argument, e.g. a directory /opt/My Tools
    // gives "/opt/My Tools/kestrawl" with the quotes.
    return QLatin1Char('"') + dir + program + QLatin1Char('"');
}

void MainWindow::onOpenSearch()
{
    // The harvester runs on by itself; a stream comes back only when it ended at once, and is
    // closed on leaving this scope. A harvester that cannot start fails silently.
    int exitCode = 0;
    // The exit code is not looked at afterwards.
    ProcessRunner::runCommand(harvesterCommand(), 1, exitCode, true);
}

void MainWindow::showTextFile(const QString& title, const QString& path)
{
    // Relative to the working directory; a missing file shows the heading alone.
    QByteArray bytes;
    FileHelpers::readWholeFile(path, bytes);
    // The file's bytes are taken as GBK and decoded before they reach the box.
    showAbout(title, Gbk::decode(bytes));
}

void MainWindow::onAboutUs()
{
    showTextFile(QStringLiteral("关于我们"),
                 InstallPaths::inWorkingDir(QStringLiteral("./Text/aboutus.txt")));
}

void MainWindow::onAboutOrmsby()
{
    showTextFile(QStringLiteral("短信群发"),
                 InstallPaths::inWorkingDir(QStringLiteral("./Text/aboutormsby.txt")));
}

void MainWindow::onAboutVelto()
{
    showTextFile(QStringLiteral("代理加盟"),
                 InstallPaths::inWorkingDir(QStringLiteral("./Text/aboutvelto.txt")));
}

void MainWindow::showAbout(const QString& title, const QString& text)
{
    auto* box = new QMessageBox(this);
    // The box is deleted when it closes, so nothing keeps the pointer afterwards.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowTitle(title);
    box->setText(QStringLiteral("<h3>") + title + QStringLiteral("</h3>"));
    box->setInformativeText(text);
    const QPixmap icon(QStringLiteral(":/Tessary/Images/ico.ico"));
    // Without a loadable icon the box keeps the icon it has by default.
    if (!icon.isNull())
        box->setIconPixmap(icon);
    MessageBox::exec(box);
}
