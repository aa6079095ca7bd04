/*
 * Lays out and paints part lines as a list or a grid without a widget per line, and handles the
 * steppers, previews, menus and keys on them. setLines() stores the lines and setSections()
 * chooses which of them show; relayout() turns the sections into items_, rectangles in content
 * coordinates that painting, hit testing and lookups by id work on. Steps go through press() to
 * the counting callbacks, and painting reads the counts back from these. Pictures come from the
 * image cache; a missing one is fetched and painted on arrival. Pointers into items_ do not
 * survive a relayout().
 */
#include "Views/Parts/PartLinesView.h"

#include "BrickImage.h"
#include "CachedShape.h"
#include "ColorSwatch.h"
#include "Concurrency/MainThreadFutures.h"
#include "GridKeys.h"
#include "ImagePreviewPopover.h"
#include "Images/ImageCacheService.h"
#include "LaidOutTexts.h"
#include "Localization.h"
#include "PlatformAdjustments.h"
#include "RebrickableCDN.h"
#include "Views/Parts/PartLinesAccessible.h"
#include "Views/Sets/CardPainting.h"

#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QFrame>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace pellworth {

namespace {

// partRect(), cellHeight() and the paint functions share these sizes; a change here moves both the
// drawing and the places that react to the mouse.
constexpr int kRowInset = 6;
constexpr int kListButton = 16;
constexpr int kGridButton = 20;
constexpr int kCountWidth = 44;
constexpr int kGridImage = 80;
constexpr int kGridPadding = 10;

// A complete card's green tint.
constexpr double kCompleteTint = 0.08;

QColor withAlpha(QColor color, qreal alpha) {
  color.setAlphaF(alpha);
  return color;
}

QFont monospacedCaption(TextStyle style) {
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  font.setPointSizeF(textStyleFont(style).pointSizeF());
  return font;
}

// paintListRow() measures the quantity with this font and paintCounter() draws with it; if the two
// differed, the space kept free for the quantity would be wrong.
QFont countFont() {
  QFont font = textStyleFont(TextStyle::body, true);
  font.setStyleHint(QFont::Monospace);
  return font;
}

// The text as it fits in `room` (cut with an ellipsis when it does not) and its width: a text
// that fits is measured once and never elided, which a list of short texts mostly is.
std::pair<QString, qreal> fitted(const QFontMetricsF& metrics, const QString& text, int room) {
  const qreal advance = metrics.horizontalAdvance(text);
  if (advance <= room) return {text, advance};
  QString shown = metrics.elidedText(text, Qt::ElideRight, room);
  // The cut text can be narrower than the room, and paintGridCell() centres by the width, so it is
  // measured again.
  return {shown, metrics.horizontalAdvance(shown)};
}

void paintButton(QPainter& painter, const QRect& rect, bool plus, bool enabled) {
  const QColor ink = enabled ? primaryForeground() : quaternaryForeground();
  painter.setPen(QPen(enabled ? platformSeparator().darker(120) : quaternaryForeground(), 1));
  painter.setBrush(platformControlBackground());
  painter.drawRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
  painter.setPen(QPen(ink, 1.5));
  const QPointF c = QRectF(rect).center();
  const qreal arm = rect.width() * 0.22;
  painter.drawLine(QPointF(c.x() - arm, c.y()), QPointF(c.x() + arm, c.y()));
  if (plus) painter.drawLine(QPointF(c.x(), c.y() - arm), QPointF(c.x(), c.y() + arm));
}

void paintCheckmark(QPainter& painter, const QRectF& box) {
  painter.setPen(Qt::NoPen);
  painter.setBrush(systemGreen());
  painter.drawEllipse(box);
  painter.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  QPainterPath tick;
  tick.moveTo(box.left() + box.width() * 0.28, box.top() + box.height() * 0.52);
  tick.lineTo(box.left() + box.width() * 0.44, box.top() + box.height() * 0.68);
  tick.lineTo(box.left() + box.width() * 0.73, box.top() + box.height() * 0.34);
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(tick);
}

// A standing figure, as small line art.
void paintFigure(QPainter& painter, const QRectF& box, const QColor& colour) {
  // Everything but the feet is measured by the box's width: in a box of 10 by 12 the head is 3
  // high, the hips are at 7 and the feet at 12. A box has to be taller than 0.7 of its width for
  // the legs to point down.
  painter.setPen(QPen(colour, 1.2));
  painter.setBrush(Qt::NoBrush);
  const qreal w = box.width();
  painter.drawEllipse(QRectF(box.center().x() - w * 0.15, box.top(), w * 0.3, w * 0.3));
  painter.drawLine(QPointF(box.center().x(), box.top() + w * 0.3), QPointF(box.center().x(), box.top() + w * 0.7));
  painter.drawLine(QPointF(box.center().x() - w * 0.25, box.top() + w * 0.45),
                   QPointF(box.center().x() + w * 0.25, box.top() + w * 0.45));
  painter.drawLine(QPointF(box.center().x(), box.top() + w * 0.7), QPointF(box.center().x() - w * 0.2, box.bottom()));
  painter.drawLine(QPointF(box.center().x(), box.top() + w * 0.7), QPointF(box.center().x() + w * 0.2, box.bottom()));
}

void paintPicture(QPainter& painter, const QRectF& box, const QImage& picture) {
  if (picture.isNull()) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(quaternaryForeground());
    painter.drawRoundedRect(box, 4, 4);
    return;
  }
  QSizeF size = picture.size();
  // A picture of 200 by 100 in the 80-pixel box becomes 80 by 40 and is centred with 20 pixels
  // free above and below; small pictures are enlarged likewise.
  size.scale(box.size(), Qt::KeepAspectRatio);
  const QRectF target(box.center() - QPointF(size.width() / 2, size.height() / 2), size);
  painter.drawImage(target, picture);
}

}  // namespace

