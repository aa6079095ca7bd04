/*
 * Checks the list of owned copies behind one set's inventory tab, and the row content and
 * checklist figures worked out from a single copy, without showing a widget. A test stores copies
 * through the fixture, saves, and builds a model for a host copy, then calls the model and reads
 * back its list, its selection and the store. Copies the model asks to open are appended to a list
 * in the fixture, so opening is checked without a window. Tests that depend on fill ratios have to
 * wait, because the catalog's lines arrive after the first selection call has returned.
 */
#include "CatalogFixture.h"
#include "InventoryFixture.h"
#include "Services/OwnedCopyOperations.h"
#include "TimeBounds.h"
#include "ViewModels/Inventory/InventoryRowContent.h"
#include "ViewModels/Inventory/InventoryTabViewModel.h"

#include <gtest/gtest.h>
#include <QCoreApplication>

using namespace pellworth;

namespace {

// The catalog's checklist of the Falcon: three lines of 4, 2 and 4 pieces.
const QString kFalconLines = QStringLiteral(R"sql(
INSERT INTO sets VALUES ('75192-1', 'Falcon', 2017, 1, 10, NULL);
INSERT INTO inventories VALUES (40, 1, '75192-1');
INSERT INTO inventory_parts VALUES (40, '3001', 4, 4, 0, NULL), (40, '3003', 4, 2, 0, NULL), (40, '3024', 4, 4, 0, NULL);
)sql");

class InventoryTabViewModelTest : public testing::Test {
 protected:
  test::InventoryFixture store_;
  // Members are initialised in the order they are declared, so the catalog file has to stand
  // before the catalog opened from it, and the store before the sets made in it.
  test::CatalogFixture catalogFile_{{.extraRows = kFalconLines}};
  std::shared_ptr<RebrickableCatalog> catalog_ = catalogFile_.open();
  std::shared_ptr<CatalogSet> falcon_ = store_.set(QStringLiteral("75192-1"), QStringLiteral("Falcon"));
  std::shared_ptr<CatalogSet> other_ = store_.set(QStringLiteral("10182-1"));
  QList<ObjectID> opened_;

  // The open callback captures the fixture, so a model must not outlive its test; the catalog
  // callback holds a shared pointer of its own.
  std::unique_ptr<InventoryTabViewModel> tab(const std::shared_ptr<BrickSet>& host, bool autoOpen = false) {
    return std::make_unique<InventoryTabViewModel>(
        store_.view, host->objectID(), autoOpen, [this](const ObjectID& copy) { opened_.append(copy); },
        [c = catalog_] { return c; });
  }
  // The copy's counts of the Falcon's lines 3001-4, 3003-4 and 3024-4.
  void count(const std::shared_ptr<BrickSet>& copy, std::initializer_list<int> owned) {
    const QStringList keys{QStringLiteral("3001-4"), QStringLiteral("3003-4"), QStringLiteral("3024-4")};
    qsizetype line = 0;
    for (const int pieces : owned) store_.entry(copy, 0, pieces, false)->setLineKey(keys[line++]);
  }
  // The IDs are read row by row, so comparing the result checks the order of the list as well as
  // its members.
  static QList<ObjectID> listed(const InventoryTabViewModel& model) {
    QList<ObjectID> ids;
    for (int row = 0; row < model.count(); ++row) ids.append(model.copies()->objectID(row));
    return ids;
  }
};

}  // namespace

// The number given to a copy is its age, so 50 is listed before 5. The trashed copy of age 10
// would stand between them, and the other set's copy would come last if it were let in.
TEST_F(InventoryTabViewModelTest, ListsTheUntrashedCopiesOfTheHostsSetOldestFirst) {
  const auto newer = store_.copy(falcon_, 5);
  const auto older = store_.copy(falcon_, 50);
  store_.copy(falcon_, 10, true);
  store_.copy(other_, 1);
  store_.save();
  auto model = tab(newer);
  EXPECT_EQ(listed(*model), (QList<ObjectID>{older->objectID(), newer->objectID()}));
}

