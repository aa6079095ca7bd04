/*
 * Drives the inventory editor against a real SQLite store in a temporary folder and checks what
 * reaches the file, when, and on which copy. Tests create a copy, save it so the editor can load
 * it by ID, change the form through edit(), then let the delay pass or force the save by flushing,
 * switching copies or destroying the editor. Results are read back through a separate context, so
 * a value held only in memory can't pass for a saved one. One plain test at the end compares form
 * values without a store.
 */
#include "InventoryFixture.h"
#include "TimeBounds.h"
#include "UserDefaults.h"
#include "ViewModels/Inventory/InventoryEditorViewModel.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

using namespace pellworth;

namespace {

// Member order matters: the defaults file lives in the store's folder, and the editor uses both.
// Destruction runs in reverse, so an editor that still has an edit to save is gone before the
// store it writes to.
class InventoryEditorViewModelTest : public testing::Test {
 protected:
  test::InventoryFixture store_;
  UserDefaults defaults_{store_.folder.filePath(QStringLiteral("defaults.json"))};
  std::shared_ptr<CatalogSet> falcon_ = store_.set(QStringLiteral("75192-1"));
  // The English locale is fixed so that price texts such as "12.50" read the same on every
  // machine, and the clock is the fixture's instead of the system's.
  std::unique_ptr<InventoryEditorViewModel> editor_ = std::make_unique<InventoryEditorViewModel>(
      store_.view, defaults_, nullptr, QLocale(QLocale::English), [this] { return store_.clock; });

  // qWait keeps the event loop running, which a timer needs in order to fire. The extra time
  // covers a timer that fires late.
  void waitPastDelay() { QTest::qWait(PendingSave::kDelayMs + test::timeBound(150)); }
};

}  // namespace

// A copy added from the catalog: opening and closing it writes nothing; its form holds its missing
// and unreadable values as empty.
TEST_F(InventoryEditorViewModelTest, LoadingACopyWritesNothing) {
  // A preferred currency is set so that filling it into the form on load would show up; the form
  // must stay blank, since the copy has no currency of its own.
  defaults_.set(QStringLiteral("preferredCurrency"), QStringLiteral("EUR"));
  const auto copy = store_.copy(falcon_);
  // "excellent" is a value the form can't represent. It loads as empty, yet the stored text must
  // survive, so emptiness in the form alone must not count as a change.
  copy->setBoxCondition(QStringLiteral("excellent"));
  store_.save();
  // The spy is attached before the copy is loaded, so a save caused by loading itself would be
  // counted too.
  QSignalSpy saved(editor_.get(), &InventoryEditorViewModel::saved);
  editor_->setBrickSet(copy->objectID());
  EXPECT_EQ(editor_->form().priceCurrency, QString());
  EXPECT_EQ(editor_->form().boxCondition, std::nullopt);
  EXPECT_TRUE(editor_->form().acquisitionDate.isNull());
  EXPECT_FALSE(editor_->hasPendingSave());
  waitPastDelay();
  // Destroying the editor is the last moment at which it could write. The spy keeps its count
  // after the sender is gone.
  editor_.reset();
  EXPECT_EQ(saved.count(), 0);
  EXPECT_FALSE(store_.view.hasChanges());
  const auto stored = store_.stored(copy->objectID());
  EXPECT_EQ(stored->boxCondition(), QStringLiteral("excellent"));
  EXPECT_FALSE(stored->priceCurrency());
  EXPECT_FALSE(stored->acquisitionDate());
}

TEST_F(InventoryEditorViewModelTest, ABurstOfEditsSavesOnceAfterThePause) {
  const auto copy = store_.copy(falcon_);
  store_.save();
  editor_->setBrickSet(copy->objectID());
  QSignalSpy saved(editor_.get(), &InventoryEditorViewModel::saved);
  // The edits come 100 ms apart, so the first is about 300 ms old when the count is checked and
  // still nothing has been saved. The later wait must then yield a single save that holds the last
  // text, "abc".
  for (const char* text : {"a", "ab", "abc"}) {
    editor_->edit([&](InventoryForm& form) { form.notes = QString::fromLatin1(text); });
    QTest::qWait(100);
  }
  EXPECT_EQ(saved.count(), 0);
  waitPastDelay();
  EXPECT_EQ(saved.count(), 1);
  EXPECT_EQ(store_.stored(copy->objectID())->notes(), QStringLiteral("abc"));
}

TEST_F(InventoryEditorViewModelTest, AnEditUndoneBeforeThePauseWritesNothing) {
  const auto copy = store_.copy(falcon_);
  store_.save();
  editor_->setBrickSet(copy->objectID());
  editor_->edit([](InventoryForm& form) { form.source = QStringLiteral("shop"); });
  // A new copy has no source, which the form holds as an empty string, so clearing the text
  // returns to the loaded state. The check follows at once: the second edit itself must drop the
  // pending save, without help from the timer.
  editor_->edit([](InventoryForm& form) { form.source.clear(); });
  EXPECT_FALSE(editor_->hasPendingSave());
}