// The fraction is owned divided by required: 12 of 12 is green, 3 of 12 orange and 0 of 12 the
// secondary text colour. The green is adjusted for reading on the tint that a complete card has.
QColor completionTextColour(double fraction) {
  if (fraction >= 1) return readableStatusColor(systemGreen(), kCompleteTint);
  return fraction > 0 ? readableStatusColor(systemOrange()) : secondaryForeground();
}

// A null cache means the shared one, so images_ is set from here on. Mouse tracking makes moves
// arrive with no button held, which the hover highlight and the hand cursor depend on.
PartLinesView::PartLinesView(QWidget* parent, ImageCacheService* images)
    : QAbstractScrollArea(parent), images_(images ? images : &ImageCacheService::shared()) {
  setFrameShape(QFrame::StyledPanel);
  viewport()->setMouseTracking(true);
  verticalScrollBar()->setSingleStep(20);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  PartLinesAccessible::install();
}

PartLinesView::~PartLinesView() = default;

// Counting changes the geometry as well as the look: a grid cell with a minifigure name grows by
// 14 pixels, so a repaint would not be enough.
void PartLinesView::setCounting(Counting counting) {
  counting_ = std::move(counting);
  relayout();
}

void PartLinesView::setCountsLocked(bool locked) {
  if (countsLocked_ == locked) return;
  countsLocked_ = locked;
  viewport()->update();
}

// The items sit at unrelated heights in the other form, so the view goes back to the top; setting
// the same form again keeps the scroll position.
void PartLinesView::setForm(Form form) {
  if (form_ == form) return;
  form_ = form;
  relayout();
  verticalScrollBar()->setValue(0);
}

// Acts on the list rows, where the remaining details close up; grid cells show the colour name
// regardless. Heights stay the same, hence no relayout.
void PartLinesView::setHiddenDetails(bool colorName, bool category) {
  hideColorName_ = colorName;
  hideCategory_ = category;
  viewport()->update();
}

// Sections refer to lines by their index in lines_, so the old ones would point at the wrong lines
// and are cleared. The view is empty until setSections() follows. If two lines share an id,
// lookups by id find the later one.
void PartLinesView::setLines(QList<PartLine> lines) {
  lines_ = std::move(lines);
  lineByID_.clear();
  lineByID_.reserve(lines_.size());
  for (qsizetype i = 0; i < lines_.size(); ++i) lineByID_.insert(lines_[i].id, i);
  sections_.clear();
  relayout();
}

void PartLinesView::setSections(QList<PartLineSection> sections, bool fromTop) {
  sections_ = std::move(sections);
  relayout();
  if (fromTop) verticalScrollBar()->setValue(0);
}

// ---- layout ----

void PartLinesView::relayout() {
  items_.clear();
  if (form_ == Form::list) {
    layoutList();
  } else {
    layoutGrid();
  }
  itemByLine_.fill(-1, lines_.size());
  for (qsizetype i = 0; i < items_.size(); ++i) {
    if (items_[i].kind == Item::Kind::line) itemByLine_[positionOf(items_[i])] = i;
  }
  verticalScrollBar()->setPageStep(viewport()->height());
  verticalScrollBar()->setRange(0, std::max(0, contentHeight_ - viewport()->height()));
  viewport()->update();
  PartLinesAccessible::contentChanged(this);
}

void PartLinesView::layoutList() {
  const int width = viewport()->width();
  int y = 0;
  for (int s = 0; s < sections_.size(); ++s) {
    const PartLineSection& section = sections_[s];
    if (section.header != PartLineSection::Header::none) {
      items_.append({Item::Kind::header, s, -1, QRect(0, y, width, kListHeaderHeight)});
      y += kListHeaderHeight;
    }
    for (int l = 0; l < section.lines.size(); ++l) {
      items_.append({Item::Kind::line, s, l, QRect(0, y, width, kListRowHeight)});
      y += kListRowHeight;
    }
  }
  contentHeight_ = y;
  columns_ = 1;
}

// The sum runs from top to bottom: 10 + 80 + 6 + 58 + 6 + 20 + 10 = 190 pixels, or 204 with the
// minifigure line. partRect() and paintGridCell() repeat the text heights 72 and 58 under the same
// condition; change them together.
int PartLinesView::cellHeight(const PartLine& line) const {
  const int text = isCounting() && line.minifigName ? 72 : 58;
  return kGridPadding + kGridImage + 6 + text + 6 + kGridButton + kGridPadding;
}

// A colour header holds a gap, the swatch, a gap and the title, 62 pixels in all; others get 30.
// paintHeader() draws the swatch and its title at the same offsets.
int PartLinesView::headerCellHeight(const PartLineSection& section) const {
  return section.header == PartLineSection::Header::color ? 8 + 28 + 4 + 22 : 8 + 22;
}

