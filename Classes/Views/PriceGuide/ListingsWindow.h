#pragma once

#include "PriceRecords/PriceSale.h"
#include "Views/PriceGuide/ListingsWindowHandle.h"

#include <QWidget>

#include <optional>

class QLabel;
class QTableView;
class QVBoxLayout;

namespace pellworth {

class BrickImage;
class ManagedObjectContext;
class MonthlyDistributionChart;

// The individual sales (sold guides) or listings (stock guides) behind one stored BrickLink
// guide of a set: a header, a monthly chart for sales over two or more months, and a sortable
// table. Reads the store each time it is shown; an unknown set or guide shows the empty state.
class ListingsWindow : public QWidget {
  Q_OBJECT

 public:
  ListingsWindow(ListingsWindowHandle handle, ManagedObjectContext* viewContext, QWidget* parent = nullptr);

  // Opens the window of the handle through the shell, or raises the one already open.
  static QWidget* open(const ListingsWindowHandle& handle);
  // "75192-1 · New · Sold".
  static QString title(const ListingsWindowHandle& handle);

  void load();

  const QList<PriceSale>& sales() const { return sales_; }
  const QString& currency() const { return currency_; }
  QTableView* table() const { return table_; }
  MonthlyDistributionChart* chart() const { return chart_; }
  QString countText() const;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void rebuild();

  const ListingsWindowHandle handle_;
  ManagedObjectContext* const viewContext_;
  QList<PriceSale> sales_;
  std::optional<QString> thumbnailURL_;
  std::optional<QString> setName_;
  QString currency_ = QStringLiteral("USD");

  BrickImage* image_ = nullptr;
  QLabel* name_ = nullptr;
  QLabel* titleLabel_ = nullptr;
  QLabel* count_ = nullptr;
  QVBoxLayout* column_ = nullptr;
  QWidget* body_ = nullptr;
  QTableView* table_ = nullptr;
  MonthlyDistributionChart* chart_ = nullptr;
};

}  // namespace pellworth
