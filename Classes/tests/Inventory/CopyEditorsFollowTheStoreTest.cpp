/*
 * Opens real editor widgets on stored copies, changes one field by key press under a chosen
 * disturbance, and compares the widgets with the store. Each field is described by callbacks that
 * find its control, read its stored text and change it from outside, so one test body covers every
 * pairing of editor, field and scenario. A keystroke is saved after a delay, so the tests wait for
 * the stored value, or wait past the delay to show that nothing was saved. A second suite deletes
 * the copy under an open editor.
 */
#include "InventoryFixture.h"
#include "ParameterNames.h"
#include "TimeBounds.h"
#include "UserDefaults.h"
#include "ViewModels/Inventory/CopyEditorViewModel.h"
#include "ViewModels/Inventory/InventoryRowContent.h"
#include "Views/Inventory/InventoryEditor.h"
#include "Views/Inventory/InventoryRow.h"
#include "Views/Minifigs/MinifigInstanceEditor.h"
#include "Views/Minifigs/MinifigInstanceRow.h"
#include "support/EditorHarness.h"

#include <gtest/gtest.h>
#include <QLabel>

#include <algorithm>
#include <functional>
#include <memory>
#include <thread>

// Every copy editor, every field, driven with the keyboard as a person does, against changes
// made elsewhere (an import, another window), refused saves (the store busy, a write failure) and
// an edit cut short (another copy shown, the editor closed, the application quit): each time
// what the window shows is what the store holds, and nothing typed or stored elsewhere is lost.
namespace pellworth {
namespace {

using test::storedText;

// One field of an editor: its control, its stored value and a value an outside change gives it.
struct Field {
  // More than a label: emptiableKey, shownFor and the test body look fields up by this text, so a
  // renamed field has to be renamed there too.
  const char* name;
  std::function<QWidget*(QWidget* editor)> control;
  std::function<QString(const OwnedItem&)> stored;
  // May do nothing, as for "disposed" and "disposal", whose stored values the import leaves as
  // they are.
  std::function<void(OwnedItem&)> changeElsewhere;
  bool disposal = false;  // a value of the disposal, cleared with it
};

// The stored key of each field that a copy may hold no value for (an import's empty cell, a set
// added from the catalog); the switch "disposed" always has one.
const char* emptiableKey(const char* field) {
  static const QHash<QString, const char*> keys{
      {"reference", "referenceID"},
      {"acquisition", "acquisitionType"},
      {"price paid", "pricePaid"},
      {"price currency", "priceCurrency"},
      {"acquisition date", "acquisitionDate"},
      {"source", "acquisitionSource"},
      {"overall", "overallCondition"},
      {"disposal", "disposalType"},
      {"disposal date", "disposalDate"},
      {"sale price", "disposalPrice"},
      {"sale currency", "disposalCurrency"},
      {"disposal notes", "disposalNotes"},
      {"notes", "notes"},
      {"completeness", "completeness"},
      {"box", "boxCondition"},
      {"instructions", "instructionsCondition"},
      {"built", "builtStatus"},
      {"stickers", "stickerStatus"},
  };
  // Gives null for "disposed", the one field not in the table. The cell list uses this to leave
  // out the stored-empty scenario for it.
  return keys.value(QLatin1String(field), nullptr);
}

// A missing value and an empty text both come back as an empty string, which suits a comparison
// with what a control shows.
QString storedKey(const OwnedItem& item, const char* key) {
  const QVariant value = item.value(QLatin1String(key));
  return value.isValid() ? value.toString() : QString();
}

// `Owner` is the editor or the view it shares with the other editor.
template <typename Editor, typename Owner, typename Control>
Field field(const char* name, Control* (Owner::*control)() const, std::function<QString(const OwnedItem&)> stored,
            std::function<void(OwnedItem&)> change, bool disposal = false) {
  // The widget is cast to the concrete editor first, and the member pointer is then applied to it.
  // A separate Owner type is needed because the address of an inherited accessor has the base
  // class's type, even when it is written as a member of Editor.
  return {name, [control](QWidget* editor) -> QWidget* { return (static_cast<Editor*>(editor)->*control)(); },
          std::move(stored), std::move(change), disposal};
}

// The fields both editors have; `overall` finds the overall condition's picker.
template <typename Editor>
QList<Field> sharedFields(std::function<QWidget*(QWidget*)> overall) {
  // The lambdas below copy this date, since they live on in the static list after the function
  // returns. The disposal date adds 40 days to it, giving 15 June 2019, so the two imported dates
  // differ.
  const QDateTime imported(QDate(2019, 5, 6), QTime(12, 0), Qt::UTC);
  return {
      field<Editor>(
          "reference", &Editor::referenceField, [](const OwnedItem& item) { return storedText(item.referenceID()); },
          [](OwnedItem& item) { item.setReferenceID(QStringLiteral("IMPORTED")); }),
      field<Editor>(
          "acquisition", &Editor::acquisitionPicker,
          [](const OwnedItem& item) { return storedText(item.acquisitionType()); },
          [](OwnedItem& item) { item.setAcquisitionType(AcquisitionType::gift); }),
      field<Editor>(
          "price paid", &Editor::pricePaidField, [](const OwnedItem& item) { return storedText(item.pricePaid()); },
          [](OwnedItem& item) { item.setPricePaid(Decimal::fromString(u"99.5")); }),
      field<Editor>(
          "price currency", &Editor::priceCurrencyPicker,
          [](const OwnedItem& item) { return storedText(item.priceCurrency()); },
          [](OwnedItem& item) { item.setPriceCurrency(QStringLiteral("GBP")); }),
      field<Editor>(
          "acquisition date", &Editor::acquisitionDateField,
          [](const OwnedItem& item) { return storedText(item.acquisitionDate()); },
          [imported](OwnedItem& item) { item.setAcquisitionDate(imported); }),
      field<Editor>(
          "source", &Editor::sourceField, [](const OwnedItem& item) { return storedText(item.acquisitionSource()); },
          [](OwnedItem& item) { item.setAcquisitionSource(QStringLiteral("Imported shop")); }),
      {"overall", std::move(overall), [](const OwnedItem& item) { return storedText(item.overallCondition()); },
       [](OwnedItem& item) { item.setOverallCondition(rawValue(OverallCondition::new_)); }},
      // The import keeps the copy disposed and sold, so every disposal row stays shown.
      field<Editor>(
          "disposed", &Editor::disposedSwitch, [](const OwnedItem& item) { return storedText(item.isDisposed()); },
          [](OwnedItem&) {}),
      field<Editor>(
          "disposal", &Editor::disposalPicker, [](const OwnedItem& item) { return storedText(item.disposalType()); },
          [](OwnedItem&) {}, true),
      field<Editor>(
          "disposal date", &Editor::disposalDateField,
          [](const OwnedItem& item) { return storedText(item.disposalDate()); },
          [imported](OwnedItem& item) { item.setDisposalDate(imported.addDays(40)); }, true),
      field<Editor>(
          "sale price", &Editor::salePriceField, [](const OwnedItem& item) { return storedText(item.disposalPrice()); },
          [](OwnedItem& item) { item.setDisposalPrice(Decimal::fromString(u"77.25")); }, true),
      field<Editor>(
          "sale currency", &Editor::saleCurrencyPicker,
          [](const OwnedItem& item) { return storedText(item.disposalCurrency()); },
          [](OwnedItem& item) { item.setDisposalCurrency(QStringLiteral("CHF")); }, true),
      field<Editor>(
          "disposal notes", &Editor::disposalNotesField,
          [](const OwnedItem& item) { return storedText(item.disposalNotes()); },
          [](OwnedItem& item) { item.setDisposalNotes(QStringLiteral("imported disposal")); }, true),
      field<Editor>(
          "notes", &Editor::notesField, [](const OwnedItem& item) { return storedText(item.notes()); },
          [](OwnedItem& item) { item.setNotes(QStringLiteral("IMPORT2")); }),
  };
}

// A set copy's five conditions beyond the overall one.
QList<Field> setConditions() {
  struct Condition {
    const char* name;
    // The index passed to conditionPicker. The numbers start at 1 because picker 0 is the overall
    // condition, which comes with the shared fields.
    int picker;
    const char* key;
    QString imported;
  };
  const QList<Condition> conditions{
      {"completeness", 1, "completeness", rawValue(SetCompleteness::incomplete)},
      {"box", 2, "boxCondition", rawValue(BoxCondition::fair)},
      {"instructions", 3, "instructionsCondition", rawValue(InstructionsCondition::fair)},
      {"built", 4, "builtStatus", rawValue(BuiltStatus::disassembled)},
      {"stickers", 5, "stickerStatus", rawValue(StickerStatus::unapplied)},
  };
  QList<Field> fields;
  for (const Condition& c : conditions) {
    // The captures copy the picker, key and value out of the loop's entry. A captured reference
    // would dangle, because the list of conditions ends with this function while the fields are
    // kept.
    fields.append({c.name,
                   [picker = c.picker](QWidget* editor) {
                     return static_cast<QWidget*>(static_cast<InventoryEditor*>(editor)->conditionPicker(picker));
                   },
                   [key = c.key](const OwnedItem& item) { return storedKey(item, key); },
                   [key = c.key, value = c.imported](OwnedItem& item) { item.setValue(QLatin1String(key), value); }});
  }
  return fields;
}

// Every stored value set, disposed by a sale, so every row of the form is shown.
void fillShared(OwnedItem& item) {
  item.setReferenceID(QStringLiteral("REF1"));
  item.setAcquisitionType(AcquisitionType::purchased);
  // Each value set here differs from the one the import scenario writes to the same field, so a
  // change that failed to arrive would be seen. The price paid, for example, goes from 10 to 99.5.
  item.setAcquisitionDate(QDateTime(QDate(2020, 1, 2), QTime(12, 0), Qt::UTC));
  item.setAcquisitionSource(QStringLiteral("Shop A"));
  item.setPricePaid(Decimal(10));
  // The purchase and the sale use different currencies, EUR and USD, so a mix-up between the two
  // pickers would show.
  item.setPriceCurrency(QStringLiteral("EUR"));
  item.setOverallCondition(rawValue(OverallCondition::used));
  item.setIsDisposed(true);
  item.setDisposalType(rawValue(DisposalType::sold));
  item.setDisposalDate(QDateTime(QDate(2021, 3, 4), QTime(12, 0), Qt::UTC));
  item.setDisposalPrice(Decimal(5));
  item.setDisposalCurrency(QStringLiteral("USD"));
  item.setDisposalNotes(QStringLiteral("sold on"));
  item.setNotes(QStringLiteral("first notes"));
}

// One editor of stored copies, as the copies tabs make it.
struct EditorKind {
  const char* name;
  QString entity;
  std::function<std::unique_ptr<QWidget>(ManagedObjectContext&, UserDefaults&)> make;
  // Also used on an editor that already shows a copy: the other-copy scenario calls it a second
  // time, with an edit still waiting.
  std::function<void(QWidget*, const std::optional<ObjectID>&)> show;
  // Returns the ID of a copy that has already been saved, so other contexts can find it at once.
  std::function<ObjectID(test::InventoryFixture&)> newCopy;
  QList<Field> fields;
  // The copy's row in its list, as assistive technology reads it.
  std::function<QString(const OwnedItem&)> rowText;
};

// Built once and kept, because the fixtures hold references to its entries and to the fields
// inside them. The test body also compares field addresses, which works because every such
// reference points into this one list.
const QList<EditorKind>& editorKinds() {
  static const QList<EditorKind> kinds{
      {"set copy", BrickSet::entityName(),
       [](ManagedObjectContext& context, UserDefaults& defaults) -> std::unique_ptr<QWidget> {
         return std::make_unique<InventoryEditor>(context, defaults);
       },
       [](QWidget* editor, const std::optional<ObjectID>& copy) {
         static_cast<InventoryEditor*>(editor)->setBrickSet(copy);
       },
       [](test::InventoryFixture& store) {
         const auto copy = store.copy(store.set(QStringLiteral("75192-1")));
         fillShared(*copy);
         copy->setCompleteness(rawValue(SetCompleteness::complete));
         copy->setBoxCondition(rawValue(BoxCondition::good));
         copy->setInstructionsCondition(rawValue(InstructionsCondition::good));
         copy->setBuiltStatus(rawValue(BuiltStatus::built));
         copy->setStickerStatus(rawValue(StickerStatus::applied));
         store.save();
         return copy->objectID();
       },
       sharedFields<InventoryEditor>([](QWidget* editor) -> QWidget* {
         // Joining the lists puts the five set conditions after the 14 shared fields, so the last
         // field of a set copy is "stickers" while that of a figure is "notes".
         return static_cast<InventoryEditor*>(editor)->conditionPicker(0);
       }) + setConditions(),
       [](const OwnedItem& item) {
         // Builds the row's content and look from the stored item, so the list's text can be
         // compared without opening a list.
         return inventoryRowLook(inventoryRowContent(static_cast<const BrickSet&>(item))).accessibleText();
       }},
      {"loose minifigure", MinifigCollectionItem::entityName(),
       [](ManagedObjectContext& context, UserDefaults& defaults) -> std::unique_ptr<QWidget> {
         return std::make_unique<MinifigInstanceEditor>(context, defaults);
       },
       [](QWidget* editor, const std::optional<ObjectID>& copy) {
         static_cast<MinifigInstanceEditor*>(editor)->setItem(copy);
       },
       [](test::InventoryFixture& store) {
         auto figure = store.view.insert<MinifigCollectionItem>();
         figure->setFigNum(QStringLiteral("fig-001"));
         figure->setSourceType(rawValue(MinifigSourceType::external));
         fillShared(*figure);
         store.save();
         return figure->objectID();
       },
       sharedFields<MinifigInstanceEditor>(
           [](QWidget* editor) -> QWidget* { return static_cast<MinifigInstanceEditor*>(editor)->conditionPicker(); }),
       [](const OwnedItem& item) {
         return minifigInstanceRowLook(static_cast<const MinifigCollectionItem&>(item)).accessibleText();
       }},
  };
  return kinds;
}

enum class Scenario {
  importThenKeystroke,
  otherWindowThenKeystroke,
  busyThenSaved,
  refusedThenPutBack,
  keystrokeThenOtherCopy,
  keystrokeThenClose,
  keystrokeThenQuit,
  storedEmptyThenOtherField,
};

// The switch has no default, so a compiler can warn when a new scenario lacks a name. The return
// after it is for a value outside the enumeration.
const char* scenarioName(Scenario scenario) {
  switch (scenario) {
    case Scenario::importThenKeystroke: return "import then keystroke";
    case Scenario::otherWindowThenKeystroke: return "other window then keystroke";
    case Scenario::busyThenSaved: return "busy then saved";
    case Scenario::refusedThenPutBack: return "refused then put back";
    case Scenario::keystrokeThenOtherCopy: return "keystroke then other copy";
    case Scenario::keystrokeThenClose: return "keystroke then close";
    case Scenario::keystrokeThenQuit: return "keystroke then quit";
    case Scenario::storedEmptyThenOtherField: return "stored empty then other field";
  }
  return "";
}

struct Cell {
  int kind;
  int field;
  Scenario scenario;
  std::string name;
};

void PrintTo(const Cell& cell, std::ostream* os) { *os << cell.name; }

// The set copy has 19 fields and the figure 14. With seven scenarios each, plus the stored-empty
// one for every field but "disposed", that makes 151 and 111 cells, 262 in all.
QList<Cell> cells() {
  const Scenario scenarios[] = {Scenario::importThenKeystroke,    Scenario::otherWindowThenKeystroke,
                                Scenario::busyThenSaved,          Scenario::refusedThenPutBack,
                                Scenario::keystrokeThenOtherCopy, Scenario::keystrokeThenClose,
                                Scenario::keystrokeThenQuit};
  QList<Cell> all;
  for (int kind = 0; kind < editorKinds().size(); ++kind) {
    const EditorKind& editor = editorKinds()[kind];
    for (int field = 0; field < editor.fields.size(); ++field) {
      // Skips the switch "disposed", which has no key in the table. The scenario dereferences that
      // key without a check, so this test must come first.
      if (emptiableKey(editor.fields[field].name)) {
        const Scenario empty = Scenario::storedEmptyThenOtherField;
        all.append({kind, field, empty,
                    std::string(editor.name) + ' ' + editor.fields[field].name + ' ' + scenarioName(empty)});
      }
      for (const Scenario scenario : scenarios) {
        all.append({kind, field, scenario,
                    std::string(editor.name) + ' ' + editor.fields[field].name + ' ' + scenarioName(scenario)});
      }
    }
  }
  return all;
}

class CopyEditorsFollowTheStoreTest : public testing::TestWithParam<Cell> {
 protected:
  test::InventoryFixture store_;
  UserDefaults defaults_{store_.folder.filePath(QStringLiteral("defaults.json"))};
  const EditorKind& kind_ = editorKinds()[GetParam().kind];
  // Reads kind_, so it has to be declared after it.
  const Field& field_ = kind_.fields[GetParam().field];

