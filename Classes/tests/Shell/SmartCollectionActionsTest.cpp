/*
 * Runs the smart collection actions against a test store and checks the records they leave behind.
 * A test makes collections with chosen sort orders, calls duplicate(), move() or remove(), and
 * reads names and orders back through ShellStore::smartCollectionsInOrder(), so both the numbers
 * and the resulting sequence are checked. These three actions give a result that is false when
 * they succeed, hence the EXPECT_FALSE around the calls. The confirmation text is checked
 * separately, by the collection's domain.
 */
#include "Localization.h"
#include "UserDefaults.h"
#include "ViewModels/Shell/ShellStore.h"
#include "ViewModels/Shell/SidebarViewModel.h"
#include "ViewModels/Shell/SmartCollectionActions.h"
#include "support/CollectionStoreFixture.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>

using namespace pellworth;

namespace {

class SmartCollectionActionsTest : public testing::Test {
 protected:
  // Names the records by position, so made[2] is "C2" whatever its sort order, and saves them so
  // that the actions start from stored records.
  QList<ObjectPtr> collections(const QList<int>& orders) {
    QList<ObjectPtr> made;
    for (int i = 0; i < orders.size(); ++i)
      made.append(store_.smartCollection(QStringLiteral("C%1").arg(i), QStringLiteral("allSets"), orders[i]));
    store_.view().save();
    return made;
  }
  // (name, sort order) in sidebar order.
  QList<std::pair<QString, int>> rows() {
    QList<std::pair<QString, int>> out;
    for (const ObjectPtr& record : ShellStore::smartCollectionsInOrder(store_.view())) {
      out.append(
          {record->value(QStringLiteral("name")).toString(), record->value(QStringLiteral("sortOrder")).toInt()});
    }
    return out;
  }
  static QUuid idOf(const ObjectPtr& record) { return record->value(QStringLiteral("id")).toUuid(); }
  // Builds the expected name from the localized format, so the tests hold in whatever language is
  // active.
  QString copyOf(const QString& name) {
    return localizedFormat(QStringLiteral("sidebar.smartCollection.copyName %@"), {name});
  }

