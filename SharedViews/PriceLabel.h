#pragma once

#include "Decimal.h"

#include <QLabel>

#include <optional>

namespace pellworth {

// A money amount in the currency style of the locale, "N/A" without an amount. Font and
// colour come from the surroundings.
class PriceLabel : public QLabel {
  Q_OBJECT
 public:
  PriceLabel(std::optional<Decimal> value, std::optional<QString> currency, QWidget* parent = nullptr);

  void setValue(std::optional<Decimal> value, std::optional<QString> currency);
};

}  // namespace pellworth
