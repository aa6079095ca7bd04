#include "Views/Parts/CatalogPartDetailView.h"

#include "AppSymbol.h"
#include "BrickImage.h"
#include "ColorSwatch.h"
#include "Localization.h"
#include "PlatformAdjustments.h"
#include "Views/Parts/PartPageWidgets.h"
#include "Views/Parts/PartsControls.h"
#include "Views/Shell/SceneWindows.h"

#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace pellworth {

namespace {

QWidget* swatchAndName(const QString& hex, qreal size, bool transparent, bool noColor, QLabel* name) {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(6);
  layout->addWidget(new ColorSwatch(hex, size, transparent, noColor));
  layout->addWidget(name);
  return row;
}

}  // namespace

CatalogPartDetailView::CatalogPartDetailView(CatalogBrowsePartResult part, CatalogSource catalog,
                                             std::function<void(const PartContainersWindowHandle&)> openWindow,
                                             QWidget* parent)
    : QScrollArea(parent), part_(std::move(part)), catalog_(std::move(catalog)), openWindow_(std::move(openWindow)) {
  setWindowTitle(part_.name);
  setWidgetResizable(true);
  setFrameShape(QFrame::NoFrame);
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setSpacing(20);

  auto* header = new QHBoxLayout;
  header->setSpacing(16);
  auto* image = new BrickImage(part_.imgURL, BrickImage::DisplaySize::hero(180), {}, BackgroundRemovalStrategy::vision);
  image->setFixedSize(180, 180);
  if (part_.imgURL) image->setCursor(Qt::PointingHandCursor);
  header->addWidget(image, 0, Qt::AlignTop);
  auto* facts = new QVBoxLayout;
  facts->setSpacing(8);
  QLabel* number = secondaryLabel(plainLabel(part_.partNum));
  QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  mono.setPointSizeF(font().pointSizeF() * 1.4);
  number->setFont(mono);
  number->setTextInteractionFlags(Qt::TextSelectableByMouse);
  facts->addWidget(number);
  QLabel* name = plainLabel(part_.name);
  QFont title = font();
  title.setPointSizeF(font().pointSizeF() * 1.8);
  title.setBold(true);
  name->setFont(title);
  name->setWordWrap(true);
  facts->addWidget(name);
  auto* factsRow = new QHBoxLayout;
  factsRow->setSpacing(16);
  // The header's swatch is always opaque, whatever the colour.
  factsRow->addWidget(swatchAndName(part_.colorHex, 14, false, false, secondaryLabel(plainLabel(part_.colorName))));
  auto* folder = new QLabel;
  folder->setPixmap(iconImage(QStringLiteral("folder")).pixmap(14, 14));
  factsRow->addWidget(folder);
  factsRow->addWidget(secondaryLabel(plainLabel(part_.categoryName)));
  factsRow->addStretch();
  facts->addLayout(factsRow);
  header->addLayout(facts, 1);
  header->setAlignment(facts, Qt::AlignTop);
  column->addLayout(header);
  column->addWidget(PartsControls::divider());

  blocks_ = new QWidget;
  auto* blocksLayout = new QVBoxLayout(blocks_);
  blocksLayout->setContentsMargins(0, 0, 0, 0);
  blocksLayout->setSpacing(20);
  column->addWidget(blocks_);
  column->addStretch();
  setWidget(content);
  updateBlocks();
}

void CatalogPartDetailView::showEvent(QShowEvent* event) {
  QScrollArea::showEvent(event);
  if (!started_) loadDetails();
}

// The three lookups run together off the main thread and are applied in one turn, colours first,
// so a count never shows before the colours block is filled.
void CatalogPartDetailView::loadDetails() {
  started_ = true;
  const std::shared_ptr<RebrickableCatalog> catalog = catalog_ ? catalog_() : nullptr;
  if (!catalog) {
    applyDetails({});
    return;
  }
  runInBackground(
      this,
      [catalog, partNum = part_.partNum, colorID = part_.colorID] {
        return Details{catalog->colorsForPart(partNum), catalog->countSetsContainingPart(partNum, colorID),
                       catalog->countMinifigsContainingPart(partNum, colorID)};
      },
      [this](const Details& details) { applyDetails(details); });
}

