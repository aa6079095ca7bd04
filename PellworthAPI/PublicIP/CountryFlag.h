#pragma once

#include <QHash>
#include <QString>

#include <optional>

namespace pellworth {

// Flag emoji and short labels for the two-letter country codes of sellers and buyers.
namespace CountryFlag {

// Codes that services use but that have no flag of their own ("UK" → "GB", "EL" → "GR").
const QHash<QString, QString>& aliases();

std::optional<QString> flag(const std::optional<QString>& code);
// "<flag> <CODE>", the upper-cased code alone when it has no flag, empty for no code.
QString label(const std::optional<QString>& code);

}  // namespace CountryFlag
}  // namespace pellworth
