/*
 * Starts with an empty placeholder in a stacked layout and puts the real content on top when
 * setSelected first changes to true. content_ doubles as the mark that the build has happened.
 */
#include "Views/SetDetail/LazyTabContent.h"

#include <QStackedLayout>

namespace pellworth {

LazyTabContent::LazyTabContent(bool isSelected, std::function<QWidget*()> content, QWidget* parent)
    : QWidget(parent), isSelected_(isSelected), build_(std::move(content)) {
  layout_ = new QStackedLayout(this);
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->addWidget(new QWidget);  // transparent, empty placeholder
}

void LazyTabContent::setSelected(bool isSelected) {
  if (isSelected == isSelected_) return;
  isSelected_ = isSelected;
  if (isSelected && !content_) markAppeared();
}

void LazyTabContent::markAppeared() {
  content_ = build_ ? build_() : nullptr;
  // With no builder, or one that returns null, an empty widget stands in, so content_ is set and
  // later selections do not build again.
  if (!content_) content_ = new QWidget;
  layout_->addWidget(content_);
  layout_->setCurrentWidget(content_);
}

}  // namespace pellworth
