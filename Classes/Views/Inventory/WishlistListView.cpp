/*
 * Shows the wishlist as a grid of cards or a table, both over one model and keyed by set number,
 * with a separate page for an empty or unreadable list. The grid or table choice belongs to the
 * window's list view model: the buttons write it there, and its change signal brings updatePage
 * round. The chosen set belongs to the window: clicks in either view write it, and
 * showWindowSelection passes it back to both. After each reset of the model the page, the
 * selection and the highlight are settled in that order.
 */
#include "Views/Inventory/WishlistListView.h"

#include "AppSymbol.h"
#include "BrickImageDelegate.h"
#include "Localization.h"
#include "PlatformAdjustments.h"
#include "ViewModels/Inventory/WishlistModel.h"
#include "ViewModels/Sets/CatalogSetListModel.h"
#include "ViewModels/Sets/SetListViewModel.h"
#include "ViewModels/Shell/ContentViewModel.h"
#include "Views/Sets/SetCardGridView.h"
#include "Views/Sets/SetListView.h"
#include "Views/Sets/SetTableCellDelegate.h"
#include "Views/Sets/SetTableView.h"
#include "Views/Shell/ContentUnavailableView.h"
#include "Views/Shell/ListedSelection.h"
#include "Views/Shell/ShellAlerts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace pellworth {

namespace {

using Catalog = CatalogSetListModel;

// The columns after the name give way where the table has not the room for them.
QList<SetListTable::Column> wishlistColumns() {
  return {{50, 50, true, false},
          {70, 90, false, false},
          {150, 250, false, false, true},
          {80, 120, false, false, true, true},
          {50, 60, false, false, false, true},
          {60, 70, false, false, false, true}};
}

}  // namespace

