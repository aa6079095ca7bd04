/*
 * Checks what opening, resetting and deleting leave behind in a PersistenceController's store,
 * both in the rows and in the objects the view context already holds. The reset tests share one
 * path: CollectionFixture fills the view context, a save puts its objects in the store,
 * resetCollection runs, and then row counts and the fixture's live objects are examined. Stores in
 * memory serve where the store may vanish with its controller; files in a temporary folder serve
 * where a test reopens the store or reaches it from outside. Only the shared controller works on
 * the application folder.
 */
#include "CollectionFixture.h"

#include "AppSupportDirectory.h"
#include "Localization.h"
#include "Model/APICredentialRecord.h"
#include "Model/APICredentialTokenRecord.h"
#include "Model/CachedInstructionURL.h"
#include "Model/PersistenceController.h"
#include "ObjectStore/ObjectStoreError.h"
#include "TimeBounds.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <thread>

#include <gtest/gtest.h>

using namespace pellworth;
using namespace pellworth::test;

namespace {

// A new entity has to join this list or the next one, or the reset test says nothing about it.
const QStringList kResetEntities = {"PartInventoryEntry", "BrickSet", "WishlistItem", "MinifigCollectionItem",
                                    "SmartCollection"};
const QStringList kKeptEntities = {"CatalogSet",       "CatalogSetPart",       "CatalogPart",   "CatalogColor",
                                   "CachedPriceGuide", "CachedInstructionURL", "APICredential", "APICredentialToken"};

// Adds the cached link and the credential with its token, so that the reset test has rows of these
// kinds to lose. Nothing is saved here; the caller must save before it takes its counts.
void addKeptRecords(ManagedObjectContext& context, const CollectionFixture& f) {
  context.insert<CachedInstructionURL>()->setCatalogSet(f.falcon.get());
  auto credential = context.insert<APICredentialRecord>();
  context.insert<APICredentialTokenRecord>()->setCredential(credential.get());
}

// Keyed by entity name, so two snapshots compare with a single == and a mismatch shows which
// entity differs.
QMap<QString, int> counts(ManagedObjectContext& context, const QStringList& entities) {
  QMap<QString, int> result;
  for (const auto& entity : entities) result[entity] = context.count(FetchRequest(entity));
  return result;
}

TEST(PersistenceController, InMemoryControllersStartEmpty) {
  {
    // The inner scope ends this controller, with its saved rows, before the second one is created;
    // rows that outlived it would show up in the second one's count.
    PersistenceController first(true);
    CollectionFixture f(first.viewContext());
    first.viewContext().save();
  }
  PersistenceController second(true);
  EXPECT_EQ(second.viewContext().count(FetchRequest("BrickSet")), 0);
  EXPECT_EQ(second.viewContext().name(), "viewContext");
  EXPECT_EQ(second.newBackgroundContext()->name(), "backgroundContext");
}

TEST(PersistenceController, SharedOpensTheStoreInTheApplicationFolder) {
  // The address is compared because both calls must return the same instance, not two controllers
  // on one file.
  auto& shared = PersistenceController::shared();
  EXPECT_EQ(&shared, &PersistenceController::shared());
  EXPECT_EQ(shared.container().storePath(), QDir(AppSupportDirectory::url()).filePath("Pellworth.sqlite"));
  EXPECT_TRUE(QFile::exists(shared.container().storePath()));
}

TEST(PersistenceController, ResetDeletesTheFiveCollectionEntitiesAndKeepsTheRest) {
  PersistenceController controller(true);
  auto& view = controller.viewContext();
  CollectionFixture f(view);
  addKeptRecords(view, f);
  view.save();
  // Taken after the save and before the reset, so the baseline includes the records added above.
  const auto keptBefore = counts(view, kKeptEntities);
  // Attached only after the save, so the notifications counted below come from the resets and not
  // from filling the store.
  QSignalSpy changed(&view, &ManagedObjectContext::objectsDidChange);

  controller.resetCollection();

  for (const auto& entity : kResetEntities) EXPECT_EQ(view.count(FetchRequest(entity)), 0) << entity.toStdString();
  EXPECT_EQ(counts(view, kKeptEntities), keptBefore);
  // The view context drops the deleted objects at once, without a fetch or a save of its own.
  ASSERT_EQ(changed.count(), 1);
  // One notification carries all 13 deleted objects; a listener never sees a half-emptied
  // collection.
  EXPECT_EQ(changed.first().first().value<ObjectChanges>().deleted.size(), 4 + 3 + 1 + 4 + 1);
  EXPECT_TRUE(f.copies[0]->isDeleted());
  EXPECT_TRUE(f.entries[0]->isDeleted());
  EXPECT_TRUE(f.figures[0]->isDeleted());
  EXPECT_FALSE(f.falcon->isDeleted());
  // The catalog set survives its copies, so its relationship must let go of them or it would lead
  // to deleted objects.
  EXPECT_TRUE(f.falcon->brickSets().isEmpty());
  // The deletions reach the view context as already stored. Were they pending there, the next save
  // would try to write them again.
  EXPECT_FALSE(view.hasChanges());

  controller.resetCollection();  // an empty collection resets without complaint
  // The second reset notifies as well, taking the count from 1 to 2, so listeners must cope with a
  // reset that found nothing to delete.
  EXPECT_EQ(changed.count(), 2);
}

// The settings window resets off the main thread; the lists still learn of it on the main thread.
TEST(PersistenceController, AResetOnAWorkerThreadReachesTheViewContextOnTheMainThread) {
  PersistenceController controller(true);
  auto& view = controller.viewContext();
  CollectionFixture f(view);
  view.save();
  QSignalSpy changed(&view, &ManagedObjectContext::objectsDidChange);
  // Joining at once means the reset has finished in the store, while the main thread has not yet
  // run its event loop.
  std::thread([&] { controller.resetCollection(); }).join();
  EXPECT_FALSE(f.copies[0]->isDeleted());  // not before the main thread's event loop runs
  // The wait runs the event loop, which is what delivers the worker's change to the view context.
  // The assert stops the test if nothing arrives within the bound.
  ASSERT_TRUE(changed.wait(test::timeBound(2000)));
  EXPECT_TRUE(f.copies[0]->isDeleted());
  EXPECT_TRUE(f.figures[0]->isDeleted());
  EXPECT_EQ(view.count(FetchRequest("BrickSet")), 0);
}

TEST(PersistenceController, AFailedResetDeletesNothingAndReportsTheFailure) {
  QTemporaryDir folder;
  // The store has to be a file, since a second SQLite connection opens it below to plant the
  // trigger.
  const QString path = folder.filePath("Pellworth.sqlite");
  PersistenceController controller(path);
  CollectionFixture f(controller.viewContext());
  controller.viewContext().save();
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &raw), SQLITE_OK);
  // The trigger fires per deleted row, so it needs the fixture's saved smart collection to refuse
  // anything. RAISE(ABORT) undoes only the failing statement and keeps the transaction open;
  // deletes made earlier in the reset come back only if the whole transaction is rolled back.
  ASSERT_EQ(
      sqlite3_exec(
          raw, "CREATE TRIGGER refuse BEFORE DELETE ON \"SmartCollection\" BEGIN SELECT RAISE(ABORT, 'refused'); END",
          nullptr, nullptr, nullptr),
      SQLITE_OK);
  sqlite3_close(raw);
  const auto before = counts(controller.viewContext(), kResetEntities);

  EXPECT_THROW(controller.resetCollection(), ObjectStoreError);

  // A new context reads the store itself, so the check does not rest on what the view context
  // remembers.
  EXPECT_EQ(counts(*controller.newBackgroundContext(), kResetEntities), before);  // the earlier entities too
  // A failed reset must not reach the view context either, or the window would drop copies that
  // are still stored.
  EXPECT_FALSE(f.copies[0]->isDeleted());
}