void PartLinesView::layoutGrid() {
  const int available = std::max(kGridMinWidth, viewport()->width() - 2 * kGridSpacing);
  // n columns need n cells and n - 1 gaps, so one gap is added to both sides of the division. Were
  // the minimum width 150 and the spacing 10, 630 available pixels would give 640 / 160 = 4
  // columns.
  columns_ = std::max(1, (available + kGridSpacing) / (kGridMinWidth + kGridSpacing));
  cellWidth_ = std::min(kGridMaxWidth, (available - (columns_ - 1) * kGridSpacing) / columns_);
  const int total = columns_ * cellWidth_ + (columns_ - 1) * kGridSpacing;
  const int left = std::max(kGridSpacing, (viewport()->width() - total) / 2);
  // Place every item in the flow, then give each grid row the height of its tallest item.
  int position = 0;
  QList<int> rowHeights;
  auto place = [&](Item item, int height) {
    // Headers take a cell in the flow like lines do: with 4 columns the item at position 5 gets
    // row 1, column 1. Rows are opened in order, so one append is enough for a new one.
    item.gridRow = position / columns_;
    item.gridColumn = position % columns_;
    if (rowHeights.size() <= item.gridRow) rowHeights.append(0);
    rowHeights[item.gridRow] = std::max(rowHeights[item.gridRow], height);
    item.rect = QRect(left + item.gridColumn * (cellWidth_ + kGridSpacing), 0, cellWidth_, height);
    items_.append(item);
    ++position;
  };
  for (int s = 0; s < sections_.size(); ++s) {
    const PartLineSection& section = sections_[s];
    if (section.header != PartLineSection::Header::none) {
      place({Item::Kind::header, s, -1, {}}, headerCellHeight(section));
    }
    for (int l = 0; l < section.lines.size(); ++l)
      place({Item::Kind::line, s, l, {}}, cellHeight(lines_[section.lines[l]]));
  }
  QList<int> rowTops(rowHeights.size());
  int y = kGridSpacing;
  for (qsizetype r = 0; r < rowHeights.size(); ++r) {
    rowTops[r] = y;
    y += rowHeights[r] + kGridSpacing;
  }
  for (Item& item : items_) {
    // Headers sit at the top of their cell; cells of a row share the row's top.
    item.rect.moveTop(rowTops[item.gridRow]);
    // Lines are stretched so that the cards of a row end level: beside a cell of 204 pixels one of
    // 190 becomes 204 too. Headers keep their own height.
    if (item.kind == Item::Kind::line) item.rect.setHeight(rowHeights[item.gridRow]);
  }
  contentHeight_ = y;
}

// Null for an unknown id and for a line that no section shows. The pointer goes into items_ and
// dies with the next relayout(), so anything needed after a count callback has to be copied first.
const PartLinesView::Item* PartLinesView::itemOf(const QString& id) const {
  const auto found = lineByID_.constFind(id);
  if (found == lineByID_.cend()) return nullptr;
  const qsizetype item = itemByLine_.value(*found, -1);
  return item < 0 ? nullptr : &items_[item];
}

QRect PartLinesView::toViewport(const QRect& content) const {
  return content.translated(0, -verticalScrollBar()->value());
}

QRect PartLinesView::partRect(const Item& item, Part part) const {
  const QRect r = item.rect;
  if (form_ == Form::list) {
    // QRect::right() is the last pixel inside, hence the + 1 below. In a row from 0 to 399, plus
    // covers 378 to 393, the count 330 to 373, minus 310 to 325 and the check mark 288 to 303,
    // with 4 free pixels on either side of the count.
    const int cy = r.center().y();
    switch (part) {
      case Part::image: return QRect(r.left() + kRowInset, cy - 15, 40, 30);
      case Part::plus:
        return QRect(r.right() - kRowInset - kListButton + 1, cy - kListButton / 2, kListButton, kListButton);
      case Part::minus:
        return QRect(r.right() - kRowInset - 2 * kListButton - kCountWidth - 8 + 1, cy - kListButton / 2, kListButton,
                     kListButton);
      case Part::count: return QRect(partRect(item, Part::minus).right() + 5, r.top(), kCountWidth, r.height());
      case Part::checkmark: return QRect(partRect(item, Part::minus).left() - 6 - 16, cy - 8, 16, 16);
      case Part::none: return {};
    }
  }
  const int imageTop = r.top() + kGridPadding;
  const int textHeight = isCounting() && lineOf(item).minifigName ? 72 : 58;
  const int counterTop = imageTop + kGridImage + 6 + textHeight + 6;
  // The steppers stand evenly about the centre: minus covers cx - 48 to cx - 29, plus cx + 28 to
  // cx + 47, and the count's box cx - 27 to cx + 26 fills the space between. A grid cell has no
  // check mark, so that rectangle is empty.
  const int cx = r.center().x();
  switch (part) {
    case Part::image: return QRect(cx - kGridImage / 2, imageTop, kGridImage, kGridImage);
    case Part::minus: return QRect(cx - kCountWidth / 2 - 6 - kGridButton, counterTop, kGridButton, kGridButton);
    case Part::plus: return QRect(cx + kCountWidth / 2 + 6, counterTop, kGridButton, kGridButton);
    case Part::count: return QRect(cx - kCountWidth / 2 - 5, counterTop, kCountWidth + 10, kGridButton);
    case Part::checkmark:
    case Part::none: return {};
  }
  return {};
}

// Takes viewport coordinates. A spot on a line outside its picture and steppers gives the line
// with Part::none; headers and gaps give null. Steppers are tested just while counting, as
// partRect() computes places for them either way.
std::pair<const PartLinesView::Item*, PartLinesView::Part> PartLinesView::hit(const QPoint& viewportPos) const {
  const QPoint pos = viewportPos + QPoint(0, verticalScrollBar()->value());
  for (const Item& item : items_) {
    if (item.kind != Item::Kind::line || !item.rect.contains(pos)) continue;
    for (Part part : {Part::image, Part::minus, Part::plus}) {
      if ((part == Part::image || isCounting()) && partRect(item, part).contains(pos)) return {&item, part};
    }
    return {&item, Part::none};
  }
  return {nullptr, Part::none};
}

