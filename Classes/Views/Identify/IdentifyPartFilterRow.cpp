/*
 * Draws one filter of the form as a tinted row and reports clicks on its controls. The static
 * helpers derive the second line's text, the colour groups and the tint choice from the filter's
 * kind, and the constructor builds the widgets from them once. After that only the least quantity
 * changes, through setMinQuantity. The row holds its own copy of the filter, and both signals send
 * that copy. The name is cut again to fit each time its label is resized.
 */
#include "Views/Identify/IdentifyPartFilterRow.h"

#include "AppSymbol.h"
#include "ColorGroup.h"
#include "ColorSwatch.h"
#include "Identify/IdentifyLabels.h"
#include "Localization.h"
#include "PlatformAdjustments.h"
#include "Views/Identify/IdentifyQuantityStepper.h"
#include "Views/Identify/IdentifyStyle.h"
#include "Views/Identify/IdentifyViewStyle.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace pellworth {

namespace {

using Kind = RebrickableCatalog::IdentifyPartFilter::KindCase;
constexpr int kIconSide = 18;

// A magnifying glass drawn as line art: the platform's search symbol.
QImage magnifyingGlass(int side, const QColor& colour, qreal ratio) {
  // The image is allocated in device pixels: side 18 at ratio 2 gives 36 by 36. With the ratio set
  // before the painter opens, the drawing below can stay in units of 0 to 18.
  QImage image(QSize(side, side) * ratio, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(ratio);
  // A new QImage holds undefined pixels, so it must be cleared before anything is blended onto it.
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  const qreal line = side / 9.0;
  painter.setPen(QPen(colour, line * 1.3, Qt::SolidLine, Qt::RoundCap));
  const qreal radius = side * 0.3;
  const QPointF centre(side * 0.42, side * 0.42);
  painter.drawEllipse(centre, radius, radius);
  // The handle starts where a diagonal leaves the ring. A factor of 0.72 is just above cos 45°
  // (0.707), so for side 18 the radius is 5.4 and the start lies about 5.5 from the centre, on the
  // ring's stroke.
  const qreal offset = radius * 0.72;
  painter.drawLine(centre + QPointF(offset, offset), QPointF(side * 0.88, side * 0.88));
  return image;
}

// A filled circle with a cross cut out: the remove symbol.
QIcon removeIcon(const QColor& colour) {
  // Drawn at 32 pixels and shown at an icon size of 16, which leaves two pixels per unit for dense
  // screens. The format needs an alpha channel for the cut-out below.
  QImage image(QSize(32, 32), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(colour);
  painter.drawEllipse(QRectF(1, 1, 30, 30));
  // Clear mode erases to transparent whatever the pen's colour, so black is arbitrary here. The
  // row's background shows through the cross.
  painter.setCompositionMode(QPainter::CompositionMode_Clear);
  painter.setPen(QPen(Qt::black, 3.2, Qt::SolidLine, Qt::RoundCap));
  painter.drawLine(QPointF(11, 11), QPointF(21, 21));
  painter.drawLine(QPointF(21, 11), QPointF(11, 21));
  return QIcon(QPixmap::fromImage(image));
}

}  // namespace

QString IdentifyPartFilterRow::subtitle(const IdentifyPartFilter& filter) {
  switch (filter.kind.kind) {
    case Kind::specific: return filter.kind.text;
    case Kind::searchTerm: return localized(QStringLiteral("identify.parts.searchTermSubtitle"));
    case Kind::specificMinifig: return localized(QStringLiteral("identify.parts.minifigSubtitle"));
    case Kind::minifigSearchTerm: return localized(QStringLiteral("identify.parts.minifigSearchTermSubtitle"));
  }
  // Reached only by a kind outside the four cases; the subtitle is then empty.
  return {};
}

// Sorting by raw value gives equal filters the same swatch order, whatever order values() returns.
QList<ColorGroup> IdentifyPartFilterRow::shownColorGroups(const IdentifyPartFilter& filter) {
  if (filter.kind.isMinifig()) return {};
  QList<ColorGroup> groups = filter.colorGroups.values();
  std::sort(groups.begin(), groups.end(), [](ColorGroup a, ColorGroup b) { return rawValue(a) < rawValue(b); });
  return groups;
}

bool IdentifyPartFilterRow::isAccentTinted(const IdentifyPartFilter& filter) {
  return filter.kind.kind == Kind::searchTerm || filter.kind.kind == Kind::minifigSearchTerm;
}

// The row copies the filter, so it doesn't depend on the caller's object after construction.
// Widgets made without a parent are adopted by the row through its layout.
IdentifyPartFilterRow::IdentifyPartFilterRow(const IdentifyPartFilter& filter, QWidget* parent)
    : QFrame(parent), filter_(filter) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(8, 6, 8, 6);
  layout->setSpacing(10);

  auto* icon = new QLabel;
  const qreal ratio = devicePixelRatioF();
  const QColor colour = tint();
  switch (filter_.kind.kind) {
    case Kind::specific:
      icon->setPixmap(QPixmap::fromImage(tinted(iconImage(assetName(AppSymbol::brickFill)), kIconSide, colour, ratio)));
      break;
    case Kind::specificMinifig:
      icon->setPixmap(
          QPixmap::fromImage(tinted(iconImage(assetName(AppSymbol::minifigFill)), kIconSide, colour, ratio)));
      break;
    case Kind::searchTerm:
    case Kind::minifigSearchTerm: icon->setPixmap(QPixmap::fromImage(magnifyingGlass(kIconSide, colour, ratio))); break;
  }
  icon->setFixedSize(kIconSide, kIconSide);
  layout->addWidget(icon);

  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  name_ = new QLabel;
  name_->setFont(IdentifyViewStyle::calloutFont());
  name_->setMinimumWidth(40);
  // With an Ignored width the text has no say in the layout: a long name can't widen the row, and
  // replacing the text with a shortened one can't set off another resize.
  name_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  // The label gets its real width only when the layout runs, so its resize events are what trigger
  // the final shortening.
  name_->installEventFilter(this);
  texts->addWidget(name_);
  auto* second = new QHBoxLayout;
  second->setSpacing(6);
  const bool isPartNumber = filter_.kind.kind == Kind::specific;
  subtitle_ = IdentifyStyle::secondaryLabel(
      subtitle(filter_), isPartNumber ? IdentifyViewStyle::monospacedCaptionFont() : textStyleFont(TextStyle::caption));
  subtitle_->setVisible(!subtitle_->text().isEmpty());
  second->addWidget(subtitle_);
  const QList<ColorGroup> groups = shownColorGroups(filter_);
  if (!groups.isEmpty()) {
    // The dot separates the subtitle from the swatches, so it is added only when there are
    // swatches.
    second->addWidget(IdentifyStyle::secondaryLabel(QStringLiteral("·"), textStyleFont(TextStyle::caption)));
    for (ColorGroup group : groups) {
      auto* swatch = new ColorSwatch(swatchHex(group), 10, group == ColorGroup::transparent);
      // A swatch shows nothing but a colour, so the tooltip and the accessible name are what tell
      // its group in words.
      swatch->setToolTip(identifyLabel(group));
      swatch->setAccessibleName(identifyLabel(group));
      second->addWidget(swatch);
    }
  }
  second->addStretch();
  texts->addLayout(second);
  // The stretch factor gives the spare width to the texts; the icon, stepper and button don't grow
  // with the row.
  layout->addLayout(texts, 1);

  stepper_ = new IdentifyQuantityStepper(filter_.minQuantity);
  layout->addWidget(stepper_);
  // filter_ is read when the signal is emitted, not when the connection is made, so the receiver
  // gets the quantity last set by setMinQuantity beside the requested one.
  connect(stepper_, &IdentifyQuantityStepper::quantityRequested, this,
          [this](int quantity) { emit quantityRequested(quantity, filter_); });

  remove_ = new QToolButton;
  remove_->setAutoRaise(true);
  remove_->setIcon(removeIcon(secondaryForeground()));
  remove_->setIconSize(QSize(16, 16));
  remove_->setAccessibleName(localized(QStringLiteral("identify.parts.remove")));
  remove_->setToolTip(localized(QStringLiteral("identify.parts.remove")));
  remove_->setCursor(Qt::PointingHandCursor);
  layout->addWidget(remove_);
  // The signal passes a reference to the row's own member, so the row has to stay alive until the
  // receivers return.
  connect(remove_, &QToolButton::clicked, this, [this] { emit removeRequested(filter_); });
  // Gives the label its first text; the width is provisional here and the first resize corrects
  // it.
  elideName();
}

// The copy and the stepper change together, so a later signal carries the same quantity that the
// stepper was given.
void IdentifyPartFilterRow::setMinQuantity(int minQuantity) {
  filter_.minQuantity = minQuantity;
  stepper_->setMinQuantity(minQuantity);
}

QColor IdentifyPartFilterRow::tint() const { return isAccentTinted(filter_) ? accentColor() : secondaryForeground(); }

void IdentifyPartFilterRow::elideName() {
  // Shortening starts from the full name in filter_, never from the label's text, so a row that
  // grows wider gets its letters back.
  const QString shown = name_->fontMetrics().elidedText(filter_.partName, Qt::ElideRight, std::max(0, name_->width()));
  name_->setText(shown);
  // The tooltip gives the full name only when the label shows less than that.
  name_->setToolTip(shown == filter_.partName ? QString() : filter_.partName);
}

// The event is passed on in either case, so the label still handles its own resize.
bool IdentifyPartFilterRow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == name_ && event->type() == QEvent::Resize) elideName();
  return QFrame::eventFilter(watched, event);
}

void IdentifyPartFilterRow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // The background uses the same tint as the icon at 8 percent, so search rows and rows for a
  // specific item differ in both.
  IdentifyStyle::paintRoundedBox(painter, QRectF(rect()), 6, IdentifyStyle::withAlpha(tint(), 0.08));
}

}  // namespace pellworth
