#pragma once

#include <QMainWindow>
#include <QUrl>

class QComboBox;
class QToolBar;
class Tessary;

// Tessary's top-level window: frames the workbench, shows the product title and version and,
// unless this is an OEM edition, a toolbar that starts the harvester and shows three texts.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    // sitePage is handed to the workbench; tests pass a local page.
    explicit MainWindow(QWidget* parent = nullptr, const QUrl& sitePage = QUrl());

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

private:
    void showTextFile(const QString& title, const QString& path);

    Tessary* m_workbench;
    QToolBar* m_aboutBar = nullptr;
    QToolBar* m_planBar = nullptr;
    QComboBox* m_planBox = nullptr;
};