TEST_F(InventoryEditorViewModelTest, AnEditJustBeforeSwitchingCopiesIsSavedToTheCopyItWasMadeOn) {
  const auto first = store_.copy(falcon_);
  const auto second = store_.copy(falcon_);
  // The second copy gets notes of its own, so a save aimed at the wrong copy would visibly
  // overwrite them.
  second->setNotes(QStringLiteral("second's notes"));
  store_.save();
  editor_->setBrickSet(first->objectID());
  editor_->edit([](InventoryForm& form) { form.notes = QStringLiteral("typed on the first"); });
  // Switching must write the first copy's edit before the form is refilled. The next line reads
  // the file without waiting, so a save left to the timer would fail here.
  editor_->setBrickSet(second->objectID());
  EXPECT_EQ(store_.stored(first->objectID())->notes(), QStringLiteral("typed on the first"));
  EXPECT_EQ(editor_->form().notes, QStringLiteral("second's notes"));
  EXPECT_FALSE(editor_->hasPendingSave());
  // Waits out the old delay to show that no leftover timer writes the first copy's text onto the
  // second.
  waitPastDelay();
  EXPECT_EQ(store_.stored(second->objectID())->notes(), QStringLiteral("second's notes"));
}

TEST_F(InventoryEditorViewModelTest, ClosingTheEditorSavesThePendingEdit) {
  const auto copy = store_.copy(falcon_);
  store_.save();
  editor_->setBrickSet(copy->objectID());
  editor_->edit([](InventoryForm& form) { form.referenceID = QStringLiteral("closing"); });
  // Destroying the editor must save within the destructor, because nothing runs the event loop
  // before the file is read.
  editor_.reset();
  EXPECT_EQ(store_.stored(copy->objectID())->referenceID(), QStringLiteral("closing"));
}

TEST_F(InventoryEditorViewModelTest, ACopyDeletedDuringAPendingSaveIsNotBroughtBack) {
  const auto copy = store_.copy(falcon_);
  store_.save();
  editor_->setBrickSet(copy->objectID());
  editor_->edit([](InventoryForm& form) { form.notes = QStringLiteral("late"); });
  // The delete goes through another context, so the row leaves the store while the editor still
  // holds an edit for it.
  auto background = store_.persistence.newBackgroundContext();
  background->deleteObject(background->existingObject(copy->objectID()).get());
  background->save();
  // Lets queued notifications of the delete arrive before the delay runs out.
  QCoreApplication::processEvents();
  waitPastDelay();
  EXPECT_EQ(store_.storedCount(BrickSet::entityName()), 0);
  // A zero row count isn't enough: a change left in the view context could still be written by the
  // next save made for some other reason.
  EXPECT_FALSE(store_.view.hasChanges());
}

TEST_F(InventoryEditorViewModelTest, TrashingDuringAPendingSaveKeepsBoth) {
  const auto copy = store_.copy(falcon_);
  store_.save();
  editor_->setBrickSet(copy->objectID());
  editor_->edit([](InventoryForm& form) { form.notes = QStringLiteral("before trash"); });
  // An empty result means the move reported no error. The trashed flag must be in the file right
  // away, ahead of the delay.
  EXPECT_EQ(editor_->moveToTrash(), std::nullopt);
  EXPECT_TRUE(store_.stored(copy->objectID())->isTrashed());
  // The flag and the notes are read again after the delay, since a late save of the form could
  // otherwise undo the trashing or lose the text.
  waitPastDelay();
  const auto stored = store_.stored(copy->objectID());
  EXPECT_TRUE(stored->isTrashed());
  EXPECT_EQ(stored->notes(), QStringLiteral("before trash"));
}

TEST_F(InventoryEditorViewModelTest, AFailedSaveIsReportedAndTheFormShowsTheStoredValuesAgain) {
  const auto copy = store_.copy(falcon_);
  store_.save();
  editor_->setBrickSet(copy->objectID());
  // Writes are refused only after the copy is stored, because the triggers block inserts as well
  // as updates.
  store_.refuseWrites(BrickSet::entityName());
  QSignalSpy failed(editor_.get(), &InventoryEditorViewModel::saveFailed);
  editor_->edit([](InventoryForm& form) { form.notes = QStringLiteral("kept"); });
  waitPastDelay();
  // Must stop the test on a mismatch, as the next line takes the first recorded signal and needs
  // one to exist.
  ASSERT_EQ(failed.count(), 1);
  EXPECT_FALSE(failed.first().first().toString().isEmpty());
  EXPECT_TRUE(editor_->form().notes.isEmpty()) << "put back to the stored value";
  // The failed edit is dropped and not queued for another try.
  EXPECT_FALSE(editor_->hasPendingSave());
  EXPECT_FALSE(store_.stored(copy->objectID())->notes());
  EXPECT_FALSE(store_.view.hasChanges()) << "an unrelated later save does not write it silently";
}

