#pragma once

#include "Views/SetDetail/RelatedItemCard.h"

#include <QGroupBox>
#include <QList>

class QLabel;
class QScrollArea;

namespace pellworth {

class RelatedItemStrip;

// A box of a set page with a heading (and an optional count) over one horizontally scrolling row
// of cards (one strip that draws them), which takes the wheel as every sideways row does
// (SidewaysWheel).
class RelatedItemRow : public QGroupBox {
  Q_OBJECT

 public:
  RelatedItemRow(const QString& heading, const QString& count, const QList<RelatedItemCard::Content>& cards,
                 QWidget* parent = nullptr);

  RelatedItemStrip* strip() const { return strip_; }
  QString heading() const;
  QString count() const;
  QScrollArea* scrollArea() const { return scroll_; }

 private:
  QLabel* heading_;
  QLabel* count_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  RelatedItemStrip* strip_ = nullptr;
};

}  // namespace pellworth
