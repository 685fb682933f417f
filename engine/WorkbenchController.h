#pragma once

#include <functional>

#include <QObject>
#include <QStringList>

#include "ListStats.h"
#include "NumberList.h"
#include "NumberLists.h"
#include "NumberPlan.h"
#include "UndoHistory.h"
#include "WorkRequest.h"

class NumProcessThread;
class RequestQueue;

// The workbench's list work without its widgets: the two lists, the request queue that runs
// requests and direct changes one after another, the undo history, and what every request
// needs from outside (the numbering plan in force, the segment database). The window turns
// buttons and dialogs into calls here and redraws when told to.
class WorkbenchController : public QObject
{
    Q_OBJECT
public:
    using Which = NumberLists::Which;

    explicit WorkbenchController(QObject* parent = nullptr);
    // Abandons the running request and drops what waits.
    ~WorkbenchController() override;

    // Asked afresh for every request (classic until set).
    void setPlanSource(const std::function<Plan()>& source);
    Plan plan() const;
    // The segment database export by area reads (none until set: that export then fails).
    void setDatabasePath(const QString& path);
    QString databasePath() const { return m_databasePath; }

    NumberLists& lists() { return m_lists; }
    int count(Which which) const { return m_lists.size(which); }
    // A request runs or work waits.
    bool isBusy() const;
    NumProcessThread* currentWorker() const;

    // A worker request, after everything asked for before it, with the plan and database
    // filled in.
    void submit(WorkRequest request);
    // 导入文件 / 提取号码 from a file: false, starting nothing, when it cannot be read.
    bool importFile(const QString& path, bool pickup);
    // Files dropped on the source list, imported whole-line in order; gives the unreadable ones.
    QStringList importFiles(const QStringList& paths);
    void extractText(const QString& text);
    // 号码统计: the figures of the list, behind any running request; statisticsReady() brings
    // them. The list is only read, and no undo step is made.
    void requestStatistics(Which which);

    // Direct changes, each behind any running request so that request cannot undo or double
    // it.
    void appendSegments(const QStringList& segments);
    void appendToSource(const NumberList& numbers);
    void clear(Which which);
    void moveAll(Which from);
    void undo();
    void redo();
    // Hands the list as text, one number a line, once everything asked for before has landed.
    void withListText(Which which, const std::function<void(const QString&)>& deliver);

    // Abandons the running request and drops what waits, then waits for the worker's thread.
    void shutdown();

    // "当前原始号码共计N个号码" or the destination's.
    static QString countText(Which which, int size);

signals:
    // The lists changed: 0 both views, 1 the source's, 2 the destination's.
    void listsChanged(int nType);
    void progress(int nPos);
    void error(const QString& text);
    // A file a compare or merge has written.
    void fileWritten(const QString& path);
    void busyChanged(bool busy);
    void statisticsReady(const ListStats& stats);
    // Undo or redo changed the lists; a short text for each list whose size it changed
    // (empty for the other).
    void stepTaken(const QString& sourceText, const QString& destinationText);

private:
    void changed(int nType);
    void restoreStep(bool forward);

    NumberLists m_lists;
    RequestQueue* m_queue;
    UndoHistory m_history;
    std::function<Plan()> m_planSource;
    QString m_databasePath;
};
