#include "Views/Inventory/InventoryRow.h"

#include "ConditionBadge.h"
#include "Localization.h"
#include "PlatformAdjustments.h"
#include "PriceLabel.h"
#include "Views/Inventory/CapsuleLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace pellworth {

namespace {

QColor withAlpha(QColor colour, qreal alpha) {
  colour.setAlphaF(alpha);
  return colour;
}

QLabel* secondaryCaption(const QString& text) {
  auto* label = new QLabel(text);
  label->setTextFormat(Qt::PlainText);
  label->setFont(textStyleFont(TextStyle::caption));
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, secondaryForeground());
  label->setPalette(palette);
  return label;
}

}  // namespace

InventoryRow::InventoryRow(const BrickSet& instance, QWidget* parent)
    : QWidget(parent), content_(inventoryRowContent(instance)) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(6, 4, 6, 4);
  layout->setSpacing(12);
  if (content_.condition) layout->addWidget(new ConditionBadge(*content_.condition));

  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  auto* acquisition = new QHBoxLayout;
  acquisition->setSpacing(6);
  auto* type = new QLabel(content_.acquisitionName);
  type->setTextFormat(Qt::PlainText);
  acquisition->addWidget(type);
  if (!content_.acquisitionDateText.isEmpty()) acquisition->addWidget(secondaryCaption(content_.acquisitionDateText));
  acquisition->addStretch(1);
  texts->addLayout(acquisition);
  if (!content_.sourceText.isEmpty()) texts->addWidget(secondaryCaption(content_.sourceText));
  layout->addLayout(texts, 1);

  if (content_.pricePaid) {
    auto* price = new PriceLabel(content_.pricePaid, content_.priceCurrency);
    price->setFont(textStyleFont(TextStyle::body, true));
    layout->addWidget(price);
  }
  if (!content_.builtStatusName.isEmpty()) {
    layout->addWidget(new CapsuleLabel(content_.builtStatusName, primaryForeground(), quaternaryForeground(),
                                       textStyleFont(TextStyle::caption), 6));
  }
  if (content_.isDisposed) {
    const QColor red = destructiveRed();
    layout->addWidget(new CapsuleLabel(localized(QStringLiteral("detail.inventory.disposed")),
                                       readableStatusColor(red, 0.15), withAlpha(red, 0.15),
                                       textStyleFont(TextStyle::caption2, true), 6));
  }
  checklistBadge_ = makeChecklistBadge();
  if (checklistBadge_) layout->addWidget(checklistBadge_);
  colours_.capture(this);
}

void InventoryRow::setSelected(bool selected) { colours_.apply(this, selected); }

QWidget* InventoryRow::makeChecklistBadge() {
  const ChecklistProgress& progress = content_.checklist;
  if (progress.isEmpty()) return nullptr;
  if (progress.isComplete()) {
    auto* mark = new ChecklistCompleteMark;
    const QString text = localized(QStringLiteral("detail.inventory.allPartsComplete"));
    mark->setToolTip(text);
    mark->setAccessibleName(text);
    return mark;
  }
  const QColor colour = progress.completed > 0 ? systemOrange() : destructiveRed();
  QFont font = textStyleFont(TextStyle::caption2);
  font.setStyleHint(QFont::Monospace);
  const QVariantList counts{qint64(progress.completed), qint64(progress.total)};
  auto* capsule = new CapsuleLabel(localizedFormat(QStringLiteral("detail.inventory.partsRatio.%lld.%lld"), counts),
                                   readableStatusColor(colour, 0.15), withAlpha(colour, 0.15), font, 5);
  const QString help = localizedFormat(QStringLiteral("detail.inventory.partsProgress.%lld.%lld"), counts);
  capsule->setToolTip(help);
  capsule->setAccessibleName(help);
  return capsule;
}

}  // namespace pellworth