TEST_F(InventoryEditorViewModelTest, DisposalOffClearsTheCopysAndItsMinifiguresDisposal) {
  const auto copy = store_.copy(falcon_);
  // The figure names the copy as its source, and that link is how the copy's disposal reaches it.
  // It belongs to the view context, so its checks read the object in memory and not the file.
  const auto figure = store_.figure(copy);
  store_.save();
  editor_->setBrickSet(copy->objectID());
  editor_->edit([](InventoryForm& form) {
    form.isDisposed = true;
    form.disposalType = DisposalType::gifted;
    form.disposalPriceText = QStringLiteral("30");
    form.disposalNotes = QStringLiteral("to a friend");
  });
  // flush() saves at once, so this test needs no wait.
  editor_->flush();
  auto stored = store_.stored(copy->objectID());
  EXPECT_EQ(stored->disposalType(), QStringLiteral("gifted"));
  EXPECT_EQ(stored->disposalPrice(), Decimal(30)) << "written while disposed, whatever the type";
  EXPECT_TRUE(figure->isDisposed());
  EXPECT_EQ(figure->disposalNotes(), QStringLiteral("to a friend"));

  // Only the switch is turned off; the form's type, price and notes are left as they were. The
  // save has to clear them itself, on the copy and on its figure.
  editor_->edit([](InventoryForm& form) { form.isDisposed = false; });
  editor_->flush();
  // Read again because stored() opens a new context on each call, and the object from the first
  // call belongs to the earlier one.
  stored = store_.stored(copy->objectID());
  EXPECT_FALSE(stored->isDisposed());
  EXPECT_FALSE(stored->disposalType());
  EXPECT_FALSE(stored->disposalDate());
  EXPECT_FALSE(stored->disposalPrice());
  EXPECT_FALSE(stored->disposalCurrency());
  EXPECT_FALSE(stored->disposalNotes());
  EXPECT_FALSE(figure->isDisposed());
  EXPECT_TRUE(editor_->form().disposalNotes.isEmpty()) << "the form shows what is stored";
}

TEST_F(InventoryEditorViewModelTest, AnUnofferedCurrencyIsWrittenBackUnchanged) {
  const auto copy = store_.copy(falcon_);
  // NZD stands for a currency the editor doesn't offer. Editing only the notes must not replace it
  // or clear it.
  copy->setPriceCurrency(QStringLiteral("NZD"));
  copy->setPricePaid(*Decimal::fromString(u"12.50"));
  store_.save();
  editor_->setBrickSet(copy->objectID());
  EXPECT_EQ(editor_->form().pricePaidText, QStringLiteral("12.50")) << "the money form";
  editor_->edit([](InventoryForm& form) { form.notes = QStringLiteral("x"); });
  editor_->flush();
  EXPECT_EQ(store_.stored(copy->objectID())->priceCurrency(), QStringLiteral("NZD"));
  // The price passes through the form as the text "12.50" and must come back as the same amount;
  // 12.5 is equal to it in value.
  EXPECT_EQ(store_.stored(copy->objectID())->pricePaid(), Decimal::fromString(u"12.5"));
}

TEST(InventoryFormTest, ChangedFieldsTellApartTextsThatHoldTheSeparatorAndDatesASecondApart) {
  const QLocale locale(QLocale::English, QLocale::UnitedStates);
  InventoryForm a;
  InventoryForm b;
  // Joined with "|", both pairs give "x||y", so comparing joined text would find no difference.
  // Comparing field by field reports both.
  a.referenceID = QStringLiteral("x|");
  a.source = QStringLiteral("y");
  b.referenceID = QStringLiteral("x");
  b.source = QStringLiteral("|y");
  EXPECT_EQ(FormValues::changedFields(a.storedValues(locale), b.storedValues(locale)),
            (FormFields{FormField::referenceID, FormField::source}));
  a.acquisitionDate = QDateTime(QDate(2024, 3, 5), QTime(9, 0), Qt::UTC);
  // Copied after the date is set, so the two forms differ by one second and nothing else.
  // Comparing dates by day or minute would miss it.
  InventoryForm c = a;
  c.acquisitionDate = a.acquisitionDate.addSecs(1);
  EXPECT_EQ(FormValues::changedFields(a.storedValues(locale), c.storedValues(locale)),
            FormFields{FormField::acquisitionDate});
}
