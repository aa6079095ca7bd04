/*
 * Presents the sets of the current sidebar selection, either catalog sets or owned copies, as a
 * grid, a table or an explanatory empty page. The window's selection enters through
 * followWindowSelection, which sets the mode that the other methods branch on. Changes in the list
 * view model and the two row models lead to updatePage, which picks the page, and then to the
 * selection methods, which reconcile the window's chosen set with the new rows. User clicks go to
 * the window first and come back as highlights through showSelectedKeys. While another place is
 * active, reloads and selection repairs are held back.
 */
#include "Views/Sets/SetListView.h"

#include "AppSymbol.h"
#include "BrickImage.h"
#include "Concurrency/ServiceThreads.h"
#include "Files/AtomicFileWrite.h"
#include "Localization.h"
#include "PlatformAdjustments.h"
#include "RebrickableCDN.h"
#include "Services/CatalogSyncService.h"
#include "ViewModels/Sets/CatalogSetListModel.h"
#include "ViewModels/Sets/CollectionSetListModel.h"
#include "ViewModels/Sets/SetListViewModel.h"
#include "ViewModels/Sets/SmartCollectionSetListExport.h"
#include "ViewModels/Shell/ContentViewModel.h"
#include "ViewModels/Shell/ShellStore.h"
#include "Views/Sets/SetCardGridView.h"
#include "Views/Sets/SetListSelection.h"
#include "Views/Sets/SetTableView.h"
#include "Views/Shell/ContentUnavailableView.h"
#include "Views/Shell/FilePanels.h"
#include "Views/Shell/FittedColumns.h"
#include "Views/Shell/ListedSelection.h"
#include "Views/Shell/ShellAlerts.h"
#include "Views/Shell/ShellViews.h"

#include <QButtonGroup>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace pellworth {

namespace {

using Kind = SidebarItem::Kind;

// Equal stretches above and below keep the content in the vertical middle of the page.
QWidget* centred(QWidget* content) {
  auto* holder = new QWidget;
  auto* layout = new QVBoxLayout(holder);
  layout->addStretch(1);
  layout->addWidget(content, 0, Qt::AlignHCenter);
  layout->addStretch(1);
  return holder;
}

}  // namespace

// The text is shown only when the symbol has no icon, but tooltip and accessible name are set in
// both cases, so an icon-only button still has a name.
QToolButton* viewSwitchButton(const QString& symbol, const QString& textKey) {
  auto* button = new QToolButton;
  button->setCheckable(true);
  button->setAutoRaise(true);
  button->setToolTip(localized(textKey));
  button->setAccessibleName(localized(textKey));
  const QIcon icon = iconImage(symbol);
  if (icon.isNull()) {
    button->setText(localized(textKey));
  } else {
    button->setIcon(icon);
  }
  return button;
}

