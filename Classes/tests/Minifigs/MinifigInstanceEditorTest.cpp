/*
 * Edits stored minifig copies through the editor's view model or through the whole form, then
 * reads the records back through a separate context to see what reached the store. An edit is
 * first held as a pending save and written after a pause; a flush, a switch to another copy, a
 * move to the trash or the end of the editor writes it sooner. The tests therefore either wait
 * past the pause or use one of those shortcuts. The fixture's store, settings and clock are shared
 * by the helpers, so dates can be compared exactly.
 */
#include "Inventory/InventoryFixture.h"
#include "Localization.h"
#include "TimeBounds.h"
#include "UserDefaults.h"
#include "ViewModels/Minifigs/MinifigInstanceEditorViewModel.h"
#include "Views/Minifigs/MinifigInstanceEditor.h"
#include "support/ShellAlertsSupport.h"

#include <gtest/gtest.h>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace pellworth;

namespace {

// The order of the members matters: the settings file lies in the store's folder, so the store has
// to be constructed first and destroyed last.
class MinifigInstanceEditorTest : public testing::Test {
 protected:
  test::InventoryFixture store_;
  UserDefaults defaults_{store_.folder.filePath(QStringLiteral("defaults.json"))};

  // Makes a copy that belongs to no set, because its source type is "external". It is saved here
  // so that another context can find it by its ID; a test that changes it afterwards has to save
  // again before an editor or a new context can be expected to see the change.
  std::shared_ptr<MinifigCollectionItem> loose(const QString& figNum = QStringLiteral("fig-000001")) {
    auto item = store_.view.insert<MinifigCollectionItem>();
    item->setFigNum(figNum);
    item->setSourceType(QStringLiteral("external"));
    item->setDateAdded(store_.clock);
    store_.save();
    return item;
  }
  // The model asks the fixture for the time through a captured this, so it must not outlive the
  // test. The fixed clock is what lets a stored date be compared for equality.
  std::unique_ptr<MinifigInstanceEditorViewModel> editor(const QLocale& locale = QLocale(QLocale::English)) {
    return std::make_unique<MinifigInstanceEditorViewModel>(store_.view, defaults_, nullptr, locale,
                                                            [this] { return store_.clock; });
  }
  // Reads through a new context on each call, so the values come from the store and not from
  // objects already held by the view context. The context is kept in the fixture, because the
  // returned record is still used after this method ends. An object of another type gives a null
  // pointer.
  std::shared_ptr<MinifigCollectionItem> stored(const ObjectID& id) {
    auto context = store_.persistence.newBackgroundContext();
    contexts_.append(context);
    return std::dynamic_pointer_cast<MinifigCollectionItem>(context->objectIfExists(id));
  }
  // The extra 150 ms, stretched by the test's time bound, give the timer and the save room to
  // finish after the pause itself has run out.
  static void waitPastDelay() { QTest::qWait(PendingSave::kDelayMs + test::timeBound(150)); }

 private:
  QList<std::shared_ptr<ManagedObjectContext>> contexts_;
};

}  // namespace