  // The body runs before the members are destroyed, so an alert left open by a failed check is
  // closed while the store still exists and does not reach the next test.
  ~CopyEditorsFollowTheStoreTest() override { test::dismissAlerts(); }

  std::unique_ptr<QWidget> openEditor(const ObjectID& copy) {
    std::unique_ptr<QWidget> editor = kind_.make(store_.view, defaults_);
    kind_.show(editor.get(), copy);
    editor->resize(500, 1400);
    editor->show();
    // Delivers the pending show and layout events, so the controls are ready before a key is sent
    // to them.
    QCoreApplication::processEvents();
    return editor;
  }
  std::shared_ptr<OwnedItem> stored(const ObjectID& copy) {
    // A new context for every read, so the answer comes from the store and not from objects that
    // the editors' view has already changed.
    auto context = store_.persistence.newBackgroundContext();
    kept_.append(context);
    return std::dynamic_pointer_cast<OwnedItem>(context->objectIfExists(copy));
  }
  // Dereferences the copy without a check, so it is for scenarios in which the copy still exists.
  QString storedValue(const ObjectID& copy, const Field& field) { return field.stored(*stored(copy)); }
  static QWidget* control(QWidget* editor, const Field& field) { return field.control(editor); }
  // What a field shows for the stored copy: its stored value, but a price stored without a
  // currency shows in the preferred one (the dollar here), as its row does.
  QString shownFor(const Field& field, const OwnedItem& item) const {
    const QString value = field.stored(item);
    static const QHash<QString, QString> priceOf{{"price currency", "price paid"}, {"sale currency", "sale price"}};
    const QString price = priceOf.value(QLatin1String(field.name));
    // A stored value is shown as it is, and a field that is not a currency has no price to look
    // up. Only an empty currency goes on.
    if (!value.isEmpty() || price.isEmpty()) return value;
    const auto priceField = std::find_if(kind_.fields.begin(), kind_.fields.end(),
                                         [&](const Field& other) { return QLatin1String(other.name) == price; });
    // With the price currency emptied and a price of 10 stored, the expected text is "USD". With
    // the price empty as well, the currency is expected to be empty too.
    if (priceField == kind_.fields.end() || priceField->stored(item).isEmpty()) return value;
    return QStringLiteral("USD");
  }
  // Every shown field of the editor shows what the store holds.
  void expectShowsTheStore(QWidget* editor, const ObjectID& copy, const char* window) {
    const std::shared_ptr<OwnedItem> item = stored(copy);
    // A fatal assertion leaves only this helper. The scenario that called it goes on with its next
    // line.
    ASSERT_TRUE(item);
    for (const Field& field : kind_.fields) {
      QWidget* shown = control(editor, field);
      // Switching "disposed" off hides the disposal's rows, and a hidden row is not compared with
      // the store.
      if (!shown->isVisibleTo(editor)) continue;
      EXPECT_EQ(test::shownValue(shown), shownFor(field, *item)) << window << " shows " << field.name;
    }
  }
  // Polls for the save delay plus a margin, and returns as soon as the value arrives. The value is
  // passed in already read, so a control that changes during the wait does not move the target.
  bool waitForStored(const ObjectID& copy, const Field& field, const QString& value) {
    return test::waitFor([&] { return storedValue(copy, field) == value; },
                         PendingSave::kDelayMs + test::timeBound(1000));
  }
  // Used where nothing should be stored. There is no change to poll for, so the wait has to last
  // the full delay and a little more.
  static void waitPastTheSave() { QTest::qWait(PendingSave::kDelayMs + test::timeBound(150)); }

