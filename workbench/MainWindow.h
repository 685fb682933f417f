#pragma once

#include <QMainWindow>
#include <QUrl>

class Tessary;

// Tessary's top-level window: frames the workbench and shows the product title and version.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    // sitePage is handed to the workbench; tests pass a local page.
    explicit MainWindow(QWidget* parent = nullptr, const QUrl& sitePage = QUrl());

    Tessary* workbench() const { return m_workbench; }

private:
    Tessary* m_workbench;
};