// What the price field shows of the keys typed, and the amount the save stores: "." is the
// separator everywhere, the locale's own separator too; the locale's grouping sign counts where it
// groups thousands and is the decimal separator where it groups nothing; other text stays as
// typed and stores nothing of it.
TEST_F(MinifigInstanceEditorTest, APriceIsTypedWithEitherSeparatorAndStoredExactly) {
  // The two locales swap the signs: German writes the decimals after a comma and groups with a
  // dot, English the other way round.
  const QLocale german(QLocale::German, QLocale::Germany);
  const QLocale english(QLocale::English, QLocale::UnitedStates);
  struct Case {
    QLocale locale;
    QString typed;
    QString kept;
    std::optional<Decimal> amount;
  };
  // In German "1.234,50" has a dot before three digits, which groups, and gives 1234.5. In "12.50"
  // two digits follow the dot, so it cannot group and the amount is 12.5. "1.2.3" in English has
  // two decimal separators and gives no amount.
  const QList<Case> cases{
      {german, QStringLiteral("12,50"), QStringLiteral("12,50"), Decimal::fromString(QStringLiteral("12.5"))},
      {german, QStringLiteral("12.50"), QStringLiteral("12.50"), Decimal::fromString(QStringLiteral("12.5"))},
      {english, QStringLiteral("12.50"), QStringLiteral("12.50"), Decimal::fromString(QStringLiteral("12.5"))},
      {english, QStringLiteral("1,234.50"), QStringLiteral("1,234.50"), Decimal::fromString(QStringLiteral("1234.5"))},
      {english, QStringLiteral("12,50"), QStringLiteral("12,50"), Decimal::fromString(QStringLiteral("12.5"))},
      {german, QStringLiteral("1.234,50"), QStringLiteral("1.234,50"), Decimal::fromString(QStringLiteral("1234.5"))},
      {german, QStringLiteral("1.234,5"), QStringLiteral("1.234,5"), Decimal::fromString(QStringLiteral("1234.5"))},
      {german, QStringLiteral("1.234.567"), QStringLiteral("1.234.567"),
       Decimal::fromString(QStringLiteral("1234567"))},
      // Text that is no price is kept as typed and taken by no part of it.
      {english, QStringLiteral("1.2.3"), QStringLiteral("1.2.3"), std::nullopt},
      {german, QStringLiteral("1,2,3"), QStringLiteral("1,2,3"), std::nullopt},
      {english, QStringLiteral("$ 9.99"), QStringLiteral("$ 9.99"), std::nullopt},
      {english, QStringLiteral("abc"), QStringLiteral("abc"), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed.toStdString() + " in " + c.locale.name().toStdString());
    const auto item = loose();
    // The price row is shown for a purchased copy and hidden while the acquisition is unknown, so
    // this has to be stored before the form loads the copy.
    item->setAcquisitionType(AcquisitionType::purchased);
    store_.save();
    {
      // The block ends the form's life before the record is read. Closing writes the pending edit,
      // so no wait is needed here.
      MinifigInstanceEditor form(store_.view, defaults_, nullptr, c.locale);
      form.setItem(item->objectID());
      QTest::keyClicks(form.pricePaidField(), c.typed);
      EXPECT_EQ(form.pricePaidField()->text(), c.kept);
      // The second edit proves that a save took place. Without it, an empty price after "abc"
      // could also mean that nothing was written at all.
      form.notesField()->setPlainText(QStringLiteral("saved with the price"));
    }
    const auto saved = stored(item->objectID());
    EXPECT_EQ(saved->notes(), QStringLiteral("saved with the price"));
    EXPECT_EQ(saved->pricePaid(), c.amount);
  }
}

TEST_F(MinifigInstanceEditorTest, ARunOfEditsSavesOnceAfterThePause) {
  const auto item = loose();
  const auto model = editor();
  model->setItem(item->objectID());
  QSignalSpy saved(model.get(), &MinifigInstanceEditorViewModel::saved);
  // Three edits come 100 ms apart and each one starts the pause again. With the further 100 ms
  // below, the first check falls about 200 ms after the last edit, so the pause has to be longer
  // than that.
  for (const char* text : {"a", "ab", "abc"}) {
    model->edit([&](MinifigInstanceForm& form) { form.notes = QString::fromLatin1(text); });
    QTest::qWait(100);
  }
  QTest::qWait(100);
  EXPECT_EQ(saved.count(), 0) << "0.2 s after the last edit nothing is saved yet";
  waitPastDelay();
  EXPECT_EQ(saved.count(), 1);
  EXPECT_EQ(stored(item->objectID())->notes(), QStringLiteral("abc"));
}

TEST_F(MinifigInstanceEditorTest, LoadingACopyWritesNothing) {
  // A preferred currency is set although the copy stores none. If loading filled it into the form,
  // the form would differ from the record and a later save would write a currency nobody chose.
  defaults_.set(QStringLiteral("preferredCurrency"), QStringLiteral("EUR"));
  const auto item = loose();
  // The form has no choice for "mint" and shows none. The stored text must survive that, which it
  // does as long as loading does not count as an edit.
  item->setOverallCondition(QStringLiteral("mint"));
  store_.save();
  const auto model = editor();
  // Connected before the copy is loaded, so that a save set off by the loading itself would be
  // counted.
  QSignalSpy saved(model.get(), &MinifigInstanceEditorViewModel::saved);
  model->setItem(item->objectID());
  EXPECT_EQ(model->form().priceCurrency, QString());
  EXPECT_EQ(model->form().overallCondition, std::nullopt) << "a condition the copy does not store";
  waitPastDelay();
  EXPECT_EQ(saved.count(), 0);
  EXPECT_EQ(stored(item->objectID())->overallCondition(), QStringLiteral("mint"));
}

