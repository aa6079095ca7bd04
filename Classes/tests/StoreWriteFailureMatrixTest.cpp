/*
 * Runs a table of store actions against a seeded SQLite store while part of it fails, then checks
 * that the rows are unchanged and an error was recorded. actions() holds the table, cells()
 * expands it into test parameters, and each parameter gets a MatrixStore of its own. A raw SQLite
 * connection beside the persistence layer injects the failure and reads the snapshots, so neither
 * goes through the contexts under test. The order is fixed: prepare, snapshot, fail, run, one turn
 * of the event loop, snapshot again. Results reported by return value, signal, alert or log all
 * end in one Told.
 */
#include "CatalogFixture.h"
#include "Concurrency/ServiceThreads.h"
#include "LogCapture.h"
#include "Model/AppSettingsKeys.h"
#include "Model/BrickSet.h"
#include "Model/CachedPriceGuide.h"
#include "Model/CatalogSet.h"
#include "Model/CollectionModel.h"
#include "Model/MinifigCollectionItem.h"
#include "Model/PartInventoryEntry.h"
#include "Model/PersistenceController.h"
#include "Model/SmartCollection.h"
#include "Model/WishlistItem.h"
#include "ObjectStore/ManagedObjectContext.h"
#include "ObjectStore/ObjectModel.h"
#include "PoolFutures.h"
#include "PriceAdapters/PriceServiceDescriptors.h"
#include "Services/CSVExportImportService.h"
#include "Services/CatalogSyncService.h"
#include "Services/CredentialStore.h"
#include "Services/KeychainService.h"
#include "Services/MinifigSync.h"
#include "Services/PriceServers.h"
#include "Services/ServiceTestSupport.h"
#include "SmartCollections/FilterDomainRegistry.h"
#include "TimeBounds.h"
#include "UserDefaults.h"
#include "ViewModels/Inventory/InventoryEditorViewModel.h"
#include "ViewModels/Inventory/InventoryTabViewModel.h"
#include "ViewModels/Inventory/TrashViewModel.h"
#include "ViewModels/Inventory/WishlistModel.h"
#include "ViewModels/Minifigs/MinifigDetailViewModel.h"
#include "ViewModels/Minifigs/MinifigInstanceEditorViewModel.h"
#include "ViewModels/Parts/PartsChecklistViewModel.h"
#include "ViewModels/SetDetail/CatalogSetDetailViewModel.h"
#include "ViewModels/SetDetail/InstructionLinkStore.h"
#include "ViewModels/Shell/SmartCollectionActions.h"
#include "ViewModels/Shell/SmartCollectionFiles.h"
#include "ViewModels/SmartCollections/SmartCollectionEditorViewModel.h"
#include "Views/SetDetail/SetDetailView.h"
#include "support/StoreReadFailure.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <functional>

using namespace pellworth;

namespace {

// Every user action that writes to the collection store, tried once with the reads of each entity
// it reads failing and once with every write of the store refused. Whatever fails, no row may be
// added, duplicated or blanked, nothing may be left pending for a later save to write, the user
// is told (by the action's error or its place's error state) and no exception leaves the action.

const QString kSave = QStringLiteral("save");
// The one clock of these tests: it is handed to the sync, the editors and the figure pages, and
// the seeded dates are offsets from it, so expected dates can be written as exact values.
const QDateTime kNow(QDate(2026, 5, 4), QTime(10, 0), Qt::UTC);

// The store and catalog one action runs over, with the rows every action finds.
class MatrixStore {
 public:
  // The members are already built here, so persistence_ can give the path of its store. The second
  // connection is opened on that same file, and what it changes in the schema therefore holds for
  // the contexts too.
  MatrixStore() {
    sqlite3_open(persistence_.container().storePath().toUtf8().constData(), &raw_);
    seed();
  }
  // The body runs before any member is destroyed, so jobs still on the shared pools finish while
  // the catalog, the persistence controller and the settings they may use exist.
  ~MatrixStore() {
    for (QThreadPool* pool : sharedPools()) waitForPool(*pool);
    sqlite3_close(raw_);
  }

  // Declaration order is construction order: folder_ must exist before defaults_ and persistence_
  // take paths inside it, prices_ before registry_, and persistence_ before sync_. Destruction
  // runs backwards, so the folder goes after the store that lies in it.
  test::CatalogFixture catalogFile_;
  std::shared_ptr<RebrickableCatalog> catalog_ = catalogFile_.open();
  QTemporaryDir folder_;
  UserDefaults defaults_{folder_.filePath(QStringLiteral("defaults.json"))};
  PersistenceController persistence_{folder_.filePath(QStringLiteral("Pellworth.sqlite"))};
  test::PriceServers prices_;
  std::unique_ptr<PricingProviderRegistry> registry_ = prices_.registry();
  // The callbacks capture this and read catalog_ and registry_ when they are called, so a
  // MatrixStore must stay where it was built.
  CatalogSyncService sync_{
      persistence_,
      {[this] { return catalog_; }, [this]() -> PricingProviderRegistry& { return *registry_; }, [] { return kNow; }}};
  KeychainService keychain_{test::uniqueKeyringService()};
  // Null until storeBrickLinkCredential fills it. An action that dereferences it must therefore
  // name that function as its prepare step.
  std::unique_ptr<CredentialStore> credentials_;
  CredentialStore::TokenPtr token_;  // of the stored BrickLink credential, as its editor read it
  sqlite3* raw_ = nullptr;
  // What the user opened while the store still worked (let go before the store).
  QList<std::shared_ptr<void>> opened_;
  template <typename T>
  T& opened(qsizetype index) {
    // The cast from void is unchecked: T must be exactly the type that the prepare step appended
    // at this index. openSetPage puts its page at 0, openSmartCollectionEditor puts the record at
    // 0 and the editor at 1.
    return *std::static_pointer_cast<T>(opened_.at(index));
  }

