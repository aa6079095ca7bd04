#pragma once

#include <QGroupBox>
#include <QList>

class QLabel;
class QScrollArea;

namespace pellworth {

class RelatedItemCard;

// A box of a set page with a heading (and an optional count) over one horizontally scrolling row
// of cards. The vertical wheel over the row scrolls the page around it; Shift and the wheel, or a
// sideways wheel, scroll the row.
class RelatedItemRow : public QGroupBox {
  Q_OBJECT

 public:
  RelatedItemRow(const QString& heading, const QString& count, const QList<RelatedItemCard*>& cards,
                 QWidget* parent = nullptr);

  const QList<RelatedItemCard*>& cards() const { return cards_; }
  QString heading() const;
  QString count() const;
  QScrollArea* strip() const { return scroll_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QLabel* heading_;
  QLabel* count_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  QList<RelatedItemCard*> cards_;
};

}  // namespace pellworth
