#include "ViewModels/Inventory/CopyEditorViewModel.h"

#include "AppLogger.h"
#include "Model/AppSettingsKeys.h"
#include "ObjectStore/ManagedObjectContext.h"
#include "ObjectStore/ObjectStoreError.h"
#include "Services/CaughtFailure.h"
#include "UserDefaults.h"

namespace pellworth {

CopyEditorViewModel::CopyEditorViewModel(ManagedObjectContext& context, UserDefaults& defaults, QObject* parent,
                                         QLocale locale, Clock now)
    : QObject(parent),
      context_(context),
      defaults_(defaults),
      locale_(std::move(locale)),
      now_(std::move(now)),
      pending_(new PendingSave([this](const ObjectID& target) { return guardedSave(target); }, this)) {
  connect(pending_, &PendingSave::saved, this, &CopyEditorViewModel::saved);
  connect(pending_, &PendingSave::saveFailed, this, &CopyEditorViewModel::saveFailed);
}

std::shared_ptr<ManagedObject> CopyEditorViewModel::loadStored(const std::optional<ObjectID>& id, const char* tag) {
  loadFailure_.reset();
  if (!id) return nullptr;
  try {
    return context_.objectIfExists(*id);
  } catch (const ObjectStoreError& error) {
    qCWarning(AppLogger::persistence()) << tag << "copy could not be read:" << error.message();
    loadFailure_ = error.message();
    return nullptr;
  }
}

std::shared_ptr<ManagedObject> CopyEditorViewModel::stored(const std::optional<ObjectID>& id) const {
  return id ? context_.objectIfExists(*id) : nullptr;
}

PendingSave::Written CopyEditorViewModel::guardedSave(const ObjectID& target) {
  PendingSave::Written written;
  if (auto failure = caughtFailure("saving an edited copy", [&] { written = save(target); })) {
    context_.rollback();  // nothing half-written may ride along with a later save
    written = {false, failure};
  }
  return written;
}

QDateTime CopyEditorViewModel::now() const { return now_ ? now_() : QDateTime::currentDateTimeUtc(); }

QString CopyEditorViewModel::preferredCurrency() const {
  return defaults_.get<QString>(AppSettingsKeys::kPreferredCurrency).value_or(QStringLiteral("USD"));
}

void CopyEditorViewModel::finishLoad(const std::optional<ObjectID>& copy, const QString& storedKey) {
  pending_->loaded(loadFailure_ ? std::nullopt : copy, storedKey);
  emit loaded();
}

}  // namespace pellworth
