/*
 * Tests the object store's contexts: what one ManagedObjectContext inserts, changes, deletes or
 * fetches, and when the others see it. Many tests write through a background context, save, and
 * read back through a new one, so the values come from the store and not from objects in memory.
 * The view context takes in the saves of the others and tells of them through objectsDidChange.
 * The fixtures fill a store with the Shop rows, and the expected counts rest on those rows: four
 * copies labelled a to d, four items, four lines, three entries, three offers and three parts.
 */
#include "HeldWorker.h"
#include "QtPrinters.h"
#include "ShopFixture.h"
#include "ShopModel.h"
#include "TimeBounds.h"

#include "ObjectStore/ContextCancellation.h"
#include "ObjectStore/ObjectStoreError.h"
#include "ObjectStore/PersistentContainer.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QTimeZone>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <tuple>

using namespace pellworth;
using namespace pellworth::test;

namespace {

FetchRequest copyNamed(const QString& label) {
  return FetchRequest("Copy", Predicate::fromFormat("label == %@", {label}));
}

class Contexts : public testing::Test {
 protected:
  Contexts() {
    Shop shop(view());
    view().save();
  }
  ManagedObjectContext& view() { return container_.viewContext(); }
  // The object belongs to the context passed in, and that context's pending changes count in the
  // search. value(0) gives a null pointer when no copy has the label.
  ObjectPtr copy(ManagedObjectContext& context, const QString& label) {
    return context.fetch(copyNamed(label)).value(0);
  }