// ---- counts ----

bool PartLinesView::minusEnabled(const PartLine& line) const {
  return isCounting() && !countsLocked_ && counting_.owned(line) >= 1;
}

bool PartLinesView::plusEnabled(const PartLine& line) const {
  return isCounting() && !countsLocked_ && counting_.owned(line) < line.quantity;
}

// Owning more than required is complete too, and so is a required quantity of 0.
bool PartLinesView::isComplete(const PartLine& line) const {
  return isCounting() && counting_.owned(line) >= line.quantity;
}

// The shared path for mouse, keyboard and screen reader, returning whether anything was done. The
// line is copied because a callback may rebuild lines_ and items_; after the step neither item nor
// a reference into them may be used.
bool PartLinesView::press(const QString& id, Part part) {
  const Item* item = itemOf(id);
  if (!item) return false;
  const PartLine line = lineOf(*item);
  switch (part) {
    case Part::image: showPreview(line.id); return true;
    case Part::minus:
      if (!minusEnabled(line)) return false;
      counting_.decrement(line);
      break;
    case Part::plus:
      if (!plusEnabled(line)) return false;
      counting_.increment(line);
      break;
    case Part::count:
    case Part::checkmark:
    case Part::none: return false;
  }
  viewport()->update();
  PartLinesAccessible::countChanged(this, id);
  return true;
}

QString PartLinesView::countTextOf(const PartLine& line) const {
  if (!isCounting()) return localizedFormat(QStringLiteral("parts.quantity.%lld"), {line.quantity});
  return localizedFormat(QStringLiteral("detail.parts.ownedOfRequired.%d.%d"), {counting_.owned(line), line.quantity});
}

// ---- pictures ----

QString PartLinesView::imageURL(const PartLine& line) const {
  return line.imgURL.value_or(RebrickableCDN::partImageURL(line.partNum, line.colorID));
}

// Called while painting, so it does not wait for a fetch: it starts one and returns a null image,
// which is drawn as a placeholder. A URL is not asked for again while it stands in failed_.
QImage PartLinesView::picture(const QString& url) const {
  QImage image = images_->cachedThumbnail(url, BackgroundRemovalStrategy::vision);
  if (image.isNull() && !failed_.contains(url)) request(url);
  return image;
}

void PartLinesView::request(const QString& url) const {
  // Repaints ask again for a picture that has not arrived; pending_ keeps that to one running
  // fetch per URL.
  if (pending_.contains(url)) return;
  pending_.insert(url);
  ImageCacheService* service = images_;
  const auto arrivedAs = [this, url](const QImage& result) {
    pending_.remove(url);
    if (result.isNull()) failed_.insert(url);
    viewport()->update();
  };
  // The work given to runAsync() captures the service and the URL but not the view, which may be
  // gone before it ends. An error is handled as a null image, so the URL moves from pending_ to
  // failed_ there too.
  continueWhileAlive(
      service->runAsync([service, url] { return service->thumbnail(url, BackgroundRemovalStrategy::vision); }),
      const_cast<PartLinesView*>(this), arrivedAs, [arrivedAs] { arrivedAs(QImage()); });
}

// ---- painting ----

void PartLinesView::paintShared(QPainter& painter, const QRect& rect, const QList<QRgb>& look,
                                const std::function<void(QPainter&, const QRectF&)>& draw) const {
  // The key has to name everything the drawing depends on, or a cached shape could come back in an
  // outdated colour or state. The first number tells the shapes apart: 1 is a button, 3 the check
  // mark, 4 a grid card and 5 the empty picture; the check mark's key is partLines.3.
  QString key = QStringLiteral("partLines");
  for (const QRgb part : look) key += u'.' + QString::number(part);
  paintCachedShape(painter, rect, key, [&draw](QPainter& p, const QRectF& r) {
    p.setRenderHint(QPainter::Antialiasing);
    draw(p, r);
  });
}

void PartLinesView::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  painter.setRenderHint(QPainter::Antialiasing);
  const int top = verticalScrollBar()->value();
  const QRect visible(0, top, viewport()->width(), viewport()->height());
  // Items are in vertical order: start at the first one that reaches the visible area.
  auto first = std::lower_bound(items_.cbegin(), items_.cend(), top,
                                [](const Item& item, int y) { return item.rect.bottom() < y - kListRowHeight * 4; });
  painter.translate(0, -top);
  for (auto it = first; it != items_.cend(); ++it) {
    // Tops do not decrease along items_, so the first one below the view ends the loop. The search
    // starts some four list rows early, and the next test skips what lies wholly above.
    if (it->rect.top() > visible.bottom()) break;
    if (!it->rect.intersects(visible)) continue;
    if (it->kind == Item::Kind::header) {
      paintHeader(painter, *it);
    } else if (form_ == Form::list) {
      paintListRow(painter, *it);
    } else {
      paintGridCell(painter, *it);
    }
  }
  // Painted last so that the ring lies over the row. A focused line that the sections now leave
  // out has no item and gets no ring.
  const Item* focused = hasFocus() ? itemOf(focusedID_) : nullptr;
  if (focused && focused->rect.intersects(visible)) {
    painter.setPen(QPen(accentColor(), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(focused->rect).adjusted(2, 2, -2, -2), 6, 6);
  }
}

