#pragma once

namespace pellworth {

struct ShellViews;

// Plugs the settings window and the onboarding sheet into the shell.
void installSettingsViews(ShellViews& views);

}  // namespace pellworth
