#pragma once

#include <QGroupBox>
#include <QList>

class QLabel;

namespace pellworth {

class RelatedItemCard;

// A box of a set page with a heading (and an optional count) over one horizontally scrolling row
// of cards.
class RelatedItemRow : public QGroupBox {
  Q_OBJECT

 public:
  RelatedItemRow(const QString& heading, const QString& count, const QList<RelatedItemCard*>& cards,
                 QWidget* parent = nullptr);

  const QList<RelatedItemCard*>& cards() const { return cards_; }
  QString heading() const;
  QString count() const;

 private:
  QLabel* heading_;
  QLabel* count_ = nullptr;
  QList<RelatedItemCard*> cards_;
};

}  // namespace pellworth
