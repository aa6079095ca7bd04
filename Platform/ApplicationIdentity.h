#pragma once

#include <QString>

#include <optional>

namespace pellworth {

// The identifier the running application gives itself: its organisation domain reversed and
// its name ("tolvan.app" + "Pellworth" -> "app.tolvan.Pellworth"), as set on the application
// object at start. Absent when no organisation domain or name is set.
std::optional<QString> mainBundleIdentifier();

// mainBundleIdentifier() or, without one, "app.tolvan.Pellworth". Computed once per process.
const QString& bundleIdentifier();

}  // namespace pellworth
