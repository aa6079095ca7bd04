#include "Views/Shell/ContentView.h"

#include "Localization.h"
#include "Model/AppSettingsKeys.h"
#include "SmartCollections/SmartCollectionCodec.h"
#include "ViewModels/Shell/CommandRouter.h"
#include "ViewModels/Shell/ContentViewModel.h"
#include "ViewModels/Shell/SidebarContentModel.h"
#include "Views/Inventory/InventoryPlaces.h"
#include "Views/Minifigs/MinifigDetailPages.h"
#include "Views/Minifigs/MinifigPlaces.h"
#include "Views/Parts/PartsPlaces.h"
#include "Views/SetDetail/SetDetailPages.h"
#include "Views/Sets/SetListPlaces.h"
#include "Views/Settings/CatalogUpdateStatusBar.h"
#include "Views/Shell/APIUsageFooter.h"
#include "Views/Shell/ContentUnavailableView.h"
#include "Views/Shell/FittedColumns.h"
#include "Views/Shell/ShellViews.h"
#include "Views/Shell/SidebarView.h"
#include "Views/Shell/SmartCollectionCommands.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QSplitter>

#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

namespace pellworth {

namespace {

// Its pages lay out to at least this width, so that three columns fit a small screen. Showing only
// its placeholder it needs no more than the placeholder's texts, and may lend the rest to the list.
class DetailColumn : public QStackedWidget {
 public:
  explicit DetailColumn(QWidget* placeholder) : placeholder_(placeholder) { addWidget(placeholder); }
  bool isEmpty() const { return currentWidget() == placeholder_; }
  // The least width of a page; a page being replaced still counts until it is gone.
  int pageMinimumWidth() const {
    return QStackedWidget::minimumSizeHint().expandedTo({ContentView::kDetailMinimumWidth, 0}).width();
  }
  QSize minimumSizeHint() const override {
    if (isEmpty()) return placeholder_->minimumSizeHint();
    return {pageMinimumWidth(), QStackedWidget::minimumSizeHint().height()};
  }

