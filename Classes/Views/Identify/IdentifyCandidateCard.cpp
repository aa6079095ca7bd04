#include "Views/Identify/IdentifyCandidateCard.h"

#include "BrickImage.h"
#include "PlatformAdjustments.h"
#include "Views/Identify/IdentifyStyle.h"
#include "Views/Identify/IdentifyViewStyle.h"
#include "Views/Sets/CardPainting.h"

#include <QEvent>
#include <QPainter>

namespace pellworth {

namespace {

constexpr int kPadding = 8;
constexpr int kSpacing = 6;

QFont nameFont() { return textStyleFont(TextStyle::caption); }
QFont captionFont() { return IdentifyViewStyle::monospacedCaptionFont(true); }

}  // namespace

IdentifyCandidateCard::IdentifyCandidateCard(Content content, QWidget* parent, ImageCacheService* images)
    : QAbstractButton(parent), content_(std::move(content)) {
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::TabFocus);
  setAccessibleName(content_.name + QStringLiteral(", ") + content_.caption);
  setToolTip(content_.name);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);  // fills its grid cell
  image_ = new BrickImage(content_.imageURL, BrickImage::DisplaySize::cover(kImageHeight), {},
                          content_.backgroundRemoval, this, images);
  image_->setAttribute(Qt::WA_TransparentForMouseEvents);
  image_->installEventFilter(this);
}

int IdentifyCandidateCard::innerWidth() const { return std::max(1, width() - 2 * kPadding); }

QStringList IdentifyCandidateCard::nameLines() const { return cardNameLines(content_.name, nameFont(), innerWidth()); }

QSize IdentifyCandidateCard::sizeHint() const {
  const int height = kPadding + kImageHeight + kSpacing + 2 * QFontMetrics(nameFont()).lineSpacing() + kSpacing +
                     QFontMetrics(captionFont()).height() + kPadding;
  return {kMinimumWidth, height};
}

void IdentifyCandidateCard::resizeEvent(QResizeEvent* event) {
  QAbstractButton::resizeEvent(event);
  image_->setMaximumCoverWidth(innerWidth());
  placeImage();
}

// The picture's size follows the picture once it arrives; it stays centred in its area.
void IdentifyCandidateCard::placeImage() {
  const QSize size = image_->size();
  image_->move((width() - size.width()) / 2, kPadding + (kImageHeight - size.height()) / 2);
}

bool IdentifyCandidateCard::eventFilter(QObject* watched, QEvent* event) {
  if (watched == image_ && event->type() == QEvent::Resize) placeImage();
  return QAbstractButton::eventFilter(watched, event);
}

void IdentifyCandidateCard::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  IdentifyStyle::paintRoundedBox(painter, QRectF(rect()), 8, IdentifyStyle::withAlpha(secondaryForeground(), 0.06),
                                 hasFocus() ? accentColor() : QColor());
  const int inner = innerWidth();
  const QFont font = nameFont();
  const int lineSpacing = QFontMetrics(font).lineSpacing();
  int y = kPadding + kImageHeight + kSpacing;
  painter.setFont(font);
  painter.setPen(primaryForeground());
  for (const QString& line : nameLines()) {
    painter.drawText(QRect(kPadding, y, inner, lineSpacing), Qt::AlignHCenter | Qt::AlignVCenter, line);
    y += lineSpacing;
  }
  y = kPadding + kImageHeight + kSpacing + 2 * lineSpacing + kSpacing;
  painter.setFont(captionFont());
  painter.setPen(IdentifyStyle::secondaryText());
  const QFontMetrics captionMetrics(captionFont());
  painter.drawText(QRect(kPadding, y, inner, captionMetrics.height()), Qt::AlignHCenter | Qt::AlignVCenter,
                   captionMetrics.elidedText(content_.caption, Qt::ElideRight, inner));
}

}  // namespace pellworth
