/*
 * Crosses each kind of stored copy with each way its values can be missing or unusable, and runs
 * two editor tests on each pair. A table of callbacks makes the copy, builds its view model, shows
 * it, types a note and reads the form, so one test body serves set copies and figures alike. The
 * order matters: the copy is saved before an editor loads it, and the edit is flushed before the
 * store is read again. Stored values are read through a new background context, not the editor's
 * own.
 */
#include "CurrencyFormatter.h"
#include "InventoryFixture.h"
#include "ParameterNames.h"
#include "TimeBounds.h"
#include "UserDefaults.h"
#include "ViewModels/Inventory/InventoryEditorViewModel.h"
#include "ViewModels/Minifigs/MinifigInstanceEditorViewModel.h"
#include "support/EditorHarness.h"

#include <gtest/gtest.h>
#include <QTest>

#include <functional>

// Where a copy stores no value (or one its field does not take), its editor shows the field empty,
// and a save of another field leaves it as stored: the row, the spreadsheet, the rules and the
// export show the same before and after the edit; a value stored elsewhere is never written over.
namespace pellworth {
namespace {

// The fixed time handed to the editors. It lies years from kImported, so a date filled in from the
// clock cannot pass for an imported one.
const QDateTime kLoaded(QDate(2026, 5, 4), QTime(10, 0), Qt::UTC);
const QDateTime kImported(QDate(2019, 5, 6), QTime(12, 0), Qt::UTC);

// How a copy came to the collection, as it is stored.
struct Origin {
  const char* name;
  // Takes the shared base type so that one origin serves both set copies and figures. It runs
  // before the copy is saved.
  std::function<void(OwnedItem&)> store;
};

// No origin sets an acquisition date, and the one overall condition set here, "mint", is expected
// to show as empty. The first test relies on both when it checks those two fields for every cell.
const Origin kOrigins[] = {
    {"added from the catalog", [](OwnedItem& item) { item.setAcquisitionType(AcquisitionType::unknown); }},
    {"imported with empty columns",
     [](OwnedItem& item) {
       // A price with no currency set beside it, which leads the first test to expect the fallback
       // currency code in the form.
       item.setPricePaid(*Decimal::fromString(u"12.5"));
       // Disposed with a price but no disposal type or date set here, so the second test's import
       // has disposal values to fill in.
       item.setIsDisposed(true);
       item.setDisposalPrice(Decimal(20));
     }},
    {"imported with values none takes",
     [](OwnedItem& item) {
       item.setAcquisitionType(QStringLiteral("bought"));
       item.setOverallCondition(QStringLiteral("mint"));
       item.setPriceCurrency(QString());
       // The cast gives null for a figure, which has neither a box nor a built status, so the
       // figure keeps only the values set on the shared type.
       if (auto* copy = dynamic_cast<BrickSet*>(&item)) {
         copy->setBoxCondition(QStringLiteral("excellent"));
         copy->setBuiltStatus(QStringLiteral("glued"));
       }
       item.setIsDisposed(true);
       item.setDisposalType(QStringLiteral("auctioned"));
     }},
};

// One copy editor with the kind of copy it edits.
struct Kind {
  const char* name;
  // The copy, stored as `origin` leaves it.
  std::function<ObjectID(test::InventoryFixture&, const Origin&)> make;
  // The view model works on the store's view and the defaults by reference, so both must outlive
  // it. The fixture's members do, as the tests hold the editor in a local variable.
  std::function<std::unique_ptr<CopyEditorViewModel>(test::InventoryFixture&, UserDefaults&)> editor;
  std::function<void(CopyEditorViewModel&, const ObjectID&)> show;
  // Types a note, as the user's one edit.
  std::function<void(CopyEditorViewModel&)> edit;
  // The stored values as a newly loaded form holds them.
  std::function<QStringList(const OwnedItem&)> reloaded;
  // Uses the same storedValues call and locale as `reloaded`, so the two lists can be compared
  // entry by entry and indexed by FormField.
  std::function<QStringList(CopyEditorViewModel&)> shown;
  // When true, the import test skips its last comparison of the whole form with the store.
  bool fromSet = false;
};

const QLocale kLocale(QLocale::English, QLocale::UnitedStates);

// The cast is unchecked: the item must be a set copy. The table of kinds ensures this by pairing
// the function with set copies alone.
QStringList reloadedCopy(const OwnedItem& item) {
  return InventoryForm::load(static_cast<const BrickSet&>(item), kLocale).storedValues(kLocale);
}
QStringList reloadedFigure(const OwnedItem& item) {
  return MinifigInstanceForm::load(static_cast<const MinifigCollectionItem&>(item), kLocale).storedValues(kLocale);
}

// Every stored value a form shows, as stored (the notes apart: they are the edit).
QStringList storedKeys(const OwnedItem& item) {
  QStringList keys{"referenceID",       "acquisitionType",  "pricePaid",    "priceCurrency", "acquisitionDate",
                   "acquisitionSource", "overallCondition", "isDisposed",   "disposalType",  "disposalDate",
                   "disposalPrice",     "disposalCurrency", "disposalNotes"};
  if (dynamic_cast<const BrickSet*>(&item))
    keys << "completeness"
         << "boxCondition"
         << "instructionsCondition"
         << "builtStatus"
         << "stickerStatus";
  QStringList values;
  for (const QString& key : keys) {
    const QVariant value = item.value(key);
    values.append(key + u'=' + (value.isValid() ? value.toString() : QStringLiteral("<none>")));
  }
  return values;
}

// Inserts the figure into the view without saving it. The callers save before they take its object
// ID, since the tests look it up from other contexts.
std::shared_ptr<MinifigCollectionItem> figure(test::InventoryFixture& store, const Origin& origin, bool fromSet) {
  auto item = store.view.insert<MinifigCollectionItem>();
  item->setFigNum(QStringLiteral("fig-000001"));
  item->setDateAdded(store.clock);
  if (fromSet) {
    item->setSourceType(QStringLiteral("set"));
    item->setSourceSetNumber(QStringLiteral("6000-1"));
  } else {
    item->setSourceType(QStringLiteral("external"));
  }
  // Runs last, so an origin has the final word on any value it shares with the lines above.
  origin.store(*item);
  return item;
}

// An unchecked cast. It holds because each kind's callbacks are given only the editor that the
// same kind's `editor` callback made.
template <typename Editor>
Editor& as(CopyEditorViewModel& editor) {
  return static_cast<Editor&>(editor);
}

// The list is a function-local static, built on the first call and kept, so the reference that
// each test holds to one of its entries stays valid. The figure callbacks are named once because
// two entries use them.
const QList<Kind>& kinds() {
  const auto figureEditor = [](test::InventoryFixture& store,
                               UserDefaults& defaults) -> std::unique_ptr<CopyEditorViewModel> {
    return std::make_unique<MinifigInstanceEditorViewModel>(store.view, defaults, nullptr, kLocale,
                                                            [] { return kLoaded; });
  };
  const auto showFigure = [](CopyEditorViewModel& editor, const ObjectID& id) {
    as<MinifigInstanceEditorViewModel>(editor).setItem(id);
  };
  const auto editFigure = [](CopyEditorViewModel& editor) {
    as<MinifigInstanceEditorViewModel>(editor).edit(
        [](MinifigInstanceForm& form) { form.notes = QStringLiteral("typed"); });
  };
  const auto shownFigure = [](CopyEditorViewModel& editor) {
    return as<MinifigInstanceEditorViewModel>(editor).form().storedValues(kLocale);
  };
  static const QList<Kind> all{
      {"set copy",
       [](test::InventoryFixture& store, const Origin& origin) {
         const auto copy = store.copy(store.set(QStringLiteral("75192-1")));
         origin.store(*copy);
         // The save comes before the ID is read, so the copy is in the store when the editor and
         // the background contexts ask for it.
         store.save();
         return copy->objectID();
       },
       [](test::InventoryFixture& store, UserDefaults& defaults) -> std::unique_ptr<CopyEditorViewModel> {
         return std::make_unique<InventoryEditorViewModel>(store.view, defaults, nullptr, kLocale,
                                                           [] { return kLoaded; });
       },
       [](CopyEditorViewModel& editor, const ObjectID& id) { as<InventoryEditorViewModel>(editor).setBrickSet(id); },
       [](CopyEditorViewModel& editor) {
         as<InventoryEditorViewModel>(editor).edit([](InventoryForm& form) { form.notes = QStringLiteral("typed"); });
       },
       reloadedCopy,
       [](CopyEditorViewModel& editor) { return as<InventoryEditorViewModel>(editor).form().storedValues(kLocale); }},
      {"loose minifigure",
       [](test::InventoryFixture& store, const Origin& origin) {
         const auto item = figure(store, origin, false);
         store.save();
         return item->objectID();
       },
       figureEditor, showFigure, editFigure, reloadedFigure, shownFigure},
      {"minifigure from a set",
       [](test::InventoryFixture& store, const Origin& origin) {
         const auto item = figure(store, origin, true);
         store.save();
         return item->objectID();
       },
       figureEditor, showFigure, editFigure, reloadedFigure, shownFigure, true},
  };
  return all;
}

struct Cell {
  int kind;
  int origin;
  std::string name;
};

// GoogleTest finds this by argument-dependent lookup and prints the name in place of the raw bytes
// of the struct. It must stay in the namespace of Cell.
void PrintTo(const Cell& cell, std::ostream* os) { *os << cell.name; }

// Three kinds by three origins give nine cells, with the kind as the outer loop. Index 5 is kind 1
// with origin 2: "loose minifigure imported with values none takes".
QList<Cell> cells() {
  QList<Cell> all;
  for (int kind = 0; kind < kinds().size(); ++kind) {
    for (int origin = 0; origin < int(std::size(kOrigins)); ++origin)
      all.append({kind, origin, std::string(kinds()[kind].name) + ' ' + kOrigins[origin].name});
  }
  return all;
}

class CopyEditorEmptyValuesTest : public testing::TestWithParam<Cell> {
 protected:
  test::InventoryFixture store_;
  // Initialised from the folder of store_, so it has to be declared after it.
  UserDefaults defaults_{store_.folder.filePath(QStringLiteral("defaults.json"))};
  const Kind& kind_ = kinds()[GetParam().kind];
  const Origin& origin_ = kOrigins[GetParam().origin];

