#pragma once

#include <functional>
#include <memory>

#include <QList>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include "NumProcessThread.h"
#include "NumberList.h"
#include "NumberLists.h"
#include "NumberPlan.h"
#include "Request.h"
#include "TessaryClass.h"
#include "UndoHistory.h"

class ADUpdateThread;
class NumModel;
class RequestQueue;
class QMimeData;
class QTableView;
class QTimer;

// The number workbench: the source and destination lists, their views and counts, and a
// button for every list operation. Long operations run on a NumProcessThread each.
class Tessary : public QWidget
{
    Q_OBJECT
public:
    // sitePage is what the destination area shows until numbers arrive there.
    explicit Tessary(QWidget* parent = nullptr, const QUrl& sitePage = makerSite());
    ~Tessary() override;

    static QUrl makerSite();

    // The lists this window owns; tests and the worker reach them here.
    NumberLists& lists() { return m_lists; }
    TessaryClass& form() { return ui; }
    // The running worker, if any.
    NumProcessThread* lastWorker() const;
    // True while a request runs or work waits behind it.
    bool hasPendingWork() const;

    // The numbering plan set in sys.ini ([Numbers] Plan), read afresh for every operation.
    static Plan plan();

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
    void importPath(const QString& path, bool bPickup);
    void extractText(const QString& text);
    void copyList(NumberLists::Which which);
    void dropOnSource(const QMimeData* data);
    void restoreStep(bool forward);
    void showCounts();
    // "当前原始号码共计N个号码" or the destination's on its count label.
    void showCount(NumberLists::Which which, int size);
    void installShortcuts();
    template <typename Dialog> std::unique_ptr<Dialog> makeDialog();
    using Which = NumberLists::Which;

    static QString reflashOf(Which which);
    void connectButtons();
    void moveAll(Which from);
    void startOnList(const QString& funName, Which which);
    void filterByFile(Which which);
    void showDestinationView();
    void refreshView(Which which);
    // The list chosen by the export radio buttons; false (after telling the user) when empty.
    bool exportListChosen(Which& which);
    // Asks for the export file; false when no usable name was given.
    bool askExportPath(QString& path);
    // checkList false: the caller has checked the chosen list already.
    void startExport(const QString& funName, const Request& extra = Request(),
                     bool checkList = true);
    // The ten thousand numbers of each segment, in order, appended to the source list.
    void appendSegments(const QStringList& segments);
    // Shows the criteria dialog and starts the move with its fields joined by commas.
    template <typename Dialog> void moveBy(const QString& funName, Which from);

    NumberLists m_lists;
    TessaryClass ui;
    NumModel* m_sourceModel = nullptr;
    NumModel* m_destinationModel = nullptr;
    RequestQueue* m_queue;
    std::unique_ptr<ADUpdateThread> m_services;
    UndoHistory m_history;
    QTimer* m_countTimer = nullptr;
    QTimer* m_siteTimer;
    int m_siteIndex = 0;
};