  // Rows are remembered by id and not by object, so an action has to look them up again after the
  // failure is in place.
  ObjectID catalogSet_;
  ObjectID copy_;         // owned, built, with a checklist count and two figures
  ObjectID trashedCopy_;  // in the trash
  ObjectID figure_;       // a figure of the owned copy
  QUuid smartCollection_;

  ManagedObjectContext& view() { return persistence_.viewContext(); }
  CatalogSource catalogSource() {
    return [this] { return catalog_; };
  }
  MinifigSyncEnvironment minifigEnvironment() {
    return {catalog_, &defaults_, [] { return kNow; }};
  }
  // Adding a set goes through the real sync_, while the instruction lookup is replaced by an empty
  // list, so the page asks no server for booklets.
  CatalogSetDetailViewModel::Environment pageEnvironment() {
    return {&view(), catalogSource(), [this](const QString& number) { return sync_.syncSet(number); },
            [](const QString&, const CancellationToken&) { return QList<LegoInstructionsService::Instruction>{}; },
            [this] { return persistence_.newBackgroundContext(); }};
  }
  // Each call builds another credential store over the same persistence and keychain.
  // AddCredential uses one made after the failure began; the other credential actions use the one
  // made in their prepare step.
  std::unique_ptr<CredentialStore> credentials() {
    return std::make_unique<CredentialStore>(
        persistence_, keychain_,
        [] {
          QList<PricingProviderInfo> infos;
          for (const auto& descriptor : PriceServiceDescriptors::all()) infos.append(descriptor.info);
          return infos;
        },
        CredentialStore::PublicIPLookup{}, [] { return kNow; });
  }

