#include "ViewModels/SetDetail/SetDetailViewModel.h"

#include "Localization.h"
#include "ObjectStore/ManagedObjectContext.h"
#include "Services/CaughtFailure.h"
#include "Services/OwnedCopyOperations.h"

namespace pellworth {

QString SetDetailViewModel::rawValue(DetailTab tab) {
  switch (tab) {
    case DetailTab::overview: return QStringLiteral("Overview");
    case DetailTab::inventory: return QStringLiteral("Inventory");
    case DetailTab::parts: return QStringLiteral("Parts");
  }
  return {};
}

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
}

void SetDetailViewModel::storeChanged(const ObjectChanges& changes) {
  if (gone_ || !brickSet_) return;
  const ObjectID id = brickSet_->objectID();
  if (changes.deleted.contains(id)) {
    gone_ = true;
    emit gone();
  } else if (changes.updated.contains(id)) {
    emit storedCopyChanged();
  }
}

void SetDetailViewModel::setBrickSet(std::shared_ptr<BrickSet> brickSet) {
  if (brickSet == brickSet_) return;
  brickSet_ = std::move(brickSet);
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
  return caughtFailure("[SetDetail] changing the favourite", [&] {
    brickSet_->setIsFavorite(!brickSet_->isFavorite());
    return OwnedCopyOperations::save(*context, "a set favourite");
  });
}

bool SetDetailViewModel::isTrashed() const { return !gone_ && brickSet_ && brickSet_->isTrashed(); }

void SetDetailViewModel::setRefreshToken(qint64 token) {
  if (token == refreshToken_) return;
  refreshToken_ = token;
  emit refreshTokenChanged(token);
}

}  // namespace pellworth
