/*
 * Backs an owned copy's page: holds the copy, the selected tab and a refresh counter, and signals
 * when one of them really changes. The constructor and setBrickSet() note the copy's catalog set
 * by ID, then have its copies counted on a worker. Store changes pass through storeChanged(),
 * which reports a deletion or update of this copy and recounts when a copy of any set changed.
 * Once a deletion is seen, gone_ ends further store handling and makes toggleFavorite() refuse.
 */
#include "ViewModels/SetDetail/SetDetailViewModel.h"

#include "AppLogger.h"
#include "Localization.h"
#include "Model/CatalogSet.h"
#include "ObjectStore/ManagedObjectContext.h"
#include "ObjectStore/ObjectChanges.h"
#include "ObjectStore/ObjectStoreError.h"
#include "ObjectStore/WorkerContext.h"
#include "Services/CaughtFailure.h"
#include "Services/OwnedCopyOperations.h"

#include <algorithm>

namespace pellworth {

QString SetDetailViewModel::rawValue(DetailTab tab) {
  switch (tab) {
    case DetailTab::overview: return QStringLiteral("Overview");
    case DetailTab::inventory: return QStringLiteral("Inventory");
    case DetailTab::parts: return QStringLiteral("Parts");
  }
  return {};
}

// Case matters: "parts" gives none. A tab left out of allTabs() is not found here, even when
// rawValue() names it.
std::optional<SetDetailViewModel::DetailTab> SetDetailViewModel::tabFromRawValue(const QString& raw) {
  for (DetailTab tab : allTabs()) {
    if (rawValue(tab) == raw) return tab;
  }
  return std::nullopt;
}

SetDetailViewModel::SetDetailViewModel(std::shared_ptr<BrickSet> brickSet, ManagedObjectContext* viewContext,
                                       QObject* parent)
    : QObject(parent), brickSet_(std::move(brickSet)), viewContext_(viewContext) {
  if (viewContext_)
    connect(viewContext_, &ManagedObjectContext::objectsDidChange, this, &SetDetailViewModel::storeChanged);
  noteHeldSet();
}

// Read as the page opens, so that a store change never reads the copy's set on the window's thread.
void SetDetailViewModel::noteHeldSet() {
  const std::shared_ptr<CatalogSet> set = brickSet_ ? brickSet_->catalogSet() : nullptr;
  // Only the ID is kept, for the count's predicate. A copy without a catalog set leaves none, and
  // countHeldCopies() then does nothing.
  heldSet_ = set ? std::optional<ObjectID>(set->objectID()) : std::nullopt;
  heldCopyCount_ = 1;
  countHeldCopies();
}

void SetDetailViewModel::storeChanged(const ObjectChanges& changes) {
  if (gone_ || !brickSet_) return;
  const ObjectID id = brickSet_->objectID();
  // Tested before the rest: after a deletion there is no update to report and no count to refresh.
  if (changes.deleted.contains(id)) {
    gone_ = true;
    emit gone();
    return;
  }
  if (changes.updated.contains(id)) emit storedCopyChanged();
  // Only the entity name is tested, so a change to a copy of another set leads to a recount too.
  const auto isCopy = [](const ObjectID& changed) { return changed.entityName() == BrickSet::entityName(); };
  if (std::any_of(changes.inserted.cbegin(), changes.inserted.cend(), isCopy) ||
      std::any_of(changes.updated.cbegin(), changes.updated.cend(), isCopy) ||
      std::any_of(changes.deleted.cbegin(), changes.deleted.cend(), isCopy))
    countHeldCopies();
}

// On a worker: the window never waits for the store, which another program or worker may hold.
void SetDetailViewModel::countHeldCopies() {
  if (!heldSet_ || !viewContext_) return;
  const FetchRequest request(BrickSet::entityName(),
                             Predicate::fromFormat(QStringLiteral("catalogSet == %@ AND isTrashed == NO"),
                                                   {QVariant::fromValue(*heldSet_)}));
  copyCount_.run(withWorkerContext(*viewContext_,
                                   [request](ManagedObjectContext& reader) {
                                     try {
                                       // The predicate leaves out the Trash, where this copy may
                                       // be: a sole copy moved there counts 0 and is given as 1.
                                       return std::max(1, reader.count(request));
                                     } catch (const ObjectStoreError& error) {
                                       qCWarning(AppLogger::persistence())
                                           << "[SetDetail] copies of the set unread:" << error.what();
                                       return 1;
                                     }
                                   }),
                 [this](int count) {
                   // A recount often ends with the same number, so the signal is kept for a real
                   // change.
                   if (count == heldCopyCount_) return;
                   heldCopyCount_ = count;
                   emit heldCopyCountChanged();
                 });
}

void SetDetailViewModel::setBrickSet(std::shared_ptr<BrickSet> brickSet) {
  if (brickSet == brickSet_) return;
  brickSet_ = std::move(brickSet);
  noteHeldSet();
  emit brickSetChanged();
}

void SetDetailViewModel::setSelectedTab(DetailTab tab) {
  if (tab == selectedTab_) return;
  selectedTab_ = tab;
  emit selectedTabChanged(tab);
}

std::optional<QString> SetDetailViewModel::toggleFavorite() {
  ManagedObjectContext* context = brickSet_->managedObjectContext();
  if (gone_ || !context) return localized(QStringLiteral("detail.copyGone"));
  if (isTrashed()) return localized(QStringLiteral("detail.copyTrashed"));
  // The flag is read inside the guarded call as well, so a failed read comes back as a message
  // just as a failed save does.
  return caughtFailure("[SetDetail] changing the favourite", [&] {
    brickSet_->setIsFavorite(!brickSet_->isFavorite());
    return OwnedCopyOperations::save(*context, "a set favourite");
  });
}

// gone_ is tested first, so a deleted copy's values are not read.
bool SetDetailViewModel::isTrashed() const { return !gone_ && brickSet_ && brickSet_->isTrashed(); }

void SetDetailViewModel::setRefreshToken(qint64 token) {
  if (token == refreshToken_) return;
  refreshToken_ = token;
  emit refreshTokenChanged(token);
}

}  // namespace pellworth
