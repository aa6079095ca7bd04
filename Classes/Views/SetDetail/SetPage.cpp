/*
 * Keeps the sections in one column that ends in a stretch, so that spare height gathers below
 * them.
 */
#include "Views/SetDetail/SetPage.h"

#include "PlatformAdjustments.h"
#include "Views/SetDetail/SetMinifigsSection.h"
#include "Views/SetDetail/SubSetsSection.h"

#include <QVBoxLayout>

namespace pellworth {

SetPage::SetPage(QWidget* parent) : QScrollArea(parent) {
  setUpPageScroll(this);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);  // the sections lay out to the width they get
  auto* content = new QWidget;
  column_ = new QVBoxLayout(content);
  column_->setSpacing(20);
  column_->setContentsMargins(20, 20, 20, 20);
  column_->addStretch(1);
  setWidget(content);
}

// The stretch is the last item, so inserting at count() - 1 puts the section just above it.
void SetPage::addSection(QWidget* section) { column_->insertWidget(column_->count() - 1, section); }

void SetPage::insertRelationSections(QWidget* anchor, const SetRelations& relations, const CatalogSource& catalog,
                                     std::function<void(const QString&)> onNavigateToSet) {
  // An anchor at index 1 puts the minifigures at 2 and the related sets at 3. An anchor not in the
  // column gives -1 + 1 = 0, the top.
  const int at = anchor ? column_->indexOf(anchor) + 1 : 0;
  minifigs_ = new SetMinifigsSection(relations.minifigs, catalog);
  subSets_ = new SubSetsSection(relations.subSets, relations.parentSets, std::move(onNavigateToSet));
  column_->insertWidget(at, minifigs_);
  column_->insertWidget(at + 1, subSets_);
}

}  // namespace pellworth
