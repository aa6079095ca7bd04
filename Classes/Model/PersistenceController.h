#pragma once

#include "ObjectStore/PersistentContainer.h"

#include <memory>

namespace pellworth {

// Owns the collection store for the life of the process and hands out its contexts: the view
// context for the main thread and a fresh background context per operation (named
// "backgroundContext"; the view context merges their saves).
class PersistenceController {
 public:
  // The process-wide controller over "Pellworth.sqlite" in the application folder, opened once
  // on first use (from any thread; call it first on the main thread, where the view context
  // lives). When the store cannot be opened or migrated, the failure is logged and thrown as
  // ObjectStoreError, now and on every later call; the file is never deleted or replaced, so
  // the application can tell the user and quit with the file kept.
  static PersistenceController& shared();
  // Closes the shared store; the application calls it last on quit, once no work runs.
  static void releaseShared();
  static QString storeFileName() { return QStringLiteral("Pellworth.sqlite"); }

  // A store in memory (nothing survives the controller), or the file at `storePath`, its values of
  // an older spelling rewritten (rewriteStoredCases). Throws ObjectStoreError as shared() does.
  explicit PersistenceController(bool inMemory = false);
  explicit PersistenceController(const QString& storePath);

  PersistentContainer& container() { return *container_; }
  ManagedObjectContext& viewContext() { return container_->viewContext(); }
  std::shared_ptr<ManagedObjectContext> newBackgroundContext() { return container_->newBackgroundContext(); }

  // Deletes every owned copy, checklist entry, wish-list item, minifigure and smart collection in
  // one transaction, straight in the store; the view context drops the deleted objects without a
  // save. Catalog rows, cached guides and booklets and credentials stay. Blocking: run it off the
  // main thread. On failure nothing is deleted and ObjectStoreError is thrown.
  void resetCollection();

 private:
  std::unique_ptr<PersistentContainer> container_;
};

}  // namespace pellworth
