#pragma once

#include <QList>
#include <QWidget>

#include <array>
#include <functional>

class QTabWidget;

namespace pellworth {

class APIKeysSettingsTab;
class AboutSettingsTab;
class CacheSettingsTab;
class GeneralSettingsTab;

// The settings window: the general, API keys, cache and data, and about tabs. A new window
// starts every tab afresh; over the shared services a tab is made when it is first chosen, so
// the window shows itself without the work of the tabs it does not show.
class SettingsView : public QWidget {
  Q_OBJECT

 public:
  // Over the shared services.
  explicit SettingsView(QWidget* parent = nullptr);
  SettingsView(GeneralSettingsTab* general, APIKeysSettingsTab* apiKeys, CacheSettingsTab* cache,
               AboutSettingsTab* about, QWidget* parent = nullptr);

  QTabWidget* tabs() const { return tabs_; }

 private:
  using TabMaker = std::function<QWidget*()>;
  SettingsView(std::array<TabMaker, 4> makers, QWidget* parent);
  // Puts the tab at `index` into its page, unless it is there already.
  void makeTab(int index);

  QTabWidget* tabs_;
  // The makers of the tabs not made yet, by index.
  QList<TabMaker> makers_;
};

}  // namespace pellworth
