#pragma once

#include "CollectionEnums.h"

#include <QWidget>

namespace pellworth {

// A capsule that names an owned copy's condition: green for new, blue for used. On a selected row
// it is drawn in the selection's text colour, which the status colours do not read against.
class ConditionBadge : public QWidget {
  Q_OBJECT
 public:
  enum class Background { plain, selection };
  explicit ConditionBadge(OverallCondition condition, QWidget* parent = nullptr,
                          Background background = Background::plain);

  QString text() const { return text_; }
  void setBackground(Background background);
  QColor badgeColor() const;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  OverallCondition condition_;
  Background background_;
  QString text_;
};

}  // namespace pellworth
