#pragma once

#include "CatalogError.h"
#include "RebrickableDatabaseBuilder.h"
#include "Services/CatalogDatabaseService.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace pellworth {

class RebrickableCatalog;

// The steps of one catalog build, for CatalogDatabaseService: downloadAndBuild and swapIn run on
// a worker thread (downloads, database build, checks of the new file, swap, reopen), finalize on
// the main thread (stored keys, newly added sets, announcement). A failure is thrown:
// CancelledError for a cancellation, CatalogStepError for a failed download or import,
// CatalogBuildError or another CatalogError otherwise.
namespace CatalogBuildPipeline {

using State = CatalogDatabaseService::State;
// Applies a state; may be called from any thread.
using Reporter = std::function<void(const State&)>;

// The files of a run, all directly in one folder.
struct Files {
  QString folder;

  QString tableFolder() const;   // "RebrickableCSV"
  QString buildingFile() const;  // "rebrickable.sqlite.building"
  QString liveFile() const;      // CatalogDatabaseService::kCatalogFileName
};

class CatalogBuildError : public CatalogError {
 public:
  explicit CatalogBuildError(CatalogDatabaseService::BuildError error)
      : CatalogError(CatalogDatabaseService::localizedDescription(error)), error_(error) {}
  CatalogDatabaseService::BuildError error() const { return error_; }

 private:
  CatalogDatabaseService::BuildError error_;
};

// What the main thread starts a run with.
struct Inputs {
  Files files;
  std::shared_ptr<RebrickableCatalog> oldCatalog;  // null when none opens
  std::optional<QString> storedLastModified;
};

// What the worker hands back for the main-thread steps.
struct Built {
  std::optional<QString> lastModified;
  int setCount = 0;
  // Only when the old catalog had sets and the new one adds some.
  struct NewlyAdded {
    int addedCount = 0;
    QStringList currentYear;  // in the catalog's order
  };
  std::optional<NewlyAdded> newlyAdded;
};

State downloadState(const QString& tableName, int done, int total);
// None for the phase that changes no state.
std::optional<State> buildState(const RebrickableDatabaseBuilder::BuildPhase& phase);

// Main thread: creates the folder, takes the open catalog and the stored Last-Modified value.
Inputs prepare(const Files& files);
// Worker thread, blocking. Removes the downloaded tables at its end, and on failure the new file too.
Built downloadAndBuild(const Inputs& inputs, const CancellationToken& token, const Reporter& report);
// Worker thread, after downloadAndBuild: the last cancellation point, then the new file replaces
// the live one and the shared catalog reopens on it (CatalogBuildError when it does not open).
void swapIn(const Files& files, const CancellationToken& token, const Reporter& report);
// Main thread, after swapIn.
void finalize(const Built& built, const Reporter& report);
// Opens a newly built file the way readers will, before it replaces anything: one that does not
// open, has another layout or holds no sets throws CatalogBuildError.
std::shared_ptr<RebrickableCatalog> openBuiltCatalog(const QString& path);
// Removes the building file and the table folder; errors are ignored.
void cleanupAfterFailure(const Files& files);

// The numbers among `numbers` of sets from the current calendar year, in the order the catalog
// returns them; numbers it does not hold drop out.
QStringList currentYearSetNumbers(const RebrickableCatalog& catalog, const QStringList& numbers);

}  // namespace CatalogBuildPipeline
}  // namespace pellworth
