#include "ViewModels/Inventory/CopyEditorViewModel.h"

#include "AppLogger.h"
#include "Model/AppSettingsKeys.h"
#include "ObjectStore/ManagedObjectContext.h"
#include "ObjectStore/ObjectStoreError.h"
#include "UserDefaults.h"

namespace pellworth {

CopyEditorViewModel::CopyEditorViewModel(ManagedObjectContext& context, UserDefaults& defaults, QObject* parent,
                                         QLocale locale, Clock now)
    : QObject(parent),
      context_(context),
      defaults_(defaults),
      locale_(std::move(locale)),
      now_(std::move(now)),
      pending_(new PendingSave([this](const ObjectID& target) { return save(target); }, this)) {
  connect(pending_, &PendingSave::saved, this, &CopyEditorViewModel::saved);
  connect(pending_, &PendingSave::saveFailed, this, &CopyEditorViewModel::saveFailed);
}

std::shared_ptr<ManagedObject> CopyEditorViewModel::stored(const std::optional<ObjectID>& id, const char* tag) const {
  if (!id) return nullptr;
  try {
    return context_.objectIfExists(*id);
  } catch (const ObjectStoreError& error) {
    qCWarning(AppLogger::persistence()) << tag << "copy could not be read:" << error.message();
    return nullptr;
  }
}

QDateTime CopyEditorViewModel::now() const { return now_ ? now_() : QDateTime::currentDateTimeUtc(); }

QString CopyEditorViewModel::preferredCurrency() const {
  return defaults_.get<QString>(AppSettingsKeys::kPreferredCurrency).value_or(QStringLiteral("USD"));
}

void CopyEditorViewModel::finishLoad(const std::optional<ObjectID>& copy, const QString& storedKey) {
  pending_->loaded(copy, storedKey);
  emit loaded();
}

}  // namespace pellworth
