#pragma once

#include "CurrencyFormatter.h"
#include "Decimal.h"

#include <QLineEdit>
#include <QLocale>

#include <optional>

class QComboBox;

namespace pellworth {

// A copy editor's price field, read in the editor's locale as every typed number is
// (`TypedNumber`), and taken whole or not at all. Every key stays as typed (a refused key would
// leave the rest read as another number: "1,234.50" in de_DE as 1.2345). While the text reads as
// a price (or is empty: no price) the copy takes it; while it does not, the field says so and the
// copy keeps the price shown before the editing began, which the field shows again when the
// editing ends (Return, the focus leaving), saying that the text was not taken. A price taken
// shows in the locale's money form of the currency beside it once the editing ends.
//
// A price is one amount wherever it shows: the field takes none with more decimals than its
// currency has (the copy row would show it rounded), and none of kLargestPrice or more (the
// row shows every amount below it whole).
class PriceField : public QLineEdit {
  Q_OBJECT

 public:
  static constexpr qint64 kLargestPrice = CurrencyFormatter::kLargestAmount;

  PriceField(QLocale locale, const QComboBox* currency, QWidget* parent = nullptr);

  // Shows a price of the form, not typed: what a refused edit goes back to.
  void showPrice(const QString& text);
  // The price the text reads as; none for no price, or no number.
  std::optional<Decimal> price() const;
  // Whether the price shown may be in `code`: not when it has more decimals than that currency
  // has, which the field then says.
  bool takesCurrency(const QString& code);

 signals:
  // The price text the copy takes now.
  void taken(const QString& text);

 protected:
  void focusOutEvent(QFocusEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // Whether the copy takes `text`, and what the field says of it (empty: nothing).
  struct Verdict {
    bool taken = false;
    QString note;
  };
  Verdict judge(const QString& text) const;
  // What the field says of an amount with more decimals than `code` has; empty when it has not.
  static QString decimalsNote(const Decimal& amount, const QString& code);
  // Shows `text` as the price from before any editing.
  void settle(const QString& text);
  void typed(const QString& text);
  void finishEditing();
  QString example() const;

  QLocale locale_;
  const QComboBox* currency_;
  QString before_;  // shown before the editing began
  bool editing_ = false;
};

}  // namespace pellworth