WishlistListView::WishlistListView(ContentViewModel& window, QWidget* parent, ImageCacheService* images)
    : QWidget(parent), window_(window), model_(new WishlistModel(*window.viewContext(), window.catalogSource(), this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // A widget of its own rather than a bare layout, so that updatePage can hide the title and the
  // switch together.
  header_ = new QWidget;
  auto* headerLayout = new QHBoxLayout(header_);
  headerLayout->setContentsMargins(12, 10, 12, 8);
  auto* title = new QLabel(localized(QStringLiteral("wishlist.title")));
  title->setFont(textStyleFont(TextStyle::title2, true));
  headerLayout->addWidget(title, 1);
  const ViewSwitch viewSwitch = makeViewSwitch(QStringLiteral("wishlist.viewPicker"), this);
  gridButton_ = viewSwitch.grid;
  listButton_ = viewSwitch.list;
  headerLayout->addWidget(viewSwitch.box);
  layout->addWidget(header_);

  pages_ = new QStackedWidget;
  empty_ = new ContentUnavailableView;
  pages_->addWidget(empty_);
  grid_ = new SetCardGridView(Catalog::SetNumRole, catalogCard, nullptr, images);
  grid_->setModel(model_);
  grid_->setContextMenuPolicy(Qt::CustomContextMenu);
  pages_->addWidget(grid_);
  table_ = new SetListTable(model_, wishlistColumns(), Catalog::SetNumRole);
  table_->setItemDelegate(new SetTableCellDelegate({}, table_));
  table_->setItemDelegateForColumn(
      Catalog::ImageColumn,
      new BrickImageDelegate(Catalog::ImageURLRole, BackgroundRemovalStrategy::floodFill, table_, images));
  table_->setContextMenuPolicy(Qt::CustomContextMenu);
  pages_->addWidget(table_);
  layout->addWidget(pages_, 1);

  SetListViewModel& list = *window_.listVM();
  // The list view model is the context object of these two connections, so they end with it and
  // the captured reference cannot outlive it.
  connect(gridButton_, &QToolButton::clicked, &list, [&list] { list.setGridView(true); });
  connect(listButton_, &QToolButton::clicked, &list, [&list] { list.setGridView(false); });
  connect(&list, &SetListViewModel::isGridViewChanged, this, &WishlistListView::updatePage);
  connect(model_, &WishlistModel::loadFailureChanged, this, &WishlistListView::updatePage);
  // The order counts: settleSelection may drop the chosen set, and showWindowSelection then gives
  // both views what is left, as a reset makes views forget their highlight.
  connect(model_, &QAbstractItemModel::modelReset, this, [this] {
    updatePage();
    settleSelection();
    showWindowSelection();
  });
  connect(table_, &SetListTable::selectedKeyChanged, this, [this](const QVariant& key) {
    // An invalid key means that no row is selected; it becomes row -1 and clears the window's set,
    // as does a number the model does not hold.
    const int row = key.isValid() ? model_->row(key.toString()) : -1;
    window_.setSelectedCatalogSet(row < 0 ? std::nullopt : std::optional(model_->rows().at(row)));
  });
  connect(grid_, &SetCardGridView::cardClicked, this, [this](const QVariant& key) {
    const int row = model_->row(key.toString());
    // Unlike the table, a card click whose number is not found leaves the window's set as it was.
    if (row >= 0) window_.setSelectedCatalogSet(model_->rows().at(row));
  });
  connect(&window_, &ContentViewModel::detailSelectionChanged, this, &WishlistListView::showWindowSelection);
  connect(grid_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { popUpMenu(grid_, at, grid_->indexAt(at).data(Catalog::SetNumRole)); });
  connect(table_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { popUpMenu(table_, at, table_->indexAt(at).data(Catalog::SetNumRole)); });
  updatePage();
  showWindowSelection();
}

bool WishlistListView::isShowingEmptyState() const { return pages_->currentWidget() == empty_; }

// Brings the switch, the page and the header in line with the models. It keeps no state, so it may
// be called at any time and from any of the signals.
void WishlistListView::updatePage() {
  const bool grid = window_.listVM()->isGridView();
  gridButton_->setChecked(grid);
  listButton_->setChecked(!grid);
  // Records without a set number still count: such a list shows an empty table, not the empty state.
  // A wishlist that could not be read says so: it is no empty one.
  const std::optional<QString>& failure = model_->loadFailure();
  if (failure) {
    empty_->setContent(QStringLiteral("exclamationmark.triangle.fill"),
                       localized(QStringLiteral("wishlist.readFailed.title")), *failure);
  } else {
    empty_->setContent(QStringLiteral("heart"), localized(QStringLiteral("wishlist.empty.title")),
                       localized(QStringLiteral("wishlist.empty.description")));
  }
  // A failure wins over the count: even with records at hand the message is shown. The header goes
  // as well, so there is no switch between views while neither is on show.
  const bool empty = failure || model_->recordCount() == 0;
  header_->setVisible(!empty);
  // The casts give the branches one common pointer type, which the conditional operator needs.
  pages_->setCurrentWidget(empty ? static_cast<QWidget*>(empty_) : grid ? static_cast<QWidget*>(grid_) : table_);
}

// Once the rows have landed: a set taken off the wishlist (here or in another window) takes the
// selection with it.
void WishlistListView::settleSelection() {
  const auto& selected = window_.selectedCatalogSet();
  // The chosen set is shared by the whole window, so a wishlist that is hidden must not clear a
  // set chosen on another page merely because it is not wished for.
  if (!selected || !isVisible()) return;
  const std::optional<QString> chosen = selected->setNum;
  const QList<RebrickableCatalog::CatalogSetResult>& rows = model_->rows();
  const auto keyAt = [&rows](int row) { return rows.at(row).setNum; };
  if (!selection_.afterRowsLanded(chosen, int(rows.size()), keyAt, false, QString()))
    window_.setSelectedCatalogSet(std::nullopt);
}

// Tells the tracker which set is chosen and whether a row holds it, which settleSelection draws on
// later. Both views get the key, also the one not on show, so switching between them keeps the
// highlight.
void WishlistListView::showWindowSelection() {
  const auto& selected = window_.selectedCatalogSet();
  selection_.shown(selected ? std::optional(selected->setNum) : std::nullopt,
                   selected && model_->row(selected->setNum) >= 0, QString());
  const QVariant key = selected ? QVariant(selected->setNum) : QVariant();
  grid_->setSelectedKey(key);
  table_->setSelectedKey(key);
}

void WishlistListView::popUpMenu(QWidget* view, const QPoint& at, const QVariant& setNum) {
  // A click beside the rows gives an invalid index, whose data is an invalid value, so no menu
  // opens there.
  if (!setNum.isValid()) return;
  QMenu* menu = contextMenuFor(setNum.toString());
  // The menu is a child of this view, so without this each right click would leave one more menu
  // behind until the view itself goes.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  auto* scroll = qobject_cast<QAbstractScrollArea*>(view);
  // A scroll area reports the point of a context menu in the coordinates of its viewport; mapping
  // from the outer widget would shift the menu by the frame and any table header.
  menu->popup((scroll ? scroll->viewport() : view)->mapToGlobal(at));
}

QMenu* WishlistListView::contextMenuFor(const QString& setNum) {
  auto* menu = new QMenu(this);
  menu->addAction(localized(QStringLiteral("wishlist.removeFromWishlist")), this,
                  [this, setNum] { removeItem(setNum); });
  return menu;
}

void WishlistListView::removeItem(const QString& setNum) {
  const auto& selected = window_.selectedCatalogSet();
  // Only the set being removed gives up the selection, and before its record goes; another chosen
  // set stays.
  if (selected && selected->setNum == setNum) window_.setSelectedCatalogSet(std::nullopt);
  if (const auto error = model_->removeItem(setNum))
    showInformation(window(), localized(QStringLiteral("inventory.changeFailed.title")), *error);
}

}  // namespace pellworth
