#pragma once

#include <QString>

#include <optional>

namespace pellworth {

// The application's private folder: "$XDG_DATA_HOME/<bundle id>" (the collection store, the
// catalog and the image caches live in it). A folder "Pellworth" left by older versions keeps
// being used while no bundle-identifier folder exists; nothing is moved.
struct AppSupportDirectory {
  AppSupportDirectory() = delete;

  // The folder's path, computed (and created when needed) once per process.
  static const QString& url();

  // The rule behind url(), for one base folder and identifier: the identifier's folder when
  // something exists there, else an existing legacy folder, else the identifier's folder,
  // created (a failure to create it is left to the code that writes into it).
  static QString resolve(const QString& baseFolder, const std::optional<QString>& bundleIdentifier);
};

}  // namespace pellworth
