#pragma once

#include "ViewModels/SetDetail/SetRelations.h"

#include <QWidget>

#include <functional>

namespace pellworth {

class RelatedItemRow;

// The sets a set holds and the sets that hold it, as up to two rows of cards; hidden when both
// are empty. A click on a card hands its full set number to `onNavigateToSet`.
class SubSetsSection : public QWidget {
  Q_OBJECT

 public:
  SubSetsSection(const QList<SetRelations::RelatedSet>& subSets, const QList<SetRelations::RelatedSet>& parentSets,
                 std::function<void(const QString&)> onNavigateToSet, QWidget* parent = nullptr);

  RelatedItemRow* containedRow() const { return contained_; }
  RelatedItemRow* partOfRow() const { return partOf_; }

 private:
  RelatedItemRow* makeRow(const QString& headingKey, const QList<SetRelations::RelatedSet>& sets);

  std::function<void(const QString&)> onNavigateToSet_;
  RelatedItemRow* contained_ = nullptr;
  RelatedItemRow* partOf_ = nullptr;
};

}  // namespace pellworth
