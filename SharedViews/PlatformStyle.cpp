#include "PlatformStyle.h"

#include "RasterBands.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QRegion>
#include <QStyleFactory>
#include <QStyleOption>
#include <QThread>

#include <algorithm>

namespace pellworth {

namespace {

// Device pixels of one band along the bar. A see-through line along a bar is blended a pixel at a
// time and an outline two pixels a row, so a band holds fewer than kSplitRows of either.
constexpr int kBandLength = kSplitRows / 3;

bool drawsAlikeActiveOrNot(const QWidget& widget) {
  return widget.palette().isEqual(QPalette::Active, QPalette::Inactive);
}

// Takes a window's activation or deactivation from a list's viewport, where the list would
// repaint it whole to draw the same pixels. Widgets shown on the viewport (an open editor) still
// hear of it, as does every other widget.
class SameColoursFilter : public QObject {
 public:
  using QObject::QObject;

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::WindowActivate && event->type() != QEvent::WindowDeactivate) return false;
    auto* viewport = qobject_cast<QWidget*>(watched);
    const QWidget* list = viewport ? viewport->parentWidget() : nullptr;
    if (!list || !drawsAlikeActiveOrNot(*viewport) || !drawsAlikeActiveOrNot(*list)) return false;
    for (const QObject* child : viewport->children()) {
      if (child->isWidgetType() && static_cast<const QWidget*>(child)->isVisible()) return false;
    }
    return true;
  }
};

}  // namespace

PlatformStyle::PlatformStyle(QStyle* base) : QProxyStyle(base), sameColoursFilter_(new SameColoursFilter(this)) {}

void PlatformStyle::polish(QWidget* widget) {
  QProxyStyle::polish(widget);
  if (auto* list = qobject_cast<QAbstractItemView*>(widget)) list->viewport()->installEventFilter(sameColoursFilter_);
}

void PlatformStyle::unpolish(QWidget* widget) {
  if (auto* list = qobject_cast<QAbstractItemView*>(widget)) list->viewport()->removeEventFilter(sameColoursFilter_);
  QProxyStyle::unpolish(widget);
}

void PlatformStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                  const QWidget* widget) const {
  const auto* header = qstyleoption_cast<const QStyleOptionHeader*>(option);
  if (element != PE_IndicatorHeaderArrow || header == nullptr || header->sortIndicator == QStyleOptionHeader::None) {
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    return;
  }
  // QHeaderView marks an ascending column SortDown and a descending one SortUp.
  const bool descending = header->sortIndicator == QStyleOptionHeader::SortUp;
  QStyleOption arrow = *option;
  arrow.rect = option->rect.translated(0, -1);
  QColor ink = option->palette.color(QPalette::WindowText);
  ink.setAlpha(180);
  arrow.palette.setColor(QPalette::ButtonText, ink);
  arrow.palette.setColor(QPalette::WindowText, ink);
  QProxyStyle::drawPrimitive(descending ? PE_IndicatorArrowDown : PE_IndicatorArrowUp, &arrow, painter, widget);
}

// The style is drawn into a picture one band long at a time and the band copied: a clip would not
// do, as styles set clips of their own while they draw.
void PlatformStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                       const QWidget* widget) const {
  const QPaintEngine* engine = painter->paintEngine();
  const QTransform toDevice = painter->deviceTransform();
  const QRect device = toDevice.mapRect(QRectF(option->rect)).toAlignedRect();
  const bool vertical = device.height() >= device.width();
  const int length = vertical ? device.height() : device.width();
  if (control != CC_ScrollBar || !engine || engine->type() != QPaintEngine::Raster ||
      toDevice.type() > QTransform::TxScale || length < kSplitRows) {
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    return;
  }
  const qreal ratio = painter->device()->devicePixelRatioF();
  QImage band(vertical ? QSize(device.width(), kBandLength) : QSize(kBandLength, device.height()),
              QImage::Format_ARGB32_Premultiplied);
  band.setDevicePixelRatio(ratio);
  const QRegion reached = engine->systemClip();
  painter->save();
  // From here on the painter draws in device pixels.
  painter->setWorldTransform(toDevice.inverted() * painter->worldTransform());
  for (int along = 0; along < length; along += kBandLength) {
    const int size = std::min(kBandLength, length - along);
    const QRect target = vertical ? QRect(device.left(), device.top() + along, device.width(), size)
                                  : QRect(device.left() + along, device.top(), size, device.height());
    if (!reached.isEmpty() && !reached.intersects(target)) continue;
    band.fill(Qt::transparent);
    {
      QPainter on(&band);
      on.setRenderHints(painter->renderHints());
      on.setFont(painter->font());
      on.setLayoutDirection(painter->layoutDirection());
      on.setWorldTransform(toDevice * QTransform::fromTranslate(-target.left(), -target.top()) *
                           QTransform::fromScale(1 / ratio, 1 / ratio));
      QProxyStyle::drawComplexControl(control, option, &on, widget);
    }
    painter->drawImage(QRectF(target), band, QRectF(0, 0, target.width(), target.height()));
  }
  painter->restore();
}

QIcon PlatformStyle::standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const {
  if (QThread::currentThread() != thread()) return QProxyStyle::standardIcon(icon, option, widget);
  const bool rightToLeft = option ? option->direction == Qt::RightToLeft : QGuiApplication::isRightToLeft();
  const std::pair<int, bool> key(int(icon), rightToLeft);
  auto found = icons_.constFind(key);
  if (found == icons_.cend()) found = icons_.insert(key, QProxyStyle::standardIcon(icon, option, widget));
  return *found;
}

void installPlatformStyle(QStyle* base) {
  // Over a new instance of the style the application has, which a -style argument or the
  // QT_STYLE_OVERRIDE variable may have chosen.
  if (!base) base = QStyleFactory::create(QApplication::style()->name());
  QApplication::setStyle(new PlatformStyle(base));
}

}  // namespace pellworth
