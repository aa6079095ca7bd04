#pragma once

#include "Decimal.h"
#include "Views/Shell/ReflowGrid.h"

#include <QString>
#include <QWidget>

#include <optional>

class QLabel;

namespace pellworth {

// Five labelled amounts of one price guide in one currency: minimum, average, median,
// quantity-weighted average, maximum, on as many columns as the width holds. An absent amount
// shows an em dash.
class AggregateStatsGrid : public ReflowGrid {
  Q_OBJECT

 public:
  struct Values {
    std::optional<Decimal> avgPrice;
    std::optional<Decimal> qtyAvgPrice;
    std::optional<Decimal> median;
    std::optional<Decimal> minPrice;
    std::optional<Decimal> maxPrice;
    QString currency;
  };

  explicit AggregateStatsGrid(const Values& values, QWidget* parent = nullptr);

  // The amount texts left to right (tests and accessibility).
  QStringList amountTexts() const;

 private:
  QList<QLabel*> amounts_;
};

}  // namespace pellworth
