#pragma once

#include <QDoubleSpinBox>
#include <QSpinBox>

namespace pellworth {

// Spin boxes that read their text as every typed number is read (`TypedNumber`): a sign, the
// locale's grouping only where it groups thousands, and for the decimal one a decimal separator
// ("12,50" in en_US is 12.5 there and no whole number in the integer one; "1.234" in de_DE is
// 1234 in both). Qt's own reading takes a grouping sign anywhere.
class TypedIntegerSpinBox : public QSpinBox {
 public:
  using QSpinBox::QSpinBox;

 protected:
  QValidator::State validate(QString& text, int& position) const override;
  int valueFromText(const QString& text) const override;
  void fixup(QString& text) const override;
};

class TypedDecimalSpinBox : public QDoubleSpinBox {
 public:
  using QDoubleSpinBox::QDoubleSpinBox;

 protected:
  QValidator::State validate(QString& text, int& position) const override;
  double valueFromText(const QString& text) const override;
  void fixup(QString& text) const override;
};

}  // namespace pellworth