TEST_F(InventoryTabViewModelTest, AddingACopySelectsItAndListsItLast) {
  const auto host = store_.copy(falcon_, 60);
  store_.save();
  auto model = tab(host);
  EXPECT_EQ(model->addCopy(), std::nullopt);
  ASSERT_EQ(model->count(), 2);
  // The checks that stop the test come first, since the lines after them dereference the selection
  // and the stored copy.
  ASSERT_TRUE(model->selectedID());
  EXPECT_EQ(model->copies()->objectID(1), *model->selectedID());
  const auto added = store_.stored(*model->selectedID());
  ASSERT_TRUE(added);
  EXPECT_EQ(added->acquisitionType(), QStringLiteral("unknown"));
  EXPECT_EQ(added->setNumber(), QStringLiteral("75192-1"));
  EXPECT_TRUE(added->id().has_value());
  EXPECT_TRUE(added->partInventoryEntries().isEmpty());
}

TEST_F(InventoryTabViewModelTest, AHostWithoutCatalogSetAddsNothing) {
  const auto host = store_.copy(nullptr);
  store_.save();
  auto model = tab(host);
  // No error is reported either, so only the number of stored copies tells that nothing was added:
  // it stays at 1, the host.
  EXPECT_EQ(model->addCopy(), std::nullopt);
  EXPECT_EQ(store_.storedCount(BrickSet::entityName()), 1);
  EXPECT_FALSE(model->selectedID());
}

TEST_F(InventoryTabViewModelTest, DuplicatingKeepsTheCopysValuesButNotItsChecklistOrTrash) {
  const auto original = store_.copy(falcon_, 60);
  original->setAcquisitionType(AcquisitionType::purchased);
  original->setPricePaid(*Decimal::fromString(u"12.50"));
  original->setPriceCurrency(QStringLiteral("EUR"));
  original->setBuiltStatus(QStringLiteral("never_built"));
  original->setNotes(QStringLiteral("shelf 3"));
  // This entry gives the original a checklist, without which an empty one in the duplicate would
  // prove nothing.
  store_.entry(original, 4, 2);
  store_.save();
  auto model = tab(original);
  EXPECT_EQ(model->duplicateCopy(original->objectID()), std::nullopt);
  ASSERT_EQ(model->count(), 2);
  // Duplicating moves the selection to the new copy, which is how the test finds it.
  const auto duplicate = store_.stored(*model->selectedID());
  ASSERT_TRUE(duplicate);
  EXPECT_NE(duplicate->objectID(), original->objectID());
  EXPECT_NE(duplicate->id(), original->id());
  EXPECT_EQ(duplicate->acquisitionType(), QStringLiteral("purchased"));
  // The amounts are compared by value, so 12.50 equals 12.5.
  EXPECT_EQ(duplicate->pricePaid(), Decimal::fromString(u"12.5"));
  EXPECT_EQ(duplicate->priceCurrency(), QStringLiteral("EUR"));
  EXPECT_EQ(duplicate->builtStatus(), QStringLiteral("never_built"));
  EXPECT_EQ(duplicate->notes(), QStringLiteral("shelf 3"));
  EXPECT_TRUE(duplicate->partInventoryEntries().isEmpty());
  EXPECT_EQ(duplicate->dateAdded() > store_.clock, true);
}

TEST_F(InventoryTabViewModelTest, TrashingTheSelectedCopyClearsTheSelectionAnotherKeepsIt) {
  const auto first = store_.copy(falcon_, 60);
  const auto second = store_.copy(falcon_, 30);
  const auto third = store_.copy(falcon_, 10);
  store_.save();
  auto model = tab(first);
  model->setSelectedID(second->objectID());
  // The unselected copy goes first, while there is still a selection to keep; trashing the
  // selected one afterwards clears it, and the remaining copy does not take its place.
  EXPECT_EQ(model->moveToTrash(third->objectID()), std::nullopt);
  EXPECT_EQ(model->selectedID(), second->objectID());
  EXPECT_EQ(model->count(), 2);
  EXPECT_EQ(model->moveToTrash(second->objectID()), std::nullopt);
  EXPECT_FALSE(model->selectedID());
  EXPECT_EQ(listed(*model), QList<ObjectID>{first->objectID()});
  // Trashing only marks the copy: it leaves the list but can still be fetched from the store.
  EXPECT_TRUE(store_.stored(second->objectID())->isTrashed());
}

