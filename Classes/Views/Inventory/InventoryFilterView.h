#pragma once

#include <QWidget>

class QListWidget;

namespace pellworth {

class UserDefaults;

// The inventory's status list in the content column: all items, in stock, disposed. The choice
// is the user-defaults value the spreadsheet filters by; clearing it stores "all".
class InventoryFilterView : public QWidget {
  Q_OBJECT

 public:
  explicit InventoryFilterView(UserDefaults& defaults, QWidget* parent = nullptr);
  QListWidget* list() const { return list_; }

 private:
  void showStoredFilter();

  UserDefaults& defaults_;
  QListWidget* list_;
  bool applying_ = false;
};

}  // namespace pellworth