  PersistentContainer container_{"Shop", shopModel(), PersistentContainer::inMemoryStorePath()};
};

// The values are ones a lossy conversion would change: text beyond the basic plane, milliseconds
// with a UTC offset, a decimal that binary floating point cannot hold, a zero byte, the largest
// 32-bit integer. A second background context reads them, so the writer's own objects cannot
// answer.
TEST_F(Contexts, KeepsEveryAttributeKindExactly) {
  auto writer = container_.newBackgroundContext();
  // QDateTime compares instants, so the stored value must be 04:59:58.123 UTC on 1 January 2024,
  // to the millisecond, whatever zone it is read back in.
  const QDateTime when(QDate(2023, 12, 31), QTime(23, 59, 58, 123), QTimeZone(-5 * 3600));
  // The length is given because a plain C string would end at the leading zero byte.
  const QByteArray bytes("\x00\x01\xff", 3);
  auto object = writer->insertNewObject("Copy");
  object->setValue("label", QString::fromUtf8("Zoë 🧱"));
  object->setValue("added", when);
  object->setValue("paid", decimal("0.1"));
  object->setValue("uuid", kCopyA);
  object->setValue("blob", bytes);
  object->setValue("trashed", true);
  auto line = writer->insertNewObject("Line");
  line->setValue("quantity", 2147483647);
  writer->save();

  auto reader = container_.newBackgroundContext();
  const auto loaded = reader->existingObject(object->objectID());
  EXPECT_EQ(loaded->value("label").toString(), QString::fromUtf8("Zoë 🧱"));
  EXPECT_EQ(loaded->value("added").toDateTime(), when);
  // Three times 0.1 is exactly 0.3 in decimal arithmetic, where doubles would give
  // 0.30000000000000004.
  EXPECT_EQ(loaded->value("paid").value<Decimal>() * 3, *Decimal::fromString(u"0.3"));
  EXPECT_EQ(loaded->value("uuid").toUuid(), kCopyA);
  EXPECT_EQ(loaded->value("blob").toByteArray(), bytes);
  EXPECT_EQ(loaded->value("trashed"), QVariant(true));
  EXPECT_FALSE(loaded->value("item").isValid());
  EXPECT_EQ(reader->existingObject(line->objectID())->value("quantity").toInt(), 2147483647);
  // Scalars never set read 0 / NO, so "trashed == NO" matches them.
  EXPECT_EQ(reader->existingObject(line->objectID())->value("spare"), QVariant(false));
}

TEST_F(Contexts, RefusesValuesOfTheWrongKind) {
  auto object = view().insertNewObject("Copy");
  EXPECT_THROW(object->setValue("label", 5), ObjectStoreError);
  EXPECT_THROW(object->setValue("trashed", "yes"), ObjectStoreError);
  // An invalid QDateTime is refused too; it is not taken to mean no value.
  EXPECT_THROW(object->setValue("added", QDateTime()), ObjectStoreError);
  // setValue takes an ObjectID for a relationship, but this one names a copy where an item
  // belongs.
  EXPECT_THROW(object->setValue("item", QVariant::fromValue(copy(view(), "a")->objectID())), ObjectStoreError);
  EXPECT_THROW(object->setValue("nosuch", "x"), ObjectStoreError);
  auto item = view().insertNewObject("Item");
  // The largest signed 16-bit number is 32767, so 40000 throws instead of wrapping round to
  // -25536.
  EXPECT_THROW(item->setValue("year", 40000), ObjectStoreError);  // 16-bit
  auto other = container_.newBackgroundContext();
  // The entity is right, yet the item lives in another context, and a relationship may not cross
  // contexts.
  EXPECT_THROW(object->setObject("item", other->insertNewObject("Item").get()), ObjectStoreError);
  EXPECT_THROW(view().insertNewObject("Nothing"), ObjectStoreError);
}

// Of the stored copies b is trashed and a, c and d are not. With the pending insertion of e, the
// two changes and the deletion of d, the same request must answer b, c and e before anything is
// saved.
TEST_F(Contexts, OwnFetchesAndCountsSeePendingChanges) {
  auto context = container_.newBackgroundContext();
  const auto untrashed = FetchRequest("Copy", Predicate::fromFormat("trashed == NO"), {{"label", true}});
  auto added = context->insertNewObject("Copy");
  added->setValue("label", "e");
  copy(*context, "a")->setValue("trashed", true);   // no longer matches
  copy(*context, "b")->setValue("trashed", false);  // matches now
  context->deleteObject(copy(*context, "d").get());

  EXPECT_EQ(labelsOf(context->fetch(untrashed)), (QStringList{"b", "c", "e"}));
  EXPECT_EQ(context->count(untrashed), 3);
  EXPECT_EQ(context->fetchObjectIDs(untrashed).size(), 3);
  FetchRequest firstTwo = untrashed;
  // The limit has to count after the pending changes are worked in: the stored matches are a, c
  // and d, so cutting those to two first would leave a and c and lose b.
  firstTwo.fetchLimit = 2;
  EXPECT_EQ(labelsOf(context->fetch(firstTwo)), (QStringList{"b", "c"}));
  // Other contexts see none of it until the save.
  EXPECT_EQ(labelsOf(view().fetch(untrashed)), (QStringList{"a", "c", "d"}));
  context->save();
  EXPECT_EQ(labelsOf(container_.newBackgroundContext()->fetch(untrashed)), (QStringList{"b", "c", "e"}));
}

// Only the entry's side is ever set here; the copy's entries are worked out from it, pending
// changes included. Copy a goes from two entries to three and back to two as the new entry moves
// to c, with no save in between.
TEST_F(Contexts, ToManyRelationshipsFollowTheirInverse) {
  auto context = container_.newBackgroundContext();
  const auto a = copy(*context, "a");
  EXPECT_EQ(a->objects("entries").size(), 2);
  auto entry = context->insertNewObject("Entry");
  entry->setObject("copy", a.get());
  EXPECT_EQ(a->objects("entries").size(), 3);
  entry->setObject("copy", copy(*context, "c").get());
  EXPECT_EQ(a->objects("entries").size(), 2);
  EXPECT_EQ(copy(*context, "c")->objects("entries").size(), 1);
  EXPECT_EQ(entry->object("copy")->value("label"), QVariant("c"));
  EXPECT_THROW(a->objects("item"), ObjectStoreError);
}

// Both contexts change copy a, and the merge decides property by property. The view never touched
// label, so it takes the saved a2; its own trashed is still pending, so true stays although the
// background context set it to false.
TEST_F(Contexts, SaveMergesIntoTheViewContextWithChangedPropertiesInMemoryWinning) {
  const auto a = copy(view(), "a");
  a->setValue("trashed", true);  // pending in the view context
  QSignalSpy changed(&view(), &ManagedObjectContext::objectsDidChange);

  auto background = container_.newBackgroundContext();
  auto theirs = copy(*background, "a");
  theirs->setValue("label", "a2");
  theirs->setValue("trashed", false);
  auto added = background->insertNewObject("Copy");
  background->deleteObject(copy(*background, "c").get());
  const auto c = copy(view(), "c");
  background->save();

  // All of this runs on the main thread, so the merge is done when save returns, with the
  // insertion, the update and the deletion in a single signal.
  ASSERT_EQ(changed.count(), 1);
  const auto changes = changed.first().first().value<ObjectChanges>();
  EXPECT_EQ(changes.inserted, QList<ObjectID>{added->objectID()});
  EXPECT_EQ(changes.updated, QList<ObjectID>{a->objectID()});
  EXPECT_EQ(changes.deleted, QList<ObjectID>{c->objectID()});
  EXPECT_EQ(a->value("label"), QVariant("a2"));
  EXPECT_EQ(a->value("trashed"), QVariant(true));
  EXPECT_TRUE(c->isDeleted());
  EXPECT_EQ(c->managedObjectContext(), nullptr);
  EXPECT_THROW(view().existingObject(c->objectID()), ObjectStoreError);

  view().save();
  const auto stored = container_.newBackgroundContext()->existingObject(a->objectID());
  EXPECT_EQ(stored->value("label"), QVariant("a2"));
  EXPECT_EQ(stored->value("trashed"), QVariant(true));
}

TEST_F(Contexts, BackgroundSavesReachTheViewContextOnTheMainThread) {
  QSignalSpy changed(&view(), &ManagedObjectContext::objectsDidChange);
  QList<ObjectID> inserted;
  Qt::HANDLE mergeThread = nullptr;
  QObject::connect(&view(), &ManagedObjectContext::objectsDidChange, &view(),
                   [&] { mergeThread = QThread::currentThreadId(); });
  std::thread worker([&] {
    auto context = container_.newBackgroundContext();
    for (int i = 0; i < 100; ++i) inserted.append(context->insertNewObject("Part")->objectID());
    context->save();
  });
  // After the join the save is known to be complete, so the zero below shows that delivery waits
  // for the event loop and is not just late.
  worker.join();
  EXPECT_EQ(changed.count(), 0);  // delivered through the main thread's event loop
  ASSERT_TRUE(changed.wait(test::timeBound(2000)));
  EXPECT_EQ(changed.first().first().value<ObjectChanges>().inserted.size(), 100);
  EXPECT_EQ(mergeThread, QThread::currentThreadId());
  EXPECT_EQ(view().count(FetchRequest("Part")), 103);
}

// The main thread learns of the save only through Qt's own lock here (it reads no wake-up), as when
// it is busy while a worker saves: a build with ThreadSanitizer reports a race in the merge unless
// the changes were handed over where it sees the hand-off.
TEST_F(Contexts, AWorkersSaveReachesTheViewContextWhileTheMainThreadIsBusy) {
  QSignalSpy changed(&view(), &ManagedObjectContext::objectsDidChange);
  std::atomic<bool> saved{false};
  std::thread worker([&] {
    auto context = container_.newBackgroundContext();
    context->insertNewObject("Part");
    context->save();
    saved.store(true, std::memory_order_relaxed);  // no ordering ThreadSanitizer sees
  });
  while (!saved.load(std::memory_order_relaxed)) QThread::msleep(1);
  // Runs the queued calls without an event loop: MetaCall events carry them, and a null receiver
  // stands for all objects of this thread.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
  worker.join();
  ASSERT_EQ(changed.count(), 1);
  EXPECT_EQ(changed.first().first().value<ObjectChanges>().inserted.size(), 1);
}

TEST_F(Contexts, DeleteRulesCascadeAndNullify) {
  auto context = container_.newBackgroundContext();
  const auto a = copy(*context, "a");
  const auto falcon = a->object("item");
  context->deleteObject(a.get());  // copy → entries: cascade
  EXPECT_EQ(context->count(FetchRequest("Entry")), 1);
  context->deleteObject(falcon.get());  // item → lines, offers: cascade; line → entries: nullify
  // The item takes two of the four lines and two of the three offers with it, before any save.
  EXPECT_EQ(context->count(FetchRequest("Line")), 2);
  EXPECT_EQ(context->count(FetchRequest("Offer")), 1);
  context->save();

  auto reader = container_.newBackgroundContext();
  EXPECT_EQ(reader->count(FetchRequest("Entry")), 1);
  EXPECT_EQ(reader->count(FetchRequest("Line")), 2);
  EXPECT_EQ(reader->count(FetchRequest("Part")), 3);  // nullify: parts stay

  auto other = container_.newBackgroundContext();
  const auto tower = copy(*other, "d")->object("item");
  // Two rules follow one another: the item's deletion cascades to its line, and losing the line
  // clears the reference in d's entry.
  other->deleteObject(tower.get());  // copy d keeps existing, without its item; d's entry loses its line
  other->save();
  EXPECT_EQ(copy(*reader, "d")->object("item"), nullptr);
  EXPECT_EQ(reader->fetch(FetchRequest("Entry")).first()->value("line"), QVariant());
}

// Takes back an update, a deletion and an insertion together. The four copies and three entries
// are there again, and the held object a reads its stored label.
TEST_F(Contexts, RollbackRestoresTheStoredState) {
  auto context = container_.newBackgroundContext();
  const auto a = copy(*context, "a");
  a->setValue("label", "changed");
  context->deleteObject(copy(*context, "b").get());
  auto added = context->insertNewObject("Copy");
  context->rollback();
  EXPECT_FALSE(context->hasChanges());
  EXPECT_EQ(a->value("label"), QVariant("a"));
  EXPECT_EQ(context->count(FetchRequest("Copy")), 4);
  EXPECT_EQ(context->count(FetchRequest("Entry")), 3);
  // The inserted object has no stored state to return to, so it ends as a deleted one.
  EXPECT_TRUE(added->isDeleted());
}

// A batch delete changes the store at once, without a save, and returns the IDs of the rows that
// went, cascaded ones included. The view is told in the same way as for a save: its loaded objects
// become deleted, and nothing is left pending in it.
TEST_F(Contexts, BatchDeleteReportsTheDeletedIdsAndTheViewContextDropsThem) {
  const auto viewCopies = view().fetch(FetchRequest("Copy"));
  const auto viewEntries = view().fetch(FetchRequest("Entry"));
  QSignalSpy changed(&view(), &ManagedObjectContext::objectsDidChange);
  auto background = container_.newBackgroundContext();
  const auto changes = background->executeBatchDelete(
      {FetchRequest("Copy", Predicate::fromFormat("item.number == %@", {"75192-1"})), FetchRequest("Offer")});

  // Relies on unsorted fetches giving the Shop rows in the order of insertion: copy a first, and
  // its two entries before the one of d.
  QList<ObjectID> expected = {viewCopies[0]->objectID(), viewEntries[0]->objectID(), viewEntries[1]->objectID()};
  EXPECT_EQ(changes.deleted.size(), 6);  // copy a, its two entries (cascade), three offers
  for (const auto& id : expected) EXPECT_TRUE(changes.deleted.contains(id));
  ASSERT_EQ(changed.count(), 1);
  EXPECT_TRUE(viewCopies[0]->isDeleted());
  EXPECT_TRUE(viewEntries[0]->isDeleted());
  EXPECT_FALSE(viewCopies[1]->isDeleted());
  EXPECT_FALSE(view().hasChanges());
  EXPECT_EQ(view().count(FetchRequest("Copy")), 3);
  EXPECT_TRUE(background->executeBatchDelete({FetchRequest("Offer")}).isEmpty());
}

// A row that merely loses a reference is reported as updated, not deleted. Copy d outlives its
// item, and the object the view already holds must show the cleared relationship.
TEST_F(Contexts, BatchDeleteNullifiesReferencesToTheDeletedRows) {
  const auto d = copy(view(), "d");
  auto background = container_.newBackgroundContext();
  const auto changes =
      background->executeBatchDelete({FetchRequest("Item", Predicate::fromFormat("name == %@", {"Tower"}))});
  EXPECT_TRUE(changes.updated.contains(d->objectID()));
  EXPECT_FALSE(d->value("item").isValid());
  // Lines cascade, and the entry that pointed to the deleted line is cleared.
  EXPECT_EQ(view().count(FetchRequest("Entry", Predicate::fromFormat("line == nil"))), 1);
}

// Two ways of reading must agree: fetchValues, which takes values by key, and valuesOf, which
// fetches the objects and asks them one value at a time. Order counts as well, since the rows are
// compared as lists.
TEST_F(Contexts, FetchValuesGivesWhatTheFetchedObjectsHold) {
  const QStringList keys = {"uuid", "label", "added", "trashed", "paid", "blob", "item"};
  auto context = container_.newBackgroundContext();
  copy(*context, "c")->setValue("blob", QByteArray("\x00\x01", 2));
  context->save();
  // No predicate; a path through a relationship, sorted by descending label; a decimal comparison
  // cut to one row. The fourth request repeats the second but skips its first row.
  QList<FetchRequest> requests = {
      FetchRequest("Copy"),
      FetchRequest("Copy", Predicate::fromFormat("item.year > %d", {2000}), {{"label", false}}),
      FetchRequest("Copy", Predicate::fromFormat("paid > %@", {decimal("99.99")}), {{"added", true}}, 1),
  };
  requests.append(requests[1]);
  requests.last().fetchOffset = 1;
  auto valuesOf = [&](ManagedObjectContext& reader, const FetchRequest& request) {
    QList<ManagedObjectContext::ObjectValues> rows;
    for (const auto& object : reader.fetch(request)) {
      QVariantList row;
      for (const auto& key : keys) row.append(object->value(key));
      rows.append({object->objectID(), row});
    }
    return rows;
  };
  for (int pending = 0; pending < 2; ++pending) {
    auto reader = container_.newBackgroundContext();
    if (pending) {  // the context's own changes count as on fetch
      reader->insertNewObject("Copy")->setValue("label", "e");
      // The labels become a, a0, c and e, so d takes a new place in the sorted order, and limit
      // and offset may fall on other rows.
      copy(*reader, "d")->setValue("label", "a0");
      reader->deleteObject(copy(*reader, "b").get());
    }
    for (const auto& request : requests) {
      const auto values = reader->fetchValues(request, keys);
      EXPECT_EQ(values, valuesOf(*reader, request)) << request.predicate.format().toStdString() << " " << pending;
    }
  }
  EXPECT_EQ(context->fetchValues(FetchRequest("Copy"), {"label"}).size(), 4);
  EXPECT_THROW(context->fetchValues(FetchRequest("Copy"), {"entries"}), ObjectStoreError);
}

// Numbers read as fetchValues reads them: relationships by key (-1 for none), Booleans 0 or 1.
TEST_F(Contexts, FetchIntegersGivesTheNumbersFetchValuesGives) {
  const QStringList keys = {"quantity", "spare", "item", "part", "colour"};
  auto writer = container_.newBackgroundContext();
  auto line = writer->insertNewObject("Line");  // no part, colour or item
  line->setValue("quantity", -7);
  line->setValue("spare", true);
  writer->save();
  // Turns a value from fetchValues into the number fetchIntegers should give, so the expected rows
  // are built from the other reading path and not written out by hand.
  const auto number = [](const QVariant& value) {
    if (value.metaType() == QMetaType::fromType<ObjectID>()) return value.value<ObjectID>().primaryKey();
    return value.isValid() ? value.toLongLong() : qint64(-1);
  };
  const FetchRequest request("Line", Predicate::fromFormat("quantity != 3"), {{"quantity", false}});
  for (int pending = 0; pending < 2; ++pending) {
    auto reader = container_.newBackgroundContext();
    if (pending) reader->insertNewObject("Line")->setValue("quantity", 9);  // read from the objects
    QList<QList<qint64>> expected, read;
    for (const auto& row : reader->fetchValues(request, keys)) {
      QList<qint64> numbers = {row.objectID.primaryKey()};
      for (const auto& value : row.values) numbers.append(number(value));
      expected.append(numbers);
    }
    // The callback gets a bare pointer with no length: one number for each key, in the order of
    // keys, so a sixth key would need values[5] here.
    reader->fetchIntegers(request, keys, [&](qint64 key, const qint64* values) {
      read.append({key, values[0], values[1], values[2], values[3], values[4]});
    });
    EXPECT_EQ(read, expected) << pending;
    // The line made above: quantity -7, spare true as 1, and -1 for the unset item, part and
    // colour.
    EXPECT_TRUE(read.contains(QList<qint64>{line->objectID().primaryKey(), -7, 1, -1, -1, -1}));
  }
  const auto ignore = [](qint64, const qint64*) {};
  EXPECT_THROW(writer->fetchIntegers(FetchRequest("Copy"), {"label"}, ignore), ObjectStoreError);
  EXPECT_THROW(writer->fetchIntegers(FetchRequest("Line"), {"entries"}, ignore), ObjectStoreError);
}

// The text holds the store's identifier, the entity name and, after a p, the primary key. Reading
// it back gives an equal ID that another context of the same store can look up.
TEST_F(Contexts, ObjectIdsHaveAStableUrlForm) {
  const auto a = copy(view(), "a");
  const QString url = a->objectID().uriText();
  EXPECT_TRUE(url.startsWith("x-pellworth://" + container_.storeIdentifier() + "/Copy/p"));
  EXPECT_EQ(ObjectID::fromUriText(url), a->objectID());
  EXPECT_EQ(container_.newBackgroundContext()->existingObject(ObjectID::fromUriText(url))->value("label"),
            QVariant("a"));
  // In turn: no text, no key, key 0, another scheme, and a key that is no number. All give a null
  // ID and not an exception, so a caller has to test isNull().
  for (const QString& bad : {QString(), QString("x-pellworth://s/Copy"), QString("x-pellworth://s/Copy/p0"),
                             QString("http://s/Copy/p1"), QString("x-pellworth://s/Copy/pX")})
    EXPECT_TRUE(ObjectID::fromUriText(bad).isNull()) << bad.toStdString();
  // These IDs can be built but lead nowhere in this store: an entity the model lacks, a key
  // without a row, another store's identifier, and the null ID. The lookup throws for all four
  // instead of returning a null object.
  EXPECT_THROW(view().existingObject(ObjectID::fromUriText(QString(url).replace("/Copy/", "/Nothing/"))),
               ObjectStoreError);
  EXPECT_THROW(view().existingObject(ObjectID(container_.storeIdentifier(), "Copy", 999)), ObjectStoreError);
  EXPECT_THROW(view().existingObject(ObjectID("other-store", "Copy", 1)), ObjectStoreError);
  EXPECT_THROW(view().existingObject(ObjectID()), ObjectStoreError);
}

// Equality and hash go by content, so IDs may be compared and used as hash keys across threads, as
// when a worker's save is merged on the main thread.
TEST(ObjectIDs, EqualTextsMakeEqualIdsOnAnyThread) {
  // Texts built apart, so that nothing is shared but their content.
  const auto text = [](const char* value) { return QString::fromLatin1(value) + QString(); };
  const ObjectID id(text("store-1"), text("Copy"), 7);
  ObjectID fromThread;
  std::thread([&] { fromThread = ObjectID(text("store-1"), text("Copy"), 7); }).join();
  EXPECT_EQ(fromThread, id);
  EXPECT_EQ(qHash(fromThread), qHash(id));
  EXPECT_EQ(fromThread.entityName(), "Copy");
  EXPECT_EQ(fromThread.storeIdentifier(), "store-1");
  EXPECT_EQ(ObjectID(), ObjectID(QString(), QString(), 0));
  EXPECT_EQ(ObjectID().entityName(), QString());

  // The list stands in the expected order: entity name first, then key, then store. Copy 1 of
  // store-2 therefore comes before Copy 2 of store-1, and Copy 2 before Item 1.
  const QList<ObjectID> ordered = {ObjectID("store-1", "Copy", 1), ObjectID("store-2", "Copy", 1),
                                   ObjectID("store-1", "Copy", 2), ObjectID("store-1", "Item", 1)};
  for (qsizetype i = 0; i < ordered.size(); ++i) {
    for (qsizetype j = 0; j < ordered.size(); ++j) {
      // All 16 pairs are compared both ways round, so an ID is never less than itself and two IDs
      // are never both less than each other.
      EXPECT_EQ(ordered[i] == ordered[j], i == j) << i << " " << j;
      EXPECT_EQ(ordered[i] < ordered[j], i < j) << i << " " << j;
    }
  }
  // Many kinds in turn, as a loop over rows of several entities makes them.
  for (int round = 0; round < 3; ++round)
    for (int kind = 0; kind < 9; ++kind)
      EXPECT_EQ(ObjectID("s", QStringLiteral("E%1").arg(kind), 1).entityName(), QStringLiteral("E%1").arg(kind));
}

TEST(ContextFiles, ObjectIdsSurviveARestartAndAreNeverReused) {
  QTemporaryDir folder;
  const QString path = folder.filePath("Shop.sqlite");
  QString url;
  QString deletedUrl;
  {
    // The block ends the first container before the file is opened again, so the second one can
    // know the IDs from the file alone.
    PersistentContainer container("Shop", shopModel(), path);
    Shop shop(container.viewContext());
    container.viewContext().save();
    url = shop.copies[1]->objectID().uriText();
    deletedUrl = shop.copies[3]->objectID().uriText();
    // The last of the four copies goes. If a new key were the highest stored one plus one, the
    // deleted key would come back after the restart; the final check requires a greater one.
    container.viewContext().deleteObject(shop.copies[3].get());
    container.viewContext().save();
  }
  PersistentContainer reopened("Shop", shopModel(), path);
  auto& context = reopened.viewContext();
  EXPECT_EQ(context.existingObject(ObjectID::fromUriText(url))->value("label"), QVariant("b"));
  EXPECT_THROW(context.existingObject(ObjectID::fromUriText(deletedUrl)), ObjectStoreError);
  const auto fresh = context.insertNewObject("Copy");
  EXPECT_GT(fresh->objectID().primaryKey(), ObjectID::fromUriText(deletedUrl).primaryKey());
}

// Runs `sql` on the store file through a connection of its own.
void execute(const QString& storePath, const char* sql) {
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(storePath.toUtf8().constData(), &raw), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(raw, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
  sqlite3_close(raw);
}

// One save holds an item and a copy, and the copy is refused. The item must not be stored on its
// own, and both changes stay pending, so the same save succeeds once the trigger is gone.
TEST(ContextFiles, AFailedSaveWritesNothingAndKeepsThePendingChanges) {
  QTemporaryDir folder;
  const QString path = folder.filePath("Shop.sqlite");
  PersistentContainer container("Shop", shopModel(), path);
  // RAISE(ABORT) makes SQLite report a constraint error for the insert, which save turns into the
  // conflict message expected below. Other labels pass.
  execute(path,
          "CREATE TRIGGER refuse BEFORE INSERT ON \"Copy\" WHEN NEW.label = 'boom' "
          "BEGIN SELECT RAISE(ABORT, 'refused'); END");
  auto context = container.newBackgroundContext();
  context->insertNewObject("Item")->setValue("name", "kept");
  context->insertNewObject("Copy")->setValue("label", "boom");
  try {
    context->save();
    ADD_FAILURE() << "saved";
  } catch (const ObjectStoreError& error) {
    EXPECT_EQ(error.code(), ObjectStoreError::Code::Save);
    EXPECT_EQ(error.message(),
              "The changes could not be saved: the change conflicts with what the collection already holds.");
  }
  EXPECT_TRUE(context->hasChanges());
  EXPECT_EQ(container.newBackgroundContext()->count(FetchRequest("Item")), 0);
  execute(path, "DROP TRIGGER refuse");
  context->save();
  EXPECT_EQ(container.newBackgroundContext()->count(FetchRequest("Item")), 1);
}

// A rollback (or a refresh that drops the changes) after a save failed because the store could not
// be read: the changes go all the same, and the objects return to what they held before them.
TEST(ContextFiles, ARollbackThatCannotReadTheStoreReturnsToTheValuesHeldBefore) {
  QTemporaryDir folder;
  const QString path = folder.filePath("Shop.sqlite");
  PersistentContainer container("Shop", shopModel(), path);
  Shop shop(container.viewContext());
  container.viewContext().save();
  auto context = container.newBackgroundContext();
  const ObjectPtr a = context->fetch(copyNamed("a")).value(0);
  ASSERT_TRUE(a);
  const QVariant trashed = a->value("trashed");
  // Set twice, so that returning to the value held last (first) can be told from returning to the
  // stored one (a).
  a->setValue("label", "first");
  a->setValue("label", "second");
  a->setValue("trashed", !trashed.toBool());
  // abs() of the smallest integer is an error: no row of the view can be read or changed.
  execute(path,
          "ALTER TABLE \"Copy\" RENAME TO \"Copy_rows\"; CREATE VIEW \"Copy\" AS SELECT * FROM \"Copy_rows\" "
          "WHERE abs(-9223372036854775807 - 1) > 0");
  EXPECT_THROW(context->save(), ObjectStoreError);
  EXPECT_NO_THROW(context->rollback());
  EXPECT_FALSE(context->hasChanges()) << "a later save would write what failed";
  EXPECT_EQ(a->value("label"), QVariant("a"));
  EXPECT_EQ(a->value("trashed"), trashed);

  a->setValue("label", "third");
  // refresh with false drops the pending label and meets the same unreadable store, so it has to
  // fall back on the value held before, as rollback does.
  EXPECT_NO_THROW(context->refresh(a.get(), false));
  EXPECT_FALSE(context->hasChanges());
  EXPECT_EQ(a->value("label"), QVariant("a"));
}

// A transaction of batched saves, in a store file (where it has a connection of its own) and
// in memory.
class Transactions : public testing::TestWithParam<bool> {
 protected:
  Transactions() {
    Shop shop(container_.viewContext());
    container_.viewContext().save();
  }
  QString storePath() {
    return GetParam() ? folder_.filePath("Shop.sqlite") : PersistentContainer::inMemoryStorePath();
  }
  // Looks from outside: a new context has no pending changes, so for a file this counts what is
  // committed.
  int stored(const FetchRequest& request) { return container_.newBackgroundContext()->count(request); }
  static ObjectPtr copy(ManagedObjectContext& context, const QString& label) {
    return context.fetch(copyNamed(label)).value(0);
  }

  // Must stay above container_: members are built in order of declaration, and container_'s
  // initialiser asks storePath() for a path in this folder. Destruction runs the other way, so the
  // container closes before the folder is removed.
  QTemporaryDir folder_;
  PersistentContainer container_{"Shop", shopModel(), storePath()};
};

TEST_P(Transactions, BatchesCommitTogetherAndAreAnnouncedOnce) {
  // merged listens to the view context and own to the writing one. Both have to stay silent during
  // the saves inside the transaction and speak once after the commit.
  QSignalSpy merged(&container_.viewContext(), &ManagedObjectContext::objectsDidChange);
  auto context = container_.newBackgroundContext();
  QSignalSpy own(context.get(), &ManagedObjectContext::objectsDidChange);
  // Watches the object without keeping it alive: part leaves scope in each round, so the pending
  // change in the context holds it until the save.
  std::weak_ptr<ManagedObject> savedPart;
  QList<ObjectID> inserted;
  context->performInTransaction([&] {
    for (int batch = 0; batch < 3; ++batch) {
      for (int i = 0; i < 10; ++i) {
        auto part = context->insertNewObject("Part");
        part->setValue("number", QStringLiteral("p%1-%2").arg(batch).arg(i));
        inserted.append(part->objectID());
        savedPart = part;
      }
      // Back to 10 in each batch, because a save inside the transaction still empties the pending
      // set, so that set does not grow with the number of batches.
      EXPECT_EQ(context->pendingChangeCount(), 10);
      context->save();
      EXPECT_FALSE(context->hasChanges());
      EXPECT_TRUE(savedPart.expired()) << "a saved object is let go";
      // The context reads what it saved; other contexts of a store file do not, yet.
      EXPECT_EQ(context->count(FetchRequest("Part")), 3 + 10 * (batch + 1));
      EXPECT_EQ(context->existingObject(inserted.last())->value("number"),
                QVariant(QStringLiteral("p%1-9").arg(batch)));
      if (GetParam()) {
        EXPECT_EQ(stored(FetchRequest("Part")), 3);
      }
    }
    copy(*context, "a")->setValue("label", "a2");
    context->save();
    EXPECT_EQ(merged.count() + own.count(), 0);
  });
  EXPECT_EQ(stored(FetchRequest("Part")), 33);
  EXPECT_EQ(stored(copyNamed("a2")), 1);
  ASSERT_EQ(own.count(), 1);
  const auto changes = own.first().first().value<ObjectChanges>();
  // Compared as sets, since the order of the IDs is left open; the size checked next rules out
  // duplicates.
  EXPECT_EQ(QSet<ObjectID>(changes.inserted.cbegin(), changes.inserted.cend()),
            QSet<ObjectID>(inserted.cbegin(), inserted.cend()));
  EXPECT_EQ(changes.inserted.size(), 30);
  EXPECT_EQ(changes.updated.size(), 1);
  ASSERT_EQ(merged.count(), 1);
  EXPECT_EQ(merged.first().first().value<ObjectChanges>().inserted.size(), 30);
}

// Work committed in steps (a transaction, a save, stored rows) is told once at its end, and
// what was committed before a failure is still told.
TEST_P(Transactions, HeldAnnouncementsAreToldOnceAtTheEnd) {
  QSignalSpy merged(&container_.viewContext(), &ManagedObjectContext::objectsDidChange);
  auto context = container_.newBackgroundContext();
  QSignalSpy own(context.get(), &ManagedObjectContext::objectsDidChange);
  // Commits three times: a transaction with t1, a save with s1, and the stored rows v1 and v2,
  // four parts in all. The exception comes after the last commit and outside the inner
  // transaction, so it undoes none of them.
  const auto steps = [&](bool fail) {
    context->announcingOnceAfter([&] {
      context->performInTransaction([&] {
        context->insertNewObject("Part")->setValue("number", "t1");
        context->save();
      });
      context->insertNewObject("Part")->setValue("number", "s1");
      context->save();
      context->insertValues("Part", {"number"}, {{"v1"}, {"v2"}});
      EXPECT_EQ(merged.count() + own.count(), 0);
      if (fail) throw std::runtime_error("stopped");
    });
  };
  for (const bool fail : {false, true}) {
    SCOPED_TRACE(fail ? "the work fails after its commits" : "the work ends");
    merged.clear();
    own.clear();
    if (fail)
      EXPECT_THROW(steps(true), std::runtime_error);
    else
      steps(false);
    ASSERT_EQ(own.count(), 1);
    EXPECT_EQ(own.first().first().value<ObjectChanges>().inserted.size(), 4);
    ASSERT_EQ(merged.count(), 1);
    EXPECT_EQ(merged.first().first().value<ObjectChanges>().inserted.size(), 4);
  }
  // Both rounds add four parts, the failing one too.
  EXPECT_EQ(stored(FetchRequest("Part")), 3 + 8);
}

TEST_P(Transactions, AFailureKeepsNothingOfAnyBatch) {
  sqlite3* raw = nullptr;
  if (GetParam()) {  // a store in memory cannot be reached from outside to make a save fail
    ASSERT_EQ(sqlite3_open(storePath().toUtf8().constData(), &raw), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(raw,
                           "CREATE TRIGGER refuse BEFORE INSERT ON \"Copy\" WHEN NEW.label = 'boom' "
                           "BEGIN SELECT RAISE(ABORT, 'refused'); END",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
  }
  for (const bool failInSave : GetParam() ? QList<bool>{true, false} : QList<bool>{false}) {
    SCOPED_TRACE(failInSave ? "a save fails" : "the body throws");
    auto context = container_.newBackgroundContext();
    const auto a = copy(*context, "a");
    ObjectPtr first, second;
    // The first save succeeds, with an item, a new label for a and the deletion of b; the failure
    // comes afterwards. What that save and the batch delete wrote has to go as well as what is
    // still pending.
    auto body = [&] {
      first = context->insertNewObject("Item");
      first->setValue("name", "kept");
      a->setValue("label", "changed");
      context->deleteObject(copy(*context, "b").get());
      context->save();
      second = context->insertNewObject("Copy");
      second->setValue("label", "boom");
      copy(*context, "c")->setValue("label", "c2");
      context->executeBatchDelete({FetchRequest("Offer")});
      if (!failInSave) throw std::runtime_error("stopped");
      context->save();
    };
    if (failInSave)
      EXPECT_THROW(context->performInTransaction(body), ObjectStoreError);
    else
      EXPECT_THROW(context->performInTransaction(body), std::runtime_error);
    EXPECT_FALSE(context->hasChanges());
    EXPECT_EQ(first->managedObjectContext(), nullptr);
    EXPECT_EQ(second->managedObjectContext(), nullptr);
    // a was loaded before the transaction and stays usable, so its label must go back even though
    // the change had been saved inside.
    EXPECT_EQ(a->value("label"), QVariant("a"));
    EXPECT_EQ(context->count(FetchRequest("Copy")), 4);
    for (const auto* entity : {"Item", "Copy", "Entry", "Offer"})
      EXPECT_EQ(stored(FetchRequest(entity)), container_.viewContext().fetch(FetchRequest(entity)).size()) << entity;
    EXPECT_EQ(stored(FetchRequest("Offer")), 3);
    EXPECT_EQ(stored(copyNamed("a")) + stored(copyNamed("b")) + stored(copyNamed("c")), 3);
  }
  if (raw) sqlite3_close(raw);
  // The store takes the next transaction as usual.
  auto context = container_.newBackgroundContext();
  context->performInTransaction([&] {
    context->insertNewObject("Item");
    context->save();
  });
  EXPECT_EQ(stored(FetchRequest("Item")), 5);
}

// Rows stored from values must read back as the same objects inserted one by one would.
TEST_P(Transactions, InsertedValuesEqualInsertedObjects) {
  const QStringList keys = {"uuid", "label", "added", "trashed", "paid", "blob", "item"};
  const QStringList given = {"label", "added", "paid", "item"};  // the rest keep a new object's values
  auto writer = container_.newBackgroundContext();
  const QVariant item = QVariant::fromValue(writer->fetch(FetchRequest("Item")).first()->objectID());
  const QList<QVariantList> rows = {
      {"v1", utc(2024, 5, 6), decimal("12.50"), item},
      {QVariant(), QVariant(), QVariant(), QVariant()},
      {QString::fromUtf8("Zoë"), QVariant(), 7, item},  // an integer for a decimal, as setValue takes it
  };
  for (const auto& row : rows) {
    auto object = writer->insertNewObject("Copy");
    for (qsizetype i = 0; i < given.size(); ++i) object->setValue(given[i], row[i]);
  }
  writer->save();
  const auto ids = writer->insertValues("Copy", given, rows);
  ASSERT_EQ(ids.size(), rows.size());

  auto reader = container_.newBackgroundContext();
  auto stored = reader->fetchValues(FetchRequest("Copy"), keys);
  // Sorting by key puts the four Shop copies first, then the three rows made as objects, then the
  // three stored from values. Row i is thus compared at 4 + i and 7 + i.
  std::sort(stored.begin(), stored.end(),
            [](const auto& a, const auto& b) { return a.objectID.primaryKey() < b.objectID.primaryKey(); });
  ASSERT_EQ(stored.size(), 4 + 2 * rows.size());
  for (qsizetype i = 0; i < rows.size(); ++i) {
    const auto& byObject = stored[4 + i];
    const auto& byValues = stored[4 + rows.size() + i];
    EXPECT_EQ(byValues.objectID, ids[i]);
    EXPECT_EQ(byValues.values, byObject.values) << i;
  }
  // Keys are never given out twice.
  EXPECT_GT(writer->insertNewObject("Copy")->objectID().primaryKey(), ids.last().primaryKey());
}

TEST_P(Transactions, InsertedValuesJoinTheTransaction) {
  QSignalSpy merged(&container_.viewContext(), &ManagedObjectContext::objectsDidChange);
  auto context = container_.newBackgroundContext();
  const QVariant copyA = QVariant::fromValue(copy(*context, "a")->objectID());
  const QVariant line = QVariant::fromValue(context->fetch(FetchRequest("Line")).first()->objectID());
  const QList<QVariantList> rows = {{copyA, line, 5}, {copyA, line, 6}};
  const int before = stored(FetchRequest("Entry"));

  // Thrown out with the rest of the transaction.
  EXPECT_THROW(context->performInTransaction([&] {
    context->insertValues("Entry", {"copy", "line", "owned"}, rows);
    EXPECT_EQ(context->count(FetchRequest("Entry")), before + 2);
    throw std::runtime_error("stopped");
  }),
               std::runtime_error);
  EXPECT_EQ(stored(FetchRequest("Entry")), before);
  EXPECT_EQ(context->count(FetchRequest("Entry")), before);

  // Committed with it, announced once with the objects saved beside them.
  QList<ObjectID> ids;
  context->performInTransaction([&] {
    context->insertNewObject("Item")->setValue("name", "with rows");
    context->save();
    ids = context->insertValues("Entry", {"copy", "line", "owned"}, rows);
    if (GetParam()) {
      EXPECT_EQ(stored(FetchRequest("Entry")), before);
    }
  });
  QCoreApplication::processEvents();
  // owned picks out the two new rows, whose values are 5 and 6, and the path through copy shows
  // that the IDs given became working references.
  EXPECT_EQ(stored(FetchRequest("Entry", Predicate::fromFormat("owned >= 5 AND copy.label == 'a'"))), 2);
  ASSERT_EQ(merged.count(), 1);
  const auto changes = merged.first().first().value<ObjectChanges>();
  EXPECT_EQ(changes.inserted.size(), 3);
  for (const auto& id : ids) EXPECT_TRUE(changes.inserted.contains(id));
  // The view context reaches them through the relationship.
  EXPECT_EQ(copy(container_.viewContext(), "a")->objects("entries").size(), 4);

  // Outside a transaction the rows are committed and announced at once.
  container_.newBackgroundContext()->insertValues("Entry", {"owned"}, {{1}});
  QCoreApplication::processEvents();
  EXPECT_EQ(stored(FetchRequest("Entry")), before + 3);
  EXPECT_EQ(merged.count(), 2);
}

TEST_P(Transactions, InsertedValuesOfTheWrongKindStoreNothing) {
  auto context = container_.newBackgroundContext();
  const QVariant part = QVariant::fromValue(context->fetch(FetchRequest("Part")).first()->objectID());
  // In turn: text that is no number; 2 to the power of 40, which is too large for the attribute;
  // an ID of the wrong entity; a row shorter than its keys; and a key that Entry does not know. In
  // the first two a valid row comes first, so the refusal must take the whole call.
  const struct {
    QStringList keys;
    QList<QVariantList> rows;
    ObjectStoreError::Code code;
  } cases[] = {
      {{"owned"}, {{1}, {"many"}}, ObjectStoreError::Code::InvalidOperation},
      {{"owned"}, {{1}, {qint64(1) << 40}}, ObjectStoreError::Code::InvalidOperation},
      {{"line"}, {{part}}, ObjectStoreError::Code::InvalidOperation},  // a part is no line
      {{"owned", "line"}, {{1}}, ObjectStoreError::Code::InvalidOperation},
      {{"entries"}, {{1}}, ObjectStoreError::Code::UnknownKeyPath},
  };
  for (const auto& bad : cases) {
    try {
      context->insertValues("Entry", bad.keys, bad.rows);
      ADD_FAILURE() << "stored " << bad.keys.join(',').toStdString();
    } catch (const ObjectStoreError& error) {
      EXPECT_EQ(error.code(), bad.code) << bad.keys.join(',').toStdString();
    }
  }
  EXPECT_EQ(stored(FetchRequest("Entry")), 3);
  if (!GetParam()) return;
  // A row the store refuses: none of them is kept.
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(storePath().toUtf8().constData(), &raw), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(raw,
                         "CREATE TRIGGER refuse BEFORE INSERT ON \"Entry\" WHEN NEW.owned = 13 "
                         "BEGIN SELECT RAISE(ABORT, 'refused'); END",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(raw);
  try {
    // The first row alone would be accepted, so without a transaction around the whole call it
    // would remain.
    context->insertValues("Entry", {"owned"}, {{1}, {13}});
    ADD_FAILURE() << "stored";
  } catch (const ObjectStoreError& error) {
    EXPECT_EQ(error.code(), ObjectStoreError::Code::Save);
    EXPECT_EQ(error.message(),
              "The changes could not be saved: the change conflicts with what the collection already holds.");
  }
  EXPECT_EQ(stored(FetchRequest("Entry")), 3);
}

// Rows stored from numbers read back as the same rows stored from values.
TEST_P(Transactions, InsertedIntegersEqualInsertedValues) {
  auto writer = container_.newBackgroundContext();
  const auto item = writer->fetch(FetchRequest("Item")).first()->objectID();
  const QStringList keys = {"item", "quantity", "spare"};
  const QList<QVariantList> rows = {{QVariant::fromValue(item), 5, true}, {QVariant(), -3, false}};
  const auto ids = writer->insertValues("Line", keys, rows);
  // The numbers lie row after row in the order of the keys. The first three are the item's key, 5,
  // and 1 for true; the next three are 0 for no item, -3, and 0 for false. fetchIntegers gives -1
  // for a missing relationship, whereas here it is 0.
  const qint64 first = writer->insertIntegers("Line", keys, {item.primaryKey(), 5, 1, 0, -3, 0});
  // The call returns the key of the first row, and the others follow without gaps, which is how
  // first + 1 names the second row below.
  EXPECT_EQ(first, ids.last().primaryKey() + 1);
  const QStringList all = {"item", "part", "colour", "quantity", "spare"};
  const auto reader = container_.newBackgroundContext();
  QVariantList wanted;
  for (const qint64 key : {ids[0].primaryKey(), ids[1].primaryKey(), first, first + 1})
    wanted.append(QVariant::fromValue(ids[0].withPrimaryKey(key)));
  // The request has no sort, so the comparison relies on the rows coming in key order: 0 and 1
  // from values, 2 and 3 from integers.
  const auto fetched =
      reader->fetchValues(FetchRequest("Line", Predicate::fromFormat("SELF IN %@", {QVariant(wanted)})), all);
  ASSERT_EQ(fetched.size(), 4);
  EXPECT_EQ(fetched[2].values, fetched[0].values);
  EXPECT_EQ(fetched[3].values, fetched[1].values);

  // A value setValue refuses, or rows that do not fill the keys, store nothing.
  const int before = stored(FetchRequest("Line"));
  // In turn: too large a number, 2 for a Boolean, three numbers for two keys, and a number without
  // a key. In the first three the opening value is valid, and it must not be stored either.
  const struct {
    QStringList keys;
    std::vector<qint64> values;
  } bad[] = {
      {{"quantity"}, {1, qint64(1) << 40}},
      {{"spare"}, {1, 2}},
      {{"quantity", "spare"}, {1, 0, 2}},
      {{}, {1}},
  };
  for (const auto& b : bad) EXPECT_THROW(writer->insertIntegers("Line", b.keys, b.values), ObjectStoreError);
  EXPECT_THROW(writer->insertIntegers("Copy", {"label"}, {1}), ObjectStoreError);
  EXPECT_EQ(stored(FetchRequest("Line")), before);
}

// A load into a smaller table drops its indexes and builds them again before the commit: the
// same indexes stand afterwards, also after a failed load, and reads in between still find rows.
TEST_P(Transactions, DeferredIndexesStandAgainAfterTheTransaction) {
  // Reads the definitions from the schema table, so that a rebuilt index is compared by its text
  // and not just by name. SQLite's own automatic indexes have no text and are left out; ordering
  // by name makes the lists comparable.
  const auto entryIndexes = [&] {
    QStringList definitions;
    if (!GetParam()) return definitions;  // a store in memory cannot be read from outside
    sqlite3* raw = nullptr;
    sqlite3_stmt* statement = nullptr;
    EXPECT_EQ(sqlite3_open(storePath().toUtf8().constData(), &raw), SQLITE_OK);
    EXPECT_EQ(sqlite3_prepare_v2(raw,
                                 "SELECT sql FROM sqlite_master WHERE type = 'index' AND tbl_name = 'Entry' "
                                 "AND sql IS NOT NULL ORDER BY name",
                                 -1, &statement, nullptr),
              SQLITE_OK);
    while (sqlite3_step(statement) == SQLITE_ROW)
      definitions.append(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))));
    sqlite3_finalize(statement);
    sqlite3_close(raw);
    return definitions;
  };
  const QStringList before = entryIndexes();
  if (GetParam()) {
    ASSERT_EQ(before.size(), 2);  // copy and line
  }
  auto context = container_.newBackgroundContext();
  EXPECT_THROW(context->deferIndexes({"Entry"}, 100), ObjectStoreError);  // only inside a transaction
  const QVariant a = QVariant::fromValue(copy(*context, "a")->objectID());
  const FetchRequest entriesOfA("Entry", Predicate::fromFormat("copy == %@", {a}));
  const QList<QVariantList> rows(100, QVariantList{a, 1});
  // deferIndexes has to come before the rows, and the count runs while the indexes are away: two
  // entries of a and 100 new ones.
  const auto load = [&] {
    context->deferIndexes({"Entry"}, rows.size());
    context->insertValues("Entry", {"copy", "owned"}, rows);
    EXPECT_EQ(context->count(entriesOfA), 102);
  };

  EXPECT_THROW(context->performInTransaction([&] {
    load();
    throw std::runtime_error("stopped");
  }),
               std::runtime_error);
  // The dropping of the indexes is undone with the transaction, so a failed load does not leave
  // the table without them.
  EXPECT_EQ(entryIndexes(), before);
  EXPECT_EQ(stored(entriesOfA), 2);

  context->performInTransaction(load);
  EXPECT_EQ(entryIndexes(), before);
  EXPECT_EQ(stored(entriesOfA), 102);
  // A load smaller than the table goes into its indexes as usual.
  context->performInTransaction([&] {
    context->deferIndexes({"Entry"}, 3);
    context->insertValues("Entry", {"copy", "owned"}, {{a, 2}});
  });
  EXPECT_EQ(entryIndexes(), before);
  EXPECT_EQ(stored(entriesOfA), 103);
}

// A cancelled context stops a statement under way and commits nothing of its transaction, also
// when the cancellation comes after the body's last statement (the indexes and the commit
// follow it); its later reads fail at once.
TEST_P(Transactions, ACancellationStopsTheStatementUnderWayAndCommitsNothing) {
  const QList<QVariantList> rows(20000, QVariantList{QStringLiteral("part")});
  {
    const CancellationToken token = CancellationToken::create();
    auto context = container_.newBackgroundContext();
    // Declared after the context it is given, so it is destroyed first.
    const ContextCancellation heeded(*context, token);
    int visited = 0;
    EXPECT_THROW(context->performInTransaction([&] {
      context->insertValues("Part", {"number"}, rows);
      context->fetchValues(FetchRequest("Part"), {"number"}, [&](const ObjectID&, const QVariantList&) {
        // Cancels from inside the fetch, at its first row, while the statement is still being
        // stepped.
        if (++visited == 1) token.cancel();
      });
    }),
                 ObjectStoreError);
    // A few rows may still arrive after the cancellation, so the limit is loose: fewer than 1000
    // of 20003.
    EXPECT_LT(visited, 1000) << "the fetch ran on";
    EXPECT_EQ(stored(FetchRequest("Part")), 3);
    EXPECT_THROW(context->count(FetchRequest("Part")), ObjectStoreError);
  }
  const CancellationToken token = CancellationToken::create();
  auto context = container_.newBackgroundContext();
  const ContextCancellation heeded(*context, token);
  EXPECT_THROW(context->performInTransaction([&] {
    context->deferIndexes({"Part"}, rows.size());
    context->insertValues("Part", {"number"}, rows);
    token.cancel();
  }),
               ObjectStoreError);
  EXPECT_EQ(stored(FetchRequest("Part")), 3);
}

INSTANTIATE_TEST_SUITE_P(StoreKinds, Transactions, testing::Values(true, false),
                         [](const auto& info) { return info.param ? "File" : "Memory"; });

TEST(ContextFiles, InMemoryStoresShareNothing) {
  {
    // first is still open with its four saved copies when second counts none.
    PersistentContainer first("Shop", shopModel(), PersistentContainer::inMemoryStorePath());
    Shop shop(first.viewContext());
    first.viewContext().save();
    PersistentContainer second("Shop", shopModel(), PersistentContainer::inMemoryStorePath());
    EXPECT_EQ(second.viewContext().count(FetchRequest("Copy")), 0);
    EXPECT_NE(first.storeIdentifier(), second.storeIdentifier());
  }
  // Opened after both others have ended, to show that nothing outlives its container.
  PersistentContainer later("Shop", shopModel(), PersistentContainer::inMemoryStorePath());
  EXPECT_EQ(later.viewContext().count(FetchRequest("Copy")), 0);
}

}  // namespace

// Whatever a worker holds the store with (a statement it is stepping through, a long write
// transaction), the main thread's reads and, where the worker writes nothing, its saves go on.
TEST(ContextFiles, TheMainThreadNeverWaitsForAWorkersStoreOperation) {
  QTemporaryDir folder;
  PersistentContainer container("Shop", shopModel(), folder.filePath("Shop.sqlite"));
  ManagedObjectContext& view = container.viewContext();
  Shop shop(view);
  view.save();

  // Stops inside the callback for the first row, so the statement stays open and unfinished until
  // wait returns. exchange lets later rows through without waiting again.
  const auto readingRows = [&](const std::function<void()>& wait) {
    bool first = true;
    container.newBackgroundContext()->fetchValues(FetchRequest("Copy"), {"label"}, [&](const ObjectID&, const QVariantList&) {
      if (std::exchange(first, false)) wait();
    });
  };
  // Waits after a save inside the transaction, so that a row is written but not committed and the
  // write transaction stays open.
  const auto writingLong = [&](const std::function<void()>& wait) {
    const auto context = container.newBackgroundContext();
    context->performInTransaction([&] {
      context->insertNewObject("Part")->setValue("number", "held");
      context->save();
      wait();
    });
  };
  // writes marks an action that needs the store's single writer place; it is tried against a
  // reading worker alone.
  struct Action {
    const char* name;
    std::function<void()> run;
    bool writes = false;
  };
  const QList<Action> actions{
      {"count", [&] { EXPECT_EQ(view.count(FetchRequest("Copy")), 4); }},
      {"fetch", [&] { EXPECT_EQ(view.fetch(FetchRequest("Entry")).size(), 3); }},
      {"fetchObjectIDs", [&] { EXPECT_EQ(view.fetchObjectIDs(FetchRequest("Line")).size(), 4); }},
      {"fetchValues", [&] { EXPECT_EQ(view.fetchValues(FetchRequest("Item"), {"name"}).size(), 4); }},
      {"a background context's count",
       [&] { EXPECT_EQ(container.newBackgroundContext()->count(FetchRequest("Offer")), 3); }},
      {"save",
       [&] {
         view.insertNewObject("Colour")->setValue("code", 99);
         view.save();
       },
       true},
  };
  for (const auto& [holdName, hold, holdWrites] :
       {std::tuple{"reading rows", HeldWorker::Hold(readingRows), false},
        std::tuple{"in a long write", HeldWorker::Hold(writingLong), true}}) {
    for (const Action& action : actions) {
      if (action.writes && holdWrites) continue;  // a second writer waits for the first
      HeldWorker worker(hold);
      ASSERT_TRUE(worker.holds()) << holdName;
      action.run();
      // An action that had to wait would return after the hold ended, so a worker still holding
      // shows that it did not.
      EXPECT_TRUE(worker.holds()) << action.name << " waited for a worker " << holdName;
    }
  }
}
