/*
 * Shows one catalog part: a header made once in the constructor, and under it blocks that
 * updateBlocks throws away and makes again. The first show starts loadDetails, which fetches the
 * colours and both counts and passes them to applyDetails; that stores them, rebuilds the blocks
 * and emits detailsLoaded. Until then the blocks hold busy boxes, because colorsLoaded_ and the
 * unset totals tell "not known yet" from "none". The buttons of the count boxes go through
 * viewAll, which makes a handle for this part and colour and passes it on to be opened.
 */
#include "Views/Parts/CatalogPartDetailView.h"

#include "AppSymbol.h"
#include "BrickImage.h"
#include "ColorSwatch.h"
#include "ImagePreviewPopover.h"
#include "Localization.h"
#include "PlatformAdjustments.h"
#include "Views/Identify/AdaptiveGridLayout.h"
#include "Views/Parts/PartPageWidgets.h"
#include "Views/Parts/PartsControls.h"
#include "Views/Shell/SceneWindows.h"
#include "Views/Shell/StackingRow.h"
#include "WrappedLabel.h"

#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QVBoxLayout>

namespace pellworth {

namespace {

constexpr int kColorColumnMinimum = 120;
constexpr int kColorColumnMaximum = 180;
constexpr int kColorGridSpacing = 8;

// A cell of the colours grid: the swatch and the colour's name on one line, cut short with an
// ellipsis when the column is too narrow for it.
class ColorNameCell : public QWidget {
 public:
  explicit ColorNameCell(const CatalogPartDetailView::CatalogColorResult& color)
      : color_(color), caption_(textStyleFont(TextStyle::caption)) {
    setObjectName(QStringLiteral("colorCell"));
    setToolTip(color.name);
    setAccessibleName(color.name);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }

  QString shownName() const {
    // The text starts at 22, the 16 pixel swatch plus a gap of 6. A cell narrower than that would
    // give a negative width, hence the lower bound of zero.
    return QFontMetrics(caption_).elidedText(color_.name, Qt::ElideRight, std::max(0, width() - kTextStart));
  }
  QSize sizeHint() const override {
    const QFontMetrics metrics(caption_);
    return {kTextStart + metrics.horizontalAdvance(color_.name), std::max(kSwatch, metrics.height())};
  }
  // The cell may shrink to its swatch alone, so a long name is cut short instead of forcing its
  // column wider.
  QSize minimumSizeHint() const override { return {kSwatch, sizeHint().height()}; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal top = (height() - kSwatch) / 2.0;
    // In a cell 20 high the swatch's box starts at 2, and the rectangle at 2.5 with a side of 15.
    // A one-pixel outline centred on its edge would reach from 2 to 18 and so stay inside the 16
    // pixel box.
    paintColorSwatch(painter, QRectF(0.5, top + 0.5, kSwatch - 1, kSwatch - 1), color_.rgb, color_.isTransparent,
                     color_.id == CatalogPartDetailView::kNoColorID);
    painter.setFont(caption_);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(QRect(kTextStart, 0, width() - kTextStart, height()), Qt::AlignLeft | Qt::AlignVCenter,
                     shownName());
  }

