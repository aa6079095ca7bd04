#pragma once

#include <QDoubleSpinBox>
#include <QSpinBox>

namespace pellworth {

// Spin boxes that read their text as every typed number is read (`TypedNumber`): a sign, the
// locale's grouping only where it groups thousands, and for the decimal one a decimal separator
// ("12,50" in en_US is 12.5 there and no whole number in the integer one; "1.234" in de_DE is
// 1234 in both). Qt's own reading takes a grouping sign anywhere.
//
// A typed or pasted number is taken whole or not at all: every key stays as typed (a refused key
// would leave the rest of the text read as another number: "1,234.50" in de_DE as 1.2345), the
// value changes when the editing ends (Return, the focus leaving) on a number within range and
// with no more decimals than the box keeps, and any other text is refused whole: the box shows
// its value again and says so. Return over a refused text stays in the box: passed on, it would press
// the form's default button with the number the box went back to.
class TypedIntegerSpinBox : public QSpinBox {
 public:
  explicit TypedIntegerSpinBox(QWidget* parent = nullptr);

 protected:
  QValidator::State validate(QString& text, int& position) const override;
  int valueFromText(const QString& text) const override;
  void fixup(QString& text) const override;
  void focusOutEvent(QFocusEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
};

class TypedDecimalSpinBox : public QDoubleSpinBox {
 public:
  explicit TypedDecimalSpinBox(QWidget* parent = nullptr);

 protected:
  QValidator::State validate(QString& text, int& position) const override;
  double valueFromText(const QString& text) const override;
  void fixup(QString& text) const override;
  void focusOutEvent(QFocusEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace pellworth
