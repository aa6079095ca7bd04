/*
 * Turns one catalog set into what the shared preview sheet shows: its heading content, a row with
 * year and piece count, and the action behind revealing it. Content and row are built before the
 * base constructor runs, so their helpers read the constructor's argument; catalogSet_ is filled
 * only afterwards. The reveal action posts a navigation request through the given center and holds
 * its own copy of the set number, nothing of the sheet itself.
 */
#include "Views/Identify/IdentifyResultSheet.h"

#include "DisplayFormatters.h"

#include "AppSymbol.h"
#include "Localization.h"
#include "SetNumberNormalizer.h"
#include "ViewModels/Shell/NavigationRequests.h"
#include "Views/Identify/IdentifyStyle.h"
#include "Views/Identify/IdentifyViewStyle.h"
#include "Views/Shell/ShellViews.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>

namespace pellworth {

namespace {

// A symbol and a text, side by side, in the secondary callout style.
QWidget* factLabel(const QString& symbol, const QString& text) {
  auto* fact = new QWidget;
  auto* layout = new QHBoxLayout(fact);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(4);
  const QFont font = IdentifyViewStyle::calloutFont();
  // Without an icon for the symbol the fact is its text alone, with no gap before it.
  if (const QIcon icon = iconImage(symbol); !icon.isNull()) {
    auto* image = new QLabel;
    // The symbol is a square as high as a text line, so it follows the callout font's size.
    const int side = QFontMetrics(font).height();
    image->setPixmap(icon.pixmap(side, side));
    layout->addWidget(image);
  }
  layout->addWidget(IdentifyStyle::secondaryLabel(text, font));
  return fact;
}

QWidget* yearAndPiecesLabels(const RebrickableCatalog::CatalogSetResult& catalogSet) {
  const QStringList texts = IdentifyResultSheet::yearAndPiecesTexts(catalogSet);
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(16);
  // The index follows the order in yearAndPiecesTexts(): 0 is the year, 1 the pieces.
  layout->addWidget(factLabel(QStringLiteral("calendar"), texts.value(0)));
  layout->addWidget(factLabel(QStringLiteral("square.grid.3x3"), texts.value(1)));
  return row;
}

IdentifyPreviewSheet::Content sheetContent(const RebrickableCatalog::CatalogSetResult& catalogSet) {
  IdentifyPreviewSheet::Content content;
  content.titleKey = QStringLiteral("identify.result.title");
  content.imageURL = catalogSet.imgURL;
  content.backgroundRemoval = BackgroundRemovalStrategy::floodFill;
  content.name = catalogSet.name;
  content.number = SetNumberNormalizer::displayNumber(catalogSet.setNum);
  content.revealKey = QStringLiteral("identify.result.revealInCatalog");
  content.ownWindowIdentifier = WindowGroup::kIdentifySet;
  return content;
}

}  // namespace

QStringList IdentifyResultSheet::yearAndPiecesTexts(const CatalogSetResult& catalogSet) {
  // A piece count that is not known gives the text for unknown facts, without the pieces wording
  // around it.
  return {formatSetYear(catalogSet.year),
          isKnownSetFact(catalogSet.numParts)
              ? localizedFormat(QStringLiteral("catalog.detail.pieces %@"), {formatPieceCount(catalogSet.numParts)})
              : unknownSetFactText()};
}

IdentifyResultSheet::IdentifyResultSheet(const CatalogSetResult& catalogSet, QWidget* parent,
                                         NotificationCenter* center, ImageCacheService* images)
    : IdentifyPreviewSheet(
          sheetContent(catalogSet), yearAndPiecesLabels(catalogSet),
          [setNum = catalogSet.setNum, center] { postNavigateToSet(setNum, {}, center); }, parent, images),
      catalogSet_(catalogSet) {}

}  // namespace pellworth