 private:
  static constexpr int kSwatch = 16;
  static constexpr int kTextStart = kSwatch + 6;
  CatalogPartDetailView::CatalogColorResult color_;
  QFont caption_;
};

// A fact of the header: its mark and its text, which wraps in a narrow column.
QWidget* markedFact(QWidget* mark, const QString& text) {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(6);
  // Aligned to the top so that the mark stays beside the first line when the text wraps.
  layout->addWidget(mark, 0, Qt::AlignTop);
  auto* name = new WrappedLabel(text);
  // A label guesses its text format by default, so a catalog name holding something like a tag
  // could be drawn as rich text.
  name->setTextFormat(Qt::PlainText);
  layout->addWidget(secondaryLabel(name), 1);
  return row;
}

}  // namespace

CatalogPartDetailView::CatalogPartDetailView(CatalogBrowsePartResult part, CatalogSource catalog,
                                             std::function<void(const PartContainersWindowHandle&)> openWindow,
                                             QWidget* parent)
    : QScrollArea(parent), part_(std::move(part)), catalog_(std::move(catalog)), openWindow_(std::move(openWindow)) {
  setWindowTitle(part_.name);
  setUpPageScroll(this);
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setSpacing(20);

  header_ = new QBoxLayout(QBoxLayout::LeftToRight);
  header_->setSpacing(16);
  image_ = new BrickImage(part_.imgURL, BrickImage::DisplaySize::hero(180), {}, BackgroundRemovalStrategy::vision);
  image_->setFixedSize(kImageSide, kImageSide);
  setPointingHandCursor(image_, part_.imgURL.has_value());
  // Clicks on the picture arrive through eventFilter below, which needs no subclass of the image.
  image_->installEventFilter(this);
  header_->addWidget(image_, 0, Qt::AlignTop | Qt::AlignLeft);
  auto* facts = new QVBoxLayout;
  facts->setSpacing(8);
  QLabel* number = secondaryLabel(plainLabel(part_.partNum));
  QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  mono.setPointSizeF(font().pointSizeF() * 1.4);
  number->setFont(mono);
  number->setTextInteractionFlags(Qt::TextSelectableByMouse);
  facts->addWidget(number);
  auto* name = new WrappedLabel(part_.name);
  name->setTextFormat(Qt::PlainText);
  QFont title = font();
  title.setPointSizeF(font().pointSizeF() * 1.8);
  title.setBold(true);
  name->setFont(title);
  facts->addWidget(name);
  auto* factsRow = new StackingRow;
  factsRow->setSpacing(16);
  // The header's swatch is always opaque, whatever the colour.
  factsRow->addWidget(markedFact(new ColorSwatch(part_.colorHex, 14, false, false), part_.colorName));
  auto* folder = new QLabel;
  folder->setPixmap(iconImage(QStringLiteral("folder")).pixmap(14, 14));
  factsRow->addWidget(markedFact(folder, part_.categoryName));
  factsRow->addStretch();
  facts->addWidget(factsRow);
  // A stretch, not an alignment, keeps the facts at the top: an aligned block gets only the height
  // of its preferred width, too little for a name wrapped in less.
  facts->addStretch(1);
  header_->addLayout(facts, 1);
  column->addLayout(header_);
  column->addWidget(PartsControls::divider());

  blocks_ = new QWidget;
  auto* blocksLayout = new QVBoxLayout(blocks_);
  blocksLayout->setContentsMargins(0, 0, 0, 0);
  blocksLayout->setSpacing(20);
  column->addWidget(blocks_);
  column->addStretch();
  setWidget(content);
  // Nothing is loaded yet, so this first call puts in the three busy boxes.
  updateBlocks();
}

bool CatalogPartDetailView::eventFilter(QObject* watched, QEvent* event) {
  // A left release on the picture ends here even when the part has no picture and openImagePreview
  // does nothing. Other events go on to the base class.
  if (watched == image_ && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    openImagePreview();
    return true;
  }
  return QScrollArea::eventFilter(watched, event);
}

void CatalogPartDetailView::openImagePreview() {
  // The pointer to the popover is a QPointer, which becomes null when the popover is deleted. A
  // click while it exists opens no second one, and a click afterwards opens a new one.
  if (!part_.imgURL || preview_) return;
  preview_ = ImagePreviewPopover::open(image_, image_->rect(), *part_.imgURL, BackgroundRemovalStrategy::vision);
}

QWidget* CatalogPartDetailView::imagePreview() const { return preview_; }

bool CatalogPartDetailView::isHeaderStacked() const { return header_->direction() == QBoxLayout::TopToBottom; }

// The facts stand beside the picture where they keep a readable width, under it in a narrow column.
// Measured on the page, whether or not it scrolls, so that a scroll bar coming never turns it back.
bool CatalogPartDetailView::event(QEvent* event) {
  // This is handled here and not in resizeEvent because a scroll area's resizeEvent reports the
  // viewport, which narrows when a scroll bar appears; the size here is that of the whole widget.
  if (event->type() == QEvent::Resize) {
    const int room = static_cast<QResizeEvent*>(event)->size().width() - verticalScrollBar()->sizeHint().width();
    const QMargins margins = widget()->layout()->contentsMargins();
    // The facts need 180 for the picture, 16 of spacing and 240 for themselves: at 436 pixels
    // between the margins they stand beside it, at 435 they go under it.
    const bool beside = room - margins.left() - margins.right() >= kImageSide + header_->spacing() + kFactsLeastWidth;
    header_->setDirection(beside ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
  }
  return QScrollArea::event(event);
}

void CatalogPartDetailView::showEvent(QShowEvent* event) {
  QScrollArea::showEvent(event);
  // The lookups wait for the first show, so a page that is never shown asks the catalog nothing.
  // Showing it again later keeps what was loaded.
  if (!started_) loadDetails();
}

// The three lookups run together off the main thread and are applied in one turn, colours first,
// so a count never shows before the colours block is filled.
void CatalogPartDetailView::loadDetails() {
  started_ = true;
  const std::shared_ptr<RebrickableCatalog> catalog = catalog_ ? catalog_() : nullptr;
  // Without a catalog the empty details still end the loading state: no colours and two zero
  // counts leave no block at all. In this case detailsLoaded is emitted before showEvent returns.
  if (!catalog) {
    applyDetails({});
    return;
  }
  // The work function has its own copies of the part number and colour id and a share in the
  // catalog, so it reads nothing from the page. Only the result function touches members.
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
  // A total of zero is still a set value, which is what takes the busy box away.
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
  // The button goes under the count where the two do not fit side by side.
  auto* row = new StackingRow;
  auto* label = new QLabel(localizedFormat(countKey, {count}));
  QFont headline = label->font();
  headline.setBold(true);
  label->setFont(headline);
  row->addWidget(label);
  row->addStretch();
  auto* button = new QPushButton(iconImage(symbol), localized(buttonKey));
  // The kind is captured by value because the parameter is gone by the time the button is clicked.
  connect(button, &QPushButton::clicked, this, [this, kind] { viewAll(kind); });
  row->addWidget(button);
  layout->addWidget(row);
  return box;
}

void CatalogPartDetailView::updateBlocks() {
  auto* layout = static_cast<QVBoxLayout*>(blocks_->layout());
  // The grid is deleted with its box in the loop below, so the pointer is cleared first. It is set
  // again only when there are colours to show, and colorGrid() is null otherwise.
  colorGrid_ = nullptr;
  // takeAt hands over the layout item but leaves its widget alive, so both are deleted. The
  // widgets go at once, not through deleteLater, so this must not be called from a signal of a
  // widget inside the blocks, such as a button's clicked.
  while (QLayoutItem* item = layout->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  // There are three cases: not loaded gives a busy box, loaded without colours gives no block, and
  // anything else gives the heading and the grid.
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
    colorGrid_ = new AdaptiveGridLayout(kColorColumnMinimum, kColorGridSpacing, kColorGridSpacing);
    colorGrid_->setMaximumColumnWidth(kColorColumnMaximum);
    for (const CatalogColorResult& color : availableColors_) colorGrid_->addWidget(new ColorNameCell(color));
    boxLayout->addLayout(colorGrid_);
    layout->addWidget(box);
  }
  using Kind = PartContainersWindowHandle::Kind;
  // An unset total is still loading and a total of 0 adds no block, while 3 gives a box with the
  // count and its button. The minifigures below follow the same rule.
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

// The handle has the same part number and colour id that the counts were looked up with, so the
// window is asked about the same pair.
PartContainersWindowHandle CatalogPartDetailView::handle(PartContainersWindowHandle::Kind kind) const {
  return {part_.partNum, part_.colorID, part_.colorName, part_.name, part_.imgURL, kind};
}

void CatalogPartDetailView::viewAll(PartContainersWindowHandle::Kind kind) {
  const PartContainersWindowHandle value = handle(kind);
  // A callback given to the constructor receives the handle itself, while SceneWindows takes it in
  // encoded form.
  if (openWindow_)
    openWindow_(value);
  else
    SceneWindows::openPartContainers(value.encoded());
}

}  // namespace pellworth
