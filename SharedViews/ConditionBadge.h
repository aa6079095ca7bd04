#pragma once

#include "CollectionEnums.h"

#include <QWidget>

class QPainter;

namespace pellworth {

// A capsule that names an owned copy's condition: green for new, blue for used. On a selected row
// it is drawn in the selection's text colour, which the status colours do not read against.
class ConditionBadge : public QWidget {
  Q_OBJECT
 public:
  enum class Background { plain, selection };
  explicit ConditionBadge(OverallCondition condition, QWidget* parent = nullptr,
                          Background background = Background::plain);

  // The badge of `condition` in `bounds`, drawn as the widget draws it; `selectionText` is the
  // selection's text colour, used on a selected row.
  static void paint(QPainter& painter, const QRectF& bounds, OverallCondition condition, Background background,
                    const QColor& selectionText);
  // The badge's size in `font`.
  static QSize sizeFor(OverallCondition condition, const QFont& font);
  static QColor colorOf(OverallCondition condition);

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