 private:
  QList<std::shared_ptr<ManagedObjectContext>> kept_;
};

TEST_P(CopyEditorsFollowTheStoreTest, ShowsAndStoresTheSame) {
  const ObjectID copy = kind_.newCopy(store_);
  std::unique_ptr<QWidget> editor = openEditor(copy);
  QWidget* typed = control(editor.get(), field_);
  // fillShared stores a disposed, sold copy so that this holds for the disposal's fields too. A
  // key press on a hidden control would prove nothing.
  ASSERT_TRUE(typed->isVisibleTo(editor.get())) << field_.name;

  switch (GetParam().scenario) {
    case Scenario::importThenKeystroke: {
      test::changeAsAnImportDoes(store_.persistence, copy, [&](ManagedObject& object) {
        for (const Field& field : kind_.fields) field.changeElsewhere(static_cast<OwnedItem&>(object));
      });
      expectShowsTheStore(editor.get(), copy, "after the import, the editor");
      // Read back from the store instead of being written out here, because the import leaves
      // "disposed" and "disposal" unchanged and they must be compared as well.
      QStringList imported;
      for (const Field& field : kind_.fields) imported.append(storedValue(copy, field));
      ASSERT_TRUE(test::nudge(typed));
      EXPECT_TRUE(waitForStored(copy, field_, test::shownValue(typed))) << "the keystroke is stored";
      // Switching the disposal off clears the values that belong to it. Those are left out of the
      // comparison below, while the import's other values must survive.
      const bool clearsDisposal = QLatin1String(field_.name) == QLatin1String("disposed");
      for (int index = 0; index < kind_.fields.size(); ++index) {
        const Field& other = kind_.fields[index];
        if (&other == &field_ || (clearsDisposal && other.disposal)) continue;
        EXPECT_EQ(storedValue(copy, other), imported[index]) << "the import's " << other.name << " is kept";
      }
      expectShowsTheStore(editor.get(), copy, "after the keystroke, the editor");
      break;
    }
    case Scenario::otherWindowThenKeystroke: {
      std::unique_ptr<QWidget> second = openEditor(copy);
      // Picks the last field, or the first when the last is the one under test: with "stickers"
      // under test, the other window edits "reference". Neither choice is a disposal value, so
      // toggling "disposed" in the first window does not clear it.
      const Field& elsewhere = kind_.fields[&field_ == &kind_.fields.last() ? 0 : kind_.fields.size() - 1];
      ASSERT_TRUE(test::nudge(control(second.get(), elsewhere)));
      const QString typedElsewhere = test::shownValue(control(second.get(), elsewhere));
      // The other window's edit has to be stored before the first window is checked, since the
      // first can only follow what has been saved.
      ASSERT_TRUE(waitForStored(copy, elsewhere, typedElsewhere));
      expectShowsTheStore(editor.get(), copy, "after the other window's edit, the first");
      ASSERT_TRUE(test::nudge(typed));
      EXPECT_TRUE(waitForStored(copy, field_, test::shownValue(typed))) << "the keystroke is stored";
      EXPECT_EQ(storedValue(copy, elsewhere), typedElsewhere) << "the other window's " << elsewhere.name << " is kept";
      expectShowsTheStore(editor.get(), copy, "the first window");
      expectShowsTheStore(second.get(), copy, "the second window");
      break;
    }
    case Scenario::busyThenSaved: {
      const QString before = storedValue(copy, field_);
      // Keeps the store busy until end() is called further down, so the save that falls due in
      // between is refused.
      test::LongTransaction import(store_.persistence);
      ASSERT_TRUE(test::nudge(typed));
      // Read right after the keystroke, since the checks below must show that this text survives
      // the refusal and is the one finally stored.
      const QString typedValue = test::shownValue(typed);
      waitPastTheSave();
      EXPECT_EQ(storedValue(copy, field_), before) << "refused while the store is busy";
      EXPECT_EQ(test::shownValue(typed), typedValue) << "the typed value stays while it waits";
      const auto* waiting = editor->findChild<QLabel*>(QStringLiteral("saveWaitingNote"));
      EXPECT_TRUE(waiting && waiting->isVisibleTo(editor.get())) << "the editor says that it waits";
      // Closes anything that opened during the wait, so that it does not stand in the way of the
      // save that follows.
      test::dismissAlerts();
      import.end();
      // No key is pressed again: the editor has to retry by itself once the transaction has ended.
      EXPECT_TRUE(waitForStored(copy, field_, typedValue)) << "saved once the import has ended";
      EXPECT_FALSE(waiting && waiting->isVisibleTo(editor.get())) << "no longer waiting";
      expectShowsTheStore(editor.get(), copy, "the editor");
      break;
    }
    case Scenario::refusedThenPutBack: {
      const QString before = storedValue(copy, field_);
      // Set after the copy has been made, as newCopy itself needs to write to this entity.
      store_.refuseWrites(kind_.entity);
      ASSERT_TRUE(test::nudge(typed));
      waitPastTheSave();
      // The alerts are counted after the full delay, when the save has been tried. Unlike the busy
      // store, a write failure must be told and the typed value given up.
      EXPECT_GE(test::dismissAlerts(), 1) << "the failure is told";
      EXPECT_EQ(storedValue(copy, field_), before);
      EXPECT_EQ(test::shownValue(typed), before) << "the field is put back to the stored value";
      expectShowsTheStore(editor.get(), copy, "the editor");
      break;
    }
    case Scenario::keystrokeThenOtherCopy: {
      // Made before the keystroke, because newCopy saves the store's view. Done later, that save
      // would come between the typing and the switch that is being tested.
      const ObjectID other = kind_.newCopy(store_);
      ASSERT_TRUE(test::nudge(typed));
      const QString typedValue = test::shownValue(typed);
      kind_.show(editor.get(), other);
      // Checked with no wait, so showing another copy has to store the pending edit at once
      // instead of leaving it to the delay.
      EXPECT_EQ(storedValue(copy, field_), typedValue) << "stored on the copy it was typed on";
      expectShowsTheStore(editor.get(), other, "the editor, on the other copy,");
      break;
    }
    case Scenario::keystrokeThenClose: {
      ASSERT_TRUE(test::nudge(typed));
      // Has to be read before the reset, which destroys the editor together with the control that
      // `typed` points to.
      const QString typedValue = test::shownValue(typed);
      editor.reset();
      EXPECT_EQ(storedValue(copy, field_), typedValue);
      break;
    }
    case Scenario::keystrokeThenQuit: {
      ASSERT_TRUE(test::nudge(typed));
      const QString typedValue = test::shownValue(typed);
      // The editor stays open here and no delay is waited out, so the quit itself has to store the
      // keystroke.
      test::quitNow();
      EXPECT_EQ(storedValue(copy, field_), typedValue);
      break;
    }
    case Scenario::storedEmptyThenOtherField: {
      // The copy holds no value for the field (an import's empty cell): the editor shows it empty,
      // and one letter typed in another field stores that letter only.
      test::changeAsAnImportDoes(store_.persistence, copy, [&](ManagedObject& object) {
        // An invalid variant stores no value, which is not the same as an empty text. The key is
        // not null, as cells() adds this scenario only for fields that have one.
        object.setValue(QLatin1String(emptiableKey(field_.name)), QVariant());
      });
      // Closes the editor that saw the value disappear, so the one opened below loads the copy as
      // a new window would. From here on `typed` points to a destroyed control and must not be
      // used.
      editor.reset();
      ASSERT_EQ(storedValue(copy, field_), QString());
      QStringList before;
      // Read after the field was emptied, so the later comparison also covers that field: its
      // value has to stay missing.
      for (const Field& field : kind_.fields) before.append(storedValue(copy, field));
      const QString rowBefore = kind_.rowText(*stored(copy));
      editor = openEditor(copy);
      QWidget* empty = control(editor.get(), field_);
      // Empty for most fields, but an emptied currency beside a stored price is expected to show
      // as "USD".
      const QString shownEmpty = shownFor(field_, *stored(copy));
      EXPECT_EQ(test::shownValue(empty), shownEmpty) << field_.name << " shows empty";
      // The edit must go to a field other than the emptied one. Both editors have "reference" and
      // "notes", so the search below finds its field and can be dereferenced.
      const char* otherName = QLatin1String(field_.name) == QLatin1String("reference") ? "notes" : "reference";
      const Field& other = *std::find_if(kind_.fields.begin(), kind_.fields.end(),
                                         [&](const Field& field) { return QLatin1String(field.name) == otherName; });
      ASSERT_TRUE(test::nudge(control(editor.get(), other)));
      const QString typedValue = test::shownValue(control(editor.get(), other));
      ASSERT_TRUE(waitForStored(copy, other, typedValue)) << "the keystroke is stored";
      for (int index = 0; index < kind_.fields.size(); ++index) {
        const Field& kept = kind_.fields[index];
        if (&kept == &other) continue;
        EXPECT_EQ(storedValue(copy, kept), before[index]) << kept.name << " stays as stored";
      }
      // A fallback written with the keystroke could alter the row's text, even where the form
      // looks unchanged.
      EXPECT_EQ(kind_.rowText(*stored(copy)), rowBefore) << "the list's row";
      EXPECT_EQ(test::shownValue(empty), shownEmpty) << field_.name << " still shows empty";
      expectShowsTheStore(editor.get(), copy, "after the keystroke, the editor");
      break;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EveryEditorAndField, CopyEditorsFollowTheStoreTest, testing::ValuesIn(cells()),
                         [](const testing::TestParamInfo<Cell>& info) { return test::testNamePart(info.param.name); });

// An editor left open on a copy that is deleted elsewhere says so and takes no edit.
struct GoneCell {
  int kind;
  bool reset;  // Reset Collection, else a batch delete elsewhere (the trash emptied in another window)
  std::string name;
};

void PrintTo(const GoneCell& cell, std::ostream* os) { *os << cell.name; }

// Has no alert clean-up of its own in a destructor, as the test dismisses and counts the alerts in
// its body.
class CopyEditorsOnADeletedCopyTest : public testing::TestWithParam<GoneCell> {
 protected:
  test::InventoryFixture store_;
  UserDefaults defaults_{store_.folder.filePath(QStringLiteral("defaults.json"))};
  const EditorKind& kind_ = editorKinds()[GetParam().kind];
};

TEST_P(CopyEditorsOnADeletedCopyTest, SaysTheCopyIsGoneAndTakesNoEdit) {
  const ObjectID copy = kind_.newCopy(store_);
  std::unique_ptr<QWidget> editor = kind_.make(store_.view, defaults_);
  kind_.show(editor.get(), copy);
  editor->resize(500, 1400);
  editor->show();
  QCoreApplication::processEvents();
  if (GetParam().reset) {
    store_.persistence.resetCollection();
  } else {
    // Runs the delete on its own thread and in its own context, as a change from outside the
    // editor's view. The lambda captures local variables by reference, which holds because the
    // thread is joined before they go out of scope.
    std::thread elsewhere([&] {
      store_.persistence.newBackgroundContext()->executeBatchDelete(
          {FetchRequest(kind_.entity, Predicate::fromFormat(QStringLiteral("SELF IN %@"),
                                                            {QVariant(QVariantList{QVariant::fromValue(copy)})}))});
    });
    elsewhere.join();
  }
  const auto* note = editor->findChild<QLabel*>(QStringLiteral("copyGoneNote"));
  // Polls for up to two seconds, because the editor learns of the deletion through events that the
  // wait lets through. A note that was not found counts as not visible.
  EXPECT_TRUE(test::waitFor([&] { return note && note->isVisibleTo(editor.get()); }, 2000)) << "the editor says so";
  for (const Field& field : kind_.fields)
    EXPECT_FALSE(field.control(editor.get())->isEnabled()) << field.name << " takes no edit";
  // The deletion is told by the note in the editor, so no alert may open besides it.
  EXPECT_EQ(test::dismissAlerts(), 0);
  // newCopy made the only copy of this entity, so zero also shows that the open editor did not
  // write it again.
  EXPECT_EQ(store_.storedCount(kind_.entity), 0) << "nothing brought it back";
}

// Two editors by two ways of deleting give four cells, and the ending of the name tells the two
// ways apart.
QList<GoneCell> goneCells() {
  QList<GoneCell> all;
  for (int kind = 0; kind < editorKinds().size(); ++kind) {
    for (const bool reset : {true, false})
      all.append(
          {kind, reset, std::string(editorKinds()[kind].name) + (reset ? " reset collection" : " deleted elsewhere")});
  }
  return all;
}

INSTANTIATE_TEST_SUITE_P(EveryEditor, CopyEditorsOnADeletedCopyTest, testing::ValuesIn(goneCells()),
                         [](const testing::TestParamInfo<GoneCell>& info) {
                           return test::testNamePart(info.param.name);
                         });

}  // namespace
}  // namespace pellworth