void PartLinesView::paintHeader(QPainter& painter, const Item& item) const {
  const PartLineSection& section = sections_[item.section];
  QRect r = item.rect;
  painter.setPen(primaryForeground());
  if (form_ == Form::list) {
    painter.fillRect(r, platformControlBackground());
    r.adjust(kRowInset + 2, 0, -kRowInset, 0);
    QFont font = textStyleFont(TextStyle::caption, true);
    painter.setFont(font);
    if (section.header == PartLineSection::Header::color) {
      paintColorSwatch(painter, QRectF(r.left(), r.center().y() - 5, 10, 10), section.colorHex, false, false);
      r.setLeft(r.left() + 16);
    } else if (section.header == PartLineSection::Header::figure) {
      paintFigure(painter, QRectF(r.left(), r.center().y() - 6, 10, 12), systemOrange());
      r.setLeft(r.left() + 16);
    }
    painter.setPen(secondaryForeground());
    QString text = section.title;
    painter.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, text);
    // A figure that occurs once has no multiplier. The list places it 6 pixels behind the title:
    // after a title 90 pixels wide it starts at 96.
    if (section.header == PartLineSection::Header::figure && section.figureCount >= 2) {
      const int used = painter.fontMetrics().horizontalAdvance(text) + 6;
      painter.drawText(r.adjusted(used, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                       localizedFormat(QStringLiteral("×%lld"), {section.figureCount}));
    }
    return;
  }
  r.adjust(0, 8, 0, 0);
  painter.setFont(textStyleFont(TextStyle::body, true));
  if (section.header == PartLineSection::Header::color) {
    paintColorSwatch(painter, QRectF(r.center().x() - 14, r.top(), 28, 28), section.colorHex, section.isTransparent,
                     false);
    painter.setPen(primaryForeground());
    painter.drawText(QRect(r.left(), r.top() + 32, r.width(), 22), Qt::AlignHCenter | Qt::AlignTop,
                     painter.fontMetrics().elidedText(section.title, Qt::ElideRight, r.width()));
  } else if (section.header == PartLineSection::Header::figure) {
    paintFigure(painter, QRectF(r.left(), r.top() + 3, 11, 14), systemOrange());
    QString text = section.title;
    if (section.figureCount >= 2) text += u' ' + localizedFormat(QStringLiteral("×%lld"), {section.figureCount});
    painter.drawText(QRect(r.left() + 16, r.top(), r.width() - 16, 22), Qt::AlignLeft | Qt::AlignTop,
                     painter.fontMetrics().elidedText(text, Qt::ElideRight, r.width() - 16));
  } else {
    painter.drawText(QRect(r.left(), r.top(), r.width(), 44), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                     section.title);
  }
}

void PartLinesView::paintCounter(QPainter& painter, const PartLine& line, const QRect& minus, const QRect& plus,
                                 const QRect& text) const {
  QColor colour = primaryForeground();
  if (isCounting()) {
    const qint32 owned = counting_.owned(line);
    // A required quantity of 0 counts as complete, as in isComplete(), which also avoids a
    // division by zero.
    colour = completionTextColour(line.quantity > 0 ? double(owned) / double(line.quantity) : 1.0);
    for (const auto& [rect, isPlus, enabled] :
         {std::tuple(minus, false, minusEnabled(line)), std::tuple(plus, true, plusEnabled(line))}) {
      const QList<QRgb> look{1, QRgb(isPlus), QRgb(enabled), primaryForeground().rgba(),
                             platformControlBackground().rgba()};
      paintShared(painter, rect, look,
                  [isPlus, enabled](QPainter& p, const QRectF& r) { paintButton(p, r.toRect(), isPlus, enabled); });
    }
  }
  const QFont font = countFont();
  painter.setFont(font);
  painter.setPen(colour);
  const QStaticText count = laidOutText(countTextOf(line), font);
  const QSizeF size = count.size();
  painter.drawStaticText(
      QPointF(text.left() + (text.width() - size.width()) / 2, text.top() + (text.height() - size.height()) / 2),
      count);
}

