#pragma once

#include <QWidget>

#include <optional>

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace pellworth {

class InventorySpreadsheetModel;
class ManagedObjectContext;
class UserDefaults;

// One optional date: a checkbox and, while ticked, a day picker. Ticking sets the bound to the
// picker's day, unticking clears it; clearing from outside unticks it.
class OptionalDatePicker : public QWidget {
  Q_OBJECT

 public:
  explicit OptionalDatePicker(const QString& label, QWidget* parent = nullptr);
  std::optional<QDate> date() const;
  void setDate(const std::optional<QDate>& date);
  QCheckBox* checkBox() const { return check_; }
  QDateEdit* picker() const { return picker_; }

 signals:
  void dateChanged(const std::optional<QDate>& date);

 private:
  QCheckBox* check_;
  QDateEdit* picker_;
};

// Every owned copy outside the trash as a sortable table with a search field, the acquisition
// date range bar and a footer of counts and per-currency totals.
class InventorySpreadsheetView : public QWidget {
  Q_OBJECT

 public:
  InventorySpreadsheetView(ManagedObjectContext& context, UserDefaults& defaults, QWidget* parent = nullptr);

  InventorySpreadsheetModel* model() const { return model_; }
  QLineEdit* searchField() const { return search_; }
  QTableView* table() const { return table_; }
  QPushButton* dateFilterButton() const { return dateButton_; }
  // The date-range bar and its pickers: null until the bar is first shown.
  QWidget* dateBar() const { return dateBar_; }
  OptionalDatePicker* fromPicker() const { return from_; }
  OptionalDatePicker* toPicker() const { return to_; }
  QLabel* itemCountLabel() const { return itemCount_; }
  QLabel* inStockLabel() const { return inStock_; }
  QLabel* disposedLabel() const { return disposed_; }
  QLabel* totalPaidLabel() const { return totalPaid_; }
  QLabel* totalSoldLabel() const { return totalSold_; }

 private:
  QWidget* buildDateBar();
  QWidget* buildFooter();
  void toggleDateBar();
  void applyDateRange();
  void updateFooter();
  void showSortIndicator();

  InventorySpreadsheetModel* model_;
  QLineEdit* search_ = nullptr;
  QWidget* dateBar_ = nullptr;
  OptionalDatePicker* from_ = nullptr;
  OptionalDatePicker* to_ = nullptr;
  QPushButton* clearDates_ = nullptr;
  QTableView* table_ = nullptr;
  QLabel* itemCount_ = nullptr;
  QLabel* inStock_ = nullptr;
  QLabel* disposed_ = nullptr;
  QPushButton* dateButton_ = nullptr;
  QLabel* totalPaid_ = nullptr;
  QLabel* totalSold_ = nullptr;
};

}  // namespace pellworth
