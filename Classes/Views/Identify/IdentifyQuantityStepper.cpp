/*
 * Shows a minimum quantity between a minus and a plus button. A click does not change the number:
 * it only emits quantityRequested with the neighbouring value, and the display moves when
 * setMinQuantity is called. That call stores the value, writes the label and sets both buttons for
 * their ends of the range.
 */
#include "Views/Identify/IdentifyQuantityStepper.h"

#include "Localization.h"
#include "PlatformAdjustments.h"
#include "Views/Identify/IdentifyStyle.h"
#include "Views/Identify/IdentifyViewStyle.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>

namespace pellworth {

namespace {

QToolButton* stepButton(const QString& glyph, const QString& accessibleName) {
  auto* button = new QToolButton;
  button->setText(glyph);
  button->setAccessibleName(accessibleName);
  button->setAutoRaise(true);
  button->setFixedSize(22, 22);
  button->setFont(textStyleFont(TextStyle::caption, true));
  button->setCursor(Qt::PointingHandCursor);
  // setStepEnabled casts this effect without a check, so each step button must get it here.
  button->setGraphicsEffect(new QGraphicsOpacityEffect(button));
  return button;
}

// A step at its end is dimmed and does nothing. It keeps the keyboard while it has it: disabled,
// it would hand the keyboard on to the row's remove button, which a held Space then pressed.
void setStepEnabled(QToolButton* button, bool enabled) {
  button->setEnabled(enabled || button->hasFocus());
  static_cast<QGraphicsOpacityEffect*>(button->graphicsEffect())->setOpacity(enabled ? 1.0 : 0.4);
}

}  // namespace

IdentifyQuantityStepper::IdentifyQuantityStepper(int minQuantity, QWidget* parent) : QWidget(parent) {
  setToolTip(localized(QStringLiteral("identify.parts.minQuantityHelp")));
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  minus_ = stepButton(QStringLiteral("−"), localized(QStringLiteral("identify.parts.decrease")));
  plus_ = stepButton(QStringLiteral("+"), localized(QStringLiteral("identify.parts.increase")));
  label_ = new QLabel;
  label_->setFont(IdentifyViewStyle::monospacedCaptionFont());
  label_->setMinimumWidth(34);
  label_->setAlignment(Qt::AlignCenter);
  layout->addWidget(minus_);
  layout->addWidget(label_);
  layout->addWidget(plus_);
  connect(minus_, &QToolButton::clicked, this, [this] {
    // The limit is tested again because a button at its end stays enabled while it has the focus,
    // so its clicks still arrive.
    if (value_ > kLowest) emit quantityRequested(value_ - 1);
  });
  connect(plus_, &QToolButton::clicked, this, [this] {
    if (value_ < kHighest) emit quantityRequested(value_ + 1);
  });
  minus_->installEventFilter(this);
  plus_->installEventFilter(this);
  // Comes last, as it writes to the label and both buttons.
  setMinQuantity(minQuantity);
}

bool IdentifyQuantityStepper::eventFilter(QObject* watched, QEvent* event) {
  // The button no longer has the focus, so showSteps can now really disable it if it is at its
  // end.
  if (event->type() == QEvent::FocusOut) showSteps();  // a step at its end that kept the keyboard
  return QWidget::eventFilter(watched, event);
}

void IdentifyQuantityStepper::showSteps() {
  setStepEnabled(minus_, value_ >= kLowest + 1);
  setStepEnabled(plus_, value_ <= kHighest - 1);
}

void IdentifyQuantityStepper::setMinQuantity(int minQuantity) {
  // Values below kLowest are raised to it. There is no upper cut: a value above kHighest is shown
  // as given, with plus dimmed.
  value_ = std::max(kLowest, minQuantity);
  label_->setText(localizedFormat(QStringLiteral("identify.parts.minQuantityBadge %lld"), {value_}));
  showSteps();
}

void IdentifyQuantityStepper::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // A parent paints before its children, so the box lies behind the buttons and the label.
  IdentifyStyle::paintRoundedBox(painter, QRectF(rect()), 5, IdentifyStyle::withAlpha(secondaryForeground(), 0.12));
}

}  // namespace pellworth
