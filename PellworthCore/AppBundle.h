#pragma once

#include <QString>

namespace pellworth {

// The application's identity towards the platform: the subsystem of every log category and
// the service name of its keyring entries.
struct AppBundle {
  AppBundle() = delete;

  // The running application's identifier, else "app.tolvan.Pellworth". Computed once.
  static const QString& identifier();
};

}  // namespace pellworth
