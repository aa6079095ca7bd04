/*
 * Runs predicates, sort orders, counts and paging against a small shop of objects, and checks the
 * selected labels, numbers or error codes. The fixture saves one shop; most tests read it back
 * through a new background context, so the answers come from the store. Tests that compare with
 * in-memory evaluation build a second Shop in the view context of unsaved_ and leave it pending.
 * The agreement test takes its predicates and expected labels from shopCases(), so a change to the
 * shop's data must be matched there and in the numbers written here.
 */
#include "QtPrinters.h"
#include "ShopFixture.h"
#include "ShopModel.h"

#include "ObjectStore/ObjectStoreError.h"
#include "ObjectStore/PersistentContainer.h"
#include "ObjectStore/SqlFetchCompiler.h"

#include <gtest/gtest.h>

using namespace pellworth;
using namespace pellworth::test;

namespace {

// The list is taken by value, so sorting it leaves the caller's list in its own order.
QStringList sorted(QStringList list) {
  list.sort();
  return list;
}

// The request has no sort descriptors, so the labels are sorted before they are compared;
// ShopCase::expected is written in sorted order for the same reason.
QStringList copies(ManagedObjectContext& context, const QString& format, const QVariantList& arguments = {}) {
  return sorted(labelsOf(context.fetch(FetchRequest("Copy", Predicate::fromFormat(format, arguments)))));
}

// One shop saved in the store, another (same keys, other store) only pending in a context, so
// that every predicate runs once as SQL and once in memory.
class ShopStore : public testing::Test {
 protected:
  // The local Shop only has to live until save(); later reads find the objects through the
  // container. Nothing is put into unsaved_ here, so a test that needs pending objects must build
  // its own Shop there and must not save it.
  ShopStore() {
    Shop shop(saved_.viewContext());
    saved_.viewContext().save();
  }

