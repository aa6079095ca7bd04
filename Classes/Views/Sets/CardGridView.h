#pragma once

#include "Views/Sets/GridSizing.h"

#include <QListView>
#include <QVariant>

namespace pellworth {

class CardDelegate;

// A scrolling grid of cards: an icon-mode list whose card delegate paints only the cards in
// view. Columns adapt to the width (200 to 280 points, 16 apart, 16 between rows, 16 around the
// grid). The selection is a key (the data of the key role) that the owner sets; a click on a card
// announces its key, and clicking the selected card again keeps it. The keys walk the cards as every
// grid's do (GridKeys, with Page Up and Page Down besides) from the selected card (with none, an
// arrow reaches the first card), and announce the card they reach as a click does; Space and Return pick the
// card as a click does and emit `activated`, once per press. While the grid has the keyboard, a ring
// marks the card those keys start from: the selected one, else the first.
class CardGridView : public QListView {
  Q_OBJECT

 public:
  static constexpr int kGridPadding = 16;

  // The grid takes the delegate and repaints as its pictures arrive.
  CardGridView(int selectionKeyRole, CardDelegate* delegate, QWidget* parent = nullptr);

  void setSelectedKey(const QVariant& key);
  const QVariant& selectedKey() const { return selectedKey_; }

  const GridMetrics& metrics() const { return metrics_; }
  CardDelegate* cardDelegate() const { return delegate_; }

 signals:
  void cardClicked(const QVariant& key);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void updateColumns();
  // The selected card's row; -1 when none is selected or it is not shown here.
  int selectedRow() const;

  int keyRole_;
  CardDelegate* delegate_;
  QVariant selectedKey_;
  GridMetrics metrics_;
  int leftMargin_ = 0;
  int rightMargin_ = 0;
};

}  // namespace pellworth
