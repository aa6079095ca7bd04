/*
 * Pairs a spinner with a button and runs the caller's load function on a click. setLoading is the
 * one place that sets visibility, enabling, icon and text; the constructor and setPacingWait both
 * go through it, so what is drawn follows the loading flag and the kept wait together.
 */
#include "Views/PriceGuide/PriceLoadButton.h"

#include "ActivitySpinner.h"
#include "Localization.h"
#include "Providers/PriceFailureTexts.h"
#include "WrappingButton.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QStyle>

namespace pellworth {

PriceLoadButton::PriceLoadButton(const QString& providerDisplayName, bool isLoading, std::function<void()> load,
                                 QWidget* parent)
    : QWidget(parent), providerDisplayName_(providerDisplayName), load_(std::move(load)) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(6);
  spinner_ = new ActivitySpinner;
  // A long service name wraps the text rather than widening the page past its column.
  button_ = new WrappingButton;
  row->addWidget(spinner_);
  row->addWidget(button_);
  row->addStretch(1);
  connect(button_, &QPushButton::clicked, this, [this] {
    if (!loading_ && load_) load_();
  });
  setLoading(isLoading);
}

void PriceLoadButton::setLoading(bool loading) {
  loading_ = loading;
  spinner_->setVisible(loading);
  button_->setEnabled(!loading);
  button_->setIcon(loading ? QIcon() : style()->standardIcon(QStyle::SP_ArrowDown, nullptr, this));
  if (loading && pacingWait_) {
    // Milliseconds are rounded up to whole seconds, so 3000 gives 3 and 3001 gives 4, and the text
    // does not promise a shorter wait than there is.
    button_->setText(localizedFormat(QStringLiteral("priceGuide.pacingWait %@ %@"),
                                     {PriceFailureTexts::waitText((*pacingWait_ + 999) / 1000), providerDisplayName_}));
    return;
  }
  button_->setText(
      localizedFormat(loading ? QStringLiteral("priceGuide.loadingFrom %@") : QStringLiteral("priceGuide.loadFrom %@"),
                      {providerDisplayName_}));
}

// A wait given while nothing loads is kept but not shown until loading turns true; an empty value
// brings back the plain loading text.
void PriceLoadButton::setPacingWait(std::optional<qint64> milliseconds) {
  pacingWait_ = milliseconds;
  setLoading(loading_);
}

}  // namespace pellworth