// The pending edit belongs to the copy it was typed on: switching copies or closing the editor
// writes it there at once.
TEST_F(MinifigInstanceEditorTest, APendingEditIsSavedToItsCopyOnSwitchingAndOnClosing) {
  const auto first = loose();
  const auto second = loose();
  // Gives the second copy notes of its own, so a pending edit written to the wrong record would
  // overwrite something the test can see.
  second->setNotes(QStringLiteral("second's notes"));
  store_.save();
  auto model = editor();
  model->setItem(first->objectID());
  model->edit([](MinifigInstanceForm& form) { form.notes = QStringLiteral("typed on the first"); });
  // No wait follows: the switch has to write the first copy's edit before it returns and before
  // the form takes the second copy's values.
  model->setItem(second->objectID());
  EXPECT_EQ(stored(first->objectID())->notes(), QStringLiteral("typed on the first"));
  EXPECT_EQ(model->form().notes, QStringLiteral("second's notes"));
  EXPECT_FALSE(model->hasPendingSave());

  model->edit([](MinifigInstanceForm& form) { form.referenceID = QStringLiteral("B-2"); });
  // Destroying the model is the closing case. Just the reference was edited, so the notes of the
  // same copy must come through the save unchanged.
  model.reset();
  EXPECT_EQ(stored(second->objectID())->referenceID(), QStringLiteral("B-2"));
  EXPECT_EQ(stored(second->objectID())->notes(), QStringLiteral("second's notes"));
}

TEST_F(MinifigInstanceEditorTest, AFailedSaveIsShownAndTheFieldShowsTheStoredValueAgain) {
  const auto item = loose();
  // Refusing starts after the copy has been stored; set any earlier, it would stop the fixture's
  // own save.
  store_.refuseWrites(QStringLiteral("MinifigCollectionItem"));
  QWidget window;
  // The window is the form's parent and deletes it, so there is no delete here and the window has
  // to live until the last check.
  auto* form = new MinifigInstanceEditor(store_.view, defaults_, &window, QLocale(QLocale::English));
  window.show();
  form->setItem(item->objectID());
  QSignalSpy failed(form->viewModel(), &MinifigInstanceEditorViewModel::saveFailed);
  QTest::keyClicks(form->referenceField(), QStringLiteral("R-9"));
  QMessageBox* alert = test::alertTitled(localized(QStringLiteral("minifig.editor.saveFailed.title")));
  ASSERT_NE(alert, nullptr);
  alert->close();
  // Three keys were typed, but they make up one pending edit and so one failed save and one alert.
  EXPECT_EQ(failed.count(), 1);
  EXPECT_TRUE(form->referenceField()->text().isEmpty()) << "put back beside the alert";
  EXPECT_FALSE(stored(item->objectID())->referenceID());
}

