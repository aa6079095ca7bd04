/*
 * Turns each parts list mode into its text and back; the way back compares against rawValue
 * itself, so the two directions cannot drift apart.
 */
#include "Services/CSVExportOptions.h"

namespace pellworth {

QString CSVExportOptions::rawValue(PartsListMode mode) {
  switch (mode) {
    case PartsListMode::none: return QStringLiteral("none");
    case PartsListMode::present: return QStringLiteral("present");
    case PartsListMode::missing: return QStringLiteral("missing");
    case PartsListMode::combined: return QStringLiteral("combined");
  }
  return {};
}

std::optional<CSVExportOptions::PartsListMode> CSVExportOptions::modeFromRawValue(const QString& raw) {
  // Only modes listed in kAllModes can be found, and the match is case-sensitive: "Present" gives
  // nullopt.
  for (const PartsListMode mode : kAllModes)
    if (rawValue(mode) == raw) return mode;
  return std::nullopt;
}

}  // namespace pellworth
