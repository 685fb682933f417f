#pragma once

#include <QMainWindow>
#include <QUrl>

class Tessary;

// Tessary's top-level window: frames the workbench and shows the product title and version.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);

    Tessary* workbench() const { return m_workbench; }

private:
    Tessary* m_workbench;
};
