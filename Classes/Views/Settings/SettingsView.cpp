#include "Views/Settings/SettingsView.h"

#include "Localization.h"
#include "Services/AppUpdateService.h"
#include "Services/CredentialStore.h"
#include "Services/PricingProviderRegistry.h"
#include "StandardIcon.h"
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

namespace pellworth {

namespace {
QWidget* scrolled(QWidget* tab) {
  auto* scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidget(tab);
  return scroll;
}
}  // namespace

SettingsView::SettingsView(QWidget* parent)
    : SettingsView(new GeneralSettingsTab(UserDefaults::standard()),
                   new APIKeysSettingsTab(CredentialStore::shared(), PricingProviderRegistry::shared(),
                                          UserDefaults::standard()),
                   new CacheSettingsTab(SettingsViewModel::Environment::standard()),
                   new AboutSettingsTab(AppUpdateService::shared().updaterController()), parent) {}

SettingsView::SettingsView(GeneralSettingsTab* general, APIKeysSettingsTab* apiKeys, CacheSettingsTab* cache,
                           AboutSettingsTab* about, QWidget* parent)
    : QWidget(parent), tabs_(new QTabWidget) {
  setWindowTitle(localized(QStringLiteral("settings.title")));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(tabs_);
  const struct {
    QWidget* tab;
    const char* key;
    QStyle::StandardPixmap icon;
  } tabs[] = {{general, "settings.tab.general", QStyle::SP_FileDialogDetailedView},
              {apiKeys, "settings.tab.apiKeys", QStyle::SP_DialogApplyButton},
              {cache, "settings.tab.cache", QStyle::SP_DriveHDIcon},
              {about, "settings.tab.about", QStyle::SP_MessageBoxInformation}};
  for (const auto& entry : tabs) {
    tabs_->addTab(scrolled(entry.tab), standardIcon(entry.icon, this), localized(QString::fromLatin1(entry.key)));
  }
  WindowCloseRequests::closeOnEscape(this);
  setMinimumSize(500, 400);
  resize(560, 560);
}

}  // namespace pellworth
