#pragma once

#include "Services/CSVExportImportService.h"
#include "Services/MinifigSync.h"

#include <functional>
#include <memory>

namespace pellworth {

class ContentView;
class ManagedObjectContext;
struct ShellViews;

// Where the collection file commands read and write.
struct CollectionFileEnvironment {
  // A fresh context of the collection store for one operation on one worker thread.
  std::function<std::shared_ptr<ManagedObjectContext>()> newBackgroundContext;
  // The catalog and settings an import completes its records from.
  std::function<MinifigSyncEnvironment()> importEnvironment;
};

// Registers File → Export Data… and Import Data… of every main window: the options sheet,
// then the file built on a worker and written with one atomic save; an import read and run on a
// worker in a context of its own. Every outcome ends in an alert over the window.
void installCollectionFileCommands(ShellViews& views, CollectionFileEnvironment environment);

// The completion alert's message: the counts that are not 0, then the rows with unreadable
// values and the parts that found no line.
QString importSummaryText(const CSVExportImportService::ImportResult& result);
// Every line the summary speaks of, one note a line in line order (the alert's details); empty
// when there is none.
QString importDetailsText(const CSVExportImportService::ImportResult& result);
// Whether importDetailsText names a line, without writing them.
bool hasImportDetails(const CSVExportImportService::ImportResult& result);

}  // namespace pellworth
