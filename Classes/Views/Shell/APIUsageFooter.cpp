/*
 * Draws the usage meter and decides when it is shown. The footer owns a model that it starts when
 * shown and stops when hidden; the model's changed signal leads to update, which passes the latest
 * snapshot to the bar and then sets the bar's visibility. The bar turns a snapshot's level into
 * one colour and uses it for both the count and the meter.
 */
#include "Views/Shell/APIUsageFooter.h"

#include "Localization.h"
#include "PlatformAdjustments.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace pellworth {

namespace {
// Copies the label's palette and changes one role, so its other colours stay.
void colourText(QLabel* label, const QColor& colour) {
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, colour);
  label->setPalette(palette);
}
}  // namespace

APIUsageBar::APIUsageBar(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(4);
  auto* row = new QHBoxLayout;
  row->setSpacing(6);
  auto* caption = new QLabel(localized(QStringLiteral("sidebar.apiUsage.bricklink")));
  caption->setFont(textStyleFont(TextStyle::caption2));
  colourText(caption, secondaryForeground());
  row->addWidget(caption);
  row->addStretch(1);
  count_ = new QLabel;
  QFont digits = textStyleFont(TextStyle::caption2);
  digits.setStyleHint(QFont::Monospace);
  digits.setFamily(QStringLiteral("monospace"));
  count_->setFont(digits);
  row->addWidget(count_);
  layout->addLayout(row);
  bar_ = new QProgressBar;
  // A thousand steps, finer than percent: setUsage scales the fraction to them, so 0.7498 gives
  // 749.8 and is rounded to 750.
  bar_->setRange(0, 1000);
  bar_->setTextVisible(false);
  bar_->setMaximumHeight(4);
  layout->addWidget(bar_);
}

QColor APIUsageBar::barColor(const APIUsage& usage) {
  switch (usage.level()) {
    case APIUsage::Level::normal: return secondaryForeground();
    case APIUsage::Level::warning: return QColor(255, 204, 0);
    case APIUsage::Level::critical: return QColor(255, 59, 48);
  }
  // Reached only by a level outside the enumerators; without it that path would return nothing.
  return secondaryForeground();
}

void APIUsageBar::setUsage(const APIUsage& usage) {
  const QColor colour = barColor(usage);
  // The meter reads in plain digits ("3749/5000"), given as text so that they are not grouped;
  // the tooltip's sentence groups them as every count.
  count_->setText(
      localizedFormat(QStringLiteral("%lld/%lld"), {QString::number(usage.used), QString::number(usage.limit)}));
  colourText(count_, colour);
  bar_->setValue(int(std::lround(usage.fraction() * 1000)));
  QPalette palette = bar_->palette();
  palette.setColor(QPalette::Highlight, colour);
  bar_->setPalette(palette);
  setToolTip(localizedFormat(QStringLiteral("sidebar.apiUsage.tooltip"), {usage.used, usage.limit}));
}

APIUsageFooter::APIUsageFooter(APIUsageFooterModel::ProbeFinder findProbe, QWidget* parent)
    : QWidget(parent), model_(new APIUsageFooterModel(std::move(findProbe), this)), bar_(new APIUsageBar) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(bar_);
  connect(model_, &APIUsageFooterModel::changed, this, &APIUsageFooter::update);
  // Applies the state the model already has, since a change before the connection above would go
  // unseen.
  update();
}

void APIUsageFooter::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  model_->start();
}

void APIUsageFooter::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  model_->stop();
}

void APIUsageFooter::update() {
  // Without a snapshot the bar keeps its last figures; whether it shows is the model's separate
  // answer.
  if (const auto& usage = model_->snapshot()) bar_->setUsage(*usage);
  // Hidden, the bar takes no room and no clicks.
  bar_->setVisible(model_->isVisible());
}

}  // namespace pellworth
