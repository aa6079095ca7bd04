#pragma once

#include <QAbstractButton>

namespace pellworth {

// A choice of an identify form's details: its text in a small rounded box, tinted while
// selected. The host keeps the selection and sets it; a click only announces itself. A disabled
// chip is drawn faded.
class IdentifySelectionChip : public QAbstractButton {
  Q_OBJECT

 public:
  explicit IdentifySelectionChip(const QString& text, QWidget* parent = nullptr);

  void setSelected(bool selected);
  bool isSelected() const { return selected_; }
  // The opacity it is drawn at: 40 % while disabled.
  double drawnOpacity() const { return isEnabled() ? 1.0 : 0.4; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool selected_ = false;
};

}  // namespace pellworth
