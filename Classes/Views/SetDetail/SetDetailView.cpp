/*
 * Shows one owned copy as three tabs under a small toolbar with a favourite button and a note for
 * copies that are trashed or gone. The view model holds the selected tab and the copy's state;
 * user actions go to the model, and its signals bring the widgets back in line. The overview is
 * built at once, whereas inventory and parts are handed over as factories and told when they are
 * selected. Being gone is final for the toolbar, while being trashed can be undone.
 */
#include "Views/SetDetail/SetDetailView.h"

#include "AppSymbol.h"
#include "Localization.h"
#include "Model/CatalogSet.h"
#include "ObjectStore/ManagedObjectContext.h"
#include "UserDefaults.h"
#include "Views/Inventory/InventoryTab.h"
#include "Views/Parts/PartsTab.h"
#include "Views/SetDetail/LazyTabContent.h"
#include "Views/Shell/ContentUnavailableView.h"
#include "Views/Shell/ShellAlerts.h"
#include "Views/Shell/TabsInReach.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace pellworth {

namespace {

QWidget* tabPlaceholder(const QString& titleKey) {
  auto* placeholder = new ContentUnavailableView;
  placeholder->setContent({}, localized(titleKey), localized(QStringLiteral("shell.placeholder.unavailable")));
  return placeholder;
}

// The owned copies of the set.
QWidget* makeInventoryTab(ManagedObjectContext* context, const std::shared_ptr<BrickSet>& brickSet,
                          bool autoOpenChecklist) {
  // The inventory tab takes the context by reference, so without one a placeholder stands in.
  if (!context) return tabPlaceholder(QStringLiteral("detail.tab.inventory"));
  return new InventoryTab(*context, UserDefaults::standard(), brickSet->objectID(), autoOpenChecklist);
}

// The catalog inventory of the set, read only.
QWidget* makePartsTab(const QString& setNum) { return new PartsTab(setNum, UserDefaults::standard()); }

}  // namespace

SetDetailView::SetDetailView(std::shared_ptr<BrickSet> brickSet, std::optional<DetailTab> initialTab,
                             bool autoOpenChecklist, ManagedObjectContext* viewContext,
                             OverviewTab::Environment overview, QWidget* parent)
    : QWidget(parent), initialTab_(initialTab) {
  // The copy is moved into the model here, so the code below reads it back through
  // model_->brickSet().
  model_ = new SetDetailViewModel(std::move(brickSet), viewContext, this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(12, 12, 12, 12);

  auto* toolbar = new QHBoxLayout;
  gone_ = new QLabel(localized(QStringLiteral("detail.copyGone")));
  gone_->setObjectName(QStringLiteral("copyGoneNote"));
  gone_->setTextFormat(Qt::PlainText);
  gone_->setWordWrap(true);
  gone_->hide();
  toolbar->addWidget(gone_, 1);
  toolbar->addStretch(1);
  favorite_ = new QToolButton;
  favorite_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  favorite_->setText(localized(QStringLiteral("detail.favorite")));
  connect(favorite_, &QToolButton::clicked, this, &SetDetailView::toggleFavorite);
  toolbar->addWidget(favorite_);
  layout->addLayout(toolbar);

  const std::shared_ptr<BrickSet>& copy = model_->brickSet();
  const std::shared_ptr<CatalogSet> set = copy->catalogSet();
  // A copy without a catalog set, or a set without a number, passes an empty number to the parts
  // tab.
  const QString setNum = set ? set->setNumber().value_or(QString()) : QString();
  tabs_ = new QTabWidget;
  overview_ = new OverviewTab(model_, std::move(overview));
  // The factory captures the shared pointer by value, which keeps the copy alive for as long as
  // the factory is.
  inventory_ = new LazyTabContent(
      false, [viewContext, copy, autoOpenChecklist] { return makeInventoryTab(viewContext, copy, autoOpenChecklist); });
  parts_ = new LazyTabContent(false, [setNum] { return makePartsTab(setNum); });
  // The order of these three must match SetDetailViewModel::allTabs(), since tab positions are
  // translated through that list in both directions.
  tabs_->addTab(overview_, iconImage(QStringLiteral("info.circle")), localized(QStringLiteral("detail.tab.overview")));
  tabs_->addTab(inventory_, iconImage(QStringLiteral("archivebox")), localized(QStringLiteral("detail.tab.inventory")));
  tabs_->addTab(parts_, iconImage(QStringLiteral("square.grid.3x3")), localized(QStringLiteral("detail.tab.parts")));
  keepTabsInReach(*tabs_);
  layout->addWidget(tabs_, 1);

  // Connected after the tabs are added, because adding the first one already emits currentChanged
  // and would write to the model.
  connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) {
    if (index >= 0 && index < SetDetailViewModel::allTabs().size())
      model_->setSelectedTab(SetDetailViewModel::allTabs().at(index));
  });
  // Handles changes from the tab bar and from code alike. Setting the index that is already
  // current emits nothing, so the two connections don't chase each other.
  connect(model_, &SetDetailViewModel::selectedTabChanged, this, [this](DetailTab tab) {
    tabs_->setCurrentIndex(int(SetDetailViewModel::allTabs().indexOf(tab)));
    inventory_->setSelected(tab == DetailTab::inventory);
    parts_->setSelected(tab == DetailTab::parts);
  });
  connect(model_, &SetDetailViewModel::storedCopyChanged, this, &SetDetailView::updateFavorite);
  connect(model_, &SetDetailViewModel::heldCopyCountChanged, this, &SetDetailView::updateFavorite);
  connect(model_, &SetDetailViewModel::gone, this, &SetDetailView::showGone);
  updateFavorite();
  updateTitle();
}