// The exclusive group keeps exactly one of the two buttons checked after a click. It is owned by
// `owner`, while the buttons become children of the box through its layout, so the caller has to
// place the box in a widget.
ViewSwitch makeViewSwitch(const QString& pickerKey, QObject* owner) {
  ViewSwitch parts;
  parts.grid = viewSwitchButton(QStringLiteral("square.grid.2x2"), QStringLiteral("setList.viewPicker.grid"));
  parts.list = viewSwitchButton(QStringLiteral("list.bullet"), QStringLiteral("setList.viewPicker.list"));
  auto* group = new QButtonGroup(owner);
  group->addButton(parts.grid);
  group->addButton(parts.list);
  group->setExclusive(true);
  parts.box = new QWidget;
  parts.box->setAccessibleName(localized(pickerKey));
  auto* layout = new QHBoxLayout(parts.box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(parts.grid);
  layout->addWidget(parts.list);
  return parts;
}

bool SetListView::servesPlace(ContentPlace place) {
  return place == ContentPlace::setList || place == ContentPlace::favoritesSetList ||
         place == ContentPlace::smartSetList || place == ContentPlace::smartPartsSetList;
}

SetListView::SetListView(ContentViewModel& window, QWidget* parent, ImageCacheService* images)
    : QWidget(parent), window_(window), list_(*window.listVM()), images_(images) {
  // Without a store context there is no collection model, and collection_ stays null. Code that
  // serves owned copies has to check for that or run only where the model exists.
  if (ManagedObjectContext* context = window_.viewContext()) {
    collection_ = new CollectionSetListModel(list_, *context, this);
    collection_->setPriceNote(
        [](const QString& setNumber) { return CatalogSyncService::shared().refreshSkipNote(setNumber); });
  }
  catalog_ = new CatalogSetListModel(list_, this);
  // Restarting a single-shot timer begins its interval anew, so a burst of typing ends in one
  // catalog reload instead of one per letter.
  catalogSearchDelay_.setSingleShot(true);
  catalogSearchDelay_.setInterval(kCatalogSearchDelayMs);
  connect(&catalogSearchDelay_, &QTimer::timeout, this, &SetListView::runCatalogReload);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* header = new QWidget;
  buildHeader(header);
  layout->addWidget(header);
  pages_ = new QStackedWidget;
  buildPages();
  layout->addWidget(pages_, 1);

  // Connections come after the widgets and models they refer to, and followWindowSelection comes
  // last because it fills the header and chooses a page at once.
  connectListModel();
  connectSelections();
  followWindowSelection();
}

SetListView::~SetListView() = default;

// ---- building ----

void SetListView::buildHeader(QWidget* header) {
  auto* layout = new QVBoxLayout(header);
  layout->setContentsMargins(12, 10, 12, 8);
  layout->setSpacing(6);

  auto* titleRow = new QHBoxLayout;
  auto* titles = new QVBoxLayout;
  titles->setSpacing(0);
  title_ = new QLabel;
  title_->setFont(textStyleFont(TextStyle::title2, true));
  // Titles can come from names the user typed; plain text keeps any markup in them from being
  // interpreted.
  title_->setTextFormat(Qt::PlainText);
  subtitle_ = new QLabel;
  subtitle_->setTextFormat(Qt::PlainText);
  QPalette palette = subtitle_->palette();
  palette.setColor(QPalette::WindowText, secondaryForeground());
  subtitle_->setPalette(palette);
  moreThanNote_ = new QLabel;
  moreThanNote_->setTextFormat(Qt::PlainText);
  moreThanNote_->setPalette(palette);
  // The note starts without text. A minimum of one line makes the room kept for it while hidden
  // match what it takes when shown.
  moreThanNote_->setMinimumHeight(moreThanNote_->fontMetrics().height());
  moreThanNote_->hide();
  titles->addWidget(title_);
  titles->addWidget(subtitle_);
  titles->addWidget(moreThanNote_);
  titleRow->addLayout(titles, 1);
  partThumbnail_ = new BrickImage(std::nullopt, BrickImage::DisplaySize::thumbnail(), {},
                                  BackgroundRemovalStrategy::vision, nullptr, images_);
  titleRow->addWidget(partThumbnail_, 0, Qt::AlignVCenter);
  layout->addLayout(titleRow);

  auto* toolbar = new QHBoxLayout;
  searchField_ = new QLineEdit;
  searchField_->setClearButtonEnabled(true);
  toolbar->addWidget(searchField_, 1);
  exportButton_ = new QPushButton(localized(QStringLiteral("smartCollection.export")));
  if (const QIcon icon = iconImage(QStringLiteral("square.and.arrow.up")); !icon.isNull()) exportButton_->setIcon(icon);
  toolbar->addWidget(exportButton_);
  const ViewSwitch viewSwitch = makeViewSwitch(QStringLiteral("setList.viewPicker"), this);
  gridButton_ = viewSwitch.grid;
  listButton_ = viewSwitch.list;
  toolbar->addWidget(viewSwitch.box);
  layout->addLayout(toolbar);

  // textEdited fires for the user's typing but not for setText, so writing the model's text back
  // into the field does not start another search.
  connect(searchField_, &QLineEdit::textEdited, this, &SetListView::searchFor);
  connect(gridButton_, &QToolButton::clicked, &list_, [this] { list_.setGridView(true); });
  connect(listButton_, &QToolButton::clicked, &list_, [this] { list_.setGridView(false); });
  connect(exportButton_, &QPushButton::clicked, this, &SetListView::exportSmartCollectionCSV);
}

void SetListView::buildPages() {
  auto* progress = new QProgressBar;
  // An empty range turns the bar into a busy indicator, as the length of a load is not known.
  progress->setRange(0, 0);
  progress->setTextVisible(false);
  progress->setMaximumWidth(160);
  // Pages have to be added in the order of the Page values, because updatePage casts a Page to the
  // stack's index. The collection pages come last, so leaving them out does not shift the others.
  pages_->addWidget(centred(progress));  // Page::loading

  catalogGrid_ = new SetCardGridView(CatalogSetListModel::SetNumRole, catalogCard, nullptr, images_);
  catalogGrid_->setModel(catalog_);
  pages_->addWidget(catalogGrid_);
  catalogTable_ = new CatalogTableContent(catalog_, nullptr, images_);
  pages_->addWidget(catalogTable_);

  auto* smartPage = new QWidget;
  auto* smartLayout = new QVBoxLayout(smartPage);
  smartEmpty_ = new ContentUnavailableView;
  editButton_ = new QPushButton(localized(QStringLiteral("smartCollection.noResults.edit")));
  clearSearchButton_ = new QPushButton(localized(QStringLiteral("setList.noMatches.clearSearch")));
  smartLayout->addWidget(smartEmpty_, 1);
  smartLayout->addWidget(editButton_, 0, Qt::AlignHCenter);
  smartLayout->addWidget(clearSearchButton_, 0, Qt::AlignHCenter);
  smartLayout->addStretch(1);
  connect(editButton_, &QPushButton::clicked, this, &SetListView::editSmartCollection);
  connect(clearSearchButton_, &QPushButton::clicked, this, [this] { searchFor({}); });
  pages_->addWidget(smartPage);

  catalogEmpty_ = new ContentUnavailableView;
  pages_->addWidget(catalogEmpty_);
  collectionEmpty_ = new ContentUnavailableView;
  pages_->addWidget(collectionEmpty_);

  // The two collection views exist only together with their model; uses of them elsewhere are
  // guarded by the same test.
  if (collection_) {
    collectionGrid_ = new SetCardGridView(CollectionSetListModel::ObjectIDRole, collectionCard, nullptr, images_);
    collectionGrid_->setModel(collection_);
    pages_->addWidget(collectionGrid_);
    collectionTable_ = new SetTableView(collection_, nullptr, images_);
    pages_->addWidget(collectionTable_);
  }
}

// ---- following the list model ----

void SetListView::connectListModel() {
  connect(&list_, &SetListViewModel::searchTextChanged, this, &SetListView::searchTextChanged);
  connect(&list_, &SetListViewModel::searchFocusTriggerChanged, this, [this] {
    if (active_) searchField_->setFocus(Qt::ShortcutFocusReason);
  });
  connect(&list_, &SetListViewModel::isGridViewChanged, this, &SetListView::updatePage);
  connect(&list_, &SetListViewModel::isLoadingCatalogChanged, this, [this] {
    updatePage();
    settleCatalogSelection();
  });
  connect(&list_, &SetListViewModel::catalogResultsChanged, this, &SetListView::updatePage);
  // A reset discards the table's selection with its rows, so the highlight is applied again once
  // the page and the chosen set are settled.
  connect(catalog_, &QAbstractItemModel::modelReset, this, [this] {
    updatePage();
    settleCatalogSelection();
    showSelectedKeys();
  });
  if (collection_)
    connect(collection_, &CollectionSetListModel::displayedSetsChanged, this, [this] {
      // A copy that left the list is dropped before the highlight is renewed. The search match
      // comes last, since it may select a new copy from the rows that just landed.
      updatePage();
      dropSelectionThatLeft();
      showSelectedKeys();
      selectSearchMatch();
    });
}

void SetListView::connectSelections() {
  connect(&window_, &ContentViewModel::detailSelectionChanged, this, &SetListView::showSelectedKeys);
  if (collection_) {
    // An invalid key means the table's selection was cleared, which clears the window's chosen
    // copy too.
    const auto selectCopy = [this](const QVariant& key) {
      window_.setSelectedBrickSet(key.isValid() ? std::optional<ObjectID>(key.value<ObjectID>()) : std::nullopt);
    };
    connect(collectionTable_, &SetListTable::selectedKeyChanged, this, selectCopy);
    connect(collectionGrid_, &SetCardGridView::cardClicked, this, selectCopy);
  }
  connect(catalogTable_, &SetListTable::selectedKeyChanged, this, [this](const QVariant& key) {
    selectCatalogSetNum(key.isValid() ? std::optional<QString>(key.toString()) : std::nullopt);
  });
  connect(catalogGrid_, &SetCardGridView::cardClicked, this, [this](const QVariant& key) {
    const int row = catalog_->row(key.toString());
    // A click whose row has meanwhile gone is ignored, unlike a cleared table selection, which
    // deselects the catalog set.
    if (row < 0) return;
    window_.setSelectedCatalogSet(catalog_->rows().at(row));
    window_.setSelectedBrickSet(std::nullopt);
  });
}

// The shell announces each applied selection; this view follows it while its place is shown.
void SetListView::followWindowSelection() {
  // For a place this view does not serve, only active_ changes; the last item and its rows stay as
  // they were until a served place is selected.
  const auto follow = [this] {
    active_ =
        servesPlace(contentPlaceFor(window_.sidebarVM()->selectedItem(), window_.currentSmartCollectionDomainID()));
    if (active_) setSidebarItem(window_.sidebarVM()->selectedItem());
  };
  connect(&window_, &ContentViewModel::selectionApplied, this, follow);
  follow();
}

// The mode is worked out first because the header, the page and the highlights below all read
// cachedIsCatalog_. The identity and the search text are brought up to date before the page is
// shown.
void SetListView::setSidebarItem(const std::optional<SidebarItem>& item) {
  sidebarItem_ = item;
  cachedIsCatalog_ = SetListSelection::isCatalogSelection(item, window_.viewContext());
  catalog_->setSmartCollection(item && item->is(Kind::smartCollection));
  // Catalog lists keep a fetch of the whole collection too: it marks the sets the user owns.
  if (collection_ && collection_->sidebarItem() != item) collection_->setSidebarItem(item);
  catalogTable_->setIdentity(SetListSelection::catalogTableIdentity(item));
  // Writing an equal text would still move the cursor to the end, so the field is touched only
  // when it differs.
  if (searchField_->text() != list_.searchText()) searchField_->setText(list_.searchText());
  updateHeader();
  updatePage();
  showSelectedKeys();
}

// Outside a smart collection the looked-up collection is null, which yields an empty subtitle and
// no part number, so both the subtitle and the thumbnail hide.
void SetListView::updateHeader() {
  title_->setText(sidebarItem_ ? sidebarItem_->title() : localized(QStringLiteral("setList.allSets.title")));
  const ObjectPtr collection = SetListSelection::currentSmartCollection(sidebarItem_, window_.viewContext());
  const CatalogSource& catalog = window_.catalogSource();
  const QString subtitle = SetListSelection::smartCollectionSubtitle(collection, catalog ? catalog() : nullptr);
  subtitle_->setText(subtitle);
  subtitle_->setVisible(!subtitle.isEmpty());
  const std::optional<QString> part = SetListSelection::containsPartNumber(collection);
  partThumbnail_->setURLString(part ? std::optional<QString>(RebrickableCDN::partImageURL(*part, 0)) : std::nullopt);
  partThumbnail_->setToolTip(part.value_or(QString()));
  partThumbnail_->setVisible(part.has_value());
  searchField_->setPlaceholderText(
      localized(cachedIsCatalog_ ? QStringLiteral("catalog.search.prompt") : QStringLiteral("setList.filter.prompt")));
}

// Chooses the one page that fits the current mode, load state and rows, and refreshes the controls
// that depend on them. Loading is tested before emptiness, so a list still on its way is not
// reported as having no results. It can run at any time, as it derives everything from current
// state.
void SetListView::updatePage() {
  const bool grid = list_.isGridView();
  gridButton_->setChecked(grid);
  listButton_->setChecked(!grid);
  const bool smart = sidebarItem_ && sidebarItem_->is(Kind::smartCollection);
  // Export is offered for a smart collection over the catalog, and only while there are rows to
  // write.
  exportButton_->setVisible(smart && cachedIsCatalog_ && !catalog_->rows().isEmpty());

  Page page;
  if (cachedIsCatalog_) {
    if (list_.isLoadingCatalog()) {
      page = Page::loading;
    } else if (!catalog_->rows().isEmpty()) {
      page = grid ? Page::catalogGrid : Page::catalogTable;
    } else if (const ObjectPtr collection =
                   SetListSelection::currentSmartCollection(sidebarItem_, window_.viewContext())) {
      page = Page::smartCollectionEmpty;
      // Tells apart why no row is shown. A failure or zero results is put down to the load or the
      // rules; 40 results with no displayed rows means that the search text hides them.
      if (list_.catalogLoadFailure() || list_.catalogResults().isEmpty()) {
        showRulesMatchNothing(*collection, list_.catalogLoadFailure());
      } else {
        showSearchHidesRows();
      }
    } else {
      page = Page::catalogEmpty;
      catalogEmpty_->setContent(
          QStringLiteral("magnifyingglass"), localized(QStringLiteral("catalog.noResults.title")),
          localizedFormat(QStringLiteral("catalog.noResults.description.%@"), {list_.searchText()}));
    }
  } else if (collection_ && !collection_->hasLoaded()) {
    // Until the first fetch has finished, a count of zero says nothing about the collection.
    page = Page::loading;
  } else if (!collection_ || collection_->fetchedCount() == 0) {
    // The reasons are tried from the most specific: a failed read, a smart collection, a search
    // without match, and last a collection without sets.
    page = Page::collectionEmpty;
    const ObjectPtr smart = SetListSelection::currentSmartCollection(sidebarItem_, window_.viewContext());
    if (collection_ && collection_->loadFailure()) {
      collectionEmpty_->setCollectionReadFailure(*collection_->loadFailure());
    } else if (smart) {
      // The rules, or a search left in the field, match none of the sets: the collection itself
      // need not be empty.
      page = Page::smartCollectionEmpty;
      // A search of blanks counts as none here, so the rules are named as the reason.
      if (list_.searchText().trimmed().isEmpty()) {
        showRulesMatchNothing(*smart, std::nullopt);
      } else {
        showSearchHidesRows();
      }
    } else if (!list_.searchText().trimmed().isEmpty()) {
      collectionEmpty_->setContent(
          QStringLiteral("magnifyingglass"), localized(QStringLiteral("setList.noMatches.title")),
          localizedFormat(QStringLiteral("setList.noMatches.description.%@"), {list_.searchText()}));
    } else {
      collectionEmpty_->setContent(iconName(SectionIcon::collectionSets),
                                   localized(QStringLiteral("setList.noSets.title")),
                                   localized(QStringLiteral("setList.noSets.description")));
    }
  } else {
    page = grid ? Page::collectionGrid : Page::collectionTable;
  }
  page_ = page;
  pages_->setCurrentIndex(int(page));
  // A list cut at its limit says so: what it shows is not all there is.
  const std::optional<int>& moreThan = list_.catalogMoreThan();
  // The limit note applies to plain catalog lists; a smart collection neither shows it nor keeps
  // room for it.
  const bool canBeCut = cachedIsCatalog_ && !smart;
  const bool cut = canBeCut && moreThan && !list_.isLoadingCatalog();
  if (cut) moreThanNote_->setText(localizedFormat(QStringLiteral("catalog.search.moreThan %lld"), {*moreThan}));
  // Where a list can be cut the line keeps its room while hidden, so that the search field under it
  // stays where the user clicks as the line comes and goes.
  if (QSizePolicy policy = moreThanNote_->sizePolicy(); policy.retainSizeWhenHidden() != canBeCut) {
    policy.setRetainSizeWhenHidden(canBeCut);
    moreThanNote_->setSizePolicy(policy);
  }
  moreThanNote_->setVisible(cut);
}

// A smart collection whose rules match nothing offers to edit them.
void SetListView::showRulesMatchNothing(const ManagedObject& collection, const std::optional<QString>& failure) {
  const QString name = ShellStore::text(collection, QStringLiteral("name")).value_or(QString());
  smartEmpty_->setContentOrFailure(failure, QStringLiteral("folder.badge.questionmark"),
                                   localizedFormat(QStringLiteral("smartCollection.noResults %@"), {name}), {});
  // The editor is a hook that may not be installed, and without it the button would do nothing.
  editButton_->setVisible(bool(ShellViews::shared().smartCollectionEditor));
  clearSearchButton_->hide();
}

// The search text hides the rows the rules match: the page names it and offers to clear it.
void SetListView::showSearchHidesRows() {
  smartEmpty_->setContent(QStringLiteral("magnifyingglass"), localized(QStringLiteral("setList.noMatches.title")),
                          localizedFormat(QStringLiteral("setList.noMatches.description.%@"), {list_.searchText()}));
  editButton_->hide();
  clearSearchButton_->show();
}

// ---- search ----

// Handled once the event loop turns, so that a selection being applied (which clears the text
// first, while this view may still serve another place) has set this view's mode by then.
// Every search the user asks for, typed or cleared, comes here: a page shown from elsewhere goes
// with the query that hid it.
void SetListView::searchFor(const QString& text) {
  // The view model's change signal leads to searchTextChanged, which does the reloading; this
  // method only records the text and tells the window which kind of list the query concerns.
  list_.setSearchText(text);
  window_.userQueryChanged(cachedIsCatalog_ ? ContentViewModel::ListedKind::catalogSet
                                            : ContentViewModel::ListedKind::ownedCopy);
}

void SetListView::searchTextChanged() {
  if (searchField_->text() != list_.searchText()) searchField_->setText(list_.searchText());
  // The list and the detail column beside it stay put while the results change under the user.
  for (FittedColumns* columns : findChildren<FittedColumns*>()) columns->setWidthsHeld(!list_.searchText().isEmpty());
  postToMainThread(this, [this] {
    if (!active_) return;
    if (cachedIsCatalog_) {
      // The page is refreshed at once as well, since an empty page quotes the search text and the
      // reload may wait for the timer.
      reloadCatalogForSearch();
      updatePage();
      return;
    }
    // The rows for the new text land later: the one match is selected then.
    awaitsSearchMatch_ = collection_ != nullptr;
    // If no load is running the match is chosen right away; otherwise awaitsSearchMatch_ stays set
    // and the next displayedSetsChanged tries again.
    selectSearchMatch();
  });
}

void SetListView::selectSearchMatch() {
  // The flag is set only when a collection model exists, so testing it first also covers the null
  // case. It is cleared before selecting, so that one search selects at most once.
  if (!awaitsSearchMatch_ || collection_->isLoading()) return;
  awaitsSearchMatch_ = false;
  if (const std::optional<ObjectID> match = collection_->singleSearchMatch()) window_.setSelectedBrickSet(match);
}

void SetListView::reloadCatalogForSearch() {
  // A waiting reload is cancelled first, even where none follows, so an older request cannot fire
  // for a list it was not meant for.
  catalogSearchDelay_.stop();
  if (!cachedIsCatalog_ || (sidebarItem_ && sidebarItem_->is(Kind::smartCollection))) return;
  // Clearing the text reloads immediately: there is no further typing to wait for.
  if (list_.searchText().isEmpty()) {
    runCatalogReload();
  } else {
    catalogSearchDelay_.start();
  }
}

void SetListView::runCatalogReload() {
  // The timer may fire after the user has moved to another list, so the mode is checked again
  // here.
  if (!active_ || !cachedIsCatalog_) return;
  if (sidebarItem_ && sidebarItem_->is(Kind::catalogRecentlyAdded)) {
    list_.loadNewlyAddedSets();
  } else {
    list_.loadCatalogSets();
  }
}

void SetListView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A list shown again reloads for its search text, unless the window's selection already did.
  if (!event->spontaneous() && active_ && cachedIsCatalog_ && !list_.isLoadingCatalog()) reloadCatalogForSearch();
}

