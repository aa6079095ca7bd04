#include "Views/Sets/SetCardDelegate.h"

#include "Images/ImageCacheService.h"
#include "Localization.h"
#include "PlatformAdjustments.h"
#include "SymbolPainter.h"
#include "Views/Sets/GridSizing.h"
#include "Views/Sets/SetListSymbols.h"

#include <QAbstractItemView>
#include <QFutureWatcher>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTextLayout>

namespace pellworth {

namespace {

// Large enough for the widest card on a 2× screen.
constexpr QSize pictureBound(2 * 280, 2 * 210);
constexpr int pictureCacheKilobytes = 32 * 1024;
const QString separator = QStringLiteral("·");

// The text in at most two lines of `width`, the second one cut with an ellipsis.
QStringList twoLines(const QString& text, const QFont& font, int width) {
  QTextLayout layout(text, font);
  layout.beginLayout();
  QStringList lines;
  while (lines.size() < 2) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(width);
    if (lines.size() == 1) {
      lines.append(QFontMetrics(font).elidedText(text.mid(line.textStart()).simplified(), Qt::ElideRight, width));
      break;
    }
    lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
  }
  layout.endLayout();
  return lines;
}

void paintPicture(QPainter& painter, const QRectF& box, const QImage& picture) {
  if (picture.isNull()) {
    QPainterPath tile;
    tile.addRoundedRect(box, 6, 6);
    painter.fillPath(tile, quaternaryForeground());
    const qreal side = std::min(box.width(), box.height()) * 0.3;
    paintSymbol(painter, Symbol::photo, QRectF(box.center() - QPointF(side / 2, side / 2), QSizeF(side, side)),
                secondaryForeground());
    return;
  }
  QSizeF size = picture.deviceIndependentSize();
  size.scale(box.size(), Qt::KeepAspectRatio);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(QRectF(box.center() - QPointF(size.width() / 2, size.height() / 2), size), picture);
}

void paintBadge(QPainter& painter, const QRectF& image, const SetCardContent& content) {
  const qreal inset = 6;
  if (content.isOwned) {
    const qreal side = QFontMetricsF(SetCardGeometry::captionFont()).height();
    paintCheckmarkCircle(painter, QRectF(image.right() - inset - side, image.top() + inset, side, side), systemGreen());
    return;
  }
  const QString count = content.countBadge();
  if (count.isEmpty()) return;
  const QFont font = textStyleFont(TextStyle::caption, true);
  const QFontMetricsF metrics(font);
  const QSizeF size(metrics.horizontalAdvance(count) + 12, metrics.height() + 4);
  const QRectF capsule(image.right() - inset - size.width(), image.top() + inset, size.width(), size.height());
  QPainterPath path;
  path.addRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
  QColor material = platformControlBackground();
  material.setAlphaF(0.92f);
  painter.fillPath(path, material);
  painter.setFont(font);
  painter.setPen(primaryForeground());
  painter.drawText(capsule, Qt::AlignCenter, count);
}

void paintInformationRow(QPainter& painter, const QRectF& row, const SetCardContent& content) {
  painter.setFont(SetCardGeometry::captionFont());
  const QFontMetricsF metrics(painter.font());
  qreal x = row.left();
  const auto item = [&](const QString& text, const QColor& colour) {
    painter.setPen(colour);
    const qreal width = metrics.horizontalAdvance(text);
    painter.drawText(QRectF(x, row.top(), width + 1, row.height()), Qt::AlignLeft | Qt::AlignVCenter, text);
    x += width + 4;
  };
  item(content.setNumber, secondaryForeground());
  item(separator, quaternaryForeground());
  item(content.year, secondaryForeground());
  item(separator, quaternaryForeground());
  item(content.pieces, secondaryForeground());
  if (content.isFavorite) {
    const qreal side = metrics.height() * 0.9;
    paintFilledStar(painter, QRectF(row.right() - side, row.center().y() - side / 2, side, side), favoriteStarColor());
  }
}

}  // namespace

QString SetCardContent::countBadge() const {
  return copyCount >= 2 ? localizedFormat(QStringLiteral("setList.copyCount.%lld"), {copyCount}) : QString();
}

QString SetCardContent::accessibleText() const {
  QStringList spoken{name, setNumber, year, pieces};
  if (isOwned) spoken.append(localized(QStringLiteral("accessibility.inCollection")));
  if (copyCount >= 2) spoken.append(localizedFormat(QStringLiteral("accessibility.copyCount.%lld"), {copyCount}));
  if (isFavorite) spoken.append(localized(QStringLiteral("accessibility.favorited")));
  spoken.removeAll(QString());
  return spoken.join(QStringLiteral(", "));
}

