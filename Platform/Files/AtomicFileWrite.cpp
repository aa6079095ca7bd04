/*
 * Writes through QSaveFile, whose temporary file replaces the target only on commit(), so each
 * failure path returns its error text and leaves the old file.
 */
#include "Files/AtomicFileWrite.h"

#include <QSaveFile>

namespace pellworth {

std::optional<QString> writeFileAtomically(const QString& path, const QByteArray& data) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return file.errorString();
  if (file.write(data) != data.size()) {
    const QString reason = file.errorString();
    file.cancelWriting();
    return reason;
  }
  if (!file.commit()) return file.errorString();
  return std::nullopt;
}

}  // namespace pellworth