  // Has to be declared before defaults_, which takes its file path from it.
  QTemporaryDir dir_;
  UserDefaults defaults_{dir_.filePath(QStringLiteral("UserDefaults.json"))};
  test::CollectionStoreFixture store_;
};

TEST_F(SmartCollectionActionsTest, DuplicateSitsRightBelowTheOriginalAndKeepsItsRules) {
  const QList<ObjectPtr> made = collections({0, 1, 2, 3, 4});
  made[2]->setValue(QStringLiteral("icon"), QStringLiteral("star"));
  made[2]->setValue(QStringLiteral("conditionsJSON"), QStringLiteral("[]"));
  made[2]->setValue(QStringLiteral("displayMode"), QStringLiteral("grid"));
  made[2]->setValue(QStringLiteral("sortColumn"), QStringLiteral("year"));
  made[2]->setValue(QStringLiteral("matchAll"), false);
  store_.view().save();

  EXPECT_FALSE(SmartCollectionActions::duplicate(store_.view(), idOf(made[2])));
  // C2 has order 2, so its copy takes 3, and C3 and C4 move from 3 and 4 to 4 and 5. The rows
  // above the original keep their numbers.
  const QList<std::pair<QString, int>> expected{{"C0", 0},         {"C1", 1}, {"C2", 2},
                                                {copyOf("C2"), 3}, {"C3", 4}, {"C4", 5}};
  EXPECT_EQ(rows(), expected);
  const ObjectPtr copy = ShellStore::smartCollectionsInOrder(store_.view())[3];
  // The copy needs an id of its own, since the actions find a collection by its id.
  EXPECT_NE(idOf(copy), idOf(made[2]));
  for (const char* key : {"icon", "conditionsJSON", "displayMode", "sortColumn", "matchAll", "domain"}) {
    EXPECT_EQ(copy->value(QLatin1String(key)), made[2]->value(QLatin1String(key))) << key;
  }
  // Not strictly later, because both records can be created within the same tick of the clock.
  EXPECT_GE(copy->value(QStringLiteral("dateCreated")).toDateTime(),
            made[2]->value(QStringLiteral("dateCreated")).toDateTime());
}

TEST_F(SmartCollectionActionsTest, DuplicateAtTheTopOfTheRangeRenumbersInsteadOfWrapping) {
  // 32767 is the largest signed 16-bit value. The copy would need 32768, which wraps to -32768 and
  // would sort before everything. Instead all rows are numbered afresh from 0: C1 goes from 32767
  // to 1 and its copy gets 2.
  const QList<ObjectPtr> made = collections({0, 32767});
  EXPECT_FALSE(SmartCollectionActions::duplicate(store_.view(), idOf(made[1])));
  const QList<std::pair<QString, int>> expected{{"C0", 0}, {"C1", 1}, {copyOf("C1"), 2}};
  EXPECT_EQ(rows(), expected);
}

TEST_F(SmartCollectionActionsTest, MovingRowsNumbersEveryRowByItsNewPosition) {
  const QList<ObjectPtr> made = collections({0, 5, 7, 9});
  // The arguments are row positions and not sort orders: row 3 is C3, whose order is 9. The gaps
  // in 0, 5, 7, 9 close, as each row gets its new position as its number.
  EXPECT_FALSE(SmartCollectionActions::move(store_.view(), {3}, 0));
  const QList<std::pair<QString, int>> expected{{"C3", 0}, {"C0", 1}, {"C1", 2}, {"C2", 3}};
  EXPECT_EQ(rows(), expected);
}

TEST_F(SmartCollectionActionsTest, DeletingKeepsTheOthersOrdersAndLeavesTheShownCollectionFirst) {
  const QList<ObjectPtr> made = collections({0, 1, 2});
  SidebarViewModel sidebar(defaults_, {});
  sidebar.setSelectedItem(SidebarItem::smartCollection(idOf(made[1]), QStringLiteral("C1")));

  // C0 is not the collection shown, so the selection must not change.
  EXPECT_FALSE(SmartCollectionActions::remove(store_.view(), idOf(made[0]), &sidebar));
  EXPECT_EQ(sidebar.selectedItem(), SidebarItem::smartCollection(idOf(made[1]), QStringLiteral("C1")));
  // Now the shown collection goes, and the sidebar falls back to all sets so that it does not
  // point to a deleted record.
  EXPECT_FALSE(SmartCollectionActions::remove(store_.view(), idOf(made[1]), &sidebar));
  EXPECT_EQ(sidebar.selectedItem(), SidebarItem(SidebarItem::Kind::allSets));
  // C2 keeps its 2 although it is now alone: only the relative order counts, so a deletion need
  // not renumber.
  const QList<std::pair<QString, int>> expected{{"C2", 2}};
  EXPECT_EQ(rows(), expected);
  // An id that matches no record is not treated as an error.
  EXPECT_FALSE(SmartCollectionActions::remove(store_.view(), QUuid::createUuid(), &sidebar));
}

}  // namespace

// Deleting a collection says that what it lists stays: its sets, minifigures or parts.
TEST_F(SmartCollectionActionsTest, TheDeleteConfirmationNamesWhatTheCollectionLists) {
  const QString sets = QStringLiteral("sidebar.smartCollection.deleteConfirm.message %@");
  const QString minifigs = QStringLiteral("sidebar.smartCollection.deleteConfirm.minifigsMessage %@");
  const QString parts = QStringLiteral("sidebar.smartCollection.deleteConfirm.partsMessage %@");
  // Only the two minifigure domains and allParts have texts of their own. All others get the one
  // about sets, including myParts and a domain the code does not know.
  const QList<std::pair<QString, QString>> cases = {
      {QStringLiteral("myCollection"), sets},      {QStringLiteral("allSets"), sets},
      {QStringLiteral("myParts"), sets},           {QStringLiteral("unknownDomain"), sets},
      {QStringLiteral("myMinifigures"), minifigs}, {QStringLiteral("allMinifigures"), minifigs},
      {QStringLiteral("allParts"), parts},
  };
  for (const auto& [domain, key] : cases) {
    const ObjectPtr record = store_.smartCollection(QStringLiteral("Figures"), domain, 0);
    EXPECT_EQ(SmartCollectionActions::deleteConfirmationMessage(*record),
              localizedFormat(key, {QStringLiteral("Figures")}))
        << domain.toStdString();
  }
  // If both texts read the same, the table above could not tell a wrong choice between them from
  // the right one.
  EXPECT_NE(localizedFormat(minifigs, {QString()}), localizedFormat(sets, {QString()}));
}