// ---- selections ----

// Once the rows stand for the list as it is: while a load runs, the rows may be emptied or stale.
void SetListView::settleCatalogSelection() {
  // Both the end of a load and a model reset lead here, so whichever comes last finds the rows
  // ready.
  if (!active_ || !cachedIsCatalog_ || list_.isLoadingCatalog()) return;
  const QList<RebrickableCatalog::CatalogSetResult>& rows = catalog_->rows();
  const auto& selected = window_.selectedCatalogSet();
  const std::optional<QString> chosen = selected ? std::optional(selected->setNum) : std::nullopt;
  const std::optional<QString> settled = catalogSelection_.afterRowsLanded(
      chosen, int(rows.size()), [&](int row) { return rows.at(row).setNum; }, !list_.searchText().isEmpty(),
      list_.searchText());
  // An unchanged choice returns here, so landing rows do not set the same catalog set on the
  // window again.
  if (settled == chosen) return;
  window_.setSelectedCatalogSet(settled ? std::optional(rows.at(catalog_->row(*settled))) : std::nullopt);
  if (settled) window_.setSelectedBrickSet(std::nullopt);
}

// A missing number or one without a row clears the catalog set. The chosen copy is cleared either
// way, since the detail shows one or the other.
void SetListView::selectCatalogSetNum(const std::optional<QString>& setNum) {
  const int row = setNum ? catalog_->row(*setNum) : -1;
  window_.setSelectedCatalogSet(row >= 0 ? std::optional(catalog_->rows().at(row)) : std::nullopt);
  window_.setSelectedBrickSet(std::nullopt);
}