void CatalogPartDetailView::applyDetails(const Details& details) {
  availableColors_ = details.colors;
  colorsLoaded_ = true;
  containingSetsTotal_ = details.sets;
  containingMinifigsTotal_ = details.minifigs;
  updateBlocks();
  emit detailsLoaded();
}

QGroupBox* CatalogPartDetailView::loadingBox() {
  auto* box = new QGroupBox;
  auto* layout = new QHBoxLayout(box);
  QWidget* progress = busyIndicator(80);
  layout->addWidget(progress);
  layout->addStretch();
  return box;
}

QGroupBox* CatalogPartDetailView::countBox(int count, const QString& countKey, const QString& buttonKey,
                                           const QString& symbol, PartContainersWindowHandle::Kind kind) {
  auto* box = new QGroupBox;
  auto* layout = new QHBoxLayout(box);
  auto* label = new QLabel(localizedFormat(countKey, {count}));
  QFont headline = label->font();
  headline.setBold(true);
  label->setFont(headline);
  layout->addWidget(label);
  layout->addStretch();
  auto* button = new QPushButton(iconImage(symbol), localized(buttonKey));
  connect(button, &QPushButton::clicked, this, [this, kind] { viewAll(kind); });
  layout->addWidget(button);
  return box;
}

void CatalogPartDetailView::updateBlocks() {
  auto* layout = static_cast<QVBoxLayout*>(blocks_->layout());
  while (QLayoutItem* item = layout->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  if (!colorsLoaded_) {
    layout->addWidget(loadingBox());
  } else if (!availableColors_.isEmpty()) {
    auto* box = new QGroupBox;
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setSpacing(12);
    auto* heading = new QLabel(
        localizedFormat(QStringLiteral("partDetail.availableColors.%lld"), {qlonglong(availableColors_.size())}));
    QFont headline = heading->font();
    headline.setBold(true);
    heading->setFont(headline);
    boxLayout->addWidget(heading);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    constexpr int kColumns = 3;
    for (int i = 0; i < availableColors_.size(); ++i) {
      const CatalogColorResult& color = availableColors_[i];
      QLabel* name = plainLabel(color.name);
      QFont caption = name->font();
      caption.setPointSizeF(caption.pointSizeF() * 0.85);
      name->setFont(caption);
      name->setMinimumWidth(1);
      name->setToolTip(color.name);
      QWidget* cell = swatchAndName(color.rgb, 16, color.isTransparent, color.id == kNoColorID, name);
      cell->setMinimumWidth(120);
      cell->setMaximumWidth(180);
      grid->addWidget(cell, i / kColumns, i % kColumns, Qt::AlignLeft);
    }
    boxLayout->addLayout(grid);
    layout->addWidget(box);
  }
  using Kind = PartContainersWindowHandle::Kind;
  if (!containingSetsTotal_)
    layout->addWidget(loadingBox());
  else if (*containingSetsTotal_ > 0)
    layout->addWidget(countBox(*containingSetsTotal_, QStringLiteral("partDetail.appearsInSets.%lld"),
                               QStringLiteral("partDetail.viewAllSets"), QStringLiteral("shippingbox"), Kind::sets));
  if (!containingMinifigsTotal_)
    layout->addWidget(loadingBox());
  else if (*containingMinifigsTotal_ > 0)
    layout->addWidget(countBox(*containingMinifigsTotal_, QStringLiteral("partDetail.appearsInMinifigs.%lld"),
                               QStringLiteral("partDetail.viewAllMinifigs"), QStringLiteral("person.fill"),
                               Kind::minifigs));
}

PartContainersWindowHandle CatalogPartDetailView::handle(PartContainersWindowHandle::Kind kind) const {
  return {part_.partNum, part_.colorID, part_.colorName, part_.name, part_.imgURL, kind};
}

void CatalogPartDetailView::viewAll(PartContainersWindowHandle::Kind kind) {
  const PartContainersWindowHandle value = handle(kind);
  if (openWindow_)
    openWindow_(value);
  else
    SceneWindows::openPartContainers(value.encoded());
}

}  // namespace pellworth
