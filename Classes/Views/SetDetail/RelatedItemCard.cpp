#include "Views/SetDetail/RelatedItemCard.h"

#include "BrickImage.h"
#include "PlatformAdjustments.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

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

namespace {

constexpr int kMargin = 6;
constexpr int kSpacing = 6;

QFont nameFont() { return textStyleFont(TextStyle::caption); }

QFont identifierFont() {
  QFont mono = textStyleFont(TextStyle::caption2);
  mono.setStyleHint(QFont::Monospace);
  mono.setFamily(QStringLiteral("monospace"));
  return mono;
}

int nameHeight() { return QFontMetrics(nameFont()).lineSpacing() * 2 + 2; }

// The quantity over the picture's corner, drawn here: a style sheet per badge costs a style
// polish for each card.
class QuantityBadge : public QWidget {
 public:
  QuantityBadge(const QString& text, QWidget* parent) : QWidget(parent), text_(text) {
    setFont(textStyleFont(TextStyle::caption2, true));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    const QFontMetrics metrics(font());
    resize(metrics.horizontalAdvance(text_) + 8, metrics.height() + 2);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(128, 128, 128, 89));
    painter.drawRoundedRect(QRectF(rect()), 7, 7);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(rect(), Qt::AlignCenter, text_);
  }

 private:
  QString text_;
};

}  // namespace

RelatedItemCard::RelatedItemCard(const Content& content, QWidget* parent)
    : QFrame(parent),
      name_(content.name),
      badge_(badgeText(content.quantity)),
      identifier_(content.identifier),
      pictureHeight_(qRound(content.width * 3.0 / 4.0)) {
  setFixedSize(content.width + 2 * kMargin, kMargin + pictureHeight_ + kSpacing + nameHeight() + kSpacing +
                                                QFontMetrics(identifierFont()).lineSpacing() + kMargin);
  setPointingHandCursor(this, true);
  setFocusPolicy(Qt::StrongFocus);
  setAccessibleName(content.name);

  auto* image =
      new BrickImage(content.imageURL, BrickImage::DisplaySize::card(4.0 / 3.0), {}, content.backgroundRemoval, this);
  image->setGeometry(kMargin, kMargin, content.width, pictureHeight_);
  image->setAttribute(Qt::WA_TransparentForMouseEvents);
  if (!badge_.isEmpty()) {
    auto* badge = new QuantityBadge(badge_, this);
    badge->move(kMargin + content.width - badge->width(), kMargin);
  }
}

QRect RelatedItemCard::textArea() const {
  return QRect(kMargin, kMargin + pictureHeight_ + kSpacing, width() - 2 * kMargin, nameHeight());
}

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

  const QRect names = textArea();
  painter.setFont(nameFont());
  if (!fittedName_) {
    fittedName_ = twoLineText(name_, painter.fontMetrics(), names.width());
    if (*fittedName_ != name_) setToolTip(name_);
  }
  painter.setPen(palette().color(QPalette::WindowText));
  painter.drawText(names, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, *fittedName_);

  painter.setFont(identifierFont());
  // Halfway to the primary text: thin digits this small read as a lighter shade than they are.
  const QColor secondary = secondaryForeground();
  const QColor primary = primaryForeground();
  painter.setPen(QColor::fromRgbF((secondary.redF() + primary.redF()) / 2, (secondary.greenF() + primary.greenF()) / 2,
                                  (secondary.blueF() + primary.blueF()) / 2));
  painter.drawText(
      QRect(names.left(), names.bottom() + 1 + kSpacing, names.width(), painter.fontMetrics().lineSpacing()),
      Qt::AlignLeft | Qt::AlignTop, identifier_);
}

}  // namespace pellworth
