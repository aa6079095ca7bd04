#pragma once

#include <QString>

#include <array>
#include <optional>

namespace pellworth {

// What a collection export writes besides the rows themselves.
struct CSVExportOptions {
  // What the "parts_owned" column holds; with none the column is left out.
  enum class PartsListMode { none, present, missing, combined };

  bool includeReferenceIDs = false;
  PartsListMode partsListMode = PartsListMode::none;

  static constexpr std::array<PartsListMode, 4> kAllModes{PartsListMode::none, PartsListMode::present,
                                                          PartsListMode::missing, PartsListMode::combined};
  static QString rawValue(PartsListMode mode);
  static std::optional<PartsListMode> modeFromRawValue(const QString& raw);
  // "export.options.parts.<raw value>"
  static QString labelKey(PartsListMode mode) { return QStringLiteral("export.options.parts.") + rawValue(mode); }

  bool operator==(const CSVExportOptions&) const = default;
};

}  // namespace pellworth