 private:
  QWidget* placeholder_;
};

DetailColumn* detailColumnOf(QStackedWidget* column) { return static_cast<DetailColumn*>(column); }

}  // namespace

ContentView::ContentView(ContentViewModel* model, CatalogDatabaseService& catalogService, UserDefaults& defaults,
                         QWidget* parent)
    : QWidget(parent), model_(model) {
  model_->setParent(this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  splitter_ = new QSplitter(Qt::Horizontal);
  splitter_->setChildrenCollapsible(false);
  sidebar_ = new SidebarView(model_->sidebarVM(), defaults, new APIUsageFooter(ShellViews::shared().apiUsageProbe));
  sidebar_->setMinimumWidth(200);
  sidebar_->setMaximumWidth(300);
  contentColumn_ = new QStackedWidget;
  contentColumn_->setMinimumWidth(kContentMinimumWidth);
  contentColumn_->setMaximumWidth(kContentWidth);
  placeholder_ = new ContentUnavailableView;
  detailColumn_ = new DetailColumn(placeholder_);
  splitter_->addWidget(sidebar_);
  splitter_->addWidget(contentColumn_);
  splitter_->addWidget(detailColumn_);
  // A window made smaller takes the width from the list and the detail, down to their minimums,
  // and leaves the sidebar's alone.
  splitter_->setStretchFactor(1, 1);
  splitter_->setStretchFactor(2, 1);
  splitter_->setSizes({kSidebarWidth, kContentWidth, 530});
  layout->addWidget(splitter_, 1);
  connect(splitter_, &QSplitter::splitterMoved, this, [this](int, int index) {
    columnsPlacedByUser_ = true;
    // The detail column dragged: the width it has now is its own.
    if (index == 2) lentToList_ = 0;
  });

  statusBar_ = new CatalogUpdateStatusBar(catalogService);
  layout->addWidget(statusBar_);

  // Command-F from any column: the set list focuses its search field.
  auto* find = new QAction(this);
  find->setShortcut(QKeySequence(QStringLiteral("Ctrl+F")));
  find->setShortcutContext(Qt::WindowShortcut);
  connect(find, &QAction::triggered, model_, &ContentViewModel::toggleSearchFocusTrigger);
  addAction(find);

  sidebarContent_ = new SidebarContentModel(model_->sidebarVM(), model_->viewContext(), defaults, this);
  sidebar_->setContent(sidebarContent_->content());
  connect(sidebarContent_, &SidebarContentModel::contentChanged, sidebar_, &SidebarView::setContent);
  smartCommands_ = new SmartCollectionCommands(model_, this, this);
  connect(sidebar_, &SidebarView::newSmartCollectionRequested, smartCommands_, &SmartCollectionCommands::newCollection);
  connect(sidebar_, &SidebarView::editSmartCollectionRequested, smartCommands_, &SmartCollectionCommands::edit);
  connect(sidebar_, &SidebarView::duplicateSmartCollectionRequested, smartCommands_,
          &SmartCollectionCommands::duplicate);
  connect(sidebar_, &SidebarView::exportSmartCollectionRequested, smartCommands_, &SmartCollectionCommands::exportOne);
  connect(sidebar_, &SidebarView::deleteSmartCollectionRequested, smartCommands_,
          &SmartCollectionCommands::confirmDelete);
  connect(sidebar_, &SidebarView::smartCollectionsMoved, smartCommands_, &SmartCollectionCommands::move);
  setAcceptDrops(true);

  connect(model_, &ContentViewModel::selectionApplied, this, [this] {
    showContentPlace();
    showDetail();
  });
  connect(model_, &ContentViewModel::detailSelectionChanged, this, &ContentView::showDetail);
  showContentPlace();
  showDetail();
}

void ContentView::showContentPlace() {
  contentPlace_ = contentPlaceFor(model_->sidebarVM()->selectedItem(), model_->currentSmartCollectionDomainID());
  QWidget* widget = contentWidgets_.value(contentPlace_);
  if (widget == nullptr) {
    const auto factory = ShellViews::shared().contentPlaces.value(contentPlace_);
    widget = factory ? factory(*this) : nullptr;
    if (widget == nullptr) widget = makeSetListPlace(contentPlace_, *this);
    if (widget == nullptr) widget = makeInventoryPlace(contentPlace_, *this);
    if (widget == nullptr) widget = makePartsPlace(contentPlace_, *this);
    if (widget == nullptr) widget = makeMinifigPlace(contentPlace_, *this);
    if (widget == nullptr) {
      auto* unavailable = new ContentUnavailableView;
      unavailable->setContent({}, {}, localized(QStringLiteral("shell.placeholder.unavailable")));
      widget = unavailable;
    }
    contentWidgets_.insert(contentPlace_, widget);
    contentColumn_->addWidget(widget);
  }
  contentColumn_->setCurrentWidget(widget);
  // The set list moves between its places' pages: every table of the column is followed.
  for (FittedColumns* columns : contentColumn_->findChildren<FittedColumns*>())
    connect(columns, &FittedColumns::neededWidthChanged, this, &ContentView::fitContentColumn, Qt::UniqueConnection);
  fitContentColumn();
}

// The width the table the list shows needs, with the list's own room around it; 0 without a table.
int ContentView::tableNeed() const {
  QWidget* place = contentColumn_->currentWidget();
  int need = 0;
  for (const FittedColumns* columns : contentColumn_->findChildren<FittedColumns*>()) {
    const QTableView* table = columns->table();
    if (place == nullptr || !place->isAncestorOf(table) || !table->isVisibleTo(place) || columns->neededWidth() == 0)
      continue;
    need = std::max(need, columns->neededWidth() + place->width() - table->width());
  }
  return need;
}

// The list column is no wider than the table it shows needs (within its own limits), so that the
// detail column takes the room a table of few or short columns leaves; a list without a table may
// take the column's whole width. Where the list is narrower than that, it takes the room back from
// the detail column's above its least width, unless the user has placed the columns.
void ContentView::fitContentColumn() {
  const int need = tableNeed();
  const int widest = need > 0 ? std::clamp(need, kContentMinimumWidth, kContentWidth) : kContentWidth;
  if (widest != contentColumn_->maximumWidth()) contentColumn_->setMaximumWidth(widest);
  placeColumns(!columnsPlacedByUser_);
}

// While the detail column shows no page, a table the list cannot show whole borrows the room the
// placeholder does not need; the column gets it back as soon as a page shows, and the stored layout
// never holds it. `fitList`: the list also takes the room its table needs above the detail column's
// least width, measured against the list's own width, not its last limit: a layout kept from the
// last session or left by a grid may hold the list narrower than a table that needs less than that.
void ContentView::placeColumns(bool fitList) {
  const DetailColumn* detail = detailColumnOf(detailColumn_);
  const int need = tableNeed();
  const int widest = contentColumn_->maximumWidth();
  const QList<int> shown = splitter_->sizes();
  QList<int> sizes = ownColumnWidths();
  lentToList_ = 0;
  // A page never shows narrower than its least width, whatever was lent or dragged while none showed.
  const int least = detail->pageMinimumWidth();
  if (const int missing = std::min(least - sizes[2], sizes[1] - kContentMinimumWidth); missing > 0) {
    sizes[1] -= missing;
    sizes[2] += missing;
  }
  if (const int taken = std::min(widest - sizes[1], sizes[2] - least); fitList && taken > 0) {
    sizes[1] += taken;
    sizes[2] -= taken;
  }
  if (need > 0 && detail->isEmpty()) {
    lentToList_ = std::max(std::min(widest - sizes[1], sizes[2] - detail->minimumSizeHint().width()), 0);
    sizes[1] += lentToList_;
    sizes[2] -= lentToList_;
  }
  if (sizes != shown) splitter_->setSizes(sizes);
}

int ContentView::detailPageMinimumWidth() const { return detailColumnOf(detailColumn_)->pageMinimumWidth(); }

QList<int> ContentView::ownColumnWidths() const {
  QList<int> sizes = splitter_->sizes();
  const int back = std::clamp(std::min(lentToList_, sizes[1] - kContentMinimumWidth), 0, lentToList_);
  sizes[1] -= back;
  sizes[2] += back;
  return sizes;
}

void ContentView::showDetail() {
  const auto& selection = model_->sidebarVM()->selectedItem();
  const DetailPlace place = detailPlaceFor(selection, model_->detailSelections());
  const QString identity = model_->detailIdentity(place);
  if (place == detailPlace_ && identity == detailIdentity_ &&
      (detailPage_ || place == DetailPlace::placeholder || place == DetailPlace::trashPlaceholder)) {
    if (place == DetailPlace::placeholder) {
      const DetailPlaceholder text = detailPlaceholderFor(selection);
      placeholder_->setContent(text.iconName, localized(text.titleKey), localized(text.descriptionKey));
    }
    return;
  }
  detailPlace_ = place;
  detailIdentity_ = identity;
  if (detailPage_) detailPage_->deleteLater();
  detailPage_ = nullptr;
  const auto factory = ShellViews::shared().detailPages.value(place);
  if (place != DetailPlace::placeholder && place != DetailPlace::trashPlaceholder) {
    if (factory) detailPage_ = factory(*this);
    if (!detailPage_) detailPage_ = makeInventoryDetailPage(place, *this);
    if (!detailPage_) detailPage_ = makeSetDetailPage(place, *this);
    if (!detailPage_) detailPage_ = makePartsDetailPage(place, *this);
    if (!detailPage_) detailPage_ = makeMinifigDetailPage(place, *this);
  }
  if (detailPage_) {
    detailColumn_->addWidget(detailPage_);
    detailColumn_->setCurrentWidget(detailPage_);
  } else {
    const DetailPlaceholder text = detailPlaceholderFor(selection);
    placeholder_->setContent(text.iconName, localized(text.titleKey), localized(text.descriptionKey));
    detailColumn_->setCurrentWidget(placeholder_);
  }
  // Its least width follows what it shows: the list borrows or gives back the placeholder's room.
  detailColumn_->updateGeometry();
  placeColumns(false);
}

void ContentView::publishFocusedValues(CommandRouter& router, QObject* scene) {
  const ShellViews& views = ShellViews::shared();
  if (views.exportInventory)
    router.publish(scene, FocusedValueKey::kExportInventory, [this] { ShellViews::shared().exportInventory(*this); });
  if (views.importInventory) {
    router.publish(scene, FocusedValueKey::kImportInventory,
                   [this] { ShellViews::shared().importInventory(*this, QString()); });
  }
  if (!model_->viewContext()) return;
  router.publish(scene, FocusedValueKey::kImportSmartCollection, [this] { smartCommands_->chooseImport(); });
  router.publish(scene, FocusedValueKey::kExportSmartCollection, [this] { smartCommands_->exportAll(); });
}

void ContentView::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void ContentView::dropEvent(QDropEvent* event) {
  QStringList paths;
  for (const QUrl& url : event->mimeData()->urls()) {
    if (url.isLocalFile()) paths.append(url.toLocalFile());
  }
  event->acceptProposedAction();
  handleDroppedFiles(paths);
}

void ContentView::handleDroppedFiles(const QStringList& paths) {
  for (const QString& path : paths) {
    if (path.endsWith(QLatin1String(SmartCollectionCodec::kFileExtension), Qt::CaseInsensitive)) {
      smartCommands_->importFile(path);
    } else if (path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive) && ShellViews::shared().importInventory) {
      ShellViews::shared().importInventory(*this, path);
    }
  }
}

void ContentView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (shownOnce_) return;
  shownOnce_ = true;
  restoreLayout();
  model_->restoreSelection();
}

