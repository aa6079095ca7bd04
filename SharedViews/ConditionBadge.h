#pragma once

#include "CollectionEnums.h"

#include <QWidget>

namespace pellworth {

// A capsule that names an owned copy's condition: green for new, blue for used.
class ConditionBadge : public QWidget {
  Q_OBJECT
 public:
  explicit ConditionBadge(OverallCondition condition, QWidget* parent = nullptr);

  QString text() const { return text_; }
  QColor badgeColor() const;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  OverallCondition condition_;
  QString text_;
};

}  // namespace pellworth
