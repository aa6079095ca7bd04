#pragma once

#include "Images/BackgroundRemovalStrategy.h"

#include <QSet>
#include <QStringList>
#include <QStyledItemDelegate>

#include <optional>

class QAbstractItemView;

namespace pellworth {

class ImageCacheService;

// Shows a catalog picture's thumbnail tile (40 × 30) in the cells of a list or table: the URL
// text is the index's data at `urlRole`. A thumbnail not yet in memory is loaded once per URL
// on the cache's pool and the view repaints when it arrives; until then, and after a failed
// load, the cell shows the empty tile. The thumbnails a paint asks for start together on a later
// turn: a table's first paint asks for every row in view, and a load started per row inside the
// paint cost it a thread's wake-up each.
class BrickImageDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  BrickImageDelegate(int urlRole, std::optional<BackgroundRemovalStrategy> backgroundRemoval, QAbstractItemView* view,
                     ImageCacheService* service = nullptr);

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  // URLs asked for and not yet loaded (for tests and diagnostics).
  int pendingCount() const { return int(pending_.size()); }

 private:
  void request(const QString& url) const;
  void startLoads();
  void loaded(const QString& url, bool failed);

  int urlRole_;
  std::optional<BackgroundRemovalStrategy> backgroundRemoval_;
  QAbstractItemView* view_;
  ImageCacheService* service_;
  mutable QStringList asked_;  // since the last loads started
  mutable QSet<QString> pending_;
  mutable QSet<QString> failed_;
};

}  // namespace pellworth