TEST(PersistenceController, AStoreThatFailsToLoadIsReportedAndKept) {
  QTemporaryDir folder;
  const QString path = folder.filePath("Pellworth.sqlite");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("This is the user's file, not a store.");
  // Closing flushes the buffered text, so the controller meets the full contents on disk.
  file.close();
  EXPECT_THROW(PersistenceController controller(path), ObjectStoreError);
  // A lookup that gives back its own key counts as missing text.
  EXPECT_NE(localized("persistence.loadFailed.title"), "persistence.loadFailed.title");  // what the user is shown
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), QByteArray("This is the user's file, not a store."));
}

TEST(PersistenceController, DeletingACopyTakesItsChecklistAndItsFigures) {
  PersistenceController controller(true);
  auto& view = controller.viewContext();
  CollectionFixture f(view);
  view.save();
  view.deleteObject(f.copies[0].get());
  view.save();
  // The entry that remains belongs to another copy, so the delete follows the copy's own
  // relationships and does not clear the entity.
  EXPECT_EQ(view.count(FetchRequest("PartInventoryEntry")), 1);
  EXPECT_TRUE(f.figures[0]->isDeleted());

  auto credential = view.insert<APICredentialRecord>();
  view.insert<APICredentialTokenRecord>()->setCredential(credential.get());
  view.save();
  view.deleteObject(credential.get());
  view.save();
  EXPECT_EQ(view.count(FetchRequest("APICredentialToken")), 0);
}

}  // namespace

