/*
 * Builds the settings window as a tab widget with one scroll area per page, and fills each page
 * from a maker function kept at the same index. The public constructors delegate to the one that
 * takes the four makers, which adds the empty pages and fills the current one. After that, a
 * change of the current tab runs makeTab, which does its work once per index because it empties
 * the maker it uses.
 */
#include "Views/Settings/SettingsView.h"

#include "Localization.h"
#include "PlatformAdjustments.h"
#include "Services/AppUpdateService.h"
#include "Services/CredentialStore.h"
#include "Services/PricingProviderRegistry.h"
#include "UserDefaults.h"
#include "Views/Settings/APIKeysSettingsTab.h"
#include "Views/Settings/AboutSettingsTab.h"
#include "Views/Settings/CacheSettingsTab.h"
#include "Views/Settings/GeneralSettingsTab.h"
#include "Views/Shell/WindowCloseRequests.h"

#include <QScrollArea>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

#include <utility>

namespace pellworth {

SettingsView::SettingsView(QWidget* parent)
    : SettingsView({[] { return new GeneralSettingsTab(UserDefaults::standard()); },
                    [] {
                      return new APIKeysSettingsTab(CredentialStore::shared(), PricingProviderRegistry::shared(),
                                                    UserDefaults::standard());
                    },
                    [] { return new CacheSettingsTab(SettingsViewModel::Environment::standard()); },
                    [] { return new AboutSettingsTab(AppUpdateService::shared().updaterController()); }},
                   parent) {}

SettingsView::SettingsView(GeneralSettingsTab* general, APIKeysSettingsTab* apiKeys, CacheSettingsTab* cache,
                           AboutSettingsTab* about, QWidget* parent)
    : SettingsView({[general] { return general; }, [apiKeys] { return apiKeys; }, [cache] { return cache; },
                    [about] { return about; }},
                   parent) {
  // The widgets exist already, so all are put in at once and each gets its scroll area as owner.
  // Index 0 was filled by the delegated constructor, and makeTab returns early for it.
  for (int index = 0; index < tabs_->count(); ++index) makeTab(index);
}

SettingsView::SettingsView(std::array<TabMaker, 4> makers, QWidget* parent)
    : QWidget(parent), tabs_(new QTabWidget), makers_(makers.begin(), makers.end()) {
  setWindowTitle(localized(QStringLiteral("settings.title")));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(tabs_);
  // In the order of SettingsPage.
  const struct {
    const char* key;
    QStyle::StandardPixmap icon;
  } tabs[] = {{"settings.tab.general", QStyle::SP_FileDialogDetailedView},
              {"settings.tab.apiKeys", QStyle::SP_DialogApplyButton},
              {"settings.tab.cache", QStyle::SP_DriveHDIcon},
              {"settings.tab.about", QStyle::SP_MessageBoxInformation}};
  for (const auto& entry : tabs) {
    auto* scroll = new QScrollArea;
    setUpPageScroll(scroll);
    tabs_->addTab(scroll, style()->standardIcon(entry.icon, nullptr, this), localized(QString::fromLatin1(entry.key)));
  }
  WindowCloseRequests::closeOnEscape(this);
  // The first addTab made page 0 current before currentChanged was connected, so that page has to
  // be filled by hand.
  makeTab(tabs_->currentIndex());
  connect(tabs_, &QTabWidget::currentChanged, this, &SettingsView::makeTab);
  setMinimumSize(500, 400);
  resize(560, 560);
}

void SettingsView::makeTab(int index) {
  if (index < 0 || index >= makers_.size() || !makers_[index]) return;
  // The maker is taken out of the list before it runs, so a second call for this index stops at
  // the check above.
  QWidget* tab = std::exchange(makers_[index], {})();
  auto* scroll = static_cast<QScrollArea*>(tabs_->widget(index));
  scroll->setWidget(tab);
  // A page already shown does not show what it is given.
  if (scroll->isVisible()) tab->show();
}

}  // namespace pellworth
