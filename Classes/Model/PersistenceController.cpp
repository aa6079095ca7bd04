/*
 * Opens the collection store, brings old spellings up to date before a caller can read them, and
 * keeps one controller for the whole process in a shared slot. Both constructors end in the one
 * taking a path, which opens the container first and rewrites second. A store that does not open
 * makes the constructor throw, while a failed rewrite is only logged.
 */
#include "Model/PersistenceController.h"

#include "AppLogger.h"
#include "AppSupportDirectory.h"
#include "Concurrency/SharedInstance.h"
#include "Model/CollectionModel.h"
#include "Model/StoredCases.h"
#include "ObjectStore/ObjectStoreError.h"

#include <QDir>

#include <optional>

namespace pellworth {

namespace {

std::unique_ptr<PersistentContainer> openContainer(const QString& storePath) {
  try {
    return std::make_unique<PersistentContainer>(QStringLiteral("Pellworth"), collectionModel(), storePath);
  } catch (const ObjectStoreError& error) {
    qCCritical(AppLogger::persistence()).noquote()
        << QStringLiteral("Failed to load persistent stores: %1").arg(error.message());
    // Passed on after logging, since a controller without a container must not come into being.
    throw;
  }
}

// Texts of an older spelling become their cases' raw values before anything reads them. A store
// that cannot be rewritten still opens: every reader reads such texts as their cases.
void rewriteOldSpellings(PersistentContainer& container) {
  try {
    // The context is a temporary that lives to the end of this statement, long enough for the
    // rewrite and its save.
    rewriteStoredCases(*container.newBackgroundContext());
  } catch (const ObjectStoreError& error) {
    qCWarning(AppLogger::persistence()).noquote() << "Rewriting stored values failed:" << error.message();
  }
}

SharedInstance<PersistenceController>& sharedController() {
  static SharedInstance<PersistenceController> slot;
  return slot;
}

}  // namespace

PersistenceController::PersistenceController(bool inMemory)
    : PersistenceController(inMemory ? PersistentContainer::inMemoryStorePath()
                                     : QDir(AppSupportDirectory::url()).filePath(storeFileName())) {}

PersistenceController::PersistenceController(const QString& storePath) : container_(openContainer(storePath)) {
  rewriteOldSpellings(*container_);
}

PersistenceController& PersistenceController::shared() {
  return sharedController().get([]() -> std::unique_ptr<PersistenceController> {
    // Made under the slot's lock, so this is never touched by two threads at once.
    static std::optional<ObjectStoreError> failure;
    // The first failure is kept, so later calls throw it again without another attempt to open the
    // file.
    if (failure) throw *failure;
    try {
      return std::make_unique<PersistenceController>(false);
    } catch (const ObjectStoreError& error) {
      failure = error;
      throw;
    }
  });
}

void PersistenceController::releaseShared() { sharedController().release(); }

void PersistenceController::resetCollection() {
  static const QStringList entities = {QStringLiteral("PartInventoryEntry"), QStringLiteral("BrickSet"),
                                       QStringLiteral("WishlistItem"), QStringLiteral("MinifigCollectionItem"),
                                       QStringLiteral("SmartCollection")};
  QList<FetchRequest> requests;
  for (const auto& entity : entities) requests.append(FetchRequest(entity));
  try {
    // One call takes all the requests: with a call for each entity, a later failure would leave
    // the earlier ones deleted.
    newBackgroundContext()->executeBatchDelete(requests);
  } catch (const ObjectStoreError& error) {
    qCWarning(AppLogger::persistence()).noquote() << "Resetting the collection failed:" << error.message();
    throw;
  }
}

}  // namespace pellworth
