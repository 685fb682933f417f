#pragma once

#include <atomic>
#include <functional>

#include <QStringList>

#include "ListStats.h"
#include "NumberList.h"
#include "Request.h"
#include "WorkRequest.h"

class NumberLists;

// Runs one request synchronously: its operation on the working list, then the write-back into
// lists (when given) under its lock. An unknown operation runs nothing but still writes back;
// an operation that only reads its list never writes it back, and neither does an export that
// could not write all its files.
namespace Dispatch {

// Called with the full path of every file an operation reports as written.
using FileWritten = std::function<void(const QString& path)>;

// Called with the text of an error the user must see (a critical box titled "错误").
using ErrorShown = std::function<void(const QString& text)>;

// Called with the figures of a statistics request (not when it was abandoned).
using StatsReady = std::function<void(const ListStats& stats)>;

// stop, when given and set, abandons the request: the operation may end early and nothing is
// written back.
void run(const WorkRequest& request, NumberList& working, NumberLists* lists,
         const FileWritten& fileWritten = FileWritten(), const std::atomic<bool>* stop = nullptr,
         const ErrorShown& error = ErrorShown(), const StatsReady& statsReady = StatsReady());
// The same for a request in its text form.
void run(const Request& request, NumberList& working, NumberLists* lists,
         const FileWritten& fileWritten = FileWritten(), const std::atomic<bool>* stop = nullptr,
         const ErrorShown& error = ErrorShown());

// The error texts: the segment database cannot be opened; files could not be written; an
// output folder could not be created.
QString databaseFailedText();
QString writeFailedText(const QStringList& files);
QString folderFailedText(const QString& folder);

} // namespace Dispatch
