/*
 * Turns stored credentials and registered pricing providers into the rows and add-menu items of a
 * settings list. Both lists are built afresh on each call, so a view reads them again after the
 * changed signal. The missing secrets are the exception: checkSecrets() collects them
 * asynchronously into a map, and rows() reads whatever has arrived so far.
 */
#include "ViewModels/Settings/APIKeysSettingsViewModel.h"

#include "DisplayFormatters.h"
#include "Localization.h"
#include "Model/AppSettingsKeys.h"
#include "Services/PricingProviderRegistry.h"
#include "UserDefaults.h"

#include <QLocale>
#include "ViewModels/Settings/CredentialFormModel.h"

namespace pellworth {

APIKeysSettingsViewModel::APIKeysSettingsViewModel(CredentialStore& store, PricingProviderRegistry& registry,
                                                   UserDefaults& defaults, std::function<QDateTime()> now,
                                                   QObject* parent)
    : QObject(parent), store_(store), registry_(registry), defaults_(defaults), now_(std::move(now)) {
  // Forwards the store's signal, so a view that listens to this object also hears of credential
  // changes.
  connect(&store_, &CredentialStore::credentialsChanged, this, &APIKeysSettingsViewModel::changed);
}

QList<PricingProviderInfo> APIKeysSettingsViewModel::eligibleProviders() const {
  QList<PricingProviderInfo> eligible;
  for (const PricingProviderInfo& info : registry_.providerInfos()) {
    if (isPricingProviderEnabled(info.id)) eligible.append(info);
  }
  return eligible;
}

// Searches disabled providers too, so rows() can still label a credential whose provider is
// switched off.
std::optional<PricingProviderInfo> APIKeysSettingsViewModel::providerInfo(const QString& providerID) const {
  for (const PricingProviderInfo& info : registry_.providerInfos()) {
    if (info.id == providerID) return info;
  }
  return std::nullopt;
}

QList<APIKeysSettingsViewModel::Row> APIKeysSettingsViewModel::rows() const {
  // One moment serves the whole list, so the relative dates of all rows agree.
  const QDateTime now = now_ ? now_() : QDateTime::currentDateTime();
  QList<Row> rows;
  for (const CredentialStore::CredentialPtr& record : store_.credentials()) {
    const QString providerID = record->providerID().value_or(QString());
    const std::optional<PricingProviderInfo> info = providerInfo(providerID);
    const QString serviceLabel = info ? info->displayName : providerID;
    const QString name = record->name().value_or(QString());
    Row row;
    row.record = record;
    // A credential named "Work" for a service labelled "Shop" gets the title "Work" and the
    // subtitle "Shop"; an empty name, or the name "Shop", gives the title "Shop" alone.
    row.title = name.isEmpty() ? serviceLabel : name;
    if (!name.isEmpty() && name != serviceLabel) row.subtitle = serviceLabel;
    const std::optional<QDateTime> lastUsed = record->dateLastUsed();
    row.lastUsed =
        lastUsed ? localizedFormat(QStringLiteral("settings.apiKeys.lastUsed %@"), {formatRelativeDate(*lastUsed, now)})
                 : localized(QStringLiteral("settings.apiKeys.lastUsed.never"));
    // A provider the registry doesn't know gets no tag, as only a known one can count as disabled.
    row.showsDisabledTag = info && !isPricingProviderEnabled(info->id);
    if (const QStringList missing = missing_.value(record->id().value_or(QUuid())); !missing.isEmpty()) {
      row.missingSecrets = localizedFormat(QStringLiteral("settings.apiKeys.secretMissing %@"),
                                           {QLocale().createSeparatedList(missing)});
    }
    // The sheet needs the provider's info, so a credential of an unknown provider has no edit
    // target.
    if (info) {
      const QString uuid = record->id() ? record->id()->toString(QUuid::WithoutBraces).toUpper() : QString();
      row.editTarget = SheetTarget{QStringLiteral("edit-") + uuid, *info, record};
    }
    rows.append(row);
  }
  return rows;
}

QList<APIKeysSettingsViewModel::AddMenuItem> APIKeysSettingsViewModel::addMenuItems() const {
  QList<AddMenuItem> items;
  for (const PricingProviderInfo& info : eligibleProviders()) {
    // A provider that already has a credential stays in the menu, relabelled and disabled.
    const bool alreadyAdded = store_.hasCredential(info.id);
    AddMenuItem item;
    item.label = alreadyAdded
                     ? localizedFormat(QStringLiteral("settings.apiKeys.addMenu.alreadyAdded %@"), {info.displayName})
                     : info.displayName;
    item.enabled = !alreadyAdded;
    item.target = SheetTarget{QStringLiteral("add-") + info.id, info, nullptr};
    items.append(item);
  }
  return items;
}

bool APIKeysSettingsViewModel::autoRefreshEnabled() const {
  return defaults_.get<bool>(AppSettingsKeys::kPriceAutoRefreshEnabled).value_or(false);
}

void APIKeysSettingsViewModel::setAutoRefreshEnabled(bool enabled) {
  // The getter reads an absent setting as false, so the second test lets a first explicit false
  // through to be stored.
  if (enabled == autoRefreshEnabled() && defaults_.get<bool>(AppSettingsKeys::kPriceAutoRefreshEnabled)) return;
  defaults_.set(AppSettingsKeys::kPriceAutoRefreshEnabled, enabled);
  emit changed();
}

// The store reloads first because checkSecrets() walks the credentials it holds at that moment.
void APIKeysSettingsViewModel::reload() {
  store_.reload();
  checkSecrets();
}

void APIKeysSettingsViewModel::checkSecrets() {
  for (const CredentialStore::CredentialPtr& record : store_.credentials()) {
    const std::optional<QUuid> id = record->id();
    if (!id) continue;
    // The lambda keeps a copy of the id, since the answer can arrive after the loop has moved on.
    continueWhileAlive(store_.missingSecrets(record), this, [this, id = *id](const QStringList& missing) {
      // An absent entry reads as an empty list, so a credential with nothing missing, before and
      // now, causes no signal.
      if (missing_.value(id) == missing) return;
      if (missing.isEmpty()) {
        missing_.remove(id);
      } else {
        missing_.insert(id, missing);
      }
      emit changed();
    });
  }
}

// Success needs no step here: the list refreshes through the store's credentialsChanged signal. A
// failure is turned into text and reported by removalFailed.
void APIKeysSettingsViewModel::remove(const CredentialStore::CredentialPtr& record) {
  // The tab may close before the removal ends.
  continueWhileAlive(store_.remove(record), this, [] {}, [this](const std::exception& error) {
    emit removalFailed(CredentialFormModel::describeFailure(error));
  });
}

}  // namespace pellworth
