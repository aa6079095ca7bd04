#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace pellworth {

// Writes `data` to `path` in one step (the file is replaced only when everything was written);
// the reason when it fails.
std::optional<QString> writeFileAtomically(const QString& path, const QByteArray& data);

}  // namespace pellworth