// Carries the window's choice into the grids and tables and tells the selection trackers whether
// it is currently listed. The setters used here do not announce a change, so this does not loop
// back into the window.
void SetListView::showSelectedKeys() {
  const std::optional<ObjectID>& copy = window_.selectedBrickSet();
  if (collection_) {
    const CollectionSetRow* row = collection_->setRow(copy ? rowShowing(*copy) : -1);
    copySelection_.shown(copy, row != nullptr, list_.searchText());
    // Remembered only when the row is the copy's own, not when another copy of the same set stands
    // in for it.
    if (row && row->id == *copy) listedCopy_ = {*copy, row->setNumber};
    // The key is that of the row found. If copy A is chosen but the set's row now carries copy B,
    // the row of B is highlighted while the window keeps A.
    const QVariant copyKey = row ? QVariant::fromValue(row->id) : QVariant();
    collectionTable_->setSelectedKey(copyKey);
    collectionGrid_->setSelectedKey(copyKey);
  }
  // Both show the window's catalog set: a page dismissed elsewhere (its set taken off the
  // wishlist) leaves no row highlighted, so a click on that row shows its page again.
  const auto& set = window_.selectedCatalogSet();
  // The catalog tracker hears of the choice only while catalog sets are listed, and a set counts
  // as listed only once no load is running.
  if (cachedIsCatalog_)
    catalogSelection_.shown(set ? std::optional(set->setNum) : std::nullopt,
                            set && !list_.isLoadingCatalog() && catalog_->row(set->setNum) >= 0, list_.searchText());
  const QVariant setKey = set ? QVariant(set->setNum) : QVariant();
  catalogTable_->setSelectedKey(setKey);
  catalogGrid_->setSelectedKey(setKey);
}

