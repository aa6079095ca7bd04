#pragma once

#include "ObjectStore/ManagedObjectContext.h"
#include "ObjectStore/ObjectModel.h"

#include <QString>

#include <memory>

namespace pellworth {

class StoreCoordinator;

// One store file opened with one model, and the contexts over it: the view context for the
// main thread (it merges every other context's saves automatically) and a fresh background
// context per operation. Where two contexts changed the same object, the one saving last writes
// the properties it changed and keeps the others' (changed properties in memory win).
class PersistentContainer {
 public:
  // A store in memory only: nothing survives the container.
  static QString inMemoryStorePath() { return QStringLiteral(":memory:"); }

  // Opens the store at `storePath` (created when missing; an older model's file is migrated).
  // Throws ObjectStoreError (StoreOpen, Migration, InvalidModel); a file that cannot be opened
  // is left exactly as it was. Construct it on the thread the view context is for.
  PersistentContainer(QString name, ObjectModel model, QString storePath);
  ~PersistentContainer();
  PersistentContainer(const PersistentContainer&) = delete;
  PersistentContainer& operator=(const PersistentContainer&) = delete;

  const QString& name() const { return name_; }
  const QString& storePath() const { return storePath_; }
  const ObjectModel& model() const;
  const QString& storeIdentifier() const;

  // Named "viewContext".
  ManagedObjectContext& viewContext() const { return *viewContext_; }
  // Named "backgroundContext"; it does not merge other saves, so make one per operation. Safe
  // to call from any thread.
  std::shared_ptr<ManagedObjectContext> newBackgroundContext() const;

 private:
  QString name_;
  QString storePath_;
  std::shared_ptr<StoreCoordinator> coordinator_;
  std::unique_ptr<ManagedObjectContext> viewContext_;
};

}  // namespace pellworth
