/*
 * Slides a one-line strip open and shut by animating its own maximum height between 0 and its size
 * hint. Each stateChanged signal of the service leads to update(), which refreshes text and
 * progress while the strip is wanted and starts an animation only when the wanted visibility
 * differs from shown_. That flag holds the target, not what is on screen: the widget stays visible
 * until a closing slide has finished.
 */
#include "Views/Settings/CatalogUpdateStatusBar.h"

#include "ActivitySpinner.h"
#include "PlatformAdjustments.h"
#include "Services/CatalogDatabaseService.h"
#include "SymbolPainter.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPropertyAnimation>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace pellworth {

CatalogUpdateStatusBar::CatalogUpdateStatusBar(CatalogDatabaseService& service, QWidget* parent)
    : QWidget(parent), service_(service) {
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Window);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  auto* divider = separatorLine();
  outer->addWidget(divider);

  auto* row = new QHBoxLayout;
  row->setContentsMargins(12, 6, 12, 6);
  row->setSpacing(8);
  spinner_ = new ActivitySpinner;
  row->addWidget(spinner_);
  statusLabel_ = new QLabel;
  statusLabel_->setFont(textStyleFont(TextStyle::caption));
  QPalette palette = statusLabel_->palette();
  palette.setColor(QPalette::WindowText, secondaryForeground());
  statusLabel_->setPalette(palette);
  // One line, cut at the available width.
  statusLabel_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  row->addWidget(statusLabel_, 1);
  progressBar_ = new QProgressBar;
  progressBar_->setRange(0, 1000);
  progressBar_->setTextVisible(false);
  progressBar_->setFixedWidth(120);
  progressBar_->setMaximumHeight(8);
  row->addWidget(progressBar_);
  outer->addLayout(row);

  animation_ = new QPropertyAnimation(this, "maximumHeight", this);
  animation_->setDuration(kAnimationMs);
  animation_->setEasingCurve(QEasingCurve::InOutQuad);
  // Both directions end here, so shown_ tells a finished closing from a finished opening.
  connect(animation_, &QPropertyAnimation::finished, this, [this] {
    if (!shown_) hide();
  });
  setMaximumHeight(0);
  hide();

  connect(&service_, &CatalogDatabaseService::stateChanged, this, &CatalogUpdateStatusBar::update);
  update();
}

bool CatalogUpdateStatusBar::wantsToShow() const {
  const auto& state = service_.state();
  // Strict: 0 (the start of every build and an update check) and NaN show nothing.
  return state.isWorking() && state.progress() > 0;
}

// Hides QWidget::update(): a plain update() in this class reads the service again. When the strip
// is no longer wanted, the last text stays in place while it slides shut.
void CatalogUpdateStatusBar::update() {
  const bool show = wantsToShow();
  if (show) {
    const auto& state = service_.state();
    statusLabel_->setText(state.status());
    // Progress is shown in thousandths: 0.4567 gives 457, and 1.2 is cut to 1000.
    progressBar_->setValue(int(std::lround(std::min(state.progress(), 1.0) * 1000)));
  }
  if (show != shown_) animateTo(show);
}

void CatalogUpdateStatusBar::animateTo(bool shown) {
  shown_ = shown;
  animation_->stop();
  if (shown) show();
  // Starting at the present height lets a slide reversed halfway go back from there without a
  // jump.
  animation_->setStartValue(height());
  animation_->setEndValue(shown ? sizeHint().height() : 0);
  animation_->start();
}

}  // namespace pellworth
