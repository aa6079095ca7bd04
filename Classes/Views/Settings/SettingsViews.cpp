/*
 * Stores two factories in the given ShellViews, so each call makes a new settings window or a new
 * onboarding sheet over the standard user defaults.
 */
#include "Views/Settings/SettingsViews.h"

#include "UserDefaults.h"
#include "Views/Settings/OnboardingView.h"
#include "Views/Settings/SettingsView.h"
#include "Views/Shell/ShellViews.h"

namespace pellworth {

void installSettingsViews(ShellViews& views) {
  views.settingsView = [] { return new SettingsView; };
  views.onboardingView = [](QWidget* parent) { return new OnboardingView(UserDefaults::standard(), parent); };
}

}  // namespace pellworth
