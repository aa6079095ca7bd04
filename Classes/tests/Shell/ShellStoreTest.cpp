/*
 * Checks the queries that feed the sidebar: its counts, its smart-collection rows and the numbers
 * of owned and wish-listed sets. The tests fill a store through a fixture, save, and compare the
 * answers with figures worked out by hand. The later ones make a single table unreadable, because
 * each kind of query answers a failed read differently: a count falls back to the value passed in,
 * the set numbers throw, and the rows come back as no value. Those tests keep the store in a
 * temporary folder and save before the failure is set up.
 */
#include "ObjectStore/ObjectStoreError.h"
#include "ViewModels/Shell/ShellStore.h"
#include "support/CollectionStoreFixture.h"
#include "support/StoreReadFailure.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>

#include <vector>

using namespace pellworth;

namespace {

TEST(ShellStore, AnEmptyCollectionCountsNothing) {
  test::CollectionStoreFixture store;
  EXPECT_EQ(ShellStore::sidebarCounts(store.view()), SidebarCounts{});
  EXPECT_EQ(ShellStore::brickSetCount(store.view()), 0);
}

TEST(ShellStore, SetCountsAreDistinctSetNumbersOfUntrashedCopies) {
  test::CollectionStoreFixture store;
  const ObjectPtr castle = store.catalogSet(QStringLiteral("10305-1"));
  const ObjectPtr ship = store.catalogSet(QStringLiteral("10294-1"));
  // Two untrashed copies of the castle, one of them a favourite, count as one set, so allSets is
  // 1. The ship has only a trashed copy and adds to the trash alone.
  store.brickSet(castle, false, true);
  store.brickSet(castle);
  store.brickSet(ship, true);
  store.brickSet(nullptr);  // a copy whose catalog set is missing
  store.wishlistItem(QStringLiteral("75192-1"));
  store.view().save();

  const SidebarCounts counts = ShellStore::sidebarCounts(store.view());
  EXPECT_EQ(counts.allSets, 1);
  EXPECT_EQ(counts.favorites, 1);
  EXPECT_EQ(counts.trash, 1);
  EXPECT_EQ(counts.wishlist, 1);
  // This counts copies whatever their state: two castles, the trashed ship and the copy without a
  // catalog set make 4.
  EXPECT_EQ(ShellStore::brickSetCount(store.view()), 4);
  EXPECT_EQ(ShellStore::ownedSetNumbers(store.view()), QSet<QString>{QStringLiteral("10305-1")});
  EXPECT_EQ(ShellStore::wishlistedSetNumbers(store.view()), QSet<QString>{QStringLiteral("75192-1")});
  EXPECT_TRUE(ShellStore::untrashedCopy(store.view(), QStringLiteral("10305-1")));
  EXPECT_FALSE(ShellStore::untrashedCopy(store.view(), QStringLiteral("10294-1")));
}

TEST(ShellStore, MinifigureCountsFollowTheirRows) {
  test::CollectionStoreFixture store;
  const ObjectPtr copy = store.brickSet(store.catalogSet(QStringLiteral("10305-1")));
  for (int i = 0; i < 3; ++i) store.minifig(QStringLiteral("fig-000001"));
  store.minifig(QString());  // no figure number
  store.minifig(QStringLiteral("fig-000002"), false, false, true, QStringLiteral("set"),
                copy);  // from a set, favourite
  store.minifig(QStringLiteral("fig-000003"), false, false, false, QStringLiteral("external"));
  store.minifig(QStringLiteral("fig-000004"), true, true);  // wish-listed and trashed
  store.view().save();

  const SidebarCounts counts = ShellStore::sidebarCounts(store.view());
  // Figures, not kinds: each of the three of 000001 counts.
  EXPECT_EQ(counts.allMinifigs, 6);    // 3 × 000001, 000002, 000003, the one without a number
  // Only the figure that came from a set drops out. An external one still counts as loose.
  EXPECT_EQ(counts.looseMinifigs, 5);  // 3 × 000001, 000003, the one without a number
  EXPECT_EQ(counts.minifigFavorites, 1);
  // The one wish-listed figure is 000004. It counts here although it is trashed too, while
  // allMinifigs leaves it out.
  EXPECT_EQ(counts.minifigWishlist, 1);
}

TEST(ShellStore, SmartCollectionsComeInSidebarOrderWithTheirIcons) {
  test::CollectionStoreFixture store;
  // Zeta is added before Alpha with the same position 1, so the name has to break the tie. The
  // expected order is First (0), Alpha (1), Zeta (1), then the nameless one (2).
  store.smartCollection(QStringLiteral("Zeta"), QStringLiteral("allSets"), 1);
  store.smartCollection(QStringLiteral("Alpha"), QStringLiteral("myCollection"), 1);
  const ObjectPtr first = store.smartCollection(QStringLiteral("First"), QStringLiteral("unknown"), 0);
  first->setValue(QStringLiteral("icon"), QStringLiteral("star"));
  store.smartCollection(QString(), QString(), 2);
  store.view().save();

  const QList<SidebarSmartCollection> rows = ShellStore::smartCollectionRows(store.view()).value();
  ASSERT_EQ(rows.size(), 4);
  EXPECT_EQ(rows[0].name, QStringLiteral("First"));
  EXPECT_EQ(rows[0].iconName, QStringLiteral("star"));
  EXPECT_EQ(rows[1].name, QStringLiteral("Alpha"));
  EXPECT_EQ(rows[2].name, QStringLiteral("Zeta"));
  EXPECT_EQ(rows[3].name, QString());
  // This record has neither a domain nor an icon set here, and its row must still get an icon
  // name.
  EXPECT_FALSE(rows[3].iconName.isEmpty());
  EXPECT_TRUE(ShellStore::smartCollection(store.view(), rows[2].id));
  EXPECT_FALSE(ShellStore::smartCollection(store.view(), QUuid::createUuid()));
}

// The set numbers feed rules on owned and wish-listed sets: a failed read throws instead of
// answering that the collection holds none.
TEST(ShellStore, SetNumbersThatCannotBeReadThrow) {
  // Pairs each table with the query that reads it, so both go through the same steps.
  const struct {
    const char* table;
    QSet<QString> (*read)(ManagedObjectContext&);
  } cases[] = {{"BrickSet", &ShellStore::ownedSetNumbers}, {"WishlistItem", &ShellStore::wishlistedSetNumbers}};
  for (const auto& c : cases) {
    QTemporaryDir folder;
    test::CollectionStoreFixture store(folder.filePath(QStringLiteral("Pellworth.sqlite")));
    store.brickSet(store.catalogSet(QStringLiteral("10305-1")));
    store.wishlistItem(QStringLiteral("75192-1"));
    store.view().save();
    // A read that works first shows that the later throw comes from the failure and not from the
    // data. It also means an answer already given must not be repeated in place of the error.
    ASSERT_EQ(c.read(store.view()).size(), 1) << c.table;
    test::failReads(store.container->storePath(), QString::fromLatin1(c.table));
    EXPECT_THROW(c.read(store.view()), ObjectStoreError) << c.table;
  }
}

// A badge whose count cannot be read keeps the count it had: read as 0, the collection would look
// emptied. Counts of the tables that still read follow the store.
TEST(ShellStore, ACountThatCannotBeReadKeepsItsLastValue) {
  // No table below gets more than two rows, so 99 cannot be a real count. A kept value then stands
  // out from both a true count and a 0.
  SidebarCounts last;
  for (int* badge : {&last.allSets, &last.favorites, &last.wishlist, &last.trash, &last.allMinifigs,
                     &last.looseMinifigs, &last.minifigFavorites, &last.minifigWishlist})
    *badge = 99;
  const struct {
    const char* table;
    // Pointers to members let a row name the counts that depend on its table, and the loop apply
    // them to any SidebarCounts.
    std::vector<int SidebarCounts::*> kept;
  } cases[] = {
      {"BrickSet", {&SidebarCounts::allSets, &SidebarCounts::favorites, &SidebarCounts::trash}},
      {"WishlistItem", {&SidebarCounts::wishlist}},
      // The trash lists the minifigures trashed by themselves too.
      {"MinifigCollectionItem",
       {&SidebarCounts::allMinifigs, &SidebarCounts::looseMinifigs, &SidebarCounts::minifigFavorites,
        &SidebarCounts::minifigWishlist, &SidebarCounts::trash}},
  };
  for (const auto& c : cases) {
    QTemporaryDir folder;
    test::CollectionStoreFixture store(folder.filePath(QStringLiteral("Pellworth.sqlite")));
    store.brickSet(store.catalogSet(QStringLiteral("10305-1")), false, true);
    store.brickSet(store.catalogSet(QStringLiteral("10294-1")), true);
    store.wishlistItem(QStringLiteral("75192-1"));
    store.minifig(QStringLiteral("fig-000001"), false, false, true);
    store.minifig(QStringLiteral("fig-000002"), true);
    store.view().save();
    // Taken while every table still reads, this gives the true values that the unaffected counts
    // must keep.
    const SidebarCounts read = ShellStore::sidebarCounts(store.view(), last);
    test::failReads(store.container->storePath(), QString::fromLatin1(c.table));

    SidebarCounts expected = read;
    // With WishlistItem unreadable, only wishlist becomes 99. The trash draws on two tables and is
    // kept whole when either fails, rather than showing half of its sum.
    for (int SidebarCounts::*badge : c.kept) expected.*badge = 99;
    EXPECT_EQ(ShellStore::sidebarCounts(store.view(), last), expected) << c.table;
  }
}

// The sidebar keeps the smart collections it lists when they cannot be read again.
TEST(ShellStore, SmartCollectionsThatCannotBeReadAreNoneRatherThanNoRows) {
  QTemporaryDir folder;
  test::CollectionStoreFixture store(folder.filePath(QStringLiteral("Pellworth.sqlite")));
  store.savedSmartCollection(QStringLiteral("Castles"), QStringLiteral("allSets"));
  // One row is read successfully first, so the missing value below cannot come from an empty
  // store, nor may the earlier answer be handed back.
  ASSERT_EQ(ShellStore::smartCollectionRows(store.view()).value().size(), 1);
  test::failReads(store.container->storePath(), QStringLiteral("SmartCollection"));
  EXPECT_FALSE(ShellStore::smartCollectionRows(store.view()).has_value());
}

}  // namespace
