#include "ViewModels/Minifigs/MinifigInstanceEditorViewModel.h"

#include "AppLogger.h"
#include "Model/AppSettingsKeys.h"
#include "Model/BrickSet.h"
#include "Model/MinifigCollectionItem.h"
#include "ObjectStore/ManagedObjectContext.h"
#include "ObjectStore/ObjectStoreError.h"
#include "Services/OwnedCopyOperations.h"
#include "UserDefaults.h"
#include "ViewModels/Minifigs/MinifigCollectionListViewModel.h"

namespace pellworth {

namespace {

std::shared_ptr<MinifigCollectionItem> resolve(ManagedObjectContext& context, const std::optional<ObjectID>& id) {
  if (!id) return nullptr;
  try {
    return std::dynamic_pointer_cast<MinifigCollectionItem>(context.objectIfExists(*id));
  } catch (const ObjectStoreError& error) {
    qCWarning(AppLogger::persistence()) << "[MinifigEditor] copy could not be read:" << error.message();
    return nullptr;
  }
}

// The source set's name for the source row; nothing when the copy names no set.
QString sourceSetNameOf(const MinifigCollectionItem& item) {
  return item.sourceBrickSet() || item.sourceSetNumber() ? item.sourceDisplayName() : QString();
}

}  // namespace

MinifigInstanceEditorViewModel::MinifigInstanceEditorViewModel(ManagedObjectContext& context, UserDefaults& defaults,
                                                               QObject* parent, QLocale locale, Clock now)
    : QObject(parent),
      context_(context),
      defaults_(defaults),
      locale_(std::move(locale)),
      now_(std::move(now)),
      pending_(new PendingSave([this](const ObjectID& target) { return save(target); }, this)) {
  connect(pending_, &PendingSave::saved, this, &MinifigInstanceEditorViewModel::saved);
  connect(pending_, &PendingSave::saveFailed, this, &MinifigInstanceEditorViewModel::saveFailed);
}

MinifigInstanceEditorViewModel::~MinifigInstanceEditorViewModel() { flush(); }

QDateTime MinifigInstanceEditorViewModel::now() const { return now_ ? now_() : QDateTime::currentDateTimeUtc(); }

void MinifigInstanceEditorViewModel::setItem(const std::optional<ObjectID>& item) {
  pending_->flush();
  item_ = item;
  const std::shared_ptr<MinifigCollectionItem> object = resolve(context_, item);
  const QString currency = defaults_.get<QString>(AppSettingsKeys::kPreferredCurrency).value_or(QStringLiteral("USD"));
  form_ = object ? MinifigInstanceForm::load(*object, currency, now()) : MinifigInstanceForm();
  isFromSet_ = object && MinifigCollectionListViewModel::cameFromSet(*object);
  isStoredDisposed_ = object && object->isDisposed();
  sourceSetName_ = object ? sourceSetNameOf(*object) : QString();
  pending_->loaded(item, form_.changeKey());
  emit loaded();
}

void MinifigInstanceEditorViewModel::edit(const std::function<void(MinifigInstanceForm&)>& change) {
  change(form_);
  pending_->edited(form_.changeKey());
}

void MinifigInstanceEditorViewModel::flush() { pending_->flush(); }

PendingSave::Written MinifigInstanceEditorViewModel::save(const ObjectID& target) {
  const std::shared_ptr<MinifigCollectionItem> item = resolve(context_, target);
  if (!item) return {};  // deleted meanwhile: never brought back
  form_.write(*item, locale_);
  return {true, OwnedCopyOperations::save(context_, "an edited minifigure")};
}

std::optional<QString> MinifigInstanceEditorViewModel::moveToTrash() {
  flush();
  const std::shared_ptr<MinifigCollectionItem> item = resolve(context_, item_);
  if (!item) return std::nullopt;
  item->setIsTrashed(true);
  item->setTrashedDate(now());
  return OwnedCopyOperations::save(context_, "a trashed minifigure");
}

}  // namespace pellworth