void PartLinesView::paintListRow(QPainter& painter, const Item& item) const {
  const PartLine& line = lineOf(item);
  const QRect r = item.rect;
  if (isCounting() && hoveredID_ == line.id) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(withAlpha(primaryForeground(), 0.06));
    painter.drawRoundedRect(QRectF(r).adjusted(2, 1, -2, -1), 6, 6);
  }
  const QRect image = partRect(item, Part::image);
  paintThumbnailTile(painter, image, picture(imageURL(line)));

  // This is where the name and details have to end; it moves left past whatever stands at the
  // row's end. In a row 400 pixels wide it is 304 beside the steppers and 282 with the check mark
  // as well.
  int right = r.right() - kRowInset;
  if (isCounting()) {
    const QRect minus = partRect(item, Part::minus);
    paintCounter(painter, line, minus, partRect(item, Part::plus), partRect(item, Part::count));
    right = minus.left() - 6;
    if (isComplete(line)) {
      paintShared(painter, partRect(item, Part::checkmark), {3}, paintCheckmark);
      right -= 22;
    }
  } else {
    // Without counting there are no steppers, so the quantity gets the width of its own text, and
    // the empty rectangles passed on are left unread by paintCounter().
    const int width = int(std::ceil(laidOutText(countTextOf(line), countFont()).size().width())) + 4;
    paintCounter(painter, line, {}, {}, QRect(right - width, r.top(), width, r.height()));
    right -= width + 8;
  }

  const int left = image.right() + 11;
  const int width = std::max(0, right - left);
  const QFont body = textStyleFont(TextStyle::body);
  painter.setFont(body);
  painter.setPen(primaryForeground());
  const QStaticText name = fittedText(line.partName, body, width);
  painter.drawStaticText(QPointF(left, r.top() + 3 + (18 - name.size().height()) / 2), name);
  int x = left;
  const QRect details(left, r.top() + 21, width, 16);
  // Each text vertically centred in the details line, and cut where the line ends.
  auto detail = [&](const QString& text, const QFont& font, const QColor& colour) {
    if (x >= details.right()) return;
    painter.setFont(font);
    painter.setPen(colour);
    const QFontMetricsF metrics(font);
    const QStaticText shown = fittedText(text, font, details.right() - x);
    painter.drawStaticText(QPointF(x, details.top() + (details.height() - metrics.ascent() - metrics.descent()) / 2),
                           shown);
    // Six pixels follow what was drawn; once x reaches the end of the line, later details are left
    // out.
    x += int(std::ceil(shown.size().width())) + 6;
  };
  const QFont caption = textStyleFont(TextStyle::caption);
  detail(line.partNum, monospacedCaption(TextStyle::caption), secondaryForeground());
  if (!hideColorName_) detail(line.colorName, caption, secondaryForeground());
  if (!hideCategory_) detail(line.category, caption, tertiaryForeground());
  if (isCounting() && line.minifigName && x < details.right() - 12) {
    paintFigure(painter, QRectF(x, details.top() + 2, 9, 12), secondaryForeground());
    x += 12;
    detail(*line.minifigName, caption, secondaryForeground());
  }
}

void PartLinesView::paintGridCell(QPainter& painter, const Item& item) const {
  const PartLine& line = lineOf(item);
  const QRect r = item.rect;
  const bool complete = isComplete(line);
  paintShared(painter, r, {4, QRgb(complete), primaryForeground().rgba()}, [complete](QPainter& p, const QRectF& cell) {
    p.setPen(complete ? QPen(withAlpha(systemGreen(), 0.3), 1) : QPen(Qt::NoPen));
    p.setBrush(complete ? withAlpha(systemGreen(), kCompleteTint) : withAlpha(primaryForeground(), 0.03));
    p.drawRoundedRect(cell.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
  });

  const QRect image = partRect(item, Part::image);
  const QImage shown = picture(imageURL(line));
  if (shown.isNull()) {
    paintShared(painter, image, {5, primaryForeground().rgba()},
                [](QPainter& p, const QRectF& box) { paintPicture(p, box, {}); });
  } else {
    paintPicture(painter, image, shown);
  }

  // QRect::bottom() is the last pixel inside, so + 7 leaves the gap of 6 that cellHeight() and
  // partRect() allow for.
  const int textTop = image.bottom() + 7;
  const QRect textBox(r.left() + kGridPadding, textTop, r.width() - 2 * kGridPadding,
                      isCounting() && line.minifigName ? 72 : 58);
  const QFont nameFont = textStyleFont(TextStyle::caption);
  painter.setPen(primaryForeground());
  // Room for two lines is kept even when the name fills one, so the part numbers of a row of cards
  // line up.
  const int nameHeight = QFontMetrics(nameFont).lineSpacing() * 2;
  paintCardName(painter, textBox.topLeft(), textBox.width(), line.partName, nameFont, Qt::AlignHCenter);
  int y = textBox.top() + nameHeight + 2;
  // A centred line; a figure line keeps its figure just before the text.
  auto textLine = [&](const QString& text, const QFont& font, const QColor& colour, bool figure = false) {
    painter.setFont(font);
    painter.setPen(colour);
    const QFontMetricsF metrics(painter.fontMetrics());
    const int h = painter.fontMetrics().lineSpacing();
    const int indent = figure ? 10 : 0;
    const auto [shown, advance] = fitted(metrics, text, textBox.width() - indent);
    const int width = indent + int(std::ceil(advance));
    const int left = textBox.left() + (textBox.width() - width) / 2;
    if (figure) paintFigure(painter, QRectF(left, y + 1, 8, 11), colour);
    painter.drawText(QPointF(left + indent, y + metrics.ascent()), shown);
    y += h + 2;
  };
  textLine(line.partNum, monospacedCaption(TextStyle::caption2), secondaryForeground());
  textLine(line.colorName, textStyleFont(TextStyle::caption2), secondaryForeground());
  if (isCounting() && line.minifigName) {
    textLine(*line.minifigName, textStyleFont(TextStyle::caption2), secondaryForeground(), true);
  }
  paintCounter(painter, line, partRect(item, Part::minus), partRect(item, Part::plus), partRect(item, Part::count));
}

// ---- interaction ----

void PartLinesView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  relayout();
}

bool PartLinesView::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::Leave) {
    // No mouse move follows once the pointer is outside, so the hover state and the cursor are
    // reset here.
    hoveredID_.clear();
    if (handCursor_) viewport()->unsetCursor();
    handCursor_ = false;
    viewport()->update();
  }
  return QAbstractScrollArea::viewportEvent(event);
}

