#pragma once

#include <QWidget>

class QTabWidget;

namespace pellworth {

class APIKeysSettingsTab;
class AboutSettingsTab;
class CacheSettingsTab;
class GeneralSettingsTab;

// The settings window: the general, API keys, cache and data, and about tabs. A new window
// starts every tab afresh.
class SettingsView : public QWidget {
  Q_OBJECT

 public:
  // Over the shared services.
  explicit SettingsView(QWidget* parent = nullptr);
  SettingsView(GeneralSettingsTab* general, APIKeysSettingsTab* apiKeys, CacheSettingsTab* cache,
               AboutSettingsTab* about, QWidget* parent = nullptr);

  QTabWidget* tabs() const { return tabs_; }

 private:
  QTabWidget* tabs_;
};

}  // namespace pellworth
