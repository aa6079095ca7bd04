#pragma once

#include "ViewModels/Shell/CatalogLoad.h"

#include <QWidget>

namespace pellworth {

class RelatedItemRow;

// The minifigures of a set as a row of cards; hidden when the set has none. A click on a card
// asks the main window to show that minifigure.
class SetMinifigsSection : public QWidget {
  Q_OBJECT

 public:
  SetMinifigsSection(const QList<RebrickableCatalog::SetMinifigDetail>& minifigs, CatalogSource catalog,
                     QWidget* parent = nullptr);

  RelatedItemRow* row() const { return row_; }
  // Posts the navigation to the figure when the catalog knows it.
  void openMinifig(const QString& figNum);

 private:
  CatalogSource catalog_;
  RelatedItemRow* row_ = nullptr;
};

}  // namespace pellworth
