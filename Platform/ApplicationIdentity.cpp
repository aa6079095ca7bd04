/*
 * Builds the application's identifier from the domain and name Qt holds, and keeps the first
 * answer.
 */
#include "ApplicationIdentity.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>

namespace pellworth {

std::optional<QString> mainBundleIdentifier() {
  const QString domain = QCoreApplication::organizationDomain();
  const QString name = QCoreApplication::applicationName();
  if (domain.isEmpty() || name.isEmpty()) return std::nullopt;
  // Skipping empty parts makes "tolvan.app." read like "tolvan.app".
  QStringList parts = domain.split(u'.', Qt::SkipEmptyParts);
  std::reverse(parts.begin(), parts.end());
  parts.append(name);
  return parts.join(u'.');
}

const QString& bundleIdentifier() {
  // The first call fixes the value: made before domain and name are set, it keeps the fallback for
  // good.
  static const QString identifier = mainBundleIdentifier().value_or(QStringLiteral("app.tolvan.Pellworth"));
  return identifier;
}

}  // namespace pellworth
