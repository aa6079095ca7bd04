#pragma once

#include "Providers/PricingProviderInfo.h"
#include "Services/CredentialStore.h"

#include <QDateTime>
#include <QList>
#include <QObject>

#include <functional>
#include <optional>

namespace pellworth {

class PricingProviderRegistry;
class UserDefaults;

// The state behind the API keys tab: one row per stored credential, the add menu of the
// services switched on in this build, the automatic price refresh switch, and removal.
class APIKeysSettingsViewModel : public QObject {
  Q_OBJECT

 public:
  // What the editor sheet is opened for: "add-<service>" or "edit-<record UUID>".
  struct SheetTarget {
    QString id;
    PricingProviderInfo info;
    CredentialStore::CredentialPtr existing;
  };
  struct Row {
    CredentialStore::CredentialPtr record;
    QString title;
    QString subtitle;  // empty: none shown
    QString lastUsed;
    // That the keyring has lost some of its secrets, and which; empty when it holds them all.
    QString missingSecrets;
    bool showsDisabledTag = false;
    std::optional<SheetTarget> editTarget;  // none: the service is unknown, edit does nothing
  };
  struct AddMenuItem {
    QString label;
    bool enabled = false;
    SheetTarget target;
  };

  APIKeysSettingsViewModel(CredentialStore& store, PricingProviderRegistry& registry, UserDefaults& defaults,
                           std::function<QDateTime()> now = {}, QObject* parent = nullptr);

  QList<PricingProviderInfo> eligibleProviders() const;
  QList<Row> rows() const;
  // Why the stored credentials could not be read, when the last read failed; the rows are
  // those read before.
  std::optional<QString> loadFailure() const { return store_.loadFailure(); }
  QList<AddMenuItem> addMenuItems() const;

  bool autoRefreshEnabled() const;
  void setAutoRefreshEnabled(bool enabled);

  // Reads the records again (each time the tab is shown, and when an editor closes), then asks
  // the keyring whether it still holds each record's secrets.
  void reload();
  // Removes the record through the store; a failure is reported through removalFailed.
  void remove(const CredentialStore::CredentialPtr& record);

 signals:
  void changed();
  void removalFailed(const QString& message);

 private:
  std::optional<PricingProviderInfo> providerInfo(const QString& providerID) const;
  void checkSecrets();

  CredentialStore& store_;
  PricingProviderRegistry& registry_;
  UserDefaults& defaults_;
  const std::function<QDateTime()> now_;
  QHash<QUuid, QStringList> missing_;  // by record id, as of the last check
};

}  // namespace pellworth
