/*
 * Copies the updater's permission to check into a property of its own and passes check requests on
 * to the updater.
 */
#include "ViewModels/Shell/CheckForUpdatesViewModel.h"

#include "SoftwareUpdate/SoftwareUpdater.h"

namespace pellworth {

CheckForUpdatesViewModel::CheckForUpdatesViewModel(SoftwareUpdater* updater, QObject* parent)
    : QObject(parent), updater_(updater) {
  connect(updater_, &SoftwareUpdater::canCheckForUpdatesChanged, this,
          &CheckForUpdatesViewModel::setCanCheckForUpdates);
  // The signal reports only later changes, so the present state is read once here.
  setCanCheckForUpdates(updater_->canCheckForUpdates());
}

void CheckForUpdatesViewModel::checkForUpdates() { updater_->checkForUpdates(); }

void CheckForUpdatesViewModel::setCanCheckForUpdates(bool canCheck) {
  if (canCheck == canCheckForUpdates_) return;
  canCheckForUpdates_ = canCheck;
  emit canCheckForUpdatesChanged(canCheck);
}

}  // namespace pellworth
