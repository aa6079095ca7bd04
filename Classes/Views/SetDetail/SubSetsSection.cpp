/*
 * Builds a row of cards for each list that has entries, contained sets above parent sets, and
 * passes clicks from either row to the one navigation callback. An empty list leaves its row
 * pointer null, and the section hides itself when both are null.
 */
#include "Views/SetDetail/SubSetsSection.h"

#include "Localization.h"
#include "SetNumberNormalizer.h"
#include "Views/SetDetail/RelatedItemCard.h"
#include "Views/SetDetail/RelatedItemRow.h"
#include "Views/SetDetail/RelatedItemStrip.h"

#include <QVBoxLayout>

namespace pellworth {

SubSetsSection::SubSetsSection(const QList<SetRelations::RelatedSet>& subSets,
                               const QList<SetRelations::RelatedSet>& parentSets,
                               std::function<void(const QString&)> onNavigateToSet, QWidget* parent)
    : QWidget(parent), onNavigateToSet_(std::move(onNavigateToSet)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(20);
  if (!subSets.isEmpty())
    layout->addWidget(contained_ = makeRow(QStringLiteral("detail.overview.containedSets"), subSets));
  if (!parentSets.isEmpty())
    layout->addWidget(partOf_ = makeRow(QStringLiteral("detail.overview.partOfCollection"), parentSets));
  if (!contained_ && !partOf_) hide();
}

// Cards are appended in the order of `sets`, so a clicked index finds its set in the copy the
// lambda holds. The card shows the display form of the number, while the click hands on the stored
// setNum.
RelatedItemRow* SubSetsSection::makeRow(const QString& headingKey, const QList<SetRelations::RelatedSet>& sets) {
  QList<RelatedItemCard::Content> cards;
  cards.reserve(sets.size());
  for (const SetRelations::RelatedSet& set : sets) {
    cards.append({set.info.imgURL, BackgroundRemovalStrategy::floodFill, set.quantity, set.info.name,
                  SetNumberNormalizer::displayNumber(set.info.setNum), 140});
  }
  auto* row = new RelatedItemRow(localized(headingKey), QString(), cards);
  connect(row->strip(), &RelatedItemStrip::cardClicked, this, [this, sets](int index) {
    // An empty std::function throws when called, so without a callback a click does nothing.
    if (onNavigateToSet_) onNavigateToSet_(sets.at(index).info.setNum);
  });
  return row;
}

}  // namespace pellworth