void PartLinesView::mouseMoveEvent(QMouseEvent* event) {
  const auto [item, part] = hit(event->position().toPoint());
  const QString id = item ? lineOf(*item).id : QString();
  if (id != hoveredID_) {
    hoveredID_ = id;
    viewport()->update();
  }
  // The checklist's grid keeps the ordinary cursor over its pictures.
  const bool hand = part == Part::image && !(isCounting() && form_ == Form::grid);
  if (hand != handCursor_) {
    handCursor_ = hand;
    if (hand) {
      viewport()->setCursor(Qt::PointingHandCursor);
    } else {
      viewport()->unsetCursor();
    }
  }
  QAbstractScrollArea::mouseMoveEvent(event);
}

void PartLinesView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QAbstractScrollArea::mousePressEvent(event);
  const auto [item, part] = hit(event->position().toPoint());
  if (!item) return;
  const QString id = lineOf(*item).id;  // a step may rebuild the lines
  // The clicked line takes the keyboard position before press() runs, and keeps it even when the
  // click lands on no part.
  focusedID_ = id;
  PartLinesAccessible::focusChanged(this);
  press(id, part);
  viewport()->update();
}

// The second press of a quick pair arrives as a double-click only (the scroll area drops it): on
// a stepper it is one more step. The picture's preview, opened by the first press, stays.
void PartLinesView::mouseDoubleClickEvent(QMouseEvent* event) {
  const auto [item, part] = hit(event->position().toPoint());
  if (event->button() != Qt::LeftButton || !item || part == Part::image)
    return QAbstractScrollArea::mouseDoubleClickEvent(event);
  mousePressEvent(event);
}

// When the remembered id has no item, this falls back to the first line that reaches into the view
// or lies below it, then to the very first line; null means there are no lines at all.
const PartLinesView::Item* PartLinesView::focusedItem() const {
  if (const Item* item = itemOf(focusedID_)) return item;
  const int top = verticalScrollBar()->value();
  const Item* firstLine = nullptr;
  for (const Item& item : items_) {
    if (item.kind != Item::Kind::line) continue;
    if (item.rect.bottom() >= top) return &item;
    if (!firstLine) firstLine = &item;
  }
  return firstLine;
}

// A page up or down goes to the line a view's height away (the first or last line at the ends),
// so the line with the keyboard stays in sight as the view moves.
const PartLinesView::Item* PartLinesView::linePageAway(const Item& from, int step) const {
  const qsizetype at = &from - items_.constData();
  // A row 40 high at 80 in a view of 300 aims at 80 + 260 = 340 going down. The maximum with 1
  // keeps a step going when the row is taller than the view.
  const int target = from.rect.top() + step * std::max(1, viewport()->height() - from.rect.height());
  const Item* found = nullptr;
  for (qsizetype i = at + step; i >= 0 && i < items_.size(); i += step) {
    const Item& item = items_[i];
    if (item.kind != Item::Kind::line) continue;
    found = &item;
    if (step > 0 ? item.rect.top() >= target : item.rect.top() <= target) break;
  }
  return found;
}

void PartLinesView::setFocusedLine(const QString& id) {
  focusedID_ = id;
  scrollToLine(id);
  viewport()->update();
  PartLinesAccessible::focusChanged(this);
}

// The lines are walked as every grid's cells are (GridKeys; the headers are no cells), with Page
// Up and Page Down besides; Space opens the focused line's picture once per press.
void PartLinesView::keyPressEvent(QKeyEvent* event) {
  const Item* focused = focusedItem();
  if (!focused) return QAbstractScrollArea::keyPressEvent(event);
  const QString id = lineOf(*focused).id;  // a step may rebuild the lines
  const int key = event->key();
  // Shift as the layout needs it for "+", never Ctrl, Alt or Meta: Ctrl+minus is no count.
  if ((event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)) == Qt::NoModifier &&
      (key == Qt::Key_Minus || key == Qt::Key_Plus || key == Qt::Key_Equal)) {
    focusedID_ = id;
    // Key_Equal counts as plus because the two share a key on many layouts. The event is accepted
    // even if press() refuses the step, for instance at the limit.
    press(id, key == Qt::Key_Minus ? Part::minus : Part::plus);
    viewport()->update();
    return event->accept();
  }
  if ((key == Qt::Key_PageUp || key == Qt::Key_PageDown) && event->modifiers() == Qt::NoModifier) {
    if (const Item* next = linePageAway(*focused, key == Qt::Key_PageUp ? -1 : 1)) setFocusedLine(lineOf(*next).id);
    return event->accept();
  }
  // GridKeys counts cells without headers while items_ includes them: header, A, B, header, C
  // gives cells 1, 2, 4, so C is cell 2.
  QList<qsizetype> cells;
  for (qsizetype i = 0; i < items_.size(); ++i) {
    if (items_[i].kind == Item::Kind::line) cells.append(i);
  }
  const int current = int(cells.indexOf(focused - items_.constData()));
  const GridKeys::KeyAction action =
      GridKeys::forKey(*event, current, int(cells.size()), [&](int cell) { return items_[cells[cell]].rect; });
  switch (action.kind) {
    case GridKeys::KeyAction::Kind::notOurs: return QAbstractScrollArea::keyPressEvent(event);
    case GridKeys::KeyAction::Kind::taken: break;
    case GridKeys::KeyAction::Kind::moveTo: setFocusedLine(lineOf(items_[cells[action.cell]]).id); break;
    case GridKeys::KeyAction::Kind::activate:
      focusedID_ = id;
      press(id, Part::image);
      viewport()->update();
      break;
  }
  event->accept();
}

