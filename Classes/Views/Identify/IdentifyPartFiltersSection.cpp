/*
 * Keeps the form's list of filter rows in step with the model and turns button clicks into calls
 * on it. The layout itself is the record of which rows exist: rows() reads it, and showFilters
 * compares it with the model's filters, reusing, adding, dropping and reordering rows. The
 * constructor runs showFilters once; nothing here listens for later changes, so it has to be
 * called again after the filters change.
 */
#include "Views/Identify/IdentifyPartFiltersSection.h"

#include "AppSymbol.h"
#include "Localization.h"
#include "PlatformAdjustments.h"
#include "ViewModels/Identify/IdentifySetViewModel.h"
#include "Views/Identify/IdentifyPartFilterRow.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace pellworth {

namespace {

QPushButton* addButton(const QString& key, AppSymbol symbol) {
  auto* button = new QPushButton(iconImage(assetName(symbol)), localized(key));
  button->setFont(textStyleFont(TextStyle::caption));
  // Push buttons in a dialog are auto-default, so without this Return could press one of them.
  button->setAutoDefault(false);
  button->setCursor(Qt::PointingHandCursor);
  return button;
}

}  // namespace

IdentifyPartFiltersSection::IdentifyPartFiltersSection(IdentifySetViewModel* model, QWidget* parent)
    : IdentifySection(QStringLiteral("identify.parts.title"), 10, parent), model_(model) {
  header()->setSpacing(6);
  header()->addStretch();
  addPart_ = addButton(QStringLiteral("identify.parts.add"), AppSymbol::brickFill);
  addMinifig_ = addButton(QStringLiteral("identify.minifigs.addMinifig"), AppSymbol::minifigFill);
  header()->addWidget(addPart_);
  header()->addWidget(addMinifig_);
  // The click only sets a flag in the model; the picker isn't opened here.
  connect(addPart_, &QPushButton::clicked, this, [this] { model_->setShowingPartPicker(true); });
  connect(addMinifig_, &QPushButton::clicked, this, [this] { model_->setShowingMinifigPicker(true); });

  // The rows sit in a widget of their own so that the whole list can be hidden at once when there
  // are no filters.
  list_ = new QWidget;
  listLayout_ = new QVBoxLayout(list_);
  listLayout_->setContentsMargins(0, 0, 0, 0);
  listLayout_->setSpacing(4);
  body()->addWidget(list_);
  showFilters();
}

// Returns the rows in screen order. A dropped row leaves the layout at once, so it is missing here
// even while its deletion is pending.
QList<IdentifyPartFilterRow*> IdentifyPartFiltersSection::rows() const {
  QList<IdentifyPartFilterRow*> found;
  for (int i = 0; i < listLayout_->count(); ++i) {
    if (auto* row = qobject_cast<IdentifyPartFilterRow*>(listLayout_->itemAt(i)->widget())) found.append(row);
  }
  return found;
}

// Rows are kept by their filter: adding a filter makes one row and removing one takes only its
// own row away, since making a row costs as much as laying out the whole form.
void IdentifyPartFiltersSection::showFilters() {
  const QList<RebrickableCatalog::IdentifyPartFilter>& filters = model_->partFilters();
  QList<IdentifyPartFilterRow*> unused = rows();
  QList<IdentifyPartFilterRow*> shown;
  shown.reserve(filters.size());
  for (const auto& filter : filters) {
    const auto kept = std::find_if(unused.begin(), unused.end(),
                                   [&filter](IdentifyPartFilterRow* row) { return row && row->filter() == filter; });
    IdentifyPartFilterRow* row = nullptr;
    if (kept != unused.end()) {
      // Taking the row leaves null in its slot, so no row is used twice and two equal filters get
      // a row each. With rows A, B and filters A, C, row A is kept, C is made and B is left over.
      row = std::exchange(*kept, nullptr);
      row->setMinQuantity(filter.minQuantity);
    } else {
      row = new IdentifyPartFilterRow(filter);
      // Only new rows are connected. A kept row still has its connections, and a second set would
      // run each request twice.
      connect(row, &IdentifyPartFilterRow::quantityRequested, model_, &IdentifySetViewModel::setMinQuantity);
      connect(row, &IdentifyPartFilterRow::removeRequested, model_, &IdentifySetViewModel::removePartFilter);
    }
    shown.append(row);
  }
  // A row may be gone while its own button's click is still being handled: it goes later.
  for (IdentifyPartFilterRow* row : unused) {
    if (row == nullptr) continue;
    listLayout_->removeWidget(row);
    // Out of the layout the row is still a visible child of the list until it is deleted, so it
    // must be hidden now.
    row->hide();
    row->deleteLater();
  }
  // After step i the first i + 1 places are right. With A, C in the layout and A, B, C wanted, A
  // stays, B (index -1, not yet in the layout) goes in at 1, and C is then already at 2.
  for (qsizetype i = 0; i < shown.size(); ++i) {
    if (listLayout_->indexOf(shown[i]) == i) continue;
    listLayout_->removeWidget(shown[i]);
    listLayout_->insertWidget(int(i), shown[i]);
  }
  list_->setVisible(!filters.isEmpty());
}

}  // namespace pellworth
