#include "ViewModels/Inventory/InventoryEditorViewModel.h"

#include "AppLogger.h"
#include "Model/AppSettingsKeys.h"
#include "Model/BrickSet.h"
#include "ObjectStore/ManagedObjectContext.h"
#include "ObjectStore/ObjectStoreError.h"
#include "Services/OwnedCopyOperations.h"
#include "Services/PricingProviderRegistry.h"
#include "UserDefaults.h"

namespace pellworth {

namespace {

std::shared_ptr<BrickSet> resolve(ManagedObjectContext& context, const std::optional<ObjectID>& id) {
  if (!id) return nullptr;
  try {
    return std::dynamic_pointer_cast<BrickSet>(context.objectIfExists(*id));
  } catch (const ObjectStoreError& error) {
    qCWarning(AppLogger::persistence()) << "[Editor] copy could not be read:" << error.message();
    return nullptr;
  }
}

}  // namespace

InventoryEditorViewModel::InventoryEditorViewModel(ManagedObjectContext& context, UserDefaults& defaults,
                                                   QObject* parent, QLocale locale, Clock now)
    : QObject(parent),
      context_(context),
      defaults_(defaults),
      locale_(std::move(locale)),
      now_(std::move(now)),
      pending_(new PendingSave([this](const ObjectID& target) { return save(target); }, this)) {
  connect(pending_, &PendingSave::saved, this, &InventoryEditorViewModel::saved);
  connect(pending_, &PendingSave::saveFailed, this, &InventoryEditorViewModel::saveFailed);
}

InventoryEditorViewModel::~InventoryEditorViewModel() { flush(); }

QString InventoryEditorViewModel::preferredCurrency() const {
  return defaults_.get<QString>(AppSettingsKeys::kPreferredCurrency).value_or(QStringLiteral("USD"));
}

void InventoryEditorViewModel::setBrickSet(const std::optional<ObjectID>& copy) {
  pending_->flush();
  brickSet_ = copy;
  const std::shared_ptr<BrickSet> object = resolve(context_, copy);
  form_ = object ? InventoryForm::load(*object, preferredCurrency(), now_ ? now_() : QDateTime::currentDateTimeUtc())
                 : InventoryForm();
  pending_->loaded(copy, form_.changeSignature());
  emit loaded();
}

void InventoryEditorViewModel::edit(const std::function<void(InventoryForm&)>& change) {
  change(form_);
  pending_->edited(form_.changeSignature());
}

void InventoryEditorViewModel::flush() { pending_->flush(); }

PendingSave::Written InventoryEditorViewModel::save(const ObjectID& target) {
  const std::shared_ptr<BrickSet> copy = resolve(context_, target);
  if (!copy) return {};  // deleted meanwhile: never brought back
  form_.write(*copy, locale_);
  return {true, OwnedCopyOperations::saveEdited(*copy, context_)};
}

std::optional<QString> InventoryEditorViewModel::moveToTrash() {
  const std::shared_ptr<BrickSet> copy = resolve(context_, brickSet_);
  if (!copy) return std::nullopt;
  return OwnedCopyOperations::moveToTrash(*copy, context_);
}

}  // namespace pellworth
