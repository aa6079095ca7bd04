#include "Views/SetDetail/RelatedItemCard.h"

#include "BrickImage.h"
#include "PlatformAdjustments.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace pellworth {

QString RelatedItemCard::twoLineText(const QString& text, const QFontMetrics& metrics, int width) {
  const auto fits = [&](const QString& candidate) {
    return metrics.boundingRect(QRect(0, 0, width, 1 << 20), Qt::TextWordWrap, candidate).height() <=
           2 * metrics.lineSpacing();
  };
  if (fits(text)) return text;
  // The longest start of the text that fits with an ellipsis after it.
  qsizetype low = 0;
  qsizetype high = text.size();
  while (low < high) {
    const qsizetype middle = (low + high + 1) / 2;
    if (fits(text.left(middle).trimmed() + QChar(0x2026))) {
      low = middle;
    } else {
      high = middle - 1;
    }
  }
  return text.left(low).trimmed() + QChar(0x2026);
}

QString RelatedItemCard::badgeText(int quantity) {
  return quantity < 2 ? QString() : QString::number(quantity) + QLatin1Char('x');
}

RelatedItemCard::RelatedItemCard(const Content& content, QWidget* parent) : QFrame(parent) {
  setFixedWidth(content.width + 12);
  setPointingHandCursor(this, true);
  setFocusPolicy(Qt::StrongFocus);
  setAccessibleName(content.name);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 6);
  layout->setSpacing(6);

  auto* picture = new QWidget;
  auto* stack = new QGridLayout(picture);
  stack->setContentsMargins(0, 0, 0, 0);
  auto* image =
      new BrickImage(content.imageURL, BrickImage::DisplaySize::card(4.0 / 3.0), {}, content.backgroundRemoval);
  image->setFixedSize(content.width, qRound(content.width * 3.0 / 4.0));
  stack->addWidget(image, 0, 0);
  if (const QString text = badgeText(content.quantity); !text.isEmpty()) {
    badge_ = new QLabel(text);
    badge_->setFont(textStyleFont(TextStyle::caption2, true));
    badge_->setContentsMargins(4, 1, 4, 1);
    badge_->setStyleSheet(QStringLiteral("background: rgba(128,128,128,0.35); border-radius: 7px;"));
    stack->addWidget(badge_, 0, 0, Qt::AlignTop | Qt::AlignRight);
    stack->setContentsMargins(0, 0, 0, 0);
    badge_->setContentsMargins(4, 1, 4, 1);
  }
  layout->addWidget(picture);

  auto* name = new QLabel;
  name->setFont(textStyleFont(TextStyle::caption));
  name->setText(twoLineText(content.name, QFontMetrics(name->font()), content.width));
  if (name->text() != content.name) setToolTip(content.name);
  name->setWordWrap(true);
  name->setMaximumHeight(QFontMetrics(name->font()).lineSpacing() * 2 + 2);
  name->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  layout->addWidget(name);

  identifier_ = new QLabel(content.identifier);
  QFont mono = textStyleFont(TextStyle::caption2);
  mono.setStyleHint(QFont::Monospace);
  mono.setFamily(QStringLiteral("monospace"));
  identifier_->setFont(mono);
  QPalette palette = identifier_->palette();
  // Halfway to the primary text: thin digits this small read as a lighter shade than they are.
  const QColor secondary = secondaryForeground();
  const QColor primary = primaryForeground();
  palette.setColor(QPalette::WindowText, QColor::fromRgbF((secondary.redF() + primary.redF()) / 2,
                                                          (secondary.greenF() + primary.greenF()) / 2,
                                                          (secondary.blueF() + primary.blueF()) / 2));
  identifier_->setPalette(palette);
  layout->addWidget(identifier_);
  layout->addStretch(1);
  for (QWidget* child : findChildren<QWidget*>()) child->setAttribute(Qt::WA_TransparentForMouseEvents);
}

QString RelatedItemCard::badge() const { return badge_ ? badge_->text() : QString(); }
QString RelatedItemCard::identifier() const { return identifier_->text(); }

void RelatedItemCard::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit clicked();
  QFrame::mouseReleaseEvent(event);
}

void RelatedItemCard::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
    emit clicked();
    return;
  }
  QFrame::keyPressEvent(event);
}

void RelatedItemCard::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  path.addRoundedRect(QRectF(rect()), 8, 8);
  painter.fillPath(path, platformControlBackground());
  if (hasFocus()) {
    painter.setPen(QPen(accentColor(), 2));
    painter.drawPath(path);
  }
}

}  // namespace pellworth