// A copy that came with a set shows where from, its condition and notes; a save leaves what the
// set decides alone.
TEST_F(MinifigInstanceEditorTest, ACopyFromASetEditsOnlyItsConditionAndNotes) {
  // This copy has a set number and no "external" source type, which makes it a set's copy.
  // Acquisition and disposal get values up front so that a save writing back the hidden rows would
  // be noticed.
  auto item = store_.view.insert<MinifigCollectionItem>();
  item->setFigNum(QStringLiteral("fig-000001"));
  item->setSourceSetNumber(QStringLiteral("6000-1"));
  item->setAcquisitionType(QStringLiteral("gift"));
  item->setIsDisposed(true);
  item->setDisposalType(QStringLiteral("lost"));
  store_.save();
  MinifigInstanceEditor form(store_.view, defaults_, nullptr, QLocale(QLocale::English));
  form.setItem(item->objectID());
  EXPECT_EQ(form.sourceLabel()->text(), localized(QStringLiteral("minifig.editor.fromSet")));
  // The set is stored as "6000-1" and shown without its "-1" ending.
  EXPECT_EQ(form.sourceValue()->text(), QStringLiteral("6000"));
  EXPECT_TRUE(form.isRowShown(form.conditionPicker()));
  EXPECT_TRUE(form.isRowShown(form.notesField()));
  const QList<QWidget*> looseOnly{form.referenceField(), form.acquisitionPicker(), form.disposedSwitch(),
                                  form.moveToTrashButton()};
  for (QWidget* hidden : looseOnly) EXPECT_FALSE(form.isRowShown(hidden));
  EXPECT_FALSE(form.disposedWithSetRow()->isHidden());

  form.notesField()->setPlainText(QStringLiteral("scratched"));
  // Writes the pending edit at once instead of waiting out the pause.
  form.viewModel()->flush();
  const auto saved = stored(item->objectID());
  EXPECT_EQ(saved->notes(), QStringLiteral("scratched"));
  EXPECT_FALSE(saved->overallCondition()) << "the condition the copy lacks stays so";
  EXPECT_EQ(saved->acquisitionType(), QStringLiteral("gift"));
  EXPECT_TRUE(saved->isDisposed());
  EXPECT_EQ(saved->disposalType(), QStringLiteral("lost"));
  EXPECT_FALSE(saved->acquisitionDate());
}

TEST_F(MinifigInstanceEditorTest, ALooseCopyShowsItsRowsAsItsValuesAsk) {
  const auto item = loose();
  item->setSourceSetNumber(QStringLiteral("6000-1"));  // "external" decides
  store_.save();
  MinifigInstanceEditor form(store_.view, defaults_, nullptr, QLocale(QLocale::English));
  form.setItem(item->objectID());
  EXPECT_EQ(form.sourceValue()->text(), localized(QStringLiteral("minifig.editor.external")));
  EXPECT_TRUE(form.isRowShown(form.referenceField()));
  EXPECT_TRUE(form.disposedWithSetRow()->isHidden());
  EXPECT_FALSE(form.isRowShown(form.pricePaidField())) << "acquisition unknown hides the price";
  form.acquisitionPicker()->setCurrentIndex(form.acquisitionPicker()->findData(QStringLiteral("purchased")));
  // Qt sends activated when a user picks an entry, not when code sets the index. The signal is
  // sent by hand so the form reacts as it would to a real choice.
  emit form.acquisitionPicker()->activated(form.acquisitionPicker()->currentIndex());
  EXPECT_TRUE(form.isRowShown(form.pricePaidField()));
  EXPECT_FALSE(form.isRowShown(form.salePriceField()));
  form.disposedSwitch()->click();
  EXPECT_TRUE(form.isRowShown(form.salePriceField()));
}

// The disposal fields all start with a value, so each empty result below shows something that was
// cleared. The edit changes nothing but the flag; emptying the rest is up to the save.
TEST_F(MinifigInstanceEditorTest, TurningDisposalOffClearsTheStoredDisposal) {
  const auto item = loose();
  item->setIsDisposed(true);
  item->setDisposalType(QStringLiteral("sold"));
  item->setDisposalDate(store_.clock);
  item->setDisposalPrice(Decimal::fromString(QStringLiteral("30")));
  item->setDisposalCurrency(QStringLiteral("EUR"));
  item->setDisposalNotes(QStringLiteral("ebay"));
  store_.save();
  const auto model = editor();
  model->setItem(item->objectID());
  model->edit([](MinifigInstanceForm& form) { form.isDisposed = false; });
  waitPastDelay();
  const auto saved = stored(item->objectID());
  EXPECT_FALSE(saved->isDisposed());
  EXPECT_FALSE(saved->disposalType());
  EXPECT_FALSE(saved->disposalDate());
  EXPECT_FALSE(saved->disposalPrice());
  EXPECT_FALSE(saved->disposalCurrency());
  EXPECT_FALSE(saved->disposalNotes());
}

