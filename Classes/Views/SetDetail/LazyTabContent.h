#pragma once

#include <QWidget>

#include <functional>

class QStackedLayout;

namespace pellworth {

// A tab whose content is built the first time its tab becomes the selected one and is kept from
// then on, so a tab never chosen never loads anything and switching back keeps the tab's state.
class LazyTabContent : public QWidget {
  Q_OBJECT

 public:
  LazyTabContent(bool isSelected, std::function<QWidget*()> content, QWidget* parent = nullptr);

  // A change to selected builds the content once; the first value given triggers nothing.
  void setSelected(bool isSelected);
  bool hasAppeared() const { return content_ != nullptr; }
  QWidget* content() const { return content_; }

 private:
  void markAppeared();

  bool isSelected_;
  std::function<QWidget*()> build_;
  QStackedLayout* layout_;
  QWidget* content_ = nullptr;
};

}  // namespace pellworth