  PersistentContainer saved_{"Shop", shopModel(), PersistentContainer::inMemoryStorePath()};
  PersistentContainer unsaved_{"Shop", shopModel(), PersistentContainer::inMemoryStorePath()};
};

TEST_F(ShopStore, SelectsTheSameObjectsInTheStoreAndInMemory) {
  // The shop was inserted through the view context, so a new context starts with none of its
  // objects pending and has to ask the store.
  auto reader = saved_.newBackgroundContext();
  auto& pending = unsaved_.viewContext();
  Shop shop(pending);
  // An ObjectID carries the identifier of its store, so the arguments are built once for each
  // container. Formats, expected labels and order are the same in both lists, which is why one
  // index serves both.
  const auto storeCases = shopCases(saved_.storeIdentifier());
  const auto memoryCases = shopCases(unsaved_.storeIdentifier());
  for (int i = 0; i < storeCases.size(); ++i) {
    const auto& c = storeCases[i];
    EXPECT_EQ(copies(*reader, c.format, c.arguments), c.expected) << "store: " << c.format.toStdString();
    EXPECT_EQ(copies(pending, c.format, memoryCases[i].arguments), c.expected) << "memory: " << c.format.toStdString();
    // The count must agree with the rows fetched for the same predicate, for example 2 for
    // entries.@count > 0, which selects a and d.
    const auto request = FetchRequest("Copy", Predicate::fromFormat(c.format, c.arguments));
    EXPECT_EQ(reader->count(request), c.expected.size()) << "count: " << c.format.toStdString();
  }
}

// SQLite refuses an expression more than 1,000 levels deep; a flat compound of thousands of
// members (a smart collection's rules) must still run, and select what it says.
TEST_F(ShopStore, CompoundsOfThousandsOfMembersRun) {
  auto reader = saved_.newBackgroundContext();
  const QStringList all = copies(*reader, "TRUEPREDICATE");
  // With fewer than two copies, selecting one of them could not be told from selecting them all,
  // and all.first() needs a list that is not empty.
  ASSERT_GE(all.size(), 2);
  QList<Predicate> alternatives;
  QList<Predicate> requirements;
  // No copy has a label such as "none 7", so each alternative selects nothing, while each
  // requirement holds for all the copies.
  for (int i = 0; i < 3000; ++i) {
    alternatives.append(Predicate::fromFormat("label == %@", {QStringLiteral("none %1").arg(i)}));
    requirements.append(Predicate::fromFormat("label != %@", {QStringLiteral("none %1").arg(i)}));
  }
  // The one alternative that matches sits inside the list, at index 1234 of 3001, so it is lost if
  // members are dropped while the compound is put together.
  alternatives.insert(1234, Predicate::fromFormat("label == %@", {all.first()}));
  const FetchRequest oneOf("Copy", Predicate::orPredicate(alternatives));
  EXPECT_EQ(labelsOf(reader->fetch(oneOf)), QStringList{all.first()});
  EXPECT_EQ(reader->count(oneOf), 1);
  EXPECT_EQ(reader->count(FetchRequest("Copy", Predicate::andPredicate(requirements))), all.size());
}

TEST_F(ShopStore, FollowsTwoLevelKeyPathsAndCounts) {
  auto reader = saved_.newBackgroundContext();
  // Copy a is the only copy of 75192-1. Its entries are for parts 3001 (owned 4) and 3002 (owned
  // 0); descending by part number puts 3002 first, hence 0, 4.
  const FetchRequest entries("Entry", Predicate::fromFormat("copy.item.number == %@", {"75192-1"}),
                             {{"line.part.number", false}});
  QList<int> owned;
  for (const auto& entry : reader->fetch(entries)) owned.append(entry->value("owned").toInt());
  EXPECT_EQ(owned, (QList<int>{0, 4}));
  // Three of the four lines use a part whose name starts with "Brick", and their items, Falcon and
  // Café Corner, each have a copy. The fourth line is a plate.
  EXPECT_EQ(reader->count(FetchRequest(
                "Line", Predicate::fromFormat("item.copies.@count > 0 AND part.name BEGINSWITH[c] %@", {"brick"}))),
            3);
}

TEST_F(ShopStore, SortsThroughToOneKeyPathsWithMissingValuesFirst) {
  Shop shop(unsaved_.viewContext());
  auto reader = saved_.newBackgroundContext();
  // Copy c has no item and no paid value, so it comes first ascending and last descending. The
  // paid amounts must be ordered as numbers: 99.99, 100.5, 1000; as text, 99.99 would come last.
  // In the two-key case b is last because it alone is trashed, and c follows a and d because its
  // year is missing.
  const QList<std::pair<QList<SortDescriptor>, QStringList>> cases = {
      {{{"item.name", true}}, {"c", "b", "a", "d"}}, {{{"item.name", false}}, {"d", "a", "b", "c"}},
      {{{"paid", true}}, {"c", "b", "a", "d"}},      {{{"trashed", true}, {"item.year", false}}, {"a", "d", "c", "b"}},
      {{{"added", false}}, {"a", "b", "c", "d"}},  // ties keep the stored order
  };
  for (const auto& [sort, expected] : cases) {
    EXPECT_EQ(labelsOf(reader->fetch(FetchRequest("Copy", {}, sort))), expected) << "store";
    EXPECT_EQ(labelsOf(unsaved_.viewContext().fetch(FetchRequest("Copy", {}, sort))), expected) << "memory";
  }
  // A limit of 2 after skipping 1 of the labels a, b, c, d leaves b and c.
  FetchRequest page("Copy", {}, {{"label", true}}, 2);
  page.fetchOffset = 1;
  EXPECT_EQ(labelsOf(reader->fetch(page)), (QStringList{"b", "c"}));
  EXPECT_EQ(labelsOf(unsaved_.viewContext().fetch(page)), (QStringList{"b", "c"}));
}

TEST_F(ShopStore, BindsEveryValueInsteadOfWritingItIntoTheStatement) {
  // Pasted between quotes in a statement, this text would end the literal and go on as SQL.
  const QString hostile = QStringLiteral("x') OR 1=1; DROP TABLE \"Copy\"; --");
  // The same text goes through three forms that bind differently: a plain comparison, a folded
  // substring search and a member of a list.
  const auto predicate = Predicate::fromFormat("label == %@ OR item.name CONTAINS[cd] %@ OR item.number IN %@",
                                               {hostile, hostile, QStringList{hostile}});
  // Compiling without running gives the statement text itself, which must hold no part of the
  // argument.
  const auto statement =
      SqlFetchCompiler(saved_.model()).compile(FetchRequest("Copy", predicate), SqlFetchCompiler::Output::Rows);
  EXPECT_FALSE(statement.sql.contains("DROP"));
  EXPECT_FALSE(statement.sql.contains("1=1"));
  auto reader = saved_.newBackgroundContext();
  EXPECT_TRUE(reader->fetch(FetchRequest("Copy", predicate)).isEmpty());
  // All four copies are still there after the statement has run.
  EXPECT_EQ(reader->count(FetchRequest("Copy")), 4);
}

TEST_F(ShopStore, RejectsUnknownKeyPathsAndMismatchedKinds) {
  Shop shop(unsaved_.viewContext());  // pending objects: the in-memory path must refuse the same
  // A name the model lacks gives UnknownKeyPath, also behind a relationship, after an attribute
  // (label.length) or inside a SUBQUERY. Known names used in the wrong way give InvalidPredicate:
  // a to-many compared with nil, a SUBQUERY over a to-one, an unbound variable, a value of another
  // type, the ID of another entity, or a comparison with no key path at all.
  const QList<std::tuple<QString, QVariantList, ObjectStoreError::Code>> cases = {
      {"nosuch == 1", {}, ObjectStoreError::Code::UnknownKeyPath},
      {"item.colour == 1", {}, ObjectStoreError::Code::UnknownKeyPath},
      {"label.length == 1", {}, ObjectStoreError::Code::UnknownKeyPath},
      {"SUBQUERY(item.lines, $l, $l.nosuch == 1).@count > 0", {}, ObjectStoreError::Code::UnknownKeyPath},
      {"entries == nil", {}, ObjectStoreError::Code::InvalidPredicate},
      {"SUBQUERY(item, $l, $l.quantity > 1).@count > 0", {}, ObjectStoreError::Code::InvalidPredicate},
      {"$x.label == 1", {}, ObjectStoreError::Code::InvalidPredicate},
      {"label > %@", {QDateTime::currentDateTimeUtc()}, ObjectStoreError::Code::InvalidPredicate},
      {"trashed == %@", {"yes"}, ObjectStoreError::Code::InvalidPredicate},
      {"item == %@", {QVariant::fromValue(ObjectID("s", "Part", 1))}, ObjectStoreError::Code::InvalidPredicate},
      {"item == %@", {"Falcon"}, ObjectStoreError::Code::InvalidPredicate},
      {"item > nil", {}, ObjectStoreError::Code::InvalidPredicate},
      {"trashed CONTAINS 'x'", {}, ObjectStoreError::Code::InvalidPredicate},
      {"label == added", {}, ObjectStoreError::Code::InvalidPredicate},
      {"1 == 1", {}, ObjectStoreError::Code::InvalidPredicate},
  };
  for (ManagedObjectContext* context : {&saved_.viewContext(), &unsaved_.viewContext()}) {
    for (const auto& [format, arguments, code] : cases) {
      // The format is parsed inside the try as well, so a case passes whether the parser or the
      // fetch refuses it, as long as the code is the expected one.
      try {
        context->fetch(FetchRequest("Copy", Predicate::fromFormat(format, arguments)));
        ADD_FAILURE() << "fetched: " << format.toStdString();
      } catch (const ObjectStoreError& error) {
        EXPECT_EQ(error.code(), code) << format.toStdString() << ": " << error.what();
      }
    }
    // Sorting needs an attribute at the end of the key path, so a relationship is refused just
    // like an unknown key. An unknown entity is refused too, and count() is as strict as fetch().
    EXPECT_THROW(context->fetch(FetchRequest("Copy", {}, {{"item", true}})), ObjectStoreError);
    EXPECT_THROW(context->fetch(FetchRequest("Copy", {}, {{"nosuch", true}})), ObjectStoreError);
    EXPECT_THROW(context->fetch(FetchRequest("Nothing")), ObjectStoreError);
    EXPECT_THROW(context->count(FetchRequest("Copy", Predicate::fromFormat("nosuch == 1"))), ObjectStoreError);
  }
}

}  // namespace
