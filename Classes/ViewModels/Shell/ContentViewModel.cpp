/*
 * Keeps one window's sidebar item, its list models and its detail selections in step. A new
 * sidebar item is stored by persistSelection and applied by handleSelectionChange, which drops the
 * old detail selections, stops running catalog queries and starts the load the item needs.
 * Notifications and store changes go through the same setters as the user's clicks. Because
 * applying an item clears the detail, whatever a request wants shown must be set after the sidebar
 * change, or handed over as pendingBrickSet_ before it.
 */
#include "ViewModels/Shell/ContentViewModel.h"

#include "AppLogger.h"
#include "CatalogError.h"
#include "Concurrency/ServiceThreads.h"
#include "Model/AppSettingsKeys.h"
#include "NotificationCenter.h"
#include "NotificationNames.h"
#include "ObjectStore/ManagedObjectContext.h"
#include "ObjectStore/ObjectStoreError.h"
#include "Services/CatalogDatabaseService.h"
#include "SmartCollections/FilterCondition.h"
#include "SmartCollections/FilterDomainRegistry.h"
#include "UserDefaults.h"
#include "ViewModels/Minifigs/MinifigListViewModel.h"
#include "ViewModels/Parts/PartsBrowserViewModel.h"
#include "ViewModels/Sets/SetListViewModel.h"
#include "ViewModels/Shell/ChangeTracking.h"
#include "ViewModels/Shell/NavigationRequests.h"
#include "ViewModels/Shell/ShellStore.h"

#include <QElapsedTimer>

