#pragma once

#include "Views/Sets/GridSizing.h"
#include "Views/Sets/SetCardDelegate.h"

#include <QListView>
#include <QVariant>

namespace pellworth {

class ImageCacheService;

// A scrolling grid of set cards: an icon-mode list whose delegate paints only the cards in view,
// with their content from the owner's card source. Columns adapt to the width (200 to 280 points,
// 16 apart, 16 between rows, 16 around the grid). The selection is a key (the data of the key role)
// that the owner sets; a click on a card announces its key, and clicking the selected card again
// keeps it.
class SetCardGridView : public QListView {
  Q_OBJECT

 public:
  static constexpr int gridPadding = 16;

  SetCardGridView(int selectionKeyRole, SetCardSource source, QWidget* parent = nullptr,
                  ImageCacheService* images = nullptr);

  void setSelectedKey(const QVariant& key);
  const QVariant& selectedKey() const { return selectedKey_; }

  const GridMetrics& metrics() const { return metrics_; }
  SetCardDelegate* cardDelegate() const { return delegate_; }

 signals:
  void cardClicked(const QVariant& key);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void updateColumns();

  int keyRole_;
  SetCardDelegate* delegate_;
  QVariant selectedKey_;
  GridMetrics metrics_;
  int leftMargin_ = 0;
  int rightMargin_ = 0;
};

}  // namespace pellworth
