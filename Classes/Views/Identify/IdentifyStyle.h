#pragma once

#include <QColor>
#include <QLabel>

class QPainter;
class QRectF;

namespace pellworth {

// A one-line plain-text label of the identify forms. The forms repaint their labels with the
// section boxes under them on every small change, and a label lays out and shapes its text again
// for each paint: this one draws its text from the kept layouts.
class IdentifyTextLabel : public QLabel {
 public:
  using QLabel::QLabel;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// The fills and secondary texts the identify windows share (their fonts: IdentifyViewStyle).
namespace IdentifyStyle {

// `colour` at `alpha` (0...1).
QColor withAlpha(QColor colour, double alpha);
// Fills a rounded rectangle of `radius` with `fill` and, when `outline` is valid, strokes it
// with a line of `lineWidth`.
void paintRoundedBox(QPainter& painter, const QRectF& box, qreal radius, const QColor& fill, const QColor& outline = {},
                     qreal lineWidth = 1);

// The secondary text colour, read at 4.5:1 also on the sections' boxes and the tinted rows in them.
QColor secondaryText();
// The fill of a section's box.
QColor sectionFill();

// A label in the secondary style; an IdentifyTextLabel is made when no `label` is given.
QLabel* secondaryLabel(const QString& text, const QFont& font, QLabel* label = nullptr);

}  // namespace IdentifyStyle

}  // namespace pellworth