  // With a preferred currency set, a form that filled it in for a copy without a price would show
  // EUR where the first test expects nothing.
  void SetUp() override { defaults_.set(QStringLiteral("preferredCurrency"), QStringLiteral("EUR")); }
  std::shared_ptr<OwnedItem> stored(const ObjectID& id) {
    auto context = store_.persistence.newBackgroundContext();
    kept_.append(context);
    return std::dynamic_pointer_cast<OwnedItem>(context->objectIfExists(id));
  }

 private:
  // Keeps each context alive until the test ends, so objects returned by stored() do not outlast
  // it. Being declared after store_, the list is destroyed first and the contexts are released
  // before the store.
  QList<std::shared_ptr<ManagedObjectContext>> kept_;
};

// The editor shows what the copy stores, a missing or unreadable value as empty, and the first
// save of another field stores that field only: the form loaded again shows the same.
TEST_P(CopyEditorEmptyValuesTest, ASaveOfAnotherFieldKeepsWhatTheCopyLacks) {
  const ObjectID id = kind_.make(store_, origin_);
  // Taken before an editor exists, so a write caused by merely opening the copy would also show as
  // a difference later.
  const QStringList before = storedKeys(*stored(id));
  const auto editor = kind_.editor(store_, defaults_);
  kind_.show(*editor, id);
  const QStringList shown = kind_.shown(*editor);
  EXPECT_EQ(shown, kind_.reloaded(*stored(id))) << "the editor shows what is stored";
  for (const FormField field : {FormField::acquisitionDate, FormField::overallCondition}) {
    EXPECT_EQ(shown[int(field)], QString()) << "field " << int(field) << " shows empty";
  }
  // A price stored without a currency shows in the currency its row shows it in.
  const bool priced = stored(id)->pricePaid().has_value();
  // The second origin stores 12.5 without a currency, so the fallback code is expected. A copy
  // with no price has nothing to show a currency for and must stay empty.
  EXPECT_EQ(shown[int(FormField::priceCurrency)], priced ? CurrencyFormatter::fallbackCode() : QString());
  kind_.edit(*editor);
  editor->flush();
  const auto item = stored(id);
  EXPECT_EQ(item->notes(), QStringLiteral("typed"));
  EXPECT_EQ(storedKeys(*item), before) << "nothing but the notes is written";
  QStringList saved = kind_.shown(*editor);
  // The note is the one intended difference between the two lists. Putting its old value back lets
  // the rest be compared in one step.
  saved[int(FormField::notes)] = shown[int(FormField::notes)];
  EXPECT_EQ(saved, shown) << "the editor shows what it showed before the save";
  EXPECT_EQ(kind_.reloaded(*item), kind_.shown(*editor)) << "what the editor shows is what is stored";
}

// Values stored elsewhere (an import) while the editor shows its fallbacks, before the edit or
// between the edit and its save, are kept: only what the store still lacks takes the form's value.
TEST_P(CopyEditorEmptyValuesTest, AValueStoredElsewhereIsNeverWrittenOver) {
  // The values differ from what the origins store, so one that gets lost can be told apart. The
  // sticker status is left out on purpose: the test later checks that it is still missing on a set
  // copy.
  const auto importAll = [](ManagedObject& object) {
    auto& item = static_cast<OwnedItem&>(object);
    item.setAcquisitionType(AcquisitionType::gift);
    item.setAcquisitionDate(kImported);
    item.setPriceCurrency(QStringLiteral("GBP"));
    item.setOverallCondition(QStringLiteral("new"));
    if (auto* copy = dynamic_cast<BrickSet*>(&item)) {
      copy->setBoxCondition(QStringLiteral("fair"));
      copy->setBuiltStatus(QStringLiteral("disassembled"));
    }
    // Applies to the second and third origins, which store a disposed copy. The first leaves the
    // disposal alone and skips the matching checks below.
    if (item.isDisposed()) {
      item.setDisposalType(QStringLiteral("traded"));
      item.setDisposalDate(kImported.addDays(9));
      item.setDisposalCurrency(QStringLiteral("GBP"));
    }
  };
  // Each pass makes its own copy and editor, so the import of the first pass cannot affect the
  // second.
  for (const bool beforeTheEdit : {true, false}) {
    SCOPED_TRACE(beforeTheEdit ? "imported before the edit" : "imported between the edit and its save");
    const ObjectID id = kind_.make(store_, origin_);
    const auto editor = kind_.editor(store_, defaults_);
    kind_.show(*editor, id);
    if (beforeTheEdit) test::changeAsAnImportDoes(store_.persistence, id, importAll);
    kind_.edit(*editor);
    if (!beforeTheEdit) test::changeAsAnImportDoes(store_.persistence, id, importAll);
    // Without a pending save the flush would have nothing to write, and the checks on the imported
    // values would pass without testing anything.
    ASSERT_TRUE(editor->hasPendingSave());
    editor->flush();
    const auto item = stored(id);
    EXPECT_EQ(item->notes(), QStringLiteral("typed"));
    EXPECT_EQ(item->overallCondition(), QStringLiteral("new"));
    EXPECT_EQ(item->acquisitionType(), QStringLiteral("gift"));
    EXPECT_EQ(item->acquisitionDate(), kImported);
    EXPECT_EQ(item->priceCurrency(), QStringLiteral("GBP"));
    if (item->isDisposed()) {
      EXPECT_EQ(item->disposalType(), QStringLiteral("traded"));
      EXPECT_EQ(item->disposalDate(), kImported.addDays(9));
      EXPECT_EQ(item->disposalCurrency(), QStringLiteral("GBP"));
    }
    if (const auto copy = std::dynamic_pointer_cast<BrickSet>(item)) {
      EXPECT_EQ(copy->boxCondition(), QStringLiteral("fair"));
      EXPECT_EQ(copy->builtStatus(), QStringLiteral("disassembled"));
      EXPECT_FALSE(copy->stickerStatus()) << "still missing: stays so";
    }
    if (!kind_.fromSet) {
      EXPECT_EQ(kind_.shown(*editor), kind_.reloaded(*item)) << "the editor shows the store";
    }
  }
}

// GoogleTest accepts only letters, digits and underscores in parameter names and needs them to be
// unique, so the spaced cell names go through testNamePart.
INSTANTIATE_TEST_SUITE_P(EveryEditorAndOrigin, CopyEditorEmptyValuesTest, testing::ValuesIn(cells()),
                         [](const testing::TestParamInfo<Cell>& info) { return test::testNamePart(info.param.name); });

}  // namespace
}  // namespace pellworth
