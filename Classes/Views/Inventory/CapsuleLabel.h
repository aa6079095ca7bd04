#pragma once

#include <QColor>
#include <QLabel>

namespace pellworth {

// The red of destructive buttons and "disposed" marks, lighter on a dark palette so it stays
// readable there.
QColor destructiveRed();

// A short text on a rounded capsule: the built state, "Disposed", a checklist ratio.
class CapsuleLabel : public QLabel {
  Q_OBJECT

 public:
  CapsuleLabel(const QString& text, const QColor& foreground, const QColor& background, const QFont& font,
               int horizontalPadding, QWidget* parent = nullptr);
  const QColor& background() const { return background_; }
  // On a selected row: the selection's text colour and an outline, which read on the selection.
  void setOnSelection(bool onSelection);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor foreground_;
  QColor background_;
  bool onSelection_ = false;
};

// A drawn "checkmark.circle.fill" in green, the complete checklist's mark.
class ChecklistCompleteMark : public QWidget {
  Q_OBJECT

 public:
  explicit ChecklistCompleteMark(QWidget* parent = nullptr);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace pellworth
