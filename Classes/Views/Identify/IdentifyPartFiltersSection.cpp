#include "Views/Identify/IdentifyPartFiltersSection.h"

#include "AppSymbol.h"
#include "Localization.h"
#include "PlatformAdjustments.h"
#include "ViewModels/Identify/IdentifySetViewModel.h"
#include "Views/Identify/IdentifyPartFilterRow.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace pellworth {

namespace {

QPushButton* addButton(const QString& key, AppSymbol symbol) {
  auto* button = new QPushButton(iconImage(assetName(symbol)), localized(key));
  button->setFont(textStyleFont(TextStyle::caption));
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
  connect(addPart_, &QPushButton::clicked, this, [this] { model_->setShowingPartPicker(true); });
  connect(addMinifig_, &QPushButton::clicked, this, [this] { model_->setShowingMinifigPicker(true); });

  list_ = new QWidget;
  listLayout_ = new QVBoxLayout(list_);
  listLayout_->setContentsMargins(0, 0, 0, 0);
  listLayout_->setSpacing(4);
  body()->addWidget(list_);
  showFilters();
}

QList<IdentifyPartFilterRow*> IdentifyPartFiltersSection::rows() const {
  QList<IdentifyPartFilterRow*> found;
  for (int i = 0; i < listLayout_->count(); ++i) {
    if (auto* row = qobject_cast<IdentifyPartFilterRow*>(listLayout_->itemAt(i)->widget())) found.append(row);
  }
  return found;
}

void IdentifyPartFiltersSection::showFilters() {
  const QList<RebrickableCatalog::IdentifyPartFilter>& filters = model_->partFilters();
  QList<IdentifyPartFilterRow*> current = rows();
  bool same = current.size() == filters.size();
  for (qsizetype i = 0; same && i < filters.size(); ++i) same = current[i]->filter() == filters[i];
  if (same) {
    for (qsizetype i = 0; i < filters.size(); ++i) current[i]->setMinQuantity(filters[i].minQuantity);
  } else {
    // A row may be gone while its own button's click is still being handled: it goes later.
    for (IdentifyPartFilterRow* row : current) {
      listLayout_->removeWidget(row);
      row->hide();
      row->deleteLater();
    }
    for (const auto& filter : filters) {
      auto* row = new IdentifyPartFilterRow(filter);
      connect(row, &IdentifyPartFilterRow::quantityRequested, model_, &IdentifySetViewModel::setMinQuantity);
      connect(row, &IdentifyPartFilterRow::removeRequested, model_, &IdentifySetViewModel::removePartFilter);
      listLayout_->addWidget(row);
    }
  }
  list_->setVisible(!filters.isEmpty());
}

}  // namespace pellworth
