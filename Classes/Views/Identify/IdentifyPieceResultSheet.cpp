/*
 * Fills the shared preview sheet for one found piece. The content and the category label are made
 * by free functions inside the base initialiser, because the base constructor lays out the whole
 * sheet before part_ exists. The reveal callback holds its own copy of the part number, so it does
 * not depend on the caller's object.
 */
#include "Views/Identify/IdentifyPieceResultSheet.h"

#include "ViewModels/Shell/NavigationRequests.h"
#include "Views/Identify/IdentifyStyle.h"
#include "Views/Identify/IdentifyViewStyle.h"
#include "Views/Shell/ShellViews.h"

#include <QLabel>

namespace pellworth {

namespace {

IdentifyPreviewSheet::Content sheetContent(const IdentifyPieceResult& part) {
  IdentifyPreviewSheet::Content content;
  content.titleKey = QStringLiteral("identifyPiece.result.title");
  content.imageURL = part.imgURL;
  content.backgroundRemoval = BackgroundRemovalStrategy::vision;
  content.name = part.name;
  content.number = part.partNum;
  content.revealKey = QStringLiteral("identifyPiece.result.revealInCatalog");
  content.ownWindowIdentifier = WindowGroup::kIdentifyPiece;
  return content;
}

// A null result makes the base sheet leave out the facts line, as it tests the pointer before
// adding it.
QWidget* categoryLine(const QString& categoryName) {
  if (categoryName.isEmpty()) return nullptr;
  QLabel* label = IdentifyStyle::secondaryLabel(categoryName, IdentifyViewStyle::calloutFont());
  label->setTextFormat(Qt::PlainText);
  return label;
}

}  // namespace

IdentifyPieceResultSheet::IdentifyPieceResultSheet(const IdentifyPieceResult& part, QWidget* parent,
                                                   NotificationCenter* center, ImageCacheService* images)
    : IdentifyPreviewSheet(
          sheetContent(part), categoryLine(part.categoryName),
          [partNum = part.partNum, center] { postNavigateToPart(partNum, {}, center); }, parent, images),
      part_(part) {}

}  // namespace pellworth
