#include "Views/Minifigs/MinifigInstanceRow.h"

#include "ConditionBadge.h"
#include "DisplayFormatters.h"
#include "Localization.h"
#include "Model/MinifigCollectionItem.h"
#include "PlatformAdjustments.h"
#include "PriceLabel.h"
#include "Views/Inventory/CapsuleLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace pellworth {

namespace {

QLabel* plainLabel(const QString& text, TextStyle style, bool bold = false) {
  auto* label = new QLabel(text);
  label->setTextFormat(Qt::PlainText);
  label->setFont(textStyleFont(style, bold));
  return label;
}

}  // namespace

MinifigInstanceRow::MinifigInstanceRow(const MinifigCollectionItem& instance, QWidget* parent) : QWidget(parent) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(6, 4, 6, 4);
  layout->setSpacing(8);
  if (instance.isFavorite()) {
    auto* star = plainLabel(QStringLiteral("\u2605"), TextStyle::caption);
    star->setAccessibleName(localized(QStringLiteral("detail.favorite")));
    QPalette palette = star->palette();
    palette.setColor(QPalette::WindowText, readableStatusColor(QColor(0xF2, 0xB7, 0x05)));
    star->setPalette(palette);
    layout->addWidget(star);
  }

  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  texts->addWidget(plainLabel(instance.sourceDisplayName(), TextStyle::body));
  if (instance.acquisitionDate()) {
    // Body size: a caption this small cannot keep its contrast on the selection.
    QLabel* date = plainLabel(formatOptionalDate(instance.acquisitionDate()), TextStyle::body);
    setSecondaryForeground(date);
    texts->addWidget(date);
  }
  layout->addLayout(texts, 1);

  if (instance.pricePaid()) {
    auto* price = new PriceLabel(instance.pricePaid(), instance.priceCurrency());
    price->setFont(textStyleFont(TextStyle::caption, true));
    layout->addWidget(price);
  }
  const std::optional<QString> condition = instance.overallCondition();
  if (const auto known = condition ? fromRawValue<OverallCondition>(*condition) : std::nullopt)
    layout->addWidget(new ConditionBadge(*known));
  if (instance.isDisposed()) {
    const QColor red = destructiveRed();
    QColor tint = red;
    tint.setAlphaF(0.15);
    layout->addWidget(new CapsuleLabel(localized(QStringLiteral("detail.inventory.disposed")),
                                       readableStatusColor(red, 0.15), tint, textStyleFont(TextStyle::caption2, true),
                                       6));
  }
  colours_.capture(this);
}

void MinifigInstanceRow::setSelected(bool selected) { colours_.apply(this, selected); }

}  // namespace pellworth