// Copies stored before every writer stored raw values keep a condition, build state or kind of
// acquisition or disposal in another spelling; opening the store rewrites each to its case's raw
// value, so that a rule's comparison and the price refresh meet one spelling. A text that names no
// case is kept as written, never dropped.
TEST(PersistenceController, OpeningRewritesStoredValuesOfAnotherSpellingToTheirRawValues) {
  // Each row gives an attribute, the text written and the text expected after reopening. " Fair "
  // loses its spaces and capital, "neverBuilt" gains an underscore, while "half built" and "mint"
  // match no case and stay as they are.
  const struct {
    const char* attribute;
    QString stored;
    QString read;
  } cases[] = {
      {"builtStatus", "Partially Built", "partially_built"},
      {"builtStatus", "NEVER_BUILT", "never_built"},
      {"builtStatus", "neverBuilt", "never_built"},
      {"builtStatus", "built", "built"},
      {"builtStatus", "half built", "half built"},
      {"stickerStatus", "No Stickers", "no_stickers"},
      {"completeness", "Complete", "complete"},
      {"boxCondition", "SEALED", "sealed"},
      {"instructionsCondition", " Fair ", "fair"},
      {"overallCondition", "Used", "used"},
      {"overallCondition", "mint", "mint"},
      {"acquisitionType", "Purchased", "purchased"},
      {"disposalType", "Sold", "sold"},
  };
  // The attributes in the table that are also set on a figure; for the others the figure stays
  // without a value and is not checked.
  const QStringList figureAttributes = {"overallCondition", "acquisitionType", "disposalType"};
  QTemporaryDir folder;
  const QString path = folder.filePath("Pellworth.sqlite");
  QList<ObjectID> copies;
  QList<ObjectID> figures;
  {
    // This controller must be gone before the loop below, because the rewriting under test happens
    // when a store is opened.
    PersistenceController written(path);
    ManagedObjectContext& context = written.viewContext();
    for (const auto& c : cases) {
      auto copy = context.insert<BrickSet>();
      copy->setValue(QLatin1String(c.attribute), c.stored);
      // A figure is inserted for every case, even when nothing is set on it, so that figures[i]
      // and copies[i] both belong to cases[i].
      auto figure = context.insert<MinifigCollectionItem>();
      if (figureAttributes.contains(QLatin1String(c.attribute))) figure->setValue(QLatin1String(c.attribute), c.stored);
      context.save();
      copies.append(copy->objectID());
      figures.append(figure->objectID());
    }
  }
  // The second opening meets values that are already rewritten and must leave them alone.
  for (int opening = 0; opening < 2; ++opening) {
    SCOPED_TRACE(opening == 0 ? "first opening" : "second opening");
    PersistenceController reopened(path);
    const auto context = reopened.newBackgroundContext();
    for (qsizetype i = 0; i < qsizetype(std::size(cases)); ++i) {
      const auto& c = cases[i];
      SCOPED_TRACE(std::string(c.attribute) + " \"" + c.stored.toStdString() + '"');
      EXPECT_EQ(context->objectIfExists(copies[i])->value(QLatin1String(c.attribute)).toString(), c.read);
      if (figureAttributes.contains(QLatin1String(c.attribute))) {
        EXPECT_EQ(context->objectIfExists(figures[i])->value(QLatin1String(c.attribute)).toString(), c.read);
      }
    }
    // A rule compares the raw value and now meets the copy stored as "Partially Built".
    EXPECT_EQ(context->count(FetchRequest("BrickSet", Predicate::fromFormat("builtStatus ==[cd] %@",
                                                                            {QStringLiteral("partially_built")}))),
              1);
  }
}