// Finds the row that stands for a copy: its own, or else the row of the same set as remembered
// from when the copy was last listed. Gives -1 when neither exists.
int SetListView::rowShowing(const ObjectID& copy) const {
  const int own = collection_->row(copy);
  if (own >= 0) return own;
  // Its set as its row last showed it: nothing is read from the store here.
  return listedCopy_ && listedCopy_->first == copy && listedCopy_->second ? collection_->rowOfSet(*listedCopy_->second)
                                                                          : -1;
}

void SetListView::dropSelectionThatLeft() {
  // Only once the rows stand for the list as it is.
  if (!active_ || cachedIsCatalog_ || !collection_->hasLoaded() || collection_->isLoading() ||
      collection_->loadFailure())
    return;
  const std::optional<ObjectID>& copy = window_.selectedBrickSet();
  // The tracker decides whether a copy without a row may stay chosen, given the current search
  // text; a refusal clears the window's choice.
  if (!copySelection_.keeps(copy, copy && rowShowing(*copy) >= 0, list_.searchText()))
    window_.setSelectedBrickSet(std::nullopt);
}

// ---- actions ----

QList<RebrickableCatalog::CatalogSetResult> SetListView::displayedCatalogResults() const { return catalog_->rows(); }

void SetListView::exportSmartCollectionCSV() {
  // The text is built before the save panel opens, so the file holds the rows as they were at the
  // click, even if the list changes meanwhile.
  const ObjectPtr collection = SetListSelection::currentSmartCollection(sidebarItem_, window_.viewContext());
  const QByteArray text = SmartCollectionSetListExport::csvText(
      displayedCatalogResults(), [this](int themeID) { return list_.themeName(themeID); });
  const std::optional<QString> name = collection ? ShellStore::text(*collection, QStringLiteral("name")) : std::nullopt;
  const QString path = FilePanels::savePanel()(this, SmartCollectionSetListExport::proposedFileName(name),
                                               QStringLiteral("CSV (*.csv)"));
  // An empty path means the panel was cancelled, and nothing is written or reported.
  if (path.isEmpty()) return;
  if (const std::optional<QString> error = writeFileAtomically(path, text))
    showFailure(this, localized(QStringLiteral("export.failed.title")), *error);
  else
    showWrittenFile(this, localized(QStringLiteral("export.complete.title")), path);
}

void SetListView::editSmartCollection() {
  const ObjectPtr collection = SetListSelection::currentSmartCollection(sidebarItem_, window_.viewContext());
  const auto& editor = ShellViews::shared().smartCollectionEditor;
  if (!collection || !editor) return;
  // The editor receives the collection's id rather than the object, and may decline by returning
  // null.
  QDialog* sheet = editor(this, collection->objectID());
  if (sheet == nullptr) return;
  // open() returns at once and leaves the dialog running, so the dialog has to delete itself when
  // closed.
  sheet->setAttribute(Qt::WA_DeleteOnClose);
  sheet->open();
}

// Follows page_ as updatePage last set it; pages that show rows or progress have no such view and
// give null.
ContentUnavailableView* SetListView::emptyState() const {
  switch (page_) {
    case Page::smartCollectionEmpty: return smartEmpty_;
    case Page::catalogEmpty: return catalogEmpty_;
    case Page::collectionEmpty: return collectionEmpty_;
    default: return nullptr;
  }
}

}  // namespace pellworth