// The focused line shows its ring only while the view has the focus.
void PartLinesView::focusInEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusInEvent(event);
  // Settles the fallback line as the focused one, so the ring and the screen reader have a line
  // from the start.
  if (const Item* item = focusedItem()) focusedID_ = lineOf(*item).id;
  viewport()->update();
  PartLinesAccessible::focusChanged(this);
}

void PartLinesView::focusOutEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusOutEvent(event);
  viewport()->update();
}

// Pairs a menu title with the text it copies; part 3001 in colour 4 gives 3001 and, outside the
// checklist's grid, 3001:4.
QList<std::pair<QString, QString>> PartLinesView::imageMenu(const QString& id) const {
  const Item* item = itemOf(id);
  if (!item) return {};
  const PartLine& line = lineOf(*item);
  QList<std::pair<QString, QString>> entries{{localized(QStringLiteral("parts.copyPartNumber")), line.partNum}};
  // The checklist's grid cell offers the plain number only.
  if (!(isCounting() && form_ == Form::grid)) {
    entries.append({localizedFormat(QStringLiteral("parts.copyPartNumberWithColor %@"), {line.colorName}),
                    line.partNum + u':' + QString::number(line.colorID)});
  }
  return entries;
}

// A picture's menu. From the keyboard (the Menu key, Shift+F10) it is the focused line's, shown
// at its picture: the window hands such a menu on from the middle of the view.
void PartLinesView::contextMenuEvent(QContextMenuEvent* event) {
  const Item* item = nullptr;
  QPoint at = event->globalPos();
  if (event->reason() == QContextMenuEvent::Keyboard) {
    item = hasFocus() ? focusedItem() : nullptr;
    if (item) at = viewport()->mapToGlobal(toViewport(partRect(*item, Part::image)).center());
  } else if (const auto [hitItem, part] = hit(event->pos()); part == Part::image) {
    item = hitItem;
  }
  if (!item) return;
  QMenu menu(this);
  for (const auto& [title, text] : imageMenu(lineOf(*item).id)) {
    // The text is captured by value, so it stays valid whatever happens to the lines while the
    // menu is open.
    connect(menu.addAction(title), &QAction::triggered, this, [text] { PlatformPasteboard::copy(text); });
  }
  menu.exec(at);
}

void PartLinesView::showPreview(const QString& id) {
  const Item* item = itemOf(id);
  if (!item) return;
  if (preview_) preview_->close();
  preview_ = ImagePreviewPopover::open(viewport(), toViewport(partRect(*item, Part::image)), imageURL(lineOf(*item)),
                                       BackgroundRemovalStrategy::vision, images_);
  emit previewShown(id);
}

QWidget* PartLinesView::previewPopup() const { return preview_; }

// ---- queries ----

QStringList PartLinesView::lineIDs() const {
  QStringList result;
  for (const Item& item : items_) {
    if (item.kind == Item::Kind::line) result.append(lineOf(item).id);
  }
  return result;
}

QStringList PartLinesView::headerTitles() const {
  QStringList result;
  for (const Item& item : items_) {
    if (item.kind == Item::Kind::header) result.append(sections_[item.section].title);
  }
  return result;
}

void PartLinesView::scrollToLine(const QString& id) {
  if (const Item* item = itemOf(id)) {
    const int top = verticalScrollBar()->value();
    // A line wholly in sight does not move the view; one cut off at either edge is brought to the
    // top. With the bar at 100 and a view of 300, a line covering 390 to 429 sets it to 390, or
    // less if the range ends earlier.
    if (item->rect.top() < top || item->rect.bottom() > top + viewport()->height()) {
      verticalScrollBar()->setValue(item->rect.top());
    }
  }
}

// The result is in viewport coordinates, so a line scrolled out of sight gives a rectangle outside
// the viewport; an unknown id gives an empty one.
QRect PartLinesView::cellRect(const QString& id) const {
  const Item* item = itemOf(id);
  return item ? toViewport(item->rect) : QRect();
}

QRect PartLinesView::imageRect(const QString& id) const {
  const Item* item = itemOf(id);
  return item ? toViewport(partRect(*item, Part::image)) : QRect();
}

QRect PartLinesView::minusRect(const QString& id) const {
  const Item* item = itemOf(id);
  // partRect() would compute a place even without counting, where no button is painted. A disabled
  // button still has its rectangle.
  return item && isCounting() ? toViewport(partRect(*item, Part::minus)) : QRect();
}

QRect PartLinesView::plusRect(const QString& id) const {
  const Item* item = itemOf(id);
  return item && isCounting() ? toViewport(partRect(*item, Part::plus)) : QRect();
}

bool PartLinesView::isMinusEnabled(const QString& id) const {
  const Item* item = itemOf(id);
  return item && minusEnabled(lineOf(*item));
}

bool PartLinesView::isPlusEnabled(const QString& id) const {
  const Item* item = itemOf(id);
  return item && plusEnabled(lineOf(*item));
}

QString PartLinesView::countText(const QString& id) const {
  const Item* item = itemOf(id);
  return item ? countTextOf(lineOf(*item)) : QString();
}

// Returns column and row, as x and y, of the first item whose line id or header title matches, or
// -1 for both if there is none; layoutGrid() is what assigns these places.
QPoint PartLinesView::gridPosition(const QString& idOrTitle) const {
  for (const Item& item : items_) {
    const bool match =
        item.kind == Item::Kind::line ? lineOf(item).id == idOrTitle : sections_[item.section].title == idOrTitle;
    if (match) return {item.gridColumn, item.gridRow};
  }
  return {-1, -1};
}

}  // namespace pellworth
