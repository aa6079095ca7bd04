#include "ViewModels/Inventory/InventoryEditorViewModel.h"

#include "AppLogger.h"
#include "Model/AppSettingsKeys.h"
#include "Model/BrickSet.h"
#include "ObjectStore/ManagedObjectContext.h"
#include "ObjectStore/ObjectStoreError.h"
#include "Services/OwnedCopyOperations.h"
#include "Services/PricingProviderRegistry.h"
#include "UserDefaults.h"

#include <QCoreApplication>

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
    : QObject(parent), context_(context), defaults_(defaults), locale_(std::move(locale)), now_(std::move(now)) {
  saveTimer_.setSingleShot(true);
  saveTimer_.setInterval(saveDelayMs);
  connect(&saveTimer_, &QTimer::timeout, this, &InventoryEditorViewModel::save);
  if (QCoreApplication* app = QCoreApplication::instance())
    connect(app, &QCoreApplication::aboutToQuit, this, &InventoryEditorViewModel::flush);
}

InventoryEditorViewModel::~InventoryEditorViewModel() { flush(); }

QString InventoryEditorViewModel::preferredCurrency() const {
  return defaults_.get<QString>(AppSettingsKeys::kPreferredCurrency).value_or(QStringLiteral("USD"));
}

void InventoryEditorViewModel::setBrickSet(const std::optional<ObjectID>& copy) {
  flush();
  brickSet_ = copy;
  const std::shared_ptr<BrickSet> object = resolve(context_, copy);
  form_ = object ? InventoryForm::load(*object, preferredCurrency(), now_ ? now_() : QDateTime::currentDateTimeUtc())
                 : InventoryForm();
  storedSignature_ = form_.changeSignature();
  emit loaded();
}

void InventoryEditorViewModel::edit(const std::function<void(InventoryForm&)>& change) {
  change(form_);
  if (!brickSet_) return;
  if (form_.changeSignature() == storedSignature_ && pendingCopy_ == brickSet_) {
    // Back to what is stored: nothing to write.
    saveTimer_.stop();
    pendingCopy_.reset();
    return;
  }
  pendingCopy_ = brickSet_;
  saveTimer_.start();
}

void InventoryEditorViewModel::flush() {
  if (!saveTimer_.isActive()) return;
  saveTimer_.stop();
  save();
}

void InventoryEditorViewModel::save() {
  const std::optional<ObjectID> target = std::exchange(pendingCopy_, std::nullopt);
  const std::shared_ptr<BrickSet> copy = resolve(context_, target);
  if (!copy) return;  // deleted meanwhile: never brought back
  form_.write(*copy, locale_);
  if (const auto error = OwnedCopyOperations::saveEdited(*copy, context_)) {
    emit saveFailed(*error);
    return;
  }
  if (target == brickSet_) storedSignature_ = form_.changeSignature();
  emit saved();
}

std::optional<QString> InventoryEditorViewModel::moveToTrash() {
  const std::shared_ptr<BrickSet> copy = resolve(context_, brickSet_);
  if (!copy) return std::nullopt;
  return OwnedCopyOperations::moveToTrash(*copy, context_);
}

}  // namespace pellworth