TEST_F(InventoryTabViewModelTest, ACopyDeletedElsewhereLeavesTheSelection) {
  const auto first = store_.copy(falcon_, 60);
  const auto second = store_.copy(falcon_, 30);
  store_.save();
  auto model = tab(first);
  model->setSelectedID(second->objectID());
  auto background = store_.persistence.newBackgroundContext();
  // The copy is fetched again in the background context, because an object is deleted through the
  // context it belongs to.
  background->deleteObject(background->existingObject(second->objectID()).get());
  background->save();
  // The checks come after the event loop has run, so that work queued by the background save can
  // reach the model.
  QCoreApplication::processEvents();
  EXPECT_FALSE(model->selectedID());
  EXPECT_EQ(model->selectedInstance(), nullptr);
}

// Fill ratios none, 0, 1 and 0.3 in list order: the partly counted copy is chosen and opened once,
// when the checklist's lines are known (its counts name no stored set line, so only the catalog's
// lines tell how far it is counted).
TEST_F(InventoryTabViewModelTest, AutoOpenPicksThePartlyCountedCopyOnce) {
  // The ages fall from 40 to 10, which puts the partly counted copy last in the list: a choice by
  // position would pick another one.
  const auto noChecklist = store_.copy(falcon_, 40);
  const auto none = store_.copy(falcon_, 30);
  count(none, {0});
  const auto full = store_.copy(falcon_, 20);
  count(full, {4, 2, 4});
  const auto half = store_.copy(falcon_, 10);
  count(half, {1, 2, 0});
  store_.save();
  const ChecklistLines lines = checklistLines(*catalog_, QStringLiteral("75192-1"));
  EXPECT_FALSE(checklistFillRatio(*noChecklist, &lines));
  // Pieces are summed over the lines, not averaged per line: 1 + 2 + 0 owned of 4 + 2 + 4 required
  // is 3 / 10. The average of the three lines' ratios would be about 0.42.
  EXPECT_DOUBLE_EQ(*checklistFillRatio(*half, &lines), 0.3);
  EXPECT_FALSE(checklistFillRatio(*half)) << "no ratio before the lines are known";
  auto model = tab(noChecklist, true);
  model->selectInitialCopy();
  EXPECT_TRUE(opened_.isEmpty()) << "the choice waits for the lines";
  ASSERT_TRUE(test::waitFor([&] { return !opened_.isEmpty(); }, 5000));
  EXPECT_EQ(model->selectedID(), half->objectID());
  EXPECT_EQ(opened_, QList<ObjectID>{half->objectID()});
  model->selectInitialCopy();
  QCoreApplication::processEvents();
  EXPECT_EQ(opened_.size(), 1) << "shown again, the window does not open again";
}

TEST_F(InventoryTabViewModelTest, AutoOpenWithoutPartlyCountedCopyOpensTheOldest) {
  const auto oldest = store_.copy(falcon_, 40);
  const auto over = store_.copy(falcon_, 30);
  // Each line's count is capped at what it requires: 5, 9 and 4 become 4, 2 and 4, which is 10 of
  // 10. Uncapped it would be 18 of 10.
  count(over, {5, 9, 4});  // more owned than required counts as complete
  const auto lineless = store_.copy(falcon_, 20);
  store_.entry(lineless, 0, 3, false);  // an entry without a line or key counts for no line
  store_.save();
  // The host is the complete copy, not the oldest, so the result shows that the host gets no
  // preference.
  auto model = tab(over, true);
  model->selectInitialCopy();
  ASSERT_TRUE(test::waitFor([&] { return !opened_.isEmpty(); }, 5000));
  EXPECT_EQ(model->selectedID(), oldest->objectID());
  EXPECT_EQ(opened_, QList<ObjectID>{oldest->objectID()});
}