void SetDetailView::showGone() {
  // The text is set again because updateFavorite may have replaced it with the trashed note.
  gone_->setText(localized(QStringLiteral("detail.copyGone")));
  gone_->show();
  favorite_->setEnabled(false);
}

void SetDetailView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  selectInitialTab();
}

void SetDetailView::selectInitialTab() {
  // Without an initial tab the model's own selection stands. The change goes through the model, so
  // the tab bar and the lazy tabs follow by signal.
  if (initialTab_ && *initialTab_ != model_->selectedTab()) model_->setSelectedTab(*initialTab_);
}

void SetDetailView::toggleFavorite() {
  if (const std::optional<QString> failure = model_->toggleFavorite())
    showInformation(this, localized(QStringLiteral("detail.saveFailed")), *failure);
  // Runs after a failure too: the click has already flipped the checkable button, and this puts it
  // back to what the copy says.
  updateFavorite();
}

void SetDetailView::updateFavorite() {
  // Leaves the note and the disabled button as showGone set them; going on would hide the note or
  // enable the button again.
  if (model_->isGone()) return;
  // A copy trashed (here or elsewhere) says so and takes no change; restored, it takes them again.
  const bool trashed = model_->isTrashed();
  if (trashed) gone_->setText(localized(QStringLiteral("detail.copyTrashed")));
  // One label serves both notes. A restored copy hides it and enables the button in the same pass.
  gone_->setVisible(trashed);
  favorite_->setEnabled(!trashed);
  const bool favorite = model_->brickSet()->isFavorite();
  favorite_->setIcon(iconImage(favorite ? QStringLiteral("star.fill") : QStringLiteral("star")));
  favorite_->setAccessibleName(localized(favorite ? QStringLiteral("accessibility.favorite.remove")
                                                  : QStringLiteral("accessibility.favorite.add")));
  // Has to precede setChecked, which does nothing on a button that isn't checkable.
  favorite_->setCheckable(true);
  favorite_->setChecked(favorite);
  // A set of several copies marks each on its own: the button says that it marks this one.
  const int copies = model_->heldCopyCount();
  favorite_->setText(localized(copies > 1 ? QStringLiteral("detail.favoriteThisCopy") : QStringLiteral("detail.favorite")));
  // The help text counts the other copies: with three held it is given 2. A single copy clears the
  // tooltip.
  favorite_->setToolTip(copies > 1 ? localizedFormat(QStringLiteral("detail.favoriteThisCopy.help.%lld"), {copies - 1})
                                   : QString());
}

// A copy without a display name gets an empty title.
void SetDetailView::updateTitle() { setWindowTitle(model_->brickSet()->displayName().value_or(QString())); }

}  // namespace pellworth