void paintSetCard(QPainter& painter, const QRect& rect, const SetCardContent& content, const QImage& picture,
                  bool selected) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF card = QRectF(rect).adjusted(1, 1, -1, -1);
  QPainterPath background;
  background.addRoundedRect(card, SetCardGeometry::cornerRadius, SetCardGeometry::cornerRadius);
  QColor fill = accentColor();
  fill.setAlphaF(0.1f);
  painter.fillPath(background, selected ? fill : platformControlBackground());
  if (selected) painter.strokePath(background, QPen(accentColor(), 2));

  const int padding = SetCardGeometry::padding;
  const qreal inner = rect.width() - 2.0 * padding;
  const QRectF image(rect.left() + padding, rect.top() + padding, inner, SetCardGeometry::imageHeight(rect.width()));
  paintPicture(painter, image, picture);
  paintBadge(painter, image, content);

  const QFont nameFont = SetCardGeometry::nameFont();
  const qreal lineSpacing = QFontMetricsF(nameFont).lineSpacing();
  qreal y = image.bottom() + SetCardGeometry::imageSpacing;
  painter.setFont(nameFont);
  painter.setPen(primaryForeground());
  for (const QString& line : twoLines(content.name, nameFont, int(inner))) {
    painter.drawText(QRectF(image.left(), y, inner, lineSpacing), Qt::AlignLeft | Qt::AlignVCenter, line);
    y += lineSpacing;
  }
  const qreal nameBottom = image.bottom() + SetCardGeometry::imageSpacing + 2 * lineSpacing;
  const qreal captionHeight = QFontMetricsF(SetCardGeometry::captionFont()).height();
  paintInformationRow(painter, QRectF(image.left(), nameBottom + SetCardGeometry::textSpacing, inner, captionHeight),
                      content);
  painter.restore();
}

SetCardDelegate::SetCardDelegate(QAbstractItemView* view, ImageCacheService* service)
    : QStyledItemDelegate(view), view_(view), service_(service ? service : &ImageCacheService::shared()) {
  pictures_.setMaxCost(pictureCacheKilobytes);
}

QSize SetCardDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
  return SetCardGeometry::cardSize(cardWidth_);
}

void SetCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const SetCardContent content = source_ ? source_(index) : SetCardContent{};
  const bool selected = isSelected_ && isSelected_(index);
  paintSetCard(*painter, option.rect, content, picture(content.imageURL), selected);
}

QImage SetCardDelegate::picture(const QString& url) const {
  if (url.isEmpty()) return {};
  if (const QImage* held = pictures_.object(url)) return *held;
  QImage cached = service_->cachedBackgroundRemovedImage(url, BackgroundRemovalStrategy::floodFill);
  if (cached.isNull()) {
    if (!failed_.contains(url)) request(url);
    return {};
  }
  return remember(url, cached);
}

QImage SetCardDelegate::remember(const QString& url, QImage picture) const {
  if (picture.width() > pictureBound.width() || picture.height() > pictureBound.height()) {
    picture = picture.scaled(pictureBound, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  }
  pictures_.insert(url, new QImage(picture), std::max<qsizetype>(1, picture.sizeInBytes() / 1024));
  return picture;
}

void SetCardDelegate::request(const QString& url) const {
  if (pending_.contains(url) || pending_.size() >= maxPendingLoads) return;
  pending_.insert(url);
  ImageCacheService* service = service_;
  auto* watcher = new QFutureWatcher<QImage>(const_cast<SetCardDelegate*>(this));
  QPointer<QAbstractItemView> view = view_;
  connect(watcher, &QFutureWatcher<QImage>::finished, this, [this, watcher, url, view] {
    pending_.remove(url);
    const QImage result = watcher->result();
    watcher->deleteLater();
    if (result.isNull()) {
      failed_.insert(url);
    } else {
      remember(url, result);
    }
    // Repainting asks for the pictures of the cards now visible, which also picks up those
    // that waited for a free slot.
    if (view) view->viewport()->update();
  });
  watcher->setFuture(service->runAsync(
      [service, url] { return service->backgroundRemovedImage(url, BackgroundRemovalStrategy::floodFill); }));
}

}  // namespace pellworth