TEST_F(MinifigInstanceEditorTest, MoveToTrashSavesAPendingEditAndTrashesTheCopy) {
  const auto item = loose();
  const auto model = editor();
  model->setItem(item->objectID());
  model->edit([](MinifigInstanceForm& form) { form.notes = QStringLiteral("last words"); });
  // The result converts to false when the move succeeds. The edit above is still pending at this
  // point, so the move has to store it too and not drop it.
  EXPECT_FALSE(model->moveToTrash());
  const auto saved = stored(item->objectID());
  EXPECT_TRUE(saved->isTrashed());
  EXPECT_EQ(saved->trashedDate(), store_.clock);
  EXPECT_EQ(saved->notes(), QStringLiteral("last words"));
}

// Built a section per turn, each section shows the values of the copy the form holds as it
// arrives and takes edits at once; the form ends whole with the copy it was last handed, also when
// the copy changed halfway, and every edit lands on the copy it was typed on.
TEST_F(MinifigInstanceEditorTest, AnEditorBuiltOverTurnsEndsWholeWithTheLastHandedCopy) {
  // The two copies differ in reference, acquisition, price, disposal and notes, so a section still
  // showing the first copy's values after the switch would be found.
  const auto first = loose();
  first->setReferenceID(QStringLiteral("A-1"));
  first->setNotes(QStringLiteral("first's notes"));
  const auto second = loose();
  second->setReferenceID(QStringLiteral("B-2"));
  second->setAcquisitionType(QStringLiteral("purchased"));
  second->setPricePaid(Decimal::fromString(QStringLiteral("12.5")));
  second->setIsDisposed(true);
  second->setNotes(QStringLiteral("second's notes"));
  store_.save();
  QWidget window;
  auto* form = new MinifigInstanceEditor(store_.view, defaults_, &window, QLocale(QLocale::English),
                                         MinifigInstanceEditor::Building::overTurns);
  window.show();
  QSignalSpy built(form, &MinifigInstanceEditor::built);
  form->setItem(first->objectID());
  // Handing over a copy does not build the form on the spot; sections appear as the event loop
  // turns, so field accessors can give null until then.
  EXPECT_FALSE(form->isBuilt());
  EXPECT_EQ(form->notesField(), nullptr) << "the later sections come in later turns";
  ASSERT_TRUE(test::waitFor([&] { return form->referenceField() != nullptr; }, 5000));
  EXPECT_EQ(form->referenceField()->text(), QStringLiteral("A-1"));
  // A field nobody types in shows its start; the user puts the cursor after the text first.
  form->referenceField()->end(false);
  QTest::keyClicks(form->referenceField(), QStringLiteral("-a"));
  // Makes sure that the switch below really happens halfway. It also means the built signal is
  // still to come, and the wait below needs a new emission to succeed.
  EXPECT_FALSE(form->isBuilt());
  form->setItem(second->objectID());
  ASSERT_TRUE(built.wait(test::timeBound(5000)));
  ASSERT_TRUE(form->isBuilt());
  EXPECT_EQ(stored(first->objectID())->referenceID(), QStringLiteral("A-1-a"));

  EXPECT_EQ(form->referenceField()->text(), QStringLiteral("B-2"));
  EXPECT_EQ(form->acquisitionPicker()->currentData().toString(), QStringLiteral("purchased"));
  // The stored 12.5 is shown with two decimals.
  EXPECT_EQ(form->pricePaidField()->text(), QStringLiteral("12.50"));
  EXPECT_TRUE(form->isRowShown(form->pricePaidField()));
  EXPECT_TRUE(form->disposedSwitch()->isChecked());
  EXPECT_TRUE(form->isRowShown(form->salePriceField()));
  EXPECT_EQ(form->notesField()->toPlainText(), QStringLiteral("second's notes"));
  EXPECT_TRUE(form->isRowShown(form->moveToTrashButton()));
  EXPECT_TRUE(form->isEnabled());

  QTest::keyClicks(form->referenceField(), QStringLiteral("-x"));
  form->viewModel()->flush();
  EXPECT_EQ(stored(second->objectID())->referenceID(), QStringLiteral("B-2-x"));
  // Handing over a second copy during the building does not make the form announce itself twice.
  EXPECT_EQ(built.count(), 1);
}
