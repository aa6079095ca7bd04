/*
 * Opens one store through a shared coordinator and puts a view context over it, from which the
 * background contexts are then made.
 */
#include "ObjectStore/PersistentContainer.h"

#include "ObjectStore/StoreCoordinator.h"

namespace pellworth {

// Members initialise in declaration order, so the coordinator reads storePath_ after it has taken
// the string; the parameter storePath has been moved from by then.
PersistentContainer::PersistentContainer(QString name, ObjectModel model, QString storePath)
    : name_(std::move(name)),
      storePath_(std::move(storePath)),
      coordinator_(
          std::make_shared<StoreCoordinator>(std::make_shared<const ObjectModel>(std::move(model)), storePath_)),
      viewContext_(new ManagedObjectContext(coordinator_)) {
  viewContext_->setName(QStringLiteral("viewContext"));
  viewContext_->setAutomaticallyMergesChanges(true);
}

PersistentContainer::~PersistentContainer() = default;

const ObjectModel& PersistentContainer::model() const { return coordinator_->model(); }

const QString& PersistentContainer::storeIdentifier() const { return coordinator_->storeIdentifier(); }

std::shared_ptr<ManagedObjectContext> PersistentContainer::newBackgroundContext() const {
  return viewContext_->newBackgroundContext();
}

}  // namespace pellworth