void ContentView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The window's change went to the list and the detail column as they stood; what the list may
  // borrow is measured again from the columns' own widths.
  if (lentToList_ > 0 || detailColumnOf(detailColumn_)->isEmpty()) placeColumns(false);
}

// The columns' own widths: never what the list borrowed from an empty detail column.
void ContentView::storeLayout() {
  QByteArray state = splitter_->saveState();
  if (lentToList_ > 0) {
    QSplitter own(splitter_->orientation());
    for (int column = 0; column < splitter_->count(); ++column) own.addWidget(new QWidget);
    own.setChildrenCollapsible(splitter_->childrenCollapsible());
    own.setSizes(ownColumnWidths());
    state = own.saveState();
  }
  model_->scene().set(AppSettingsKeys::kSceneWindowColumns, state);
  model_->scene().set(AppSettingsKeys::kSceneWindowColumnsPlacedByUser, columnsPlacedByUser_);
}

// Widths given before the window has its size are scaled to the size the splitter has then, and
// the detail column takes whatever the window grows by: the widths are set once it is shown.
void ContentView::restoreLayout() {
  if (const QByteArray state = model_->scene().get<QByteArray>(AppSettingsKeys::kSceneWindowColumns, {});
      !state.isEmpty()) {
    splitter_->restoreState(state);
    columnsPlacedByUser_ = model_->scene().get<bool>(AppSettingsKeys::kSceneWindowColumnsPlacedByUser, false);
  } else {
    const int columns = splitter_->width() - 2 * splitter_->handleWidth();
    splitter_->setSizes(openingColumnWidths(columns, detailColumnOf(detailColumn_)->pageMinimumWidth()));
  }
  lentToList_ = 0;
  placeColumns(false);
}

QList<int> ContentView::openingColumnWidths(int columns, int detailMinimum) {
  const int content = std::clamp(columns - kSidebarWidth - detailMinimum, kContentMinimumWidth, kContentWidth);
  return {kSidebarWidth, content, std::max(columns - kSidebarWidth - content, 0)};
}

}  // namespace pellworth
