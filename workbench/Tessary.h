#pragma once

#include <deque>
#include <functional>
#include <memory>

#include <QList>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include "NumProcessThread.h"
#include "NumberList.h"
#include "NumberLists.h"
#include "StatsWindow.h"
#include "TessaryClass.h"
#include "WorkRequest.h"
#include "WorkbenchController.h"

class NumModel;
class QMimeData;
class QTableView;
class QTimer;

// The number workbench window: the source and destination list views, their counts, and a
// button for every list operation. The list work itself is its controller's; the window turns
// buttons and dialogs into requests and redraws when the lists change.
class Tessary : public QWidget
{
    Q_OBJECT
public:
    // sitePage is what the destination area shows until numbers arrive there.
    explicit Tessary(QWidget* parent = nullptr, const QUrl& sitePage = makerSite());
    ~Tessary() override;

    static QUrl makerSite();

    WorkbenchController& controller() { return *m_controller; }
    // The lists this window shows; tests reach them here.
    NumberLists& lists() { return m_controller->lists(); }
    TessaryClass& form() { return ui; }
    // The running worker, if any.
    NumProcessThread* lastWorker() const;
    // The statistics window, once figures have been shown.
    StatsWindow* statsWindow() const { return m_statsWindow; }
    // True while a request runs or work waits behind it.
    bool hasPendingWork() const;

    // The segment database and region outline the segment dialog and export by area read
    // (by default those the program ships).
    void setSegmentData(const QString& database, const QString& outline);

public slots:
    void importNum(bool bPickup);
    void importNum();
    void onSortSNum();
    void onRandomSNum();
    void onSortDNum();
    void onRandomDNum();
    void onFilterSNum();
    void onFilterDNum();
    void onClearDNum();
    void onClearSNum();
    void moveD2SAll();
    void moveS2DAll();
    void onExportAll();
    void onExportBySP();
    void onExportBySeg();
    // 号码统计 of the list the export radio buttons choose, shown in the statistics window.
    void onStatistics();
    void onMoveS2DByNum();
    void onMoveD2SByNum();
    void onMoveD2SByType();
    void onMoveS2DByType();
    void onMoveD2SBySP();
    void onMoveS2DBySP();
    void ImportSegment();
    void setSegment();
    void onPickupNum();
    void onCopyNum();
    void onExportByRepeat();
    void onExportBatch();
    void onExportArea();
    void onFiltDNum();
    void onFiltSNum();
    void reflash(int nType);
    void onProgress(int nPos);
    void onFileCompare();
    void onADUpdate(const QString& text);
    void onChangeSite();
    // The figures of a statistics request, into the statistics window (opened when needed).
    void showStatistics(const ListStats& stats);
    // A worker's error, shown on the GUI thread.
    void onWorkerError(const QString& text);
    // Take back the last change to the lists, or make it again (Ctrl+Z, Ctrl+Shift+Z, Ctrl+Y).
    void undo();
    void redo();
    // 提取号码 from a file (Ctrl+Shift+O) and from the clipboard (Ctrl+V on a list).
    void extractFromFile();
    void extractClipboard();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using Which = NumberLists::Which;
    using Operation = WorkRequest::Operation;

    void copyList(Which which);
    void dropOnSource(const QMimeData* data);
    void showStep(const QString& sourceText, const QString& destinationText);
    void showCounts();
    void showCount(Which which, int size);
    void installShortcuts();
    template <typename Dialog> std::unique_ptr<Dialog> makeDialog();
    void connectButtons();
    void filterByFile(Which which);
    void showDestinationView();
    void refreshView(Which which);
    // The list chosen by the export radio buttons; false (after telling the user) when empty.
    bool exportListChosen(Which& which);
    // Asks for the export file, text or workbook; false when no usable name was given.
    bool askExportPath(QString& path, FileFormat& format);
    // Asks for the file and starts the export of the chosen list; options set on the request.
    void startExport(Operation operation,
                     const std::function<void(WorkRequest&)>& options = nullptr);
    // Shows the criteria dialog and starts the move with its fields joined by commas.
    template <typename Dialog> void moveBy(Operation operation, Which from);

    WorkbenchController* m_controller;
    TessaryClass ui;
    NumModel* m_sourceModel = nullptr;
    NumModel* m_destinationModel = nullptr;
    QString m_outlinePath;
    QTimer* m_countTimer = nullptr;
    QTimer* m_siteTimer;
    QPointer<StatsWindow> m_statsWindow;
    // The list and plan of each 号码统计 still running or waiting, for the window's heading.
    std::deque<std::pair<Which, Plan>> m_statsAsked;
    int m_siteIndex = 0;
};