TEST_F(InventoryTabViewModelTest, WithoutAutoOpenTheFirstCopyIsSelectedAndNothingOpens) {
  const auto first = store_.copy(falcon_, 40);
  const auto half = store_.copy(falcon_, 30);
  store_.entry(half, 4, 2);
  store_.save();
  // The host is the second copy, yet the first in the list is selected.
  auto model = tab(half);
  model->selectInitialCopy();
  EXPECT_EQ(model->selectedID(), first->objectID());
  EXPECT_TRUE(opened_.isEmpty());

  // The only copy of this set is its trashed host, so the model starts with an empty list and has
  // nothing to select.
  auto empty = tab(store_.copy(other_, 1, true));
  store_.save();
  empty->selectInitialCopy();
  EXPECT_EQ(empty->count(), 0);
  EXPECT_FALSE(empty->selectedID());
}

// The badge counts the catalog's lines, counted or not; it counts nothing before they are known.
TEST(InventoryRowContentTest, ChecklistBadgeCountsTheCatalogsLines) {
  test::InventoryFixture store;
  const auto set = store.set(QStringLiteral("1-1"));
  const ChecklistLines lines{{QStringLiteral("a"), 2}, {QStringLiteral("b"), 3}, {QStringLiteral("c"), 4}};
  struct Case {
    const char* name;
    QList<std::pair<const char*, int>> entries;  // line key, owned
    const ChecklistLines* lines;
    int completed;
    int total;
    bool complete;
  };
  // Without entries the badge is 0 of 0 although three lines are known, and 0 of 0 is not
  // complete. In the second case a has 2 of 2, b has 5 of 3 and c has 1 of 4, which makes 2 of 3.
  const QList<Case> cases = {
      {"no entries", {}, &lines, 0, 0, false},
      {"two of three", {{"a", 2}, {"b", 5}, {"c", 1}}, &lines, 2, 3, false},
      {"an uncounted line is incomplete", {{"a", 2}, {"b", 3}}, &lines, 2, 3, false},
      {"all complete", {{"a", 2}, {"b", 3}, {"c", 9}}, &lines, 3, 3, true},
      {"a key of no line counts for none", {{"a", 2}, {"b", 3}, {"x", 4}}, &lines, 2, 3, false},
      {"lines not known", {{"a", 2}, {"b", 3}, {"c", 4}}, nullptr, 0, 0, false},
  };
  for (const Case& c : cases) {
    // Each case gets a new copy, so the entries of one case never count in the next.
    const auto copy = store.copy(set);
    for (const auto& [key, owned] : c.entries) store.entry(copy, 0, owned, false)->setLineKey(QString::fromLatin1(key));
    const ChecklistProgress progress = checklistProgress(*copy, c.lines);
    EXPECT_EQ(progress.completed, c.completed) << c.name;
    EXPECT_EQ(progress.total, c.total) << c.name;
    EXPECT_EQ(progress.isComplete(), c.complete) << c.name;
  }
}

TEST(InventoryRowContentTest, UnknownStoredValuesShowTheirFallbacks) {
  test::InventoryFixture store;
  const auto copy = store.copy(store.set(QStringLiteral("1-1")));
  // Neither "mint" nor "glued" names a known value: the condition becomes empty and the built
  // state has no name, while an acquisition type that was not set falls back to the name for
  // unknown.
  copy->setOverallCondition(QStringLiteral("mint"));
  copy->setBuiltStatus(QStringLiteral("glued"));
  copy->setAcquisitionSource(QString());
  InventoryRowContent row = inventoryRowContent(*copy);
  EXPECT_FALSE(row.condition);
  EXPECT_EQ(row.acquisitionName, displayName(AcquisitionType::unknown)) << "as the editor shows it";
  EXPECT_TRUE(row.acquisitionDateText.isEmpty());
  EXPECT_TRUE(row.sourceText.isEmpty());
  EXPECT_TRUE(row.builtStatusName.isEmpty());
  EXPECT_FALSE(row.pricePaid);

  copy->setOverallCondition(QStringLiteral("new"));
  copy->setBuiltStatus(QStringLiteral("partially_built"));
  copy->setAcquisitionType(AcquisitionType::gwp);
  // The content is worked out anew, as the row made earlier does not follow later changes to the
  // copy.
  row = inventoryRowContent(*copy);
  EXPECT_EQ(row.condition, OverallCondition::new_);
  EXPECT_EQ(row.builtStatusName, displayName(BuiltStatus::partiallyBuilt));
  EXPECT_EQ(row.acquisitionName, displayName(AcquisitionType::gwp));
}