namespace pellworth {

namespace {

using Kind = SidebarItem::Kind;
// The same id contentPlaceFor assumes when no domain is recorded, so the loading here and the
// routing there agree.
const QString kFallbackDomain = QStringLiteral("myCollection");

// Two decimals for the log: 1234 milliseconds become "1.23".
QString seconds(qint64 milliseconds) { return QString::number(double(milliseconds) / 1000.0, 'f', 2); }

// The order a smart collection was saved with, which its list shows until the user clicks a column.
std::optional<SetListViewModel::SortState> smartCollectionOrder(ManagedObjectContext* context, const QUuid& id) {
  // Without a context, or when the collection is gone, there is no saved order to show.
  const ObjectPtr collection = context ? ShellStore::smartCollection(*context, id) : nullptr;
  if (!collection) return std::nullopt;
  return SetListViewModel::storedSmartCollectionOrder(ShellStore::text(*collection, QStringLiteral("sortColumn")),
                                                      collection->value(QStringLiteral("sortAscending")).toBool());
}

}  // namespace

// The child models are built from environment_, so it has to be initialised before them, and its
// defaults must not be null as they are dereferenced here. The view context may be null; the
// handlers that use it are then not connected or check for it.
ContentViewModel::ContentViewModel(SceneStorage scene, Environment environment, QObject* parent)
    : QObject(parent),
      scene_(std::move(scene)),
      environment_(std::move(environment)),
      sidebarVM_(new SidebarViewModel(*environment_.defaults, environment_.lookup, environment_.catalog,
                                      environment_.notifications, this)),
      listVM_(new SetListViewModel(environment_.catalog, *environment_.defaults, environment_.viewContext, this)),
      minifigListVM_(new MinifigListViewModel(environment_.catalog, *environment_.defaults, this)),
      partsBrowserVM_(new PartsBrowserViewModel(environment_.catalog, *environment_.defaults, this)) {
  // restoreSelection sets restoring_ while it puts the item back, then applies the item itself;
  // without the flag the item would be stored and applied here as well.
  connect(sidebarVM_, &SidebarViewModel::selectedItemChanged, this, [this] {
    if (!restoring_) persistSelection();
  });
  // A copy deleted anywhere (the trash, another window) is never left selected, nor one moved to
  // the trash outside the trash, whose page would offer changes to a trashed copy.
  if (environment_.viewContext) {
    connect(environment_.viewContext, &ManagedObjectContext::objectsDidChange, this,
            [this](const ObjectChanges& changes) {
              // A pending copy is checked too, or a sidebar change still to come would select a
              // deleted object.
              if (pendingBrickSet_ && changes.deleted.contains(*pendingBrickSet_)) setPendingBrickSet(std::nullopt);
              if (selectedBrickSet_ && changes.deleted.contains(*selectedBrickSet_)) setSelectedBrickSet(std::nullopt);
              // While another copy still lists the set, the set stays shown with that copy.
              if (selectedBrickSet_ && changes.updated.contains(*selectedBrickSet_) &&
                  isTrashedOutsideTheTrash(*selectedBrickSet_))
                setSelectedBrickSet(untrashedCopyBeside(*selectedBrickSet_));
              if (selectedTrashedMinifig_ && changes.deleted.contains(*selectedTrashedMinifig_))
                setSelectedTrashedMinifig(std::nullopt);
            });
  }
  observeNotifications();
}

ContentViewModel::~ContentViewModel() = default;

void ContentViewModel::observeNotifications() {
  // The sidebar model is given the same notification center pointer, which may be null; here null
  // means the default center.
  NotificationCenter& center =
      environment_.notifications ? *environment_.notifications : NotificationCenter::defaultCenter();
  // Not filtered by isAddressed: an edited collection may be selected in several windows, and each
  // has to load it again. The catalog update below goes to every window for the same reason, while
  // creations and navigation requests are meant for one.
  center.addObserver(NotificationNames::kSmartCollectionDidEdit, this,
                     [this](const QVariantMap&) { handleSmartCollectionEdited(); });
  center.addObserver(NotificationNames::kSmartCollectionDidCreate, this, [this](const QVariantMap& info) {
    if (isAddressed(info)) handleSmartCollectionCreated(info);
  });
  center.addObserver(NotificationNames::kNavigateToSet, this, [this](const QVariantMap& info) {
    if (isAddressed(info)) handleNavigateToSet(info);
  });
  center.addObserver(NotificationNames::kNavigateToMinifig, this, [this](const QVariantMap& info) {
    if (isAddressed(info)) handleNavigateToMinifig(info);
  });
  center.addObserver(NotificationNames::kNavigateToPart, this, [this](const QVariantMap& info) {
    if (isAddressed(info)) handleNavigateToPart(info);
  });
  center.addObserver(CatalogDatabaseService::kDidUpdateNotification, this,
                     [this](const QVariantMap&) { handleCatalogDidUpdate(); });
}

// Finds the set number by way of the copy's catalogSet, then fetches one untrashed copy with that
// number. The trashed copy itself fails the isTrashed test, and sorting by dateAdded keeps the
// pick the same from call to call. A copy without a set or number has no counterpart.
std::optional<ObjectID> ContentViewModel::untrashedCopyBeside(const ObjectID& copy) const {
  const ObjectPtr object = environment_.viewContext->objectIfExists(copy);
  const ObjectPtr set = object ? object->object(QStringLiteral("catalogSet")) : nullptr;
  const std::optional<QString> number = set ? ShellStore::text(*set, QStringLiteral("setNumber")) : std::nullopt;
  if (!number) return std::nullopt;
  try {
    const QList<ObjectPtr> others = environment_.viewContext->fetch(
        FetchRequest(QStringLiteral("BrickSet"),
                     Predicate::fromFormat(QStringLiteral("isTrashed == NO AND catalogSet.setNumber == %@"), {*number}),
                     {{QStringLiteral("dateAdded"), true}}, 1));
    if (!others.isEmpty()) return others.first()->objectID();
  } catch (const std::exception& error) {
    // A failed fetch counts as no other copy, so the caller clears the selection rather than keep
    // a trashed copy on show.
    qCWarning(AppLogger::general()) << "Could not read the other copies of a trashed copy's set:" << error.what();
  }
  return std::nullopt;
}

bool ContentViewModel::isTrashedOutsideTheTrash(const ObjectID& copy) const {
  const std::optional<SidebarItem>& item = sidebarVM_->selectedItem();
  // Under the trash item a trashed copy is a proper selection and must stay.
  if (item && item->is(Kind::trash)) return false;
  const ObjectPtr object = environment_.viewContext->objectIfExists(copy);
  // An object that no longer exists answers false; deleted copies are handled by the change
  // handler in the constructor.
  return object && object->value(QStringLiteral("isTrashed")).toBool();
}

bool ContentViewModel::isAddressed(const QVariantMap& userInfo) const {
  const QVariant scene = userInfo.value(NotificationKeys::kScene);
  // A request that names a scene is taken by that window alone, even when another one is in front.
  if (scene.isValid()) return scene.toString() == scene_.sceneID();
  // A request without a scene goes to the frontmost window. When no isFrontmost function is set,
  // the model accepts it.
  return !environment_.isFrontmost || environment_.isFrontmost();
}

std::shared_ptr<RebrickableCatalog> ContentViewModel::catalog() const {
  return environment_.catalog ? environment_.catalog() : nullptr;
}

QString ContentViewModel::persistedSidebarItem() const {
  // A window that has stored nothing yet starts with all sets.
  return scene_.get<QString>(AppSettingsKeys::kSceneSelectedItem, QStringLiteral("all_sets"));
}

// ---- selection ----

void ContentViewModel::restoreSelection() {
  // An id that no longer resolves to an item falls back to all sets.
  SidebarItem item = SidebarItem::fromID(persistedSidebarItem(), environment_.lookup).value_or(Kind::allSets);
  if (item.is(Kind::allSets)) {
    const std::optional<int> copies =
        environment_.viewContext ? ShellStore::brickSetCount(*environment_.viewContext) : std::nullopt;
    // An unknown count is treated as 0, so an empty or unreadable collection opens on the catalog,
    // provided one is open. The replacement is not stored: "all_sets" stays in the scene, and once
    // there are copies the next restore shows them.
    if (copies.value_or(0) == 0 && catalog()) item = SidebarItem(Kind::catalogAll);
  }
  // Applied directly: the model may already hold this item, and then it announces no change.
  restoring_ = true;
  sidebarVM_->setSelectedItem(item);
  restoring_ = false;
  handleSelectionChange();
}

void ContentViewModel::persistSelection() {
  // An empty selection is applied but not stored, so the last real item survives the pass through
  // none in handleCatalogDidUpdate.
  if (const auto& item = sidebarVM_->selectedItem()) {
    scene_.set(AppSettingsKeys::kSceneSelectedItem, item->id());
    environment_.defaults->set(AppSettingsKeys::kSidebarLastSelectedItem, item->id());
  }
  handleSelectionChange();
}

// Applies the current sidebar item from scratch. It is also called when the item itself has not
// changed, after a restore or an edited smart collection, so it must not rely on a difference from
// the previous item.
void ContentViewModel::handleSelectionChange() {
  // The pending copy becomes the selected one; with none pending this clears the selection.
  // Example: showOwnedCopy in the catalog sets the pending copy and switches to all sets, and that
  // switch arrives here and selects it.
  if (pendingBrickSet_ != selectedBrickSet_) setSelectedBrickSet(pendingBrickSet_);
  // Used up at once, or the next sidebar change would select the same copy again.
  setPendingBrickSet(std::nullopt);
  setSelectedTrashedMinifig(std::nullopt);
  setSelectedCatalogSet(std::nullopt);
  setSelectedMinifig(std::nullopt);
  setSelectedCatalogPart(std::nullopt);
  // A query still running for the previous selection never lands in the new one.
  listVM_->cancelCatalogLoad();
  minifigListVM_->cancelCatalogLoad();
  partsBrowserVM_->cancelCatalogLoad();

  const std::optional<SidebarItem> item = sidebarVM_->selectedItem();
  // Passing nothing for other items takes away the order of a smart collection shown before.
  listVM_->showSmartCollectionOrder(item && item->is(Kind::smartCollection)
                                        ? smartCollectionOrder(environment_.viewContext, item->smartCollectionID())
                                        : std::nullopt);
  // No selection is handled like all sets, by the default case, which empties the catalog rows.
  switch (item ? item->kind() : Kind::allSets) {
    case Kind::catalogPartCategory:
    case Kind::catalogParts:
      partsBrowserVM_->setSmartCollection(false);
      // The parts item shows all categories, so it has no category id; only a category item
      // carries one.
      partsBrowserVM_->setCurrentCategoryID(item->is(Kind::catalogParts) ? std::nullopt
                                                                         : std::optional<int>(int(item->catalogID())));
      partsBrowserVM_->setSearchText({});
      partsBrowserVM_->clearFilters();
      // Comes last, after the category, search text and filters of the previous place have been
      // replaced.
      partsBrowserVM_->loadResults();
      break;
    case Kind::catalogTheme: applyCatalogSetList(int(item->catalogID()), false); break;
    case Kind::catalogAll: applyCatalogSetList(std::nullopt, false); break;
    case Kind::catalogRecentlyAdded: applyCatalogSetList(std::nullopt, true); break;
    case Kind::catalogMinifigs:
      minifigListVM_->setSearchText({});
      minifigListVM_->search();
      break;
    case Kind::catalogMinifigTheme:
      minifigListVM_->setSearchText({});
      minifigListVM_->browseTheme(int(item->catalogID()));
      break;
    // The theme browser lists themes, so set rows left from an earlier item are dropped.
    case Kind::catalogAllThemes: listVM_->setCatalogResults({}); break;
    case Kind::allMinifigs:
    case Kind::externalMinifigs:
    case Kind::minifigFavorites:
    // These items list the user's own figures and need no catalog query here.
    case Kind::minifigWishlist: break;
    case Kind::smartCollection: loadSmartCollection(item->smartCollectionID()); break;
    default:
      // The recorded domain belongs to a smart collection; contentPlaceFor reads it only for that
      // kind of item.
      currentSmartCollectionDomainID_.reset();
      listVM_->setCurrentCatalogThemeID(std::nullopt);
      listVM_->setCatalogResults({});
      listVM_->setSearchText({});
      break;
  }
  emit selectionApplied();
}

// The theme, all catalog sets or the newly added ones: the search text is cleared, and the list
// loads here only when it was already empty (otherwise clearing it makes the list search again).
void ContentViewModel::applyCatalogSetList(const std::optional<int>& themeID, bool newlyAdded) {
  listVM_->setCurrentCatalogThemeID(themeID);
  // Read before the text is cleared, since afterwards it would be empty in every case.
  const bool hadNoSearch = listVM_->searchText().isEmpty();
  listVM_->setSearchText({});
  if (!hadNoSearch) return;
  if (newlyAdded) {
    listVM_->loadNewlyAddedSets();
  } else {
    listVM_->loadCatalogSets();
  }
}

// Resolves the stored domain, decodes the rules and starts the query of the one list model that
// shows the domain. Domains such as "myCollection", "myParts" and "myMinifigures" match no branch
// below: for them only the domain id is recorded, by which contentPlaceFor picks the list.
void ContentViewModel::loadSmartCollection(const QUuid& id) {
  const QLoggingCategory& log = AppLogger::general();
  qCDebug(log).noquote()
      << QStringLiteral("[SC-Nav] Loading smart collection %1").arg(id.toString(QUuid::WithoutBraces).toUpper());
  ManagedObjectContext* context = environment_.viewContext;
  const ObjectPtr collection = context ? ShellStore::smartCollection(*context, id) : nullptr;
  if (!collection) return;

  const QString storedDomain = ShellStore::text(*collection, QStringLiteral("domain")).value_or(kFallbackDomain);
  const FilterDomain* domain = FilterDomainRegistry::domain(storedDomain);
  // An unknown domain takes the fallback id, which matches none of the branches below; inside them
  // domain is therefore not null and may be dereferenced.
  const QString domainID = domain ? domain->id() : kFallbackDomain;
  currentSmartCollectionDomainID_ = domainID;
  const std::optional<QList<FilterCondition>> decoded =
      FilterCondition::decodeStoredList(ShellStore::text(*collection, QStringLiteral("conditionsJSON")));
  // Rules that cannot be read match nothing, rather than listing the whole catalog as their result.
  const bool unreadable = !decoded.has_value();
  if (unreadable)
    qCWarning(log).noquote() << QStringLiteral("[SC-Nav] Stored rules cannot be read; the collection lists nothing");
  const QList<FilterCondition> rules = decoded.value_or(QList<FilterCondition>{});
  qCDebug(log).noquote() << QStringLiteral("[SC-Nav] domain=%1, conditions=%2").arg(domainID).arg(rules.size());

  if (domainID == QLatin1String("allSets")) {
    // Taken before the rows are emptied, as the log line below reports the old count.
    const qsizetype previous = listVM_->catalogResults().size();
    listVM_->setSearchText({});
    listVM_->setCatalogResults({});
    qCDebug(log).noquote() << QStringLiteral("[SC-Nav] Cleared catalogResults (was %1)").arg(previous);
    // Without the collection, rules on owned or wish-listed sets would match nothing: the list
    // shows the failure instead.
    QSet<QString> owned;
    QSet<QString> wishlisted;
    std::optional<QString> collectionFailure;
    try {
      // Read here from the view context and captured as plain sets of numbers, so the query on the
      // worker does not touch the collection's objects.
      owned = ShellStore::ownedSetNumbers(*context);
      wishlisted = ShellStore::wishlistedSetNumbers(*context);
    } catch (const ObjectStoreError& error) {
      // The error is kept instead of returning early, so that the load still starts and can report
      // it.
      collectionFailure = QString::fromUtf8(error.what());
    }
    qCDebug(log).noquote() << QStringLiteral("[SC-Nav] Starting background query (owned=%1, wishlisted=%2)")
                                  .arg(owned.size())
                                  .arg(wishlisted.size());
    listVM_->loadCatalogResults([domain, rules, owned, wishlisted, unreadable,
                                 collectionFailure](const RebrickableCatalog& catalog) {
      // Thrown as a CatalogError, the type loadCatalogRows catches and turns into a failure
      // message. It is tested before unreadable, so a collection failure is reported rather than
      // hidden behind an empty list.
      if (collectionFailure) throw CatalogError(*collectionFailure);
      if (unreadable) return QList<CatalogSetResult>{};
      QElapsedTimer clock;
      clock.start();
      QList<CatalogSetResult> rows = catalog.smartCollectionSets(*domain, rules, owned, wishlisted, kSmartSetLimit);
      qCDebug(AppLogger::general()).noquote()
          << QStringLiteral("[SC-Nav] Query returned %1 results in %2s").arg(rows.size()).arg(seconds(clock.elapsed()));
      return rows;
    });
  } else if (domainID == QLatin1String("allMinifigures")) {
    minifigListVM_->setSearchText({});
    minifigListVM_->setSmartCollection(true);
    // Up to this many old rows stay visible until the new ones arrive; a longer list is emptied
    // first.
    if (minifigListVM_->catalogResults().size() > SetListViewModel::kKeepRowsWhileLoading)
      minifigListVM_->setCatalogResults({});
    minifigListVM_->loadCatalogResults([domain, rules, unreadable](const RebrickableCatalog& catalog) {
      if (unreadable) return QList<RebrickableCatalog::CatalogMinifigResult>{};
      return catalog.smartCollectionMinifigs(*domain, rules, kSmartMinifigLimit);
    });
  } else if (domainID == QLatin1String("allParts")) {
    partsBrowserVM_->setSmartCollection(true);
    partsBrowserVM_->setSearchText({});
    partsBrowserVM_->clearFilters();
    if (partsBrowserVM_->catalogResults().size() > SetListViewModel::kKeepRowsWhileLoading)
      partsBrowserVM_->setCatalogResults({});
    partsBrowserVM_->loadCatalogResults([domain, rules, unreadable](const RebrickableCatalog& catalog) {
      if (unreadable) return QList<RebrickableCatalog::CatalogBrowsePartResult>{};
      return catalog.smartCollectionParts(*domain, rules, kSmartPartLimit);
    });
  }
}

// ---- detail selections ----

void ContentViewModel::setSelectedBrickSet(const std::optional<ObjectID>& copy) {
  // Setting the value already held does nothing. Otherwise the signal goes out before the other
  // kinds are cleared, so a listener may see two selections for a moment. Example: a minifigure
  // chosen while a copy is shown first reports both, for which detailPlaceFor still answers
  // ownedCopy; clearing the copy emits again, and then it answers minifig. Listeners must work out
  // the place anew on each signal.
  if (!assignIfChanged(selectedBrickSet_, copy)) return;
  emit detailSelectionChanged();
  clearOtherSelections(QStringLiteral("brickSet"));
}

void ContentViewModel::setSelectedTrashedMinifig(const std::optional<ObjectID>& figure) {
  if (!assignIfChanged(selectedTrashedMinifig_, figure)) return;
  emit detailSelectionChanged();
  // Copy and figure exclude each other in the trash; clearOtherSelections does the opposite
  // direction when a copy is selected.
  if (selectedTrashedMinifig_) setSelectedBrickSet(std::nullopt);
}

void ContentViewModel::setSelectedCatalogSet(const std::optional<CatalogSetResult>& set) {
  if (!assignIfChanged(selectedCatalogSet_, set)) return;
  emit detailSelectionChanged();
  clearOtherSelections(QStringLiteral("catalogSet"));
}

void ContentViewModel::setSelectedCatalogPart(const std::optional<CatalogBrowsePartResult>& part) {
  if (!assignIfChanged(selectedCatalogPart_, part)) return;
  emit detailSelectionChanged();
  clearOtherSelections(QStringLiteral("catalogPart"));
}

void ContentViewModel::setSelectedMinifig(const std::optional<CatalogMinifigResult>& minifig) {
  if (!assignIfChanged(selectedMinifig_, minifig)) return;
  emit detailSelectionChanged();
  clearOtherSelections(QStringLiteral("minifig"));
}

// Emits nothing, as a pending copy is not shown until handleSelectionChange selects it.
void ContentViewModel::setPendingBrickSet(const std::optional<ObjectID>& copy) { pendingBrickSet_ = copy; }

// An owned copy and a catalog set do not clear each other: the detail column shows the copy.
void ContentViewModel::clearOtherSelections(const QString& kind) {
  // The test for a value matters in each branch: clearing one kind must not clear the others. It
  // also ends the recursion, since the setters called here pass nothing and come back with an
  // empty selection.
  if (kind == QLatin1String("minifig") && selectedMinifig_) {
    setSelectedBrickSet(std::nullopt);
    setSelectedCatalogSet(std::nullopt);
    setSelectedCatalogPart(std::nullopt);
  } else if (kind == QLatin1String("brickSet") && selectedBrickSet_) {
    setSelectedTrashedMinifig(std::nullopt);
    setSelectedMinifig(std::nullopt);
    setSelectedCatalogPart(std::nullopt);
  } else if (kind == QLatin1String("catalogSet") && selectedCatalogSet_) {
    setSelectedMinifig(std::nullopt);
    setSelectedCatalogPart(std::nullopt);
  } else if (kind == QLatin1String("catalogPart") && selectedCatalogPart_) {
    setSelectedBrickSet(std::nullopt);
    setSelectedCatalogSet(std::nullopt);
    setSelectedMinifig(std::nullopt);
  }
}

DetailSelections ContentViewModel::detailSelections() const {
  // Filled by position, so the order must follow the fields of DetailSelections; two swapped flags
  // would still compile.
  return {selectedBrickSet_.has_value(), selectedCatalogSet_.has_value(), selectedCatalogPart_.has_value(),
          selectedMinifig_.has_value(), selectedTrashedMinifig_.has_value()};
}

// The text names the object shown at a place, so it differs when another object of the same kind
// takes over. Places without an object answer an empty string.
QString ContentViewModel::detailIdentity(DetailPlace place) const {
  switch (place) {
    case DetailPlace::trashDetail:
      // The figure goes first; without one, the trash shows a copy and shares the next case.
      if (selectedTrashedMinifig_) return selectedTrashedMinifig_->uriText();
      [[fallthrough]];
    case DetailPlace::ownedCopy: return selectedBrickSet_ ? selectedBrickSet_->uriText() : QString();
    case DetailPlace::catalogSet: return selectedCatalogSet_ ? selectedCatalogSet_->setNum : QString();
    case DetailPlace::catalogPart: return selectedCatalogPart_ ? selectedCatalogPart_->id() : QString();
    case DetailPlace::minifig: return selectedMinifig_ ? selectedMinifig_->figNum : QString();
    default: return {};
  }
}

void ContentViewModel::showOwnedCopy(const ObjectID& copy) {
  setSelectedCatalogSet(std::nullopt);
  const auto& item = sidebarVM_->selectedItem();
  if (item && item->isCatalogItem()) {
    // Must come before the sidebar change, which applies the new item at once and clears a
    // selection made directly. Outside the catalog the copy can be selected where the user is.
    setPendingBrickSet(copy);
    sidebarVM_->setSelectedItem(SidebarItem(Kind::allSets));
  } else {
    setSelectedBrickSet(copy);
  }
}

void ContentViewModel::dismissCatalogSet() { setSelectedCatalogSet(std::nullopt); }

// After a new query only a selection of the kind being listed is kept. Lists of owned copies keep
// a trashed figure as well, since both belong to the collection.
void ContentViewModel::userQueryChanged(ListedKind listed) {
  if (listed != ListedKind::ownedCopy) {
    setSelectedBrickSet(std::nullopt);
    setSelectedTrashedMinifig(std::nullopt);
  }
  if (listed != ListedKind::catalogSet) setSelectedCatalogSet(std::nullopt);
  if (listed != ListedKind::minifig) setSelectedMinifig(std::nullopt);
  if (listed != ListedKind::catalogPart) setSelectedCatalogPart(std::nullopt);
}

// ---- navigation requests ----

void ContentViewModel::handleSmartCollectionCreated(const QVariantMap& userInfo) {
  const QVariant id = userInfo.value(NotificationKeys::kId);
  const QVariant name = userInfo.value(NotificationKeys::kName);
  // The types must match exactly: an id sent as text is ignored, not converted, and so is a
  // missing value.
  if (id.metaType() != QMetaType::fromType<QUuid>() || name.metaType() != QMetaType::fromType<QString>()) return;
  sidebarVM_->setSelectedItem(SidebarItem::smartCollection(id.toUuid(), name.toString()));
}

// A renamed collection stays selected under its stored name, which the list's header and the
// sidebar's row show; its selection is applied again either way.
void ContentViewModel::handleSmartCollectionEdited() {
  const std::optional<SidebarItem>& item = sidebarVM_->selectedItem();
  if (item && item->is(Kind::smartCollection) && environment_.lookup.smartCollectionName) {
    const std::optional<QString> stored = environment_.lookup.smartCollectionName(item->smartCollectionID());
    if (stored && *stored != item->name()) {
      sidebarVM_->setSelectedItem(SidebarItem::smartCollection(item->smartCollectionID(), *stored));
      // The changed item has already been applied through selectedItemChanged; going on would load
      // it twice.
      return;
    }
  }
  // With the name unchanged the sidebar has nothing to announce, yet the rules or the order may
  // differ, so the item is applied directly.
  handleSelectionChange();
}

void ContentViewModel::handleNavigateToSet(const QVariantMap& userInfo) {
  const QVariant setNum = userInfo.value(NotificationKeys::kSetNum);
  if (setNum.metaType() != QMetaType::fromType<QString>()) return;
  const auto catalog = this->catalog();
  if (!catalog) return;
  const std::optional<CatalogSetResult> set = catalog->setByNumber(setNum.toString());
  // A number the catalog does not know is dropped before anything in the window changes.
  if (!set) return;
  const ObjectPtr copy =
      environment_.viewContext ? ShellStore::untrashedCopy(*environment_.viewContext, setNum.toString()) : nullptr;
  if (copy) {
    // When the trash was left, the copy went along as the pending one and is selected by now.
    if (leaveTrashFor(Kind::allSets, copy->objectID())) return;
    setSelectedCatalogSet(std::nullopt);
    setSelectedBrickSet(copy->objectID());
  } else {
    // Comes before the selection is set, because applying the new item clears the catalog set. The
    // result is not needed, as the set is selected in both cases.
    leaveTrashFor(Kind::catalogAll);
    // Has to be explicit: a catalog set does not clear an owned copy, and detailPlaceFor would go
    // on showing the copy.
    setSelectedBrickSet(std::nullopt);
    setSelectedCatalogSet(set);
  }
}

// The trash's detail column shows only the trashed copies it lists: an item a request shows is
// shown where it lives instead. An owned copy goes as the pending one, which the new place selects.
bool ContentViewModel::leaveTrashFor(SidebarItem::Kind place, const std::optional<ObjectID>& copy) {
  const std::optional<SidebarItem>& item = sidebarVM_->selectedItem();
  // Outside the trash nothing changes, and the caller selects the item in place.
  if (!item || !item->is(Kind::trash)) return false;
  setPendingBrickSet(copy);
  sidebarVM_->setSelectedItem(SidebarItem(place));
  return true;
}

void ContentViewModel::handleNavigateToMinifig(const QVariantMap& userInfo) {
  const QVariant minifig = userInfo.value(NotificationKeys::kMinifig);
  if (minifig.metaType() != QMetaType::fromType<CatalogMinifigResult>()) return;
  // Leaving the trash clears the figure selection, so it has to happen before the figure is set.
  leaveTrashFor(Kind::catalogMinifigs);
  setSelectedBrickSet(std::nullopt);
  setSelectedCatalogSet(std::nullopt);
  setSelectedMinifig(minifig.value<CatalogMinifigResult>());
}

// The sidebar change is applied at once, before the search and the part are set, so applying it
// cannot clear them again.
void ContentViewModel::handleNavigateToPart(const QVariantMap& userInfo) {
  const QVariant partNum = userInfo.value(NotificationKeys::kPartNum);
  if (partNum.metaType() != QMetaType::fromType<QString>()) return;
  const auto catalog = this->catalog();
  if (!catalog) return;
  const QList<CatalogBrowsePartResult> found = catalog->browseParts(partNum.toString(), std::nullopt, {}, 1);
  sidebarVM_->setSelectedItem(SidebarItem(Kind::catalogParts));
  partsBrowserVM_->setSearchText(partNum.toString());
  // Needed even though a change to the parts item loads by itself: that load ran without the
  // search text, and when the item was already selected there was none.
  partsBrowserVM_->loadResults();
  // Without a match the window still moves to the parts catalog and searches there; only the
  // detail selection is left out.
  if (found.isEmpty()) return;
  setSelectedBrickSet(std::nullopt);
  setSelectedCatalogSet(std::nullopt);
  setSelectedMinifig(std::nullopt);
  setSelectedCatalogPart(found.first());
}

void ContentViewModel::handleCatalogDidUpdate() {
  const std::optional<int> copies =
      environment_.viewContext ? ShellStore::brickSetCount(*environment_.viewContext) : std::nullopt;
  // The item is decided now, before the pass through none makes the sidebar forget it. A
  // collection that is empty or cannot be counted goes to the whole catalog; otherwise the current
  // item comes back.
  const SidebarItem item = copies.value_or(0) < 1 ? SidebarItem(Kind::catalogAll)
                                                  : sidebarVM_->selectedItem().value_or(SidebarItem(Kind::allSets));
  // Through none and back, so the lists reload from the new catalog even when the item stays.
  postToMainThread(this, [this, item] {
    // Applying none clears the detail selections too, so results taken from the old catalog do not
    // stay on show.
    sidebarVM_->setSelectedItem(std::nullopt);
    postToMainThread(this, [this, item] { sidebarVM_->setSelectedItem(item); });
  });
}

// Flips the flag instead of setting it to true, so that each call is a change, also the second in
// a row.
void ContentViewModel::toggleSearchFocusTrigger() { listVM_->setSearchFocusTrigger(!listVM_->searchFocusTrigger()); }

}  // namespace pellworth
