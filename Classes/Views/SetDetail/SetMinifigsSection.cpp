#include "Views/SetDetail/SetMinifigsSection.h"

#include "Localization.h"
#include "NotificationCenter.h"
#include "NotificationNames.h"
#include "Views/SetDetail/RelatedItemCard.h"
#include "Views/SetDetail/RelatedItemRow.h"

#include <QVBoxLayout>

namespace pellworth {

SetMinifigsSection::SetMinifigsSection(const QList<RebrickableCatalog::SetMinifigDetail>& minifigs,
                                       CatalogSource catalog, QWidget* parent)
    : QWidget(parent), catalog_(std::move(catalog)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  if (minifigs.isEmpty()) {
    hide();
    return;
  }
  QList<RelatedItemCard*> cards;
  for (const RebrickableCatalog::SetMinifigDetail& figure : minifigs) {
    auto* card = new RelatedItemCard(
        {figure.imgURL, BackgroundRemovalStrategy::vision, figure.quantity, figure.name, figure.figNum, 120});
    connect(card, &RelatedItemCard::clicked, this, [this, figNum = figure.figNum] { openMinifig(figNum); });
    cards.append(card);
  }
  row_ = new RelatedItemRow(localized(QStringLiteral("detail.overview.minifigures")), QString::number(minifigs.size()),
                            cards);
  layout->addWidget(row_);
}

void SetMinifigsSection::openMinifig(const QString& figNum) {
  const auto catalog = catalog_ ? catalog_() : RebrickableCatalog::shared();
  if (!catalog) return;
  const std::optional<RebrickableCatalog::CatalogMinifigResult> figure = catalog->minifig(figNum);
  if (!figure) return;
  NotificationCenter::defaultCenter().post(NotificationNames::kNavigateToMinifig,
                                           {{NotificationKeys::kMinifig, QVariant::fromValue(*figure)}});
}

}  // namespace pellworth
