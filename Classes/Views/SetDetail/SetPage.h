#pragma once

#include "ViewModels/SetDetail/SetRelations.h"
#include "ViewModels/Shell/CatalogLoad.h"

#include <QScrollArea>

#include <functional>

class QVBoxLayout;

namespace pellworth {

class SetMinifigsSection;
class SubSetsSection;

// What the two set pages share: one scrolling column of sections, 20 points apart, and the
// minifigure and related-set sections, which arrive once the catalog has been read.
class SetPage : public QScrollArea {
  Q_OBJECT

 public:
  SetMinifigsSection* minifigsSection() const { return minifigs_; }
  SubSetsSection* subSetsSection() const { return subSets_; }

 protected:
  explicit SetPage(QWidget* parent = nullptr);

  // Adds a section at the end of the column.
  void addSection(QWidget* section);
  // Puts the sections below `anchor` (at the top when none).
  void insertRelationSections(QWidget* anchor, const SetRelations& relations, const CatalogSource& catalog,
                              std::function<void(const QString&)> onNavigateToSet);

 private:
  QVBoxLayout* column_;
  SetMinifigsSection* minifigs_ = nullptr;
  SubSetsSection* subSets_ = nullptr;
};

}  // namespace pellworth
