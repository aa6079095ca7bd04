/*
 * Opens store files in various states and checks what becomes of them: files of an older model are
 * migrated, while unreadable, foreign or incompatible ones are refused with an error and keep
 * their bytes. The fixture makes the files in a temporary folder, and digest() compares their
 * content before and after an attempt. Containers are closed by leaving their scope before a file
 * is changed, hashed or reopened. Further checks cover the sentences shown when opening or saving
 * fails, and the rules a model must meet to be valid.
 */
#include "QtPrinters.h"
#include "ShopModel.h"

#include "Decimal.h"
#include "ObjectStore/ObjectStoreError.h"
#include "ObjectStore/PersistentContainer.h"
#include "ObjectStore/SqliteDatabase.h"
#include "FailingSqliteDisk.h"
#include "TestPaths.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>

using namespace pellworth;
using namespace pellworth::test;

namespace {

// A file that cannot be opened gives an empty result, which differs from the 32 bytes of a real
// digest.
QByteArray digest(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// A new fixture is made for each test, so each has its own folder, which QTemporaryDir removes
// with its content at the end. File names need to be unique only within one test.
class StoreFiles : public testing::Test {
 protected:
  // A copy of the file an older model wrote, so the fixture itself is never changed.
  QString olderStore() {
    const QString path = folder_.filePath("shop.sqlite");
    QFile::copy(PELLWORTH_TEST_DATA_DIR "/ObjectStore/shop-v1.sqlite", path);
    // QFile::copy() takes over the permissions of its source. If the fixture is read-only, so is
    // the copy, and the migration could not write to it.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return path;
  }

  // A store with some pages in the middle of the file overwritten.
  QString damagedStore() {
    const QString damaged = folder_.filePath("Damaged.sqlite");
    {
      // The inner scope closes the container before the bytes are changed, so that nothing it
      // still has to write can undo the damage.
      PersistentContainer container("Shop", shopModel(), damaged);
      // Each name repeats its text eight times, up to 80 characters for "item 2999 ", so that 3000
      // rows take many pages.
      for (int i = 0; i < 3000; ++i)
        container.viewContext().insertNewObject("Item")->setValue("name", QString("item %1 ").arg(i).repeated(8));
      container.viewContext().save();
    }
    QFile file(damaged);
    EXPECT_TRUE(file.open(QIODevice::ReadWrite));
    // Above 256 KiB the middle is at least 128 KiB from either end, so the 8 KiB written there
    // stay inside the file.
    EXPECT_GT(file.size(), 256 * 1024);
    // The start of the file, with SQLite's header, is left alone: the file still looks like a
    // database, and the damage lies in its pages. The QFile writes out its buffer and closes when
    // the function returns.
    file.seek(file.size() / 2);
    file.write(QByteArray(8 * 1024, '\x5a'));
    return damaged;
  }

  QTemporaryDir folder_;
};

TEST_F(StoreFiles, AStoreOfAnOlderModelOpensWithItsRowsAndTheNewParts) {
  const QString path = olderStore();
  // Carries the item's identity as text out of the first container's scope, to be looked up in the
  // second.
  QString falconUrl;
  {
    // Opening the older file with the newer model is what starts the migration; no other call is
    // needed.
    PersistentContainer container("Shop", shopModel(), path);
    auto& context = container.viewContext();
    // Sorted by label, so that index 0 is copy a. The size is asserted before the list is indexed.
    const auto copies = context.fetch(FetchRequest("Copy", {}, {{"label", true}}));
    ASSERT_EQ(copies.size(), 2);
    const auto a = copies[0];
    EXPECT_EQ(a->value("label"), QVariant("a"));
    EXPECT_EQ(a->value("added").toDateTime(), QDateTime(QDate(2024, 1, 10), QTime(12, 30), Qt::UTC));
    EXPECT_EQ(a->object("item")->value("name"), QVariant("Falcon"));
    EXPECT_EQ(a->objects("entries").first()->value("owned"), QVariant(2));
    EXPECT_EQ(copies[1]->value("trashed"), QVariant(true));
    // New attributes: absent, scalars 0; a new entity is empty and usable.
    EXPECT_FALSE(a->value("paid").isValid());
    EXPECT_FALSE(a->value("uuid").isValid());
    EXPECT_EQ(context.count(FetchRequest("Line", Predicate::fromFormat("spare == NO"))), 1);
    EXPECT_EQ(context.count(FetchRequest("Offer")), 0);
    // Goes from a migrated copy through its item to the new entity, so the older rows must work
    // with the new tables in a query as well.
    EXPECT_EQ(context.count(FetchRequest("Copy", Predicate::fromFormat("item.offers.@count == 0 AND paid == nil"))), 2);

    // Writes to a new entity, a new attribute and a new row of an older entity in one save, to
    // show that the migrated store takes changes.
    auto offer = context.insertNewObject("Offer");
    offer->setObject("item", a->object("item").get());
    a->setValue("paid", QVariant::fromValue(*Decimal::fromString(u"12.30")));
    const auto added = context.insertNewObject("Copy");
    EXPECT_GT(added->objectID().primaryKey(), 2);  // keys of the older rows are not given out again
    context.save();
    falconUrl = a->object("item")->objectID().uriText();
  }
  // The first container is closed by now, so what this one finds must have come from the file.
  PersistentContainer reopened("Shop", shopModel(), path);
  const auto falcon = reopened.viewContext().existingObject(ObjectID::fromUriText(falconUrl));
  EXPECT_EQ(falcon->objects("offers").size(), 1);
  // The amount was stored from the text 12.30 and is sought as the double 12.3: the match is by
  // value. The copy added above has no amount, so the count stays 1.
  EXPECT_EQ(reopened.viewContext().count(FetchRequest("Copy", Predicate::fromFormat("paid == %@", {12.3}))), 1);
}

TEST_F(StoreFiles, AStoreThatCannotBeMigratedIsLeftAsItWas) {
  const QString path = olderStore();
  const QByteArray before = digest(path);
  // The new model takes each entity of the older one unchanged, except Copy, which is built again
  // with another type for label. That type is thus the only reason for the migration to fail.
  ObjectModel changed = shopModelV1();
  ObjectModel retyped;
  for (auto entity : changed.entities()) {
    if (entity.name() != "Copy") {
      retyped.add(entity);
      continue;
    }
    retyped.add(EntityDescription("Copy")
                    .attribute("label", AttributeType::Int32)  // was text
                    .attribute("added", AttributeType::Date)
                    .attribute("trashed", AttributeType::Boolean)
                    .toOne("item", "Item", "copies")
                    .toMany("entries", "Entry", "copy", DeleteRule::Cascade));
  }
  try {
    PersistentContainer container("Shop", retyped, path);
    ADD_FAILURE() << "opened";
  } catch (const ObjectStoreError& error) {
    EXPECT_EQ(error.code(), ObjectStoreError::Code::Migration);
    // The message has to name the entity and the attribute, so that the mismatch can be found.
    EXPECT_TRUE(error.message().contains("Copy.label"));
  }
  // Compared before the file is opened again, so that only the failed attempt can have changed it.
  EXPECT_EQ(digest(path), before);
  PersistentContainer container("Shop", shopModelV1(), path);  // still the older store
  EXPECT_EQ(container.viewContext().count(FetchRequest("Copy")), 2);
}

TEST_F(StoreFiles, AFileThatIsNoStoreIsReportedAndKept) {
  const QString path = folder_.filePath("Shop.sqlite");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // Long enough to hold a database header, but without the text that SQLite expects at the start
  // of one.
  file.write(QByteArray(4096, 'x'));
  // Closing writes out the buffer; without it the digest could be taken of a file that is still
  // empty.
  file.close();
  const QByteArray before = digest(path);
  try {
    PersistentContainer container("Shop", shopModel(), path);
    ADD_FAILURE() << "opened";
  } catch (const ObjectStoreError& error) {
    EXPECT_EQ(error.code(), ObjectStoreError::Code::StoreOpen);
  }
  EXPECT_EQ(digest(path), before);
  // SQLite can create a missing file but not the folders above it, so this must fail as well.
  EXPECT_THROW(PersistentContainer("Shop", shopModel(), folder_.filePath("missing/folder/Shop.sqlite")),
               ObjectStoreError);
}

TEST_F(StoreFiles, ADamagedOrForeignDatabaseIsReportedAndKept) {
  const QString damaged = damagedStore();
  const QString foreign = folder_.filePath("Foreign.sqlite");
  {
    // A sound SQLite database with somebody else's table: it can be opened and read, and must
    // still be refused, not turned into a store. The scope closes it before its digest is taken.
    SqliteDatabase database(foreign);
    database.execute("CREATE TABLE notes (id INTEGER PRIMARY KEY, text TEXT)");
    database.execute("INSERT INTO notes (text) VALUES ('keep me')");
  }
  for (const QString& path : {damaged, foreign}) {
    const QByteArray before = digest(path);
    try {
      PersistentContainer container("Shop", shopModel(), path);
      ADD_FAILURE() << "opened " << path.toStdString();
    } catch (const ObjectStoreError& error) {
      EXPECT_EQ(error.code(), ObjectStoreError::Code::StoreOpen) << path.toStdString();
    }
    EXPECT_EQ(digest(path), before) << path.toStdString();
  }
  // An empty file becomes a new store.
  const QString empty = folder_.filePath("Empty.sqlite");
  // The temporary QFile creates the file and closes it at once, leaving zero bytes. SQLite takes
  // such a file for a new database, and there is no content to lose.
  ASSERT_TRUE(QFile(empty).open(QIODevice::WriteOnly));
  EXPECT_NO_THROW(PersistentContainer("Shop", shopModel(), empty));
}

// Whatever SQLite reports, the user reads the store's own words and then a sentence of ours,
// never SQLite's text ("file is not a database", "database or disk is full"): for a store that
// cannot be opened and for changes that cannot be saved.
TEST_F(StoreFiles, WhatSQLiteReportsReadsAsASentenceOfOurs) {
  // Declared first, so that it is in place before any database below is opened and outlives them
  // all.
  FailingSqliteDisk disk;
  // Both values go into one arg() call, so a percent sign in the path is not taken for a
  // placeholder.
  const auto cannotOpen = [](const QString& path, const char* sentence) {
    return QStringLiteral("The store \"%1\" cannot be opened: %2").arg(path, QString::fromUtf8(sentence));
  };
  const QString notADatabase = folder_.filePath("Text.sqlite");
  QFile text(notADatabase);
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  text.write(QByteArray(4096, 'x'));
  text.close();
  const QString damaged = damagedStore();
  const QString inMissingFolder = folder_.filePath("missing/folder/Shop.sqlite");
  const struct {
    QString path;
    QString shown;
  } opens[] = {
      {damaged, cannotOpen(damaged, "the collection file is damaged.")},
      {notADatabase, cannotOpen(notADatabase, "the collection file is in a format this application cannot read.")},
      {inMissingFolder, cannotOpen(inMissingFolder, "the collection file cannot be opened. Check that its folder "
                                                    "exists and can be written to.")},
  };
  // The whole message is compared, so added SQLite text would fail the test as surely as a wrong
  // sentence.
  for (const auto& c : opens) {
    try {
      PersistentContainer container("Shop", shopModel(), c.path);
      ADD_FAILURE() << "opened " << c.path.toStdString();
    } catch (const ObjectStoreError& error) {
      EXPECT_EQ(error.message(), c.shown);
    }
  }

  // Each failure is made before the store is opened (the connections open with it) or between
  // opening it and saving.
  const struct {
    const char* name;
    // Runs when the store exists on disk and is closed, and gets its path. Either function may be
    // empty and is then skipped.
    std::function<void(const QString& path)> beforeOpening;
    // Runs while an inserted item is waiting to be saved, so that opening succeeds and only the
    // save meets the failure.
    std::function<void()> beforeSaving;
    const char* shown;
  } saves[] = {
      {"full disk", {}, [&] { disk.failWrites(SQLITE_FULL); },
       "The changes could not be saved: the disk is full. Free some space, then try again."},
      {"failing disk", {}, [&] { disk.failWrites(SQLITE_IOERR_WRITE); },
       "The changes could not be saved: the collection file could not be read or written. Check the disk, then try "
       "again."},
      {"read-only file", [&](const QString&) { disk.openReadOnly(true); }, {},
       "The changes could not be saved: the collection file cannot be written to. Check the permissions of the file "
       "and its folder, then try again."},
      {"refusing trigger",
       [](const QString& path) {
         // The temporary database closes at the end of the statement. RAISE(ABORT) is reported by
         // SQLite as a constraint error, hence the sentence about a conflict; the trigger's own
         // text must not be shown.
         SqliteDatabase(path).execute(
             "CREATE TRIGGER refuse BEFORE INSERT ON Item BEGIN SELECT RAISE(ABORT, 'refused by trigger'); END");
       },
       {}, "The changes could not be saved: the change conflicts with what the collection already holds."},
  };
  for (const auto& c : saves) {
    const QString path = folder_.filePath(QString::fromUtf8(c.name) + ".sqlite");
    // Creates the store and closes it at once. The trigger needs the Item table to exist, and a
    // file opened read-only must already be there.
    PersistentContainer("Shop", shopModel(), path);
    if (c.beforeOpening) c.beforeOpening(path);
    // The outer try reports a store that does not open, the inner one expects save() to throw.
    // Without the two levels, a failure to open could pass for the failure to save.
    try {
      PersistentContainer container("Shop", shopModel(), path);
      container.viewContext().insertNewObject("Item")->setValue("name", "kept in memory");
      if (c.beforeSaving) c.beforeSaving();
      try {
        container.viewContext().save();
        ADD_FAILURE() << c.name << ": saved";
      } catch (const ObjectStoreError& error) {
        EXPECT_EQ(error.message(), QString::fromUtf8(c.shown)) << c.name;
      }
      // Writing works again before the container is destroyed at the end of this block, so that
      // closing does not run into the failure.
      disk.failWrites(SQLITE_OK);
    } catch (const ObjectStoreError& error) {
      ADD_FAILURE() << c.name << ": " << error.message().toStdString();
    }
    // All the cases share one disk, so each has to leave it writable and without a failure for the
    // next.
    disk.failWrites(SQLITE_OK);
    disk.openReadOnly(false);
  }
}

TEST(ObjectModels, RefuseRelationshipsWithoutAMatchingInverse) {
  // The last two break rules for attributes: one name used twice, even with different types, and
  // the name _pk.
  const QList<EntityDescription> broken = {
      EntityDescription("A").toOne("b", "B", "as"),       // B missing
      EntityDescription("A").toOne("b", "A", "nothing"),  // inverse missing
      EntityDescription("A").toOne("self", "A", "self"),  // one-to-one
      EntityDescription("A").attribute("x", AttributeType::String).attribute("x", AttributeType::Int32),
      EntityDescription("A").attribute("_pk", AttributeType::Int32),
  };
  for (const auto& entity : broken) {
    // A new model for each case, so that one broken entity cannot make another case throw.
    // Describing and adding the entity must succeed; the refusal is expected from validate().
    ObjectModel model;
    model.add(entity);
    EXPECT_THROW(model.validate(), ObjectStoreError) << entity.name().toStdString();
  }
  // shopModel() validates its model before returning it, so this also shows that a valid model can
  // be validated again.
  EXPECT_NO_THROW(shopModel().validate());
}

}  // namespace
