#pragma once

#include <QObject>

namespace pellworth {

class SoftwareUpdater;

// Mirrors whether the updater lets a check start now; the menu item follows it.
class CheckForUpdatesViewModel : public QObject {
  Q_OBJECT

 public:
  explicit CheckForUpdatesViewModel(SoftwareUpdater* updater, QObject* parent = nullptr);

  bool canCheckForUpdates() const { return canCheckForUpdates_; }
  void checkForUpdates();

 signals:
  void canCheckForUpdatesChanged(bool canCheck);

 private:
  void setCanCheckForUpdates(bool canCheck);

  SoftwareUpdater* updater_;
  bool canCheckForUpdates_ = false;
};

}  // namespace pellworth
