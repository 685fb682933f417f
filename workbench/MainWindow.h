#pragma once

#include <memory>

#include <QMainWindow>
#include <QUrl>

class ADUpdateThread;
class QComboBox;
class QToolBar;
class Tessary;

// Tessary's top-level window: frames the workbench, shows the product title and version and,
// unless this is an OEM edition, a toolbar that starts the harvester and shows three texts.
// It owns the program's background services when asked to start them (main does, tests may).
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    // sitePage is handed to the workbench; tests pass a local page.
    explicit MainWindow(QWidget* parent = nullptr, const QUrl& sitePage = QUrl());
    // Stops and joins the background services.
    ~MainWindow() override;

    // Starts the background services (Ice runtime, log, announcements, upgrade check); their
    // announcements go to the workbench. Once only; nothing waits for them.
    void startServices();
    // The services thread, null until started.
    ADUpdateThread* services() const { return m_services.get(); }

    Tessary* workbench() const { return m_workbench; }
    // The "关于" toolbar; null in an OEM edition.
    QToolBar* aboutBar() const { return m_aboutBar; }
    // The "号码规则" toolbar and its choice of plan.
    QToolBar* planBar() const { return m_planBar; }
    QComboBox* planBox() const { return m_planBox; }

    // Shows title and text in an about box, modally.
    void showAbout(const QString& title, const QString& text);

    // The harvester program beside this one, as the command line that starts it.
    static QString harvesterCommand();

public slots:
    void onOpenSearch();
    void onAboutUs();
    void onAboutOrmsby();
    void onAboutVelto();
    // Stores the plan chosen in the box (0 classic, 1 current) in sys.ini.
    void onPlanChosen(int index);
    // Stops the services and waits for their thread to end: it uses the log and the codecs,
    // so it must be over before the application object goes. Also when the application quits.
    void stopServices();

private:
    void showTextFile(const QString& title, const QString& path);

    Tessary* m_workbench;
    QToolBar* m_aboutBar = nullptr;
    QToolBar* m_planBar = nullptr;
    QComboBox* m_planBox = nullptr;
    std::unique_ptr<ADUpdateThread> m_services;
};
