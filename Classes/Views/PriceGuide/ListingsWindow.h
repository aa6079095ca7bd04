#pragma once

#include "Concurrency/BackgroundWork.h"
#include "PriceRecords/PriceSale.h"
#include "Views/PriceGuide/ListingsWindowHandle.h"
#include "Views/PriceGuide/SalesFiguresCache.h"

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
// A large guide's sales are decoded on a worker (kept in SalesFiguresCache), a spinner showing
// meanwhile.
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
  // Whether the guide's sales are being decoded off the main thread.
  bool isLoadingSales() const { return figures_.isPending(); }

 signals:
  // The sales decoded off the main thread are shown.
  void salesLoaded();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void rebuild();
  void computeFigures(const SalesFiguresCache::Key& key);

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
  RequestSlot figures_{this};
};

}  // namespace pellworth
