/*
 * Turns the minifigures of a set into one row of cards with a total in its heading, and leads a
 * click from card index to figure number to catalog lookup to a posted navigation request. The
 * request carries the scene ID found from this widget, which ties it to a window.
 */
#include "Views/SetDetail/SetMinifigsSection.h"

#include "Localization.h"
#include "ViewModels/Shell/NavigationRequests.h"
#include "Views/SetDetail/RelatedItemCard.h"
#include "Views/SetDetail/RelatedItemRow.h"
#include "Views/SetDetail/RelatedItemStrip.h"
#include "Views/Shell/MainWindow.h"

#include <QLocale>
#include <QVBoxLayout>

namespace pellworth {

SetMinifigsSection::SetMinifigsSection(const QList<RebrickableCatalog::SetMinifigDetail>& minifigs,
                                       CatalogSource catalog, QWidget* parent)
    : QWidget(parent), catalog_(std::move(catalog)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  if (minifigs.isEmpty()) {
    // Returning here leaves row_ null, so users of row() must allow for that.
    hide();
    return;
  }
  QList<RelatedItemCard::Content> cards;
  cards.reserve(minifigs.size());
  // The figures in the box, as the cards' badges add up: one figure twice is two minifigures.
  qint64 figures = 0;
  for (const RebrickableCatalog::SetMinifigDetail& figure : minifigs) {
    cards.append({figure.imgURL, BackgroundRemovalStrategy::vision, figure.quantity, figure.name, figure.figNum, 120});
    figures += figure.quantity;
  }
  row_ =
      new RelatedItemRow(localized(QStringLiteral("detail.overview.minifigures")), QLocale().toString(figures), cards);
  // The lambda keeps its own copy of the list, whose order matches the cards, so the index stays
  // valid after the constructor's argument is gone.
  connect(row_->strip(), &RelatedItemStrip::cardClicked, this,
          [this, minifigs](int index) { openMinifig(minifigs.at(index).figNum); });
  layout->addWidget(row_);
}

void SetMinifigsSection::openMinifig(const QString& figNum) {
  // A given source is used even if it yields no catalog; the shared one serves only when no source
  // was set.
  const auto catalog = catalog_ ? catalog_() : RebrickableCatalog::shared();
  if (!catalog) return;
  const std::optional<RebrickableCatalog::CatalogMinifigResult> figure = catalog->minifig(figNum);
  if (!figure) return;
  postNavigateToMinifig(*figure, MainWindow::sceneIDOf(this));
}

}  // namespace pellworth
