#pragma once

#include "ObjectStore/ObjectID.h"
#include "Services/CatalogDatabaseService.h"
#include "ViewModels/Shell/SidebarItem.h"

#include <QTemporaryDir>

#include <memory>

namespace pellworth {

class ManagedObjectContext;
class UserDefaults;

namespace tour {

// Points HOME and the XDG folders at a new temporary folder, removed when the tour ends. Made
// before the application object, so nothing the tour starts ever reads or writes a user's files.
class TemporaryProfile {
 public:
  TemporaryProfile();
  bool isValid() const { return dir_.isValid(); }
  QString path() const { return dir_.path(); }

 private:
  QTemporaryDir dir_;
};

// Every address the application would reach, set to a closed loopback port, and a proxy on that
// port for anything else libcurl would send: the tour never reaches the network.
void closeTheNetwork(UserDefaults& defaults);

// Puts a drawn picture of a red 2 x 4 brick in the picture cache under `url`, as a fetch would
// leave it there: the tour has no network, and one stop shows a picture at its full size.
void cacheBrickPicture(const QString& url);

// The tour's catalog service. A build started from the set-up sheet stays at its first download
// until the tour completes it with the small fixture catalog, the way a real build ends (the file
// swapped in, the shared catalog reopened, the update notification posted). Never downloads.
class TourCatalogService : public CatalogDatabaseService {
 public:
  using CatalogDatabaseService::CatalogDatabaseService;
  using CatalogDatabaseService::setState;

  void checkForUpdates(std::function<void(std::optional<bool> hasUpdates)> completion) override;
  void completeWithFixtureCatalog();

 protected:
  void runBuild(const std::shared_ptr<CatalogBuildTask>& task) override;

 private:
  std::shared_ptr<CatalogBuildTask> build_;
};

// What the tour opens of the fixture collection.
struct TourCollection {
  ObjectID ownedCopy;
  // A copy of a set whose parts the fixture catalog lists, some of them owned.
  ObjectID checklistCopy;
  // A copy in the trash.
  ObjectID trashedCopy;
  // A bought copy of a set with a long name and no stored prices: its page offers to load them.
  ObjectID longTitleCopy;
  SidebarItem collectionSmartCollection;
  SidebarItem catalogSmartCollection;
};

// Fills the collection store: owned copies with checklist counts, a wishlist, minifigures, stored
// price guides and smart collections over the collection and over the catalog.
TourCollection fillCollection(ManagedObjectContext& context);

}  // namespace tour
}  // namespace pellworth