  // Every row of every table, as text, table by table (a table whose reads fail is read aside).
  QStringList snapshot() {
    QStringList rows;
    const ObjectModel model = collectionModel();
    for (const EntityDescription& entity : model.entities()) {
      const QString moved = entity.name() + QStringLiteral("_rows");
      // A table whose reads were made to fail has its rows under its name plus "_rows", for
      // example "BrickSet_rows". Finding that name in sqlite_master tells which table to read, so
      // the snapshot works before, during and after a read failure.
      const bool aside =
          test::queryInteger(raw_, QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = '%1'").arg(moved)) >
          0;
      sqlite3_stmt* statement = nullptr;
      // The order by primary key makes two snapshots of the same rows equal as lists, whatever
      // order the rows would otherwise come back in.
      const QString sql = QStringLiteral("SELECT * FROM \"%1\" ORDER BY _pk").arg(aside ? moved : entity.name());
      sqlite3_prepare_v2(raw_, sql.toUtf8().constData(), -1, &statement, nullptr);
      while (sqlite3_step(statement) == SQLITE_ROW) {
        // The line starts with the entity's name and not with the table read, so rows that were
        // moved aside still compare equal to the earlier snapshot.
        QStringList values{entity.name()};
        for (int column = 0; column < sqlite3_column_count(statement); ++column) {
          const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
          // SQL NULL gets a text of its own, so a value that turns from NULL into an empty string,
          // or back, shows as a difference.
          values.append(text ? QString::fromUtf8(text) : QStringLiteral("NULL"));
        }
        rows.append(values.join(u'|'));
      }
      sqlite3_finalize(statement);
    }
    return rows;
  }

  // The argument is either kSave or the name of an entity whose reads are to fail. Call it after
  // the first snapshot and after any prepare step, since both need a working store.
  void fail(const QString& failure) {
    if (failure != kSave) return test::failReads(raw_, failure);
    // Every write of every table is refused, as with a full disk.
    const ObjectModel model = collectionModel();
    for (const EntityDescription& entity : model.entities()) {
      for (const char* event : {"UPDATE", "INSERT", "DELETE"}) {
        // Both placeholders are filled at once, giving for example "refuse_UPDATE_BrickSet".
        // SQLite triggers fire per row, so a statement that touches no row still passes. ABORT
        // undoes the failing statement but leaves an open transaction open, so rolling back the
        // rest is up to the code that saves.
        test::executeOrFail(raw_, QStringLiteral("CREATE TRIGGER \"refuse_%1_%2\" BEFORE %1 ON \"%2\" "
                                                 "BEGIN SELECT RAISE(ABORT, 'refused'); END")
                                      .arg(QLatin1String(event), entity.name()));
      }
    }
  }

 private:
  // Gives each action something to find and something to lose: rows with filled fields, where an
  // overwrite or a blanked value would show in the snapshot.
  void seed() {
    catalogSet_ = sync_.syncSet(QStringLiteral("6000-1"));
    // One turn of the event loop lets the view context take what the sync saved before the set is
    // looked up in it.
    QTest::qWait(0);
    const auto set = std::static_pointer_cast<CatalogSet>(view().existingObject(catalogSet_));
    auto copy = view().insert<BrickSet>();
    copy->setId(QUuid::createUuid());
    copy->setCatalogSet(set.get());
    copy->setDateAdded(kNow.addDays(-3));
    // Four days before kNow is 30 April 2026. The last test reads this date and the note "boxed"
    // back to prove the copy was not overwritten.
    copy->setAcquisitionDate(kNow.addDays(-4));
    copy->setBuiltStatus(QStringLiteral("built"));
    copy->setNotes(QStringLiteral("boxed"));
    auto trashed = view().insert<BrickSet>();
    trashed->setId(QUuid::createUuid());
    trashed->setCatalogSet(set.get());
    trashed->setDateAdded(kNow.addDays(-2));
    trashed->setIsTrashed(true);
    trashed->setTrashedDate(kNow.addDays(-1));
    auto entry = view().insert<PartInventoryEntry>();
    entry->setBrickSet(copy.get());
    entry->setCatalogSetPart(set->catalogSetParts().first().get());
    // The count must be above zero: UncountAPart looks for an item with a count to lower and would
    // do nothing without this row.
    entry->setQuantityOwned(1);
    // Two copies of the same figure belong to the owned set, so an action on one of them runs
    // beside a twin that must stay as it is.
    for (int n = 0; n < 2; ++n) figure(QStringLiteral("fig-000001"), copy, QStringLiteral("set"));
    // This figure is wished for and belongs to no set copy. ToggleMinifigWishlist acts on it, and
    // the CSV import names it as well.
    figure(QStringLiteral("fig-000002"), nullptr, {})->setIsWishlisted(true);
    // Carries the set number alone: the link to a set copy and the source type both stay unset,
    // unlike on the two figures above.
    figure(QStringLiteral("fig-000099"), nullptr, {})->setSourceSetNumber(QStringLiteral("6000-1"));  // legacy
    auto wished = view().insert<WishlistItem>();
    // Only 6001-1 is on the wishlist. The same toggle therefore removes when called for 6001-1 and
    // adds when called for 6002-1.
    wished->setSetNumber(QStringLiteral("6001-1"));
    wished->setDateAdded(kNow);
    auto collection = view().insert<SmartCollection>();
    smartCollection_ = QUuid::createUuid();
    collection->setId(smartCollection_);
    collection->setName(QStringLiteral("Castles"));
    collection->setDomain(QStringLiteral("myMinifigures"));
    collection->setSortOrder(0);
    collection->setDateCreated(kNow);
    auto guide = view().insert<CachedPriceGuide>();
    // Comes from another provider than the one LoadBrickLinkPrices loads from, so a failed price
    // load must leave this guide standing too.
    guide->setProviderName(QStringLiteral("brickeconomy"));
    guide->setConditionType(QStringLiteral("new"));
    guide->setGuideType(QStringLiteral("sold"));
    guide->setLastFetchDate(kNow.addDays(-9));
    guide->setCatalogSet(set.get());
    view().save();
    copy_ = copy->objectID();
    trashedCopy_ = trashed->objectID();
    // The first entry is the first fig-000001 of the owned copy, because the loop above ran before
    // the other figures were added. Moving those calls would change which figure the actions edit
    // and trash.
    figure_ = figures_.first()->objectID();
    // What the view context held is let go: the places read the store as a fresh page does.
    figures_.clear();
  }
  // With a null source both the link and the set number stay unset, and with an empty sourceType
  // so does the type; callers set what they need on the returned item.
  std::shared_ptr<MinifigCollectionItem> figure(const QString& figNum, const std::shared_ptr<BrickSet>& source,
                                                const QString& sourceType) {
    auto item = view().insert<MinifigCollectionItem>();
    item->setFigNum(figNum);
    item->setDateAdded(kNow.addDays(-3));
    item->setQuantity(1);
    if (!sourceType.isEmpty()) item->setSourceType(sourceType);
    if (source) {
      item->setSourceBrickSet(source.get());
      item->setSourceSetNumber(QStringLiteral("6000-1"));
    }
    figures_.append(item);
    return item;
  }
  // Filled only while seed() runs: it keeps the figures at hand until the save and the reading of
  // the first one's id.
  QList<std::shared_ptr<MinifigCollectionItem>> figures_;
};

// What the user was shown while the action ran.
struct Told {
  QStringList errors;
  // Absent and empty messages are dropped, so callers can pass on any result unchecked, and an
  // empty list means that nothing was reported.
  void add(const std::optional<QString>& error) {
    if (error && !error->isEmpty()) errors.append(*error);
  }
  // Wraps the text in an optional to reach the overload above, which also filters out an empty
  // string.
  void add(const QString& error) { add(std::optional(error)); }
};

template <typename Predicate>
void waitUntil(Predicate done) {
  // A timeout is recorded without ending the test, so the snapshot comparison still runs and can
  // show what the unfinished action left behind.
  EXPECT_TRUE(test::waitFor(done, 10000)) << "the action did not end";
}

struct Action {
  const char* name;
  // Each name becomes a cell in which the action must fail. An entity listed here that the action
  // does not read would let the action succeed, and the cell would then fail on the changed rows
  // or the missing error.
  QStringList reads;  // the entities whose rows the action reads
  std::function<void(MatrixStore&, Told&)> run;
  // Runs before the first snapshot, so the rows it adds count as part of the expected state.
  std::function<void(MatrixStore&)> prepare = {};  // before the store fails
};

// A credential change after a reload of the records; the reload's failure and whatever the change
// throws are told.
template <typename Change>
void changeCredentials(CredentialStore& credentials, Told& told, Change change) {
  // The change is tried even when the reload failed, as it must then also leave the rows alone. A
  // credential looked up inside the change is looked up after this reload.
  credentials.reload();
  told.add(credentials.loadFailure());
  try {
    // The change is both called and awaited inside the try, so an exception thrown at once and one
    // carried by the future end up in the same handlers.
    test::await(change(credentials));
  } catch (const std::exception& error) {
    // An exception counts as told here, whereas one that leaves an action's run fails the test.
    // The second handler takes what does not derive from std::exception.
    told.add(QString::fromUtf8(error.what()));
  } catch (...) {
    told.add(QStringLiteral("failed"));
  }
}

// A BrickLink credential with one token, stored while the store still works.
void storeBrickLinkCredential(MatrixStore& store) {
  store.credentials_ = store.credentials();
  test::await(store.credentials_->add(QStringLiteral("bricklink"), QStringLiteral("Shop"),
                                      {{"consumer_key", "CK"}, {"consumer_secret", "CS"}}));
  test::await(store.credentials_->addToken(store.credentials_->activeCredential(QStringLiteral("bricklink")),
                                           QStringLiteral("Home"), QStringLiteral("*"), QStringLiteral("TV"),
                                           QStringLiteral("TS")));
  // Kept for the actions that change or delete the token, so they need not look it up again once
  // reads fail. value(0) gives a default pointer instead of failing if the list is empty.
  store.token_ = store.credentials_->sortedTokens(store.credentials_->activeCredential(QStringLiteral("bricklink")))
                     .value(0);
}

CatalogSetDetailViewModel::CatalogSetResult catalogRow(MatrixStore& store, const QString& number) {
  // The result is dereferenced unchecked, so the number must be one the fixture's catalog holds.
  return *store.catalog_->setByNumber(number);
}

void toggleSetWishlist(MatrixStore& store, Told& told, const QString& number) {
  CatalogSetDetailViewModel page(catalogRow(store, number), store.pageEnvironment());
  // Connected before the toggle, because the page lives only for this call and its errors arrive
  // by signal, not as a return value.
  QObject::connect(&page, &CatalogSetDetailViewModel::errorOccurred,
                   [&](const QString&, const QString& message) { told.add(message); });
  page.toggleWishlist();
}

std::unique_ptr<MinifigDetailViewModel> figurePage(MatrixStore& store, const QString& figNum) {
  // value() throws if the catalog does not hold the figure, so figNum must be one of the fixture's
  // own.
  return std::make_unique<MinifigDetailViewModel>(
      store.catalog_->minifig(figNum).value(),
      MinifigDetailViewModel::Environment{&store.view(), store.catalogSource(), [] { return kNow; }, nullptr});
}

// An action on the figure's page; the page's read failure is told.
template <typename Act>
void onFigurePage(MatrixStore& store, Told& told, const QString& figNum, Act act) {
  const auto page = figurePage(store, figNum);
  // The page's own read failure counts as telling the user. The action still runs after it, since
  // the page must also refuse to write from rows it could not read.
  told.add(page->readFailure());
  told.add(act(*page));
}

// An action on the copies tab of the owned copy's page; the tab's read failure is told.
template <typename Act>
void onCopiesTab(MatrixStore& store, Told& told, Act act) {
  // The tab is built after the failure began, so its first read of the copies already meets it.
  InventoryTabViewModel tab(store.view(), store.copy_, false, {});
  told.add(tab.readFailure());
  told.add(act(tab));
}

// An action in the trash; the list's read failure is told.
template <typename Act>
void inTrash(MatrixStore& store, Told& told, Act act) {
  TrashViewModel trash(store.view());
  told.add(trash.list()->readFailure());
  // Unlike the page and tab helpers this one does not pass on a return value: emptying the trash
  // reports through a callback, so each action tells its own result.
  act(trash);
}

// The checklist of the owned copy, loaded; its read and save failures are told.
template <typename Act>
void checklist(MatrixStore& store, Told& told, Act act) {
  std::shared_ptr<BrickSet> copy;
  try {
    copy = std::dynamic_pointer_cast<BrickSet>(store.view().objectIfExists(store.copy_));
  } catch (const std::exception& error) {
    return told.add(QString::fromUtf8(error.what()));  // the window cannot open for the copy
  }
  PartsChecklistViewModel model(copy, store.view(), store.catalogSource());
  // Both signals are connected before load(), so a failure raised early in the load is recorded
  // too.
  QObject::connect(&model, &PartsChecklistViewModel::readFailed, [&](const QString& message) { told.add(message); });
  QObject::connect(&model, &PartsChecklistViewModel::saveFailed, [&](const QString& message) { told.add(message); });
  model.load();
  // Loading ends later than the call to load(), and act() needs the items. The second wait keeps
  // the model alive until its save has ended, so the last snapshot does not run ahead of a write.
  waitUntil([&] { return !model.isLoading(); });
  act(model);
  waitUntil([&] { return !model.isSaving(); });
}

// An action in the editor of a copy; the editor's read and save failures are told.
template <typename Editor, typename Act>
void inEditor(MatrixStore& store, Told& told, const ObjectID& id, void (Editor::*show)(const std::optional<ObjectID>&),
              Act act) {
  // The editor types share these constructor arguments and the saveFailed signal of
  // CopyEditorViewModel, but name the method that opens a row differently, which is why that
  // method is passed as a pointer.
  Editor editor(store.view(), store.defaults_, nullptr, QLocale::c(), [] { return kNow; });
  QObject::connect(&editor, &CopyEditorViewModel::saveFailed, [&](const QString& message) { told.add(message); });
  (editor.*show)(id);
  // Must follow the call that opens the row, as that is the read whose failure is asked for.
  told.add(editor.loadFailure());
  act(editor);
}

template <typename Editor, typename Form>
void editCopy(MatrixStore& store, Told& told, const ObjectID& id, void (Editor::*show)(const std::optional<ObjectID>&),
              std::function<void(Form&)> change) {
  inEditor(store, told, id, show, [&](Editor& editor) {
    // An edit is otherwise saved by a timer. flush() saves it at once, while the editor and its
    // signal connection still exist.
    editor.edit(change);
    editor.flush();
  });
}

// The owned copy's page, open before the store fails.
void openSetPage(MatrixStore& store) {
  // The page is opened over a working store so that the failure meets only the click on the
  // favourite button, not the reads that build the page.
  const auto copy = std::dynamic_pointer_cast<BrickSet>(store.view().existingObject(store.copy_));
  store.opened_.append(std::make_shared<SetDetailView>(
      copy, std::nullopt, false, &store.view(),
      OverviewTab::Environment{store.catalogSource(),
                               [](const QString&, const CancellationToken&) { return QList<LegoInstructionsService::Instruction>{}; }}));
}

// The smart collection's editor, open before the store fails, with the record the sidebar holds.
void openSmartCollectionEditor(MatrixStore& store) {
  const auto record =
      std::dynamic_pointer_cast<SmartCollection>(store.view().fetch(FetchRequest(SmartCollection::entityName())).value(0));
  // The record is appended first, at index 0, and the editor second, at index 1;
  // EditSmartCollection relies on that position.
  store.opened_.append(record);
  store.opened_.append(std::make_shared<SmartCollectionEditorViewModel>(
      *record, [](const FilterDomain&, const QList<FilterCondition>&, const CancellationToken&) { return 0; }));
}

// The alerts a page showed.
void toldByAlerts(QWidget& page, Told& told) {
  // Alerts are found as children of the page, so this has to run right after the click, while they
  // still exist.
  for (const QMessageBox* alert : page.findChildren<QMessageBox*>()) told.add(alert->informativeText());
}

// A second smart collection, so that an order can change.
void storeSecondSmartCollection(MatrixStore& store) {
  auto collection = store.view().insert<SmartCollection>();
  collection->setId(QUuid::createUuid());
  collection->setName(QStringLiteral("Towns"));
  collection->setDomain(QStringLiteral("myCollection"));
  // "Castles" has order 0 and this one has 1, so moving index 1 to 0 would put "Towns" first, a
  // change the snapshot would show.
  collection->setSortOrder(1);
  collection->setDateCreated(kNow);
  store.view().save();
}


const QList<Action>& actions() {
  // Built once, on the first call, and shared from then on. Cells refer to an action by its index
  // here, so the list must not change after that.
  static const QList<Action> list = {
      {"AddSetFromCatalogPage",
       {"CatalogSet", "CatalogPart", "CatalogColor", "CatalogSetPart", "BrickSet", "MinifigCollectionItem"},
       [](MatrixStore& store, Told& told) {
         CatalogSetDetailViewModel page(catalogRow(store, QStringLiteral("6000-1")), store.pageEnvironment());
         QObject::connect(&page, &CatalogSetDetailViewModel::errorOccurred,
                          [&](const QString&, const QString& message) { told.add(message); });
         page.addToCollection();
         // Adding goes on after the call returns. Without the wait the page would go out of scope,
         // and its error signal with it, before the add had ended.
         waitUntil([&] { return !page.isAdding(); });
       }},
      {"AddSetToWishlist",
       {"WishlistItem"},
       [](MatrixStore& store, Told& told) { toggleSetWishlist(store, told, QStringLiteral("6002-1")); }},
      {"RemoveSetFromWishlistOnItsPage",
       {"WishlistItem"},
       [](MatrixStore& store, Told& told) { toggleSetWishlist(store, told, QStringLiteral("6001-1")); }},
      {"RemoveSetFromWishlistList",
       {"WishlistItem"},
       [](MatrixStore& store, Told& told) {
         // The list reads the store when built, so its load failure can be asked for at once; the
         // removal is still tried on a list that could not load.
         WishlistModel list(store.view(), store.catalogSource());
         told.add(list.loadFailure());
         told.add(list.removeItem(QStringLiteral("6001-1")));
       }},
      {"ToggleMinifigWishlist",
       {"MinifigCollectionItem"},
       [](MatrixStore& store, Told& told) {
         onFigurePage(store, told, QStringLiteral("fig-000002"),
                      [&](MinifigDetailViewModel& page) { return page.toggleWishlist(); });
       }},
      {"AddMinifigCopy",
       {},
       [](MatrixStore& store, Told& told) { told.add(figurePage(store, QStringLiteral("fig-000001"))->addCopy()); }},
      {"ToggleMinifigFavourite",
       {"MinifigCollectionItem"},
       [](MatrixStore& store, Told& told) {
         onFigurePage(store, told, QStringLiteral("fig-000001"),
                      [&](MinifigDetailViewModel& page) { return page.toggleFavorite(store.figure_); });
       }},
      {"TrashMinifigCopy",
       {"MinifigCollectionItem"},
       [](MatrixStore& store, Told& told) {
         onFigurePage(store, told, QStringLiteral("fig-000001"),
                      [&](MinifigDetailViewModel& page) { return page.moveToTrash(store.figure_); });
       }},
      {"AddCopyOnCopiesTab",
       {"BrickSet", "CatalogSet"},
       [](MatrixStore& store, Told& told) {
         onCopiesTab(store, told, [&](InventoryTabViewModel& tab) { return tab.addCopy(); });
       }},
      {"DuplicateCopy",
       {"BrickSet", "CatalogSet"},
       [](MatrixStore& store, Told& told) {
         onCopiesTab(store, told, [&](InventoryTabViewModel& tab) { return tab.duplicateCopy(store.copy_); });
       }},
      {"TrashCopyOnCopiesTab",
       {"BrickSet", "MinifigCollectionItem"},
       [](MatrixStore& store, Told& told) {
         onCopiesTab(store, told, [&](InventoryTabViewModel& tab) { return tab.moveToTrash(store.copy_); });
       }},
      {"EditCopyInEditor",
       {"BrickSet", "MinifigCollectionItem"},
       [](MatrixStore& store, Told& told) {
         // The form type has to be written out, since it cannot be deduced from a lambda passed as
         // a std::function.
         editCopy<InventoryEditorViewModel, InventoryForm>(
             store, told, store.copy_, &InventoryEditorViewModel::setBrickSet,
             [](InventoryForm& form) { form.notes = QStringLiteral("sealed"); });
       }},
      {"EditMinifigCopyInEditor",
       {"MinifigCollectionItem"},
       [](MatrixStore& store, Told& told) {
         editCopy<MinifigInstanceEditorViewModel, MinifigInstanceForm>(
             store, told, store.figure_, &MinifigInstanceEditorViewModel::setItem,
             [](MinifigInstanceForm& form) { form.notes = QStringLiteral("scratched"); });
       }},
      {"TrashCopyInEditor",
       {"BrickSet", "MinifigCollectionItem"},
       [](MatrixStore& store, Told& told) {
         inEditor(store, told, store.copy_, &InventoryEditorViewModel::setBrickSet,
                  [&](InventoryEditorViewModel& editor) { told.add(editor.moveToTrash()); });
       }},
      {"TrashMinifigCopyInEditor",
       {"MinifigCollectionItem"},
       [](MatrixStore& store, Told& told) {
         inEditor(store, told, store.figure_, &MinifigInstanceEditorViewModel::setItem,
                  [&](MinifigInstanceEditorViewModel& editor) { told.add(editor.moveToTrash()); });
       }},
      {"ToggleSetFavourite",
       {"BrickSet"},
       [](MatrixStore& store, Told& told) {
         auto& page = store.opened<SetDetailView>(0);
         // click() runs the button's slot before it returns, so the alerts can be collected on the
         // next line.
         page.favoriteButton()->click();
         toldByAlerts(page, told);
       },
       openSetPage},
      {"RestoreFromTrash",
       {"BrickSet", "MinifigCollectionItem"},
       [](MatrixStore& store, Told& told) {
         inTrash(store, told, [&](TrashViewModel& trash) { told.add(trash.restore(store.trashedCopy_)); });
       }},
      {"DeleteFromTrash",
       {"BrickSet"},
       [](MatrixStore& store, Told& told) {
         inTrash(store, told, [&](TrashViewModel& trash) { told.add(trash.deletePermanently(store.trashedCopy_)); });
       }},
      {"EmptyTrash",
       {"BrickSet"},
       [](MatrixStore& store, Told& told) {
         inTrash(store, told, [&](TrashViewModel& trash) {
           bool done = false;
           trash.emptyTrash([&](const std::optional<QString>& error) {
             told.add(error);
             done = true;
           });
           // Ends on the callback or as soon as the trash is no longer emptying, so an attempt
           // that stops without calling back does not use up the full time limit.
           waitUntil([&] { return done || !trash.isEmptying(); });
         });
       }},
      {"CountAPart",
       {"BrickSet", "PartInventoryEntry", "CatalogSetPart", "CatalogPart", "CatalogColor"},
       [](MatrixStore& store, Told& told) {
         checklist(store, told, [](PartsChecklistViewModel& model) {
           // When the load failed there may be no item to count. The cell then rests on the error
           // from the load and on the unchanged rows.
           if (!model.items().isEmpty()) model.increment(model.items().first());
         });
       }},
      {"UncountAPart",
       {"BrickSet", "PartInventoryEntry", "CatalogSetPart", "CatalogPart", "CatalogColor"},
       [](MatrixStore& store, Told& told) {
         checklist(store, told, [](PartsChecklistViewModel& model) {
           // Lowers the first item that has a count and stops there; the seeded entry with
           // quantity 1 provides one.
           for (const auto& item : model.items()) {
             if (model.quantityOwned(item) > 0) return model.decrement(item);
           }
         });
       }},
      {"MarkAllComplete",
       {"BrickSet", "PartInventoryEntry", "CatalogSetPart", "CatalogPart", "CatalogColor"},
       [](MatrixStore& store, Told& told) {
         checklist(store, told, [](PartsChecklistViewModel& model) { model.markAllComplete(); });
       }},
      {"ResetAll",
       {"BrickSet", "PartInventoryEntry", "CatalogSetPart", "CatalogPart", "CatalogColor"},
       [](MatrixStore& store, Told& told) {
         checklist(store, told, [](PartsChecklistViewModel& model) { model.resetAll(); });
       }},
      {"ImportCollectionCSV",
       {"BrickSet", "CatalogSet", "WishlistItem", "MinifigCollectionItem"},
       [](MatrixStore& store, Told& told) {
         // Each line meets the seeded rows differently: 6000-1 is already owned with the note
         // "boxed", 6002-1 is not on the wishlist, and fig-000002 is already stored. An import
         // that got half way would show as a changed note or an added row.
         const QByteArray file =
             "set_number,notes,entry_type\n6000-1,from the file,owned\n6002-1,,wishlist\nfig-000002,,minifig\n";
         try {
           // The import works in a context of its own, so the view context learns of its changes
           // only through a save. The test's last turn of the event loop gives it that chance.
           const auto context = store.persistence_.newBackgroundContext();
           CSVExportImportService::importCSV(file, *context, store.minifigEnvironment());
         } catch (const CSVExportImportService::ImportError& error) {
           told.add(error.errorDescription());
         } catch (const std::exception& error) {
           told.add(QString::fromUtf8(error.what()));
         }
       }},
      {"SaveNewSmartCollection",
       {"SmartCollection"},
       [](MatrixStore& store, Told& told) {
         // Without a record the editor stands for a new collection. The domain and the name are
         // set before save(), so the attempt gets as far as reading or writing the store.
         SmartCollectionEditorViewModel editor(
             [](const FilterDomain&, const QList<FilterCondition>&, const CancellationToken&) { return 0; });
         editor.selectDomain(*FilterDomainRegistry::domain(QStringLiteral("myCollection")));
         editor.setName(QStringLiteral("Towns"));
         told.add(editor.save(store.view()).failure);
       }},
      {"ImportSmartCollections",
       {"SmartCollection"},
       [](MatrixStore& store, Told& told) {
         SmartCollectionCodec::CollectionTransfer transfer;
         transfer.name = QStringLiteral("Towns");
         transfer.domain = QStringLiteral("myCollection");
         const auto preview = SmartCollectionFiles::previewImport(store.view(), {transfer});
         // The preview holds either an error text or the data to commit. With failing reads the
         // action can end here; with refused writes it goes on and the commit has to report.
         if (const auto* failure = std::get_if<QString>(&preview)) return told.add(*failure);
         told.add(
             SmartCollectionFiles::commitImport(store.view(), std::get<SmartCollectionFiles::ImportPreview>(preview)));
       }},
      {"EditSmartCollection",
       {"SmartCollection"},
       [](MatrixStore& store, Told& told) {
         auto& editor = store.opened<SmartCollectionEditorViewModel>(1);
         editor.setName(QStringLiteral("Keeps"));
         told.add(editor.save(store.view()).failure);
       },
       openSmartCollectionEditor},
      {"DuplicateSmartCollection",
       {"SmartCollection"},
       [](MatrixStore& store, Told& told) {
         told.add(SmartCollectionActions::duplicate(store.view(), store.smartCollection_));
       }},
      {"ReorderSmartCollections",
       {"SmartCollection"},
       [](MatrixStore& store, Told& told) { told.add(SmartCollectionActions::move(store.view(), {1}, 0)); },
       storeSecondSmartCollection},
      {"DeleteSmartCollection",
       {"SmartCollection"},
       [](MatrixStore& store, Told& told) {
         told.add(SmartCollectionActions::remove(store.view(), store.smartCollection_, nullptr));
       }},
      {"AddCredential",
       {"APICredential"},
       [](MatrixStore& store, Told& told) {
         // The temporary credential store lives to the end of this full expression, which covers
         // the reload, the change and the wait for its result.
         changeCredentials(*store.credentials(), told, [](CredentialStore& credentials) {
           return credentials.add(QStringLiteral("brickeconomy"), QStringLiteral("Key"), {{"api_key", "K"}});
         });
       }},
      {"AddCredentialToken",
       {"APICredential", "APICredentialToken"},
       [](MatrixStore& store, Told& told) {
         changeCredentials(*store.credentials_, told, [](CredentialStore& credentials) {
           return credentials.addToken(credentials.activeCredential(QStringLiteral("bricklink")),
                                       QStringLiteral("Shop"), QStringLiteral("10.*"), QStringLiteral("V"),
                                       QStringLiteral("S"));
         });
       },
       storeBrickLinkCredential},
      {"UpdateCredential",
       {"APICredential"},
       [](MatrixStore& store, Told& told) {
         changeCredentials(*store.credentials_, told, [](CredentialStore& credentials) {
           return credentials.update(credentials.activeCredential(QStringLiteral("bricklink")),
                                     QStringLiteral("Renamed"), {{"consumer_key", "CK2"}});
         });
       },
       storeBrickLinkCredential},
      {"UpdateCredentialToken",
       {"APICredentialToken"},  // the token alone: it needs nothing of its credential's record
       [](MatrixStore& store, Told& told) {
         // Uses the token read during preparation instead of asking for it through the credential,
         // in line with the single entity listed above.
         changeCredentials(*store.credentials_, told, [&](CredentialStore& credentials) {
           return credentials.updateToken(store.token_, QStringLiteral("Office"), QStringLiteral("10.*"),
                                          QStringLiteral("V2"), QStringLiteral("S2"));
         });
       },
       storeBrickLinkCredential},
      {"DeleteCredentialToken",
       {"APICredentialToken"},  // the token alone: it needs nothing of its credential's record
       [](MatrixStore& store, Told& told) {
         changeCredentials(*store.credentials_, told,
                           [&](CredentialStore& credentials) { return credentials.deleteToken(store.token_); });
       },
       storeBrickLinkCredential},
      // Background bookkeeping of a credential's use: its failure is logged, not shown.
      {"MarkCredentialUsed",
       {"APICredential"},
       [](MatrixStore& store, Told& told) {
         // The capture must exist before the call. Exactly one matching entry counts: none or two
         // would leave Told empty and fail the test.
         test::LogCapture log;
         store.credentials_->markUsed(store.credentials_->activeCredential(QStringLiteral("bricklink")));
         if (log.count(QStringLiteral("was last used could not be stored")) == 1) told.add(QStringLiteral("logged"));
       },
       storeBrickLinkCredential},
      {"RemoveCredential",
       {"APICredential", "APICredentialToken"},
       [](MatrixStore& store, Told& told) {
         changeCredentials(*store.credentials_, told, [](CredentialStore& credentials) {
           return credentials.remove(credentials.activeCredential(QStringLiteral("bricklink")));
         });
       },
       storeBrickLinkCredential},
      {"SyncMinifiguresAtStart",
       {"MinifigCollectionItem", "BrickSet"},
       [](MatrixStore& store, Told& told) {
         // No window is told of the start-up sync: its failure keeps the migration to run again.
         syncCollectionMinifigsInOwnContext(store.persistence_, store.minifigEnvironment());
         // A missing setting reads as not done. If the sync set the flag although it had failed,
         // nothing would be told here and the cell would fail.
         if (!store.defaults_.get<bool>(AppSettingsKeys::kMinifigMigrationDone).value_or(false))
           told.add(QStringLiteral("the migration runs again at the next start"));
       }},
      {"LoadBrickLinkPrices",
       {"BrickSet", "CatalogSet", "CachedPriceGuide"},
       [](MatrixStore& store, Told& told) {
         // The credential fields are set before the sync starts, since it runs on another thread
         // and may read them from there.
         store.prices_.brickLinkFields = {
             {"consumer_key", "a"}, {"consumer_secret", "b"}, {"token_value", "c"}, {"token_secret", "d"}};
         // The sync runs on the service pool, off the test's thread. The references in the lambda
         // stay valid because the result is awaited before this action returns.
         const auto outcome = test::await(test::runOnPool(
             servicePool(), [&] { return store.sync_.syncPrices(QStringLiteral("6000-1"), store.catalogSet_); }));
         // A failed outcome without a detail still has to count as told, and Told drops empty
         // texts, so a fixed word takes its place.
         if (outcome.failed()) told.add(outcome.detail.isEmpty() ? QStringLiteral("failed") : outcome.detail);
       }},
      {"StoreBookletLinks",
       {"CatalogSet", "CachedInstructionURL"},
       [](MatrixStore& store, Told& told) {
         LegoInstructionsService::Instruction booklet;
         booklet.bookNumber = 1;
         booklet.totalBooks = 1;
         booklet.pdfURL = QUrl(QStringLiteral("https://example.invalid/1.pdf"));
         // The booklet is written under the catalog set's id, so the set must be found before the
         // link can be stored.
         told.add(InstructionLinkStore::store(store.view(), store.catalogSet_, QList{booklet}).error);
       }},
  };
  return list;
}

struct Cell {
  // Index into actions(), valid because that list is built once and keeps its order.
  int action;
  QString failure;  // an entity whose reads fail, or kSave
};

std::string cellName(const Cell& cell) {
  // Gives for example "AddSetToWishlist_WishlistItemReadsFail" and "AddSetToWishlist_SaveFails".
  // GoogleTest needs these names to be unique and made of letters, digits and underscores, so
  // action names must differ and an entity may stand only once in an action's reads.
  return std::string(actions()[cell.action].name) + "_" +
         (cell.failure == kSave ? std::string("SaveFails") : cell.failure.toStdString() + "ReadsFail");
}
// GoogleTest finds this by argument-dependent lookup and prints the cell's name instead of its raw
// bytes.
void PrintTo(const Cell& cell, std::ostream* os) { *os << cellName(cell); }

std::vector<Cell> cells() {
  std::vector<Cell> all;
  for (int action = 0; action < actions().size(); ++action) {
    // One cell per entity read and one more for refused writes: AddSetFromCatalogPage with six
    // entities gives seven cells, AddSetToWishlist with one gives two.
    for (const QString& entity : actions()[action].reads) all.push_back({action, entity});
    all.push_back({action, kSave});
  }
  return all;
}

class StoreWriteFailureMatrix : public testing::TestWithParam<Cell> {};

TEST_P(StoreWriteFailureMatrix, ChangesNothingAndTellsTheUser) {
  const Action& action = actions()[GetParam().action];
  MatrixStore store;
  // Preparation comes before the snapshot, so its rows are expected, and the failure comes last,
  // so that neither of the two steps meets it.
  if (action.prepare) action.prepare(store);
  const QStringList before = store.snapshot();
  store.fail(GetParam().failure);

  Told told;
  try {
    action.run(store, told);
  } catch (const std::exception& error) {
    // FAIL() returns from the test, so the checks below are skipped; the store's destructor still
    // waits for the pools.
    FAIL() << "an exception left the action (it would end the process from a slot): " << error.what();
  }
  QTest::qWait(0);  // the view context takes what other contexts saved
  // Equal rows alone are not enough: an object left changed in the view context would reach the
  // file with the next save that works.
  EXPECT_FALSE(store.view().hasChanges()) << "a later save would write what failed";
  // Taken while the failure is still in force. This works because refused writes do not stop a
  // SELECT and unreadable tables are read under their other name.
  const QStringList after = store.snapshot();
  EXPECT_EQ(after, before) << "rows added, duplicated, changed or blanked";
  EXPECT_FALSE(told.errors.isEmpty()) << "the user was not told";
}

INSTANTIATE_TEST_SUITE_P(EveryWrite, StoreWriteFailureMatrix, testing::ValuesIn(cells()),
                         [](const testing::TestParamInfo<Cell>& info) { return cellName(info.param); });

// The editor opened while its copy could not be read shows no form to type over it: an edit made
// then is never saved, also when reads work again before the save would run, and no exception
// leaves the save's timer.
TEST(CopyEditorReadFailure, AnEditorThatCouldNotReadItsCopyNeverWritesOverIt) {
  MatrixStore store;
  const QStringList before = store.snapshot();
  // Only the reads of the copy's table fail. Writes elsewhere and the snapshot connection go on
  // working.
  test::failReads(store.raw_, BrickSet::entityName());
  InventoryEditorViewModel editor(store.view(), store.defaults_, nullptr, QLocale::c(), [] { return kNow; });
  editor.setBrickSet(store.copy_);
  EXPECT_TRUE(editor.loadFailure()) << "the form would look like an empty copy";
  // The edit is made on a form that was never filled. If it were taken, a save would put this note
  // over "boxed" and the form's empty fields over the copy's other values.
  editor.edit([](InventoryForm& form) { form.notes = QStringLiteral("typed into the empty form"); });
  // Reads are restored before the timer is due, so a save that was wrongly scheduled would go
  // through and be caught by the snapshot.
  test::restoreReads(store.raw_, BrickSet::entityName());
  // Waits for the full save delay plus a margin, which lets a scheduled save run by itself. The
  // flush() after it tries the direct way to a save as well.
  QTest::qWait(PendingSave::kDelayMs + test::timeBound(100));  // the timer's slot runs
  editor.flush();
  EXPECT_EQ(store.snapshot(), before) << "the empty form was written over the copy";
  // A new context reads the copy from the store, so the values checked are not those of an object
  // the view context may still hold.
  const auto copy =
      std::dynamic_pointer_cast<BrickSet>(store.persistence_.newBackgroundContext()->objectIfExists(store.copy_));
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->notes(), QStringLiteral("boxed"));
  EXPECT_EQ(copy->acquisitionDate(), kNow.addDays(-4));
}

}  // namespace
