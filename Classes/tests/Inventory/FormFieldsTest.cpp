#include "CurrencyFormatter.h"
#include "DisplayFormatters.h"
#include "FieldNote.h"
#include "FormWheelGuard.h"
#include "InventoryFixture.h"
#include "Model/MinifigCollectionItem.h"
#include "Model/SmartCollection.h"
#include "ScopedDefaultLocale.h"
#include "TimeBounds.h"
#include "TypedNumber.h"
#include "UserDefaults.h"
#include "ViewModels/Inventory/InventoryEditorViewModel.h"
#include "ViewModels/Minifigs/MinifigInstanceEditorViewModel.h"
#include "ViewModels/SmartCollections/SmartCollectionEditorViewModel.h"
#include "Views/Inventory/InventoryEditor.h"
#include "Views/Inventory/InventorySpreadsheetView.h"
#include "Views/Inventory/PriceField.h"
#include "Views/Minifigs/MinifigInstanceEditor.h"
#include "Views/SmartCollections/ConditionRowView.h"
#include "Views/SmartCollections/RuleValueEditor.h"
#include "Views/SmartCollections/SmartCollectionEditorView.h"

#include <gtest/gtest.h>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>

#include <functional>
#include <memory>

using namespace pellworth;

namespace {

const char* const kLocales[] = {"en_US", "de_DE", "C"};

// Texts typed into every number field, and the number each must store, in each locale: a
// grouping sign counts where it groups thousands, a lone one that groups nothing is the decimal
// separator. A whole-number field refuses a fraction whole (none: its value stays as it was), never
// keeping what was typed before it.
struct TypedNumberCase {
  const char* locale;
  QString typed;
  QString stored;
  std::optional<qint64> whole;
};
const TypedNumberCase kTypedNumbers[] = {
    {"en_US", "1,234.50", "1234.5", std::nullopt},
    {"en_US", "12,50", "12.5", std::nullopt},
    {"en_US", "1,234", "1234", 1234},
    {"de_DE", "1.234,50", "1234.5", std::nullopt},
    {"de_DE", "12,50", "12.5", std::nullopt},
    {"de_DE", "1.234", "1234", 1234},
    {"C", "1,234.50", "1234.5", std::nullopt},
    {"C", "12,50", "12.5", std::nullopt},
    {"C", "1,234", "1234", 1234},
};

// A date typed in a locale's short form, and the day a date field takes it as (none: refused).
struct TypedDate {
  const char* locale;
  QString typed;
  std::optional<QDate> taken;
};

// The two copy editors over a copy and a figure, and the spreadsheet's date filter set to `date`:
// the forms with date fields besides the rules sheet.
struct DateForms {
  DateForms(test::InventoryFixture& store, UserDefaults& defaults, const ObjectID& copy, const ObjectID& figure,
            const QDate& date)
      : copyEditor(store.view, defaults), figureEditor(store.view, defaults), spreadsheetDate(QStringLiteral("Added")) {
    copyEditor.setBrickSet(copy);
    figureEditor.setItem(figure);
    spreadsheetDate.setDate(date);
  }
  InventoryEditor copyEditor;
  MinifigInstanceEditor figureEditor;
  OptionalDatePicker spreadsheetDate;
};

class FormFieldsTest : public testing::Test {
 protected:
  std::shared_ptr<BrickSet> soldCopy() {
    const auto copy = store_.copy(store_.set(QStringLiteral("75192-1"), QStringLiteral("Falcon"), 2017));
    copy->setAcquisitionType(AcquisitionType::purchased);
    copy->setIsDisposed(true);
    copy->setDisposalType(QStringLiteral("sold"));
    store_.save();
    return copy;
  }
  std::shared_ptr<MinifigCollectionItem> soldFigure() {
    auto item = store_.view.insert<MinifigCollectionItem>();
    item->setFigNum(QStringLiteral("fig-000001"));
    item->setSourceType(QStringLiteral("external"));
    item->setDateAdded(store_.clock);
    item->setAcquisitionType(AcquisitionType::purchased);
    item->setIsDisposed(true);
    item->setDisposalType(QStringLiteral("sold"));
    store_.save();
    return item;
  }
  // A sold copy and a sold figure whose dates are `date` and whose prices are `price` in `currency`.
  // Opens the copy's and the figure's editors in turn, each active, and hands `act` each of their
  // two date fields; the editors close before this returns.
  void forEveryEditorDate(const ObjectID& copy, const ObjectID& figure, const std::function<void(QDateEdit*)>& act) {
    InventoryEditor copyEditor(store_.view, defaults_);
    copyEditor.setBrickSet(copy);
    MinifigInstanceEditor figureEditor(store_.view, defaults_);
    figureEditor.setItem(figure);
    for (CopyEditorView* editor :
         {static_cast<CopyEditorView*>(&copyEditor), static_cast<CopyEditorView*>(&figureEditor)}) {
      editor->show();
      editor->activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(editor));
      for (QDateEdit* field : {editor->acquisitionDateField(), editor->disposalDateField()}) {
        SCOPED_TRACE(editor->metaObject()->className());
        act(field);
      }
    }
  }
  std::pair<std::shared_ptr<BrickSet>, std::shared_ptr<MinifigCollectionItem>> dated(
      const QDate& date, const std::optional<Decimal>& price = std::nullopt,
      const QString& currency = QStringLiteral("USD")) {
    const auto copy = soldCopy();
    const auto figure = soldFigure();
    const QDateTime moment(date, QTime(12, 0));
    copy->setAcquisitionDate(moment);
    copy->setDisposalDate(moment);
    copy->setPricePaid(price);
    copy->setDisposalPrice(price);
    copy->setPriceCurrency(currency);
    copy->setDisposalCurrency(currency);
    figure->setAcquisitionDate(moment);
    figure->setDisposalDate(moment);
    figure->setPricePaid(price);
    figure->setDisposalPrice(price);
    figure->setPriceCurrency(currency);
    figure->setDisposalCurrency(currency);
    store_.save();
    return {copy, figure};
  }
  std::shared_ptr<SmartCollection> collection(const FilterCondition& rule) {
    auto record = store_.view.insert<SmartCollection>();
    record->setId(QUuid::createUuid());
    record->setName(QStringLiteral("Rules"));
    record->setDomain(QStringLiteral("myCollection"));
    record->setConditions({rule});
    store_.save();
    return record;
  }
  // A collection of one rule: added after `date`.
  std::shared_ptr<SmartCollection> addedAfter(const QDate& date) {
    return collection(FilterCondition::make(FilterFieldID::dateAdded, FilterOperator::greaterThan,
                                            *FilterValue::date(QDateTime(date, QTime(0, 0)))));
  }
  // The sheet that edits `record`, shown; deleted with the test.
  SmartCollectionEditorView* sheet(const SmartCollection& record) {
    auto* model = new SmartCollectionEditorViewModel(record, [](auto&&...) { return 0; });
    auto* view = new SmartCollectionEditorView(model, store_.view, nullptr);
    sheets_.append(view);
    view->show();
    return view;
  }
  template <typename T>
  std::shared_ptr<T> stored(const ObjectID& id) {
    auto context = store_.persistence.newBackgroundContext();
    contexts_.append(context);
    return std::dynamic_pointer_cast<T>(context->objectIfExists(id));
  }
  // Types `text` into both price fields of an editor shown over `item`, closes the editor, and
  // reads the item back.
  template <typename Editor, typename Item>
  std::shared_ptr<Item> typedPrices(const std::shared_ptr<Item>& item, const QString& text,
                                    void (Editor::*show)(const std::optional<ObjectID>&)) {
    {
      Editor editor(store_.view, defaults_);
      (editor.*show)(item->objectID());
      for (QLineEdit* field : {editor.pricePaidField(), editor.salePriceField()}) {
        field->clear();
        QTest::keyClicks(field, text);
        EXPECT_EQ(field->text(), text) << "every key is taken";
      }
    }
    return stored<Item>(item->objectID());
  }
  // Types `text` into the value field of the sheet of a collection of one rule, ends the editing
  // with Return, saves with OK and reads the rule's value back; `shown` is what the field showed.
  template <typename Field>
  FilterValue typedRuleValue(const FilterCondition& rule, const QString& text, QString& shown) {
    const auto record = collection(rule);
    SmartCollectionEditorView* view = sheet(*record);
    auto* field = view->rows().value(0) ? view->rows().first()->valueEditor()->findChild<Field*>() : nullptr;
    if (!field) {
      ADD_FAILURE() << "no value field";
      return {};
    }
    field->selectAll();
    QTest::keyClicks(field, text);
    EXPECT_EQ(field->text(), text) << "every key is taken";
    QTest::keyClick(field, Qt::Key_Return);
    shown = field->text();
    view->okButton()->click();
    QTest::qWait(0);
    return stored<SmartCollection>(record->objectID())->conditions().value(0).value;
  }
  ~FormFieldsTest() override {
    for (const QPointer<QWidget>& sheet : sheets_) delete sheet.data();
  }

  test::InventoryFixture store_;
  UserDefaults defaults_{store_.folder.filePath(QStringLiteral("defaults.json"))};

 private:
  QList<QPointer<QWidget>> sheets_;
  QList<std::shared_ptr<ManagedObjectContext>> contexts_;
};

}  // namespace

// Every field that takes a number reads what is typed the same way, and stores what it shows.
TEST_F(FormFieldsTest, EveryNumberFieldStoresTheNumberItShowsInEachLocale) {
  for (const TypedNumberCase& c : kTypedNumbers) {
    const test::ScopedDefaultLocale locale{QLocale(QString::fromLatin1(c.locale))};
    const std::optional<Decimal> expected = Decimal::fromString(c.stored);
    SCOPED_TRACE(std::string(c.locale) + " \"" + c.typed.toStdString() + '"');
    const auto copy = typedPrices<InventoryEditor>(soldCopy(), c.typed, &InventoryEditor::setBrickSet);
    EXPECT_EQ(copy->pricePaid(), expected) << "copy's price paid";
    EXPECT_EQ(copy->disposalPrice(), expected) << "copy's sale price";
    const auto figure = typedPrices<MinifigInstanceEditor>(soldFigure(), c.typed, &MinifigInstanceEditor::setItem);
    EXPECT_EQ(figure->pricePaid(), expected) << "minifigure's price paid";
    EXPECT_EQ(figure->disposalPrice(), expected) << "minifigure's sale price";

    QString shown;
    const FilterValue number = typedRuleValue<QDoubleSpinBox>(
        FilterCondition::make(FilterFieldID::pricePaid, FilterOperator::greaterThan, *FilterValue::number(0)), c.typed,
        shown);
    ASSERT_TRUE(number.asNumber());
    EXPECT_EQ(*number.asNumber(), expected->toDouble()) << "rule value";
    EXPECT_EQ(TypedNumber::read(shown, QLocale(), {.allowSign = true}), expected) << shown.toStdString();
    const FilterValue whole = typedRuleValue<QSpinBox>(
        FilterCondition::make(FilterFieldID::pieceCount, FilterOperator::greaterThan, FilterValue::integer(0)), c.typed,
        shown);
    ASSERT_TRUE(whole.asInteger());
    EXPECT_EQ(*whole.asInteger(), c.whole.value_or(0)) << "whole-number rule value";
    EXPECT_EQ(TypedNumber::read(shown, QLocale(), {.allowSign = true}), Decimal(c.whole.value_or(0)))
        << shown.toStdString();
  }
}

// Every date field shows four-digit years and takes a year before 2000 as typed.
TEST_F(FormFieldsTest, EveryDateFieldShowsAndTakesFourDigitYearsInEachLocale) {
  for (const char* name : kLocales) {
    const test::ScopedDefaultLocale locale{QLocale(QString::fromLatin1(name))};
    SCOPED_TRACE(name);
    const auto copy = soldCopy();
    const auto figure = soldFigure();
    const QDateTime dated(QDate(2020, 1, 2), QTime(12, 0));
    for (OwnedItem* item : {static_cast<OwnedItem*>(copy.get()), static_cast<OwnedItem*>(figure.get())}) {
      item->setAcquisitionDate(dated);
      item->setDisposalDate(dated);
    }
    store_.save();
    const auto record =
        collection(FilterCondition::make(FilterFieldID::dateAdded, FilterOperator::greaterThan,
                                         *FilterValue::date(QDateTime(QDate(2020, 1, 2), QTime(0, 0)))));
    {
      InventoryEditor copyEditor(store_.view, defaults_);
      copyEditor.setBrickSet(copy->objectID());
      MinifigInstanceEditor figureEditor(store_.view, defaults_);
      figureEditor.setItem(figure->objectID());
      OptionalDatePicker spreadsheetDate(QStringLiteral("Added"));
      spreadsheetDate.setDate(QDate(2020, 1, 2));
      const QList<QWidget*> forms{&copyEditor, &figureEditor, sheet(*record), &spreadsheetDate};
      int fields = 0;
      for (QWidget* form : forms) {
        for (QDateEdit* field : form->findChildren<QDateEdit*>()) {
          ++fields;
          EXPECT_EQ(field->displayFormat(), fieldDateFormat(QLocale())) << form->metaObject()->className();
          field->setSelectedSection(QDateTimeEdit::YearSection);
          QTest::keyClicks(field, QStringLiteral("1998"));
          EXPECT_EQ(field->date().year(), 1998) << form->metaObject()->className();
          EXPECT_TRUE(field->text().contains(QStringLiteral("1998"))) << field->text().toStdString();
        }
      }
      EXPECT_EQ(fields, 6);  // acquisition and disposal in both editors, the rule's, the spreadsheet's
    }
    const auto savedCopy = stored<BrickSet>(copy->objectID());
    EXPECT_EQ(savedCopy->acquisitionDate()->toLocalTime().date().year(), 1998);
    EXPECT_EQ(savedCopy->disposalDate()->toLocalTime().date().year(), 1998);
    const auto savedFigure = stored<MinifigCollectionItem>(figure->objectID());
    EXPECT_EQ(savedFigure->acquisitionDate()->toLocalTime().date().year(), 1998);
    EXPECT_EQ(savedFigure->disposalDate()->toLocalTime().date().year(), 1998);
  }
  EXPECT_EQ(fieldDateFormat(QLocale(QStringLiteral("en_US"))), QStringLiteral("M/d/yyyy"));
  EXPECT_EQ(fieldDateFormat(QLocale(QStringLiteral("de_DE"))), QStringLiteral("dd.MM.yyyy"));
}

// A date typed whole in the locale's short form, over the whole text or into a field tabbed into
// (its first section selected), is taken whole by every date field; any other text is refused
// whole: the field shows its date again and says so, and what was stored stays.
TEST_F(FormFieldsTest, EveryDateFieldTakesADateTypedWholeOrRefusesItWhole) {
  const TypedDate cases[] = {
      {"en_US", "3/4/1987", QDate(1987, 3, 4)},     {"en_US", "06/15/2001", QDate(2001, 6, 15)},
      {"en_US", "12/16/1999", QDate(1999, 12, 16)}, {"en_US", "3/4/87", std::nullopt},
      {"en_US", "2/30/1987", std::nullopt},         {"de_DE", "3.4.1987", QDate(1987, 4, 3)},
      {"de_DE", "24.12.1999", QDate(1999, 12, 24)}, {"de_DE", "24.12.99", std::nullopt},
      {"de_DE", "3.4.x1987", std::nullopt},
  };
  const struct {
    const char* name;
    std::function<void(QDateEdit*)> select;
  } starts[] = {
      {"whole text selected", [](QDateEdit* field) { field->selectAll(); }},
      {"tabbed into", [](QDateEdit* field) { field->setSelectedSection(field->sectionAt(0)); }},
  };
  const QDate before(2020, 1, 2);
  for (const auto& c : cases) {
    for (const auto& start : starts) {
      const test::ScopedDefaultLocale locale{QLocale(QString::fromLatin1(c.locale))};
      SCOPED_TRACE(std::string(c.locale) + " \"" + c.typed.toStdString() + "\", " + start.name);
      const QDate expected = c.taken.value_or(before);
      const auto [copy, figure] = dated(before);
      const auto record = addedAfter(before);
      {
        DateForms editors(store_, defaults_, copy->objectID(), figure->objectID(), before);
        SmartCollectionEditorView* rules = sheet(*record);
        OptionalDatePicker& spreadsheetDate = editors.spreadsheetDate;
        const QList<QWidget*> forms{&editors.copyEditor, &editors.figureEditor, rules, &spreadsheetDate};
        int fields = 0;
        for (QWidget* form : forms) {
          for (QDateEdit* field : form->findChildren<QDateEdit*>()) {
            SCOPED_TRACE(form->metaObject()->className());
            ++fields;
            ASSERT_EQ(field->date(), before);
            start.select(field);
            QTest::keyClicks(field, c.typed);
            QTest::keyClick(field, Qt::Key_Tab);
            EXPECT_EQ(field->date(), expected);
            EXPECT_EQ(field->text(), QLocale().toString(expected, fieldDateFormat(QLocale())));
            EXPECT_EQ(FieldNote::shown(field).isEmpty(), c.taken.has_value()) << "a refused text is told";
          }
        }
        EXPECT_EQ(fields, 6);  // acquisition and disposal in both editors, the rule's, the spreadsheet's
        EXPECT_EQ(spreadsheetDate.date(), expected) << "the spreadsheet filters by the date shown";
        rules->okButton()->click();
        QTest::qWait(0);
      }
      const auto savedCopy = stored<BrickSet>(copy->objectID());
      EXPECT_EQ(savedCopy->acquisitionDate()->toLocalTime().date(), expected);
      EXPECT_EQ(savedCopy->disposalDate()->toLocalTime().date(), expected);
      const auto savedFigure = stored<MinifigCollectionItem>(figure->objectID());
      EXPECT_EQ(savedFigure->acquisitionDate()->toLocalTime().date(), expected);
      EXPECT_EQ(savedFigure->disposalDate()->toLocalTime().date(), expected);
      const auto rule = stored<SmartCollection>(record->objectID())->conditions().value(0).value;
      ASSERT_TRUE(rule.asDate());
      EXPECT_EQ(rule.asDate()->date(), expected);
    }
  }
}

namespace {

// A key as a keyboard sends it: each modifier goes down as a key of its own first.
void pressAsKeyboard(QWidget* field, Qt::Key key, Qt::KeyboardModifiers modifiers, const QString& text = {}) {
  const std::pair<Qt::KeyboardModifier, Qt::Key> held[] = {
      {Qt::ControlModifier, Qt::Key_Control}, {Qt::AltModifier, Qt::Key_Alt}, {Qt::ShiftModifier, Qt::Key_Shift}};
  Qt::KeyboardModifiers down;
  for (const auto& [modifier, modifierKey] : held) {
    if (!(modifiers & modifier)) continue;
    down |= modifier;
    QTest::sendKeyEvent(QTest::Press, field, modifierKey, QString(), down);
  }
  QTest::sendKeyEvent(QTest::Press, field, key, text, modifiers);
  QTest::sendKeyEvent(QTest::Release, field, key, text, modifiers);
  for (auto it = std::rbegin(held); it != std::rend(held); ++it) {
    if (!(modifiers & it->first)) continue;
    down &= ~it->first;
    QTest::sendKeyEvent(QTest::Release, field, it->second, QString(), down);
  }
}

// Types `text` as a keyboard does: Shift held for each capital.
void typeAsKeyboard(QWidget* field, const QString& text) {
  for (const QChar c : text) {
    const bool capital = c.isUpper();
    const QChar base = c.toUpper();
    const Qt::Key key = base.unicode() < 0x80 ? Qt::Key(base.unicode()) : Qt::Key_unknown;
    pressAsKeyboard(field, key, capital ? Qt::ShiftModifier : Qt::NoModifier, QString(c));
  }
}

// Whether `field` is the next stop of Tab after `from`.
bool tabsTo(QWidget* from, QWidget* field) {
  for (QWidget* next = from->nextInFocusChain(); next && next != from; next = next->nextInFocusChain()) {
    if (next == field) return true;
    if (next->isVisible() && next->isEnabled() && (next->focusPolicy() & Qt::TabFocus) && !next->focusProxy())
      return false;
  }
  return false;
}

}  // namespace

// A key that the text of a date being typed did not take went back up to the date field, which
// handed it down again until the stack ran out: Shift (before every capital, and in Shift+Tab),
// Ctrl and Alt shortcuts, function keys. In every date field, in each locale, every key reaches
// the field once and does what it does in a text box: capitals are typed, Tab and Shift+Tab take
// or refuse the date and leave the field, Return takes it (and stays over a refused text), Escape
// puts the field's date back, and shortcuts leave the text as typed.
TEST_F(FormFieldsTest, EveryKeyPressedWhileADateIsTypedDoesWhatItDoesInATextBox) {
  const TypedDate typings[] = {
      {"en_US", "3/4/1987", QDate(1987, 3, 4)}, {"en_US", "Mar 4, 1987", std::nullopt},
      {"de_DE", "3.4.1987", QDate(1987, 4, 3)}, {"de_DE", "4. März 1987", std::nullopt},
      {"C", "3 Apr 1987", QDate(1987, 4, 3)},   {"C", "3 apr 1987", QDate(1987, 4, 3)},
      {"C", "3 APR 1987", QDate(1987, 4, 3)},   {"C", "3 Apx 1987", std::nullopt},
  };
  enum class Then { taken, leftForward, leftBack, restored, typing };
  const struct {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    Then then;
  } keys[] = {
      {"Tab", Qt::Key_Tab, Qt::NoModifier, Then::leftForward},
      {"Shift+Tab", Qt::Key_Backtab, Qt::ShiftModifier, Then::leftBack},
      {"Return", Qt::Key_Return, Qt::NoModifier, Then::taken},
      {"Enter", Qt::Key_Enter, Qt::KeypadModifier, Then::taken},
      {"Escape", Qt::Key_Escape, Qt::NoModifier, Then::restored},
      {"Shift", Qt::Key_Shift, Qt::ShiftModifier, Then::typing},
      {"Ctrl+A", Qt::Key_A, Qt::ControlModifier, Then::typing},
      {"Ctrl+Q", Qt::Key_Q, Qt::ControlModifier, Then::typing},
      {"Ctrl+W", Qt::Key_W, Qt::ControlModifier, Then::typing},
      {"Ctrl+Shift+Z", Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, Then::typing},
      {"Alt+F", Qt::Key_F, Qt::AltModifier, Then::typing},
      {"F2", Qt::Key_F2, Qt::NoModifier, Then::typing},
      {"F10", Qt::Key_F10, Qt::NoModifier, Then::typing},
  };
  const QDate before(2020, 1, 2);
  for (const auto& typing : typings) {
    const test::ScopedDefaultLocale locale{QLocale(QString::fromLatin1(typing.locale))};
    const auto [copy, figure] = dated(before);
    const auto record = addedAfter(before);
    DateForms forms(store_, defaults_, copy->objectID(), figure->objectID(), before);
    for (const auto& key : keys) {
      SCOPED_TRACE(std::string(typing.locale) + " \"" + typing.typed.toStdString() + "\", then " + key.name);
      // Return and Enter press the sheet's OK: each key has a sheet of its own.
      SmartCollectionEditorView* rules = sheet(*record);
      int fields = 0;
      for (QWidget* form : QList<QWidget*>{&forms.copyEditor, &forms.figureEditor, rules, &forms.spreadsheetDate}) {
        for (QDateEdit* field : form->findChildren<QDateEdit*>()) {
          SCOPED_TRACE(form->metaObject()->className());
          ++fields;
          field->setDate(before);
          form->show();
          form->activateWindow();
          ASSERT_TRUE(QTest::qWaitForWindowActive(form));
          field->setFocus(Qt::TabFocusReason);
          field->selectAll();
          typeAsKeyboard(field, typing.typed);
          ASSERT_EQ(field->text(), typing.typed) << "every key is typed";
          const QString typedText = field->text();
          pressAsKeyboard(field, key.key, key.modifiers);

          const QDate expected = key.then == Then::restored ? before : typing.taken.value_or(before);
          const bool refused = key.then != Then::restored && !typing.taken;
          switch (key.then) {
            case Then::typing:
              EXPECT_EQ(field->text(), typedText) << "the text stays as typed";
              EXPECT_TRUE(field->hasFocus());
              QTest::keyClick(field, Qt::Key_Tab);  // and is taken or refused as it would be
              break;
            case Then::leftForward:
              EXPECT_FALSE(field->hasFocus());
              EXPECT_TRUE(tabsTo(field, QApplication::focusWidget()));
              break;
            case Then::leftBack:
              EXPECT_FALSE(field->hasFocus());
              EXPECT_TRUE(tabsTo(QApplication::focusWidget(), field));
              break;
            case Then::taken:
            case Then::restored: break;
          }
          EXPECT_EQ(field->date(), expected);
          EXPECT_EQ(field->text(), QLocale().toString(expected, fieldDateFormat(QLocale())));
          EXPECT_EQ(FieldNote::shown(field).isEmpty(), !refused) << "a refused text is told";
          if (form == rules) {
            // Return over a taken date presses OK; over a refused one the sheet stays, as it does
            // for Escape (which only put the date back) and every other key.
            const bool saved = key.then == Then::taken && typing.taken;
            EXPECT_EQ(rules->isVisible(), !saved);
          }
          FieldNote::clear(field);
        }
      }
      EXPECT_EQ(fields, 6);  // acquisition and disposal in both editors, the rule's, the spreadsheet's
      if (rules->isVisible()) rules->reject();
    }
  }
}

// Every date field's calendar opens from the keyboard as a drop-down list does (F4, Alt+Down,
// Alt+Up), without changing the date; its arrows move the field's date, Escape there puts back
// the date it opened on, and Return keeps the one reached.
TEST_F(FormFieldsTest, EveryDateFieldsCalendarOpensFromTheKeyboardAndEscapeThereChangesNothing) {
  const QDate before(2020, 1, 5);
  const auto [copy, figure] = dated(before);
  const auto record = addedAfter(before);
  DateForms forms(store_, defaults_, copy->objectID(), figure->objectID(), before);
  SmartCollectionEditorView* rules = sheet(*record);
  const struct {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
  } opening[] = {{"F4", Qt::Key_F4, Qt::NoModifier},
                 {"Alt+Down", Qt::Key_Down, Qt::AltModifier},
                 {"Alt+Up", Qt::Key_Up, Qt::AltModifier}};
  int fields = 0;
  for (QWidget* form : QList<QWidget*>{&forms.copyEditor, &forms.figureEditor, rules, &forms.spreadsheetDate}) {
    for (QDateEdit* field : form->findChildren<QDateEdit*>()) {
      SCOPED_TRACE(form->metaObject()->className());
      ++fields;
      form->show();
      form->activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(form));
      for (const auto& open : opening) {
        SCOPED_TRACE(open.name);
        field->setDate(before);
        field->setFocus(Qt::TabFocusReason);
        pressAsKeyboard(field, open.key, open.modifiers);
        QWidget* popup = field->calendarWidget()->window();
        ASSERT_TRUE(test::waitFor([&] { return popup->isVisible(); }, 2000)) << "the calendar opens";
        EXPECT_EQ(field->date(), before);
        for (int i = 0; i < 3; ++i) pressAsKeyboard(QApplication::focusWidget(), Qt::Key_Right, Qt::NoModifier);
        EXPECT_EQ(field->date(), before.addDays(3));
        pressAsKeyboard(QApplication::focusWidget(), Qt::Key_Escape, Qt::NoModifier);
        ASSERT_TRUE(test::waitFor([&] { return !popup->isVisible(); }, 2000));
        EXPECT_EQ(field->date(), before) << "Escape puts back the date the calendar opened on";
        for (const std::optional<QDateTime>& stored : {copy->acquisitionDate(), copy->disposalDate()})
          EXPECT_NE(stored.value_or(QDateTime()).date(), before.addDays(3)) << "no browsed date stays stored";
      }
      pressAsKeyboard(field, Qt::Key_F4, Qt::NoModifier);
      QWidget* popup = field->calendarWidget()->window();
      ASSERT_TRUE(test::waitFor([&] { return popup->isVisible(); }, 2000));
      pressAsKeyboard(QApplication::focusWidget(), Qt::Key_Right, Qt::NoModifier);
      pressAsKeyboard(QApplication::focusWidget(), Qt::Key_Return, Qt::NoModifier);
      ASSERT_TRUE(test::waitFor([&] { return !popup->isVisible(); }, 2000));
      EXPECT_EQ(field->date(), before.addDays(1)) << "Return keeps the date reached";
    }
  }
  EXPECT_EQ(fields, 6);
  if (rules->isVisible()) rules->reject();
}

// An Escape that closes the month menu or the year editor inside the calendar is theirs: the day
// picked after it is taken, not undone as if the calendar itself had been escaped.
TEST_F(FormFieldsTest, ADayPickedAfterAnEscapeInsideTheCalendarIsTaken) {
  const QDate before(2020, 1, 5);
  const auto [copy, figure] = dated(before);
  DateForms forms(store_, defaults_, copy->objectID(), figure->objectID(), before);
  forms.copyEditor.show();
  forms.copyEditor.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&forms.copyEditor));
  auto* field = forms.copyEditor.findChild<QDateEdit*>();
  ASSERT_TRUE(field);
  QCalendarWidget* calendar = field->calendarWidget();
  const struct {
    const char* name;
    std::function<void()> escapeInside;
  } insides[] = {
      {"month menu",
       [calendar] {
         auto* button = calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"));
         ASSERT_TRUE(button && button->menu());
         QMenu* menu = button->menu();
         // The menu runs a loop of its own while it is open.
         bool escaped = false;
         QTimer::singleShot(0, menu, [menu, &escaped] {
           if (!test::waitFor([menu] { return menu->isVisible(); }, 2000)) return;
           pressAsKeyboard(menu, Qt::Key_Escape, Qt::NoModifier);
           escaped = true;
         });
         button->showMenu();
         ASSERT_TRUE(escaped) << "the month menu opened and closed on Escape";
       }},
      {"year editor",
       [calendar] {
         auto* button = calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_yearbutton"));
         auto* year = calendar->findChild<QSpinBox*>(QStringLiteral("qt_calendar_yearedit"));
         ASSERT_TRUE(button && year);
         QTest::mouseClick(button, Qt::LeftButton);
         ASSERT_TRUE(test::waitFor([year] { return year->isVisible(); }, 2000));
         pressAsKeyboard(year, Qt::Key_Escape, Qt::NoModifier);
         ASSERT_TRUE(test::waitFor([year] { return !year->isVisible(); }, 2000));
       }},
  };
  for (const auto& inside : insides) {
    SCOPED_TRACE(inside.name);
    field->setDate(before);
    field->setFocus(Qt::TabFocusReason);
    pressAsKeyboard(field, Qt::Key_F4, Qt::NoModifier);
    QWidget* popup = calendar->window();
    ASSERT_TRUE(test::waitFor([&] { return popup->isVisible(); }, 2000));
    inside.escapeInside();
    ASSERT_TRUE(popup->isVisible()) << "only what was open inside the calendar closed";
    auto* days = calendar->findChild<QAbstractItemView*>(QStringLiteral("qt_calendar_calendarview"));
    ASSERT_TRUE(days);
    pressAsKeyboard(days, Qt::Key_Right, Qt::NoModifier);
    pressAsKeyboard(days, Qt::Key_Return, Qt::NoModifier);
    ASSERT_TRUE(test::waitFor([&] { return !popup->isVisible(); }, 2000));
    EXPECT_EQ(field->date(), before.addDays(1)) << "the day picked is taken";
  }
}

// A copy added without dates shows them "Not Set". Whatever way the user starts typing there (a
// click anywhere in the text, Tab, Ctrl+A, Backspace or Delete first, a paste), a whole date in the
// locale's short form is taken and stored, and anything else is refused with the field's note,
// the field showing "Not Set" again and nothing stored.
TEST_F(FormFieldsTest, EveryEmptyDateFieldTakesADateTypedWholeByEveryWayIn) {
  const TypedDate typings[] = {
      {"en_US", "1/2/2024", QDate(2024, 1, 2)}, {"en_US", "12/16/1999", QDate(1999, 12, 16)},
      {"en_US", "1/2", std::nullopt},           {"en_US", "1/2/24", std::nullopt},
      {"de_DE", "1.2.2024", QDate(2024, 2, 1)}, {"de_DE", "24.12.1999", QDate(1999, 12, 24)},
      {"de_DE", "1.2.", std::nullopt},
  };
  const auto clickAt = [](double where) {
    return [where](QDateEdit* field) {
      QLineEdit* text = field->findChild<QLineEdit*>();
      QTest::mouseClick(text, Qt::LeftButton, {}, QPoint(int(text->width() * where), text->height() / 2));
    };
  };
  const auto clickThen = [clickAt](Qt::Key key, Qt::KeyboardModifiers modifiers) {
    return [clickAt, key, modifiers](QDateEdit* field) {
      clickAt(0.5)(field);
      pressAsKeyboard(field, key, modifiers);
    };
  };
  enum class Brought { typed, pasteKey, menuPaste };
  const struct {
    const char* name;
    std::function<void(QDateEdit*)> start;
    Brought brought = Brought::typed;
  } ways[] = {
      {"a click at the text's start", clickAt(0.05)},
      {"a click in the text", clickAt(0.3)},
      {"a click past the text", clickAt(0.95)},
      {"Tab", [](QDateEdit* field) { field->setFocus(Qt::TabFocusReason); }},
      {"Ctrl+A", clickThen(Qt::Key_A, Qt::ControlModifier)},
      {"Backspace first", clickThen(Qt::Key_Backspace, Qt::NoModifier)},
      {"Delete first", clickThen(Qt::Key_Delete, Qt::NoModifier)},
      {"a paste", clickAt(0.3), Brought::pasteKey},
      {"the context menu's Paste", clickAt(0.3), Brought::menuPaste},
  };
  // The context menu's Paste chosen as the user does: the menu opened over the text, the entry
  // highlighted, Return.
  const auto pasteFromMenu = [](QDateEdit* field) {
    QLineEdit* text = field->findChild<QLineEdit*>();
    bool chosen = false;
    QTimer::singleShot(0, field, [&chosen] {
      QMenu* menu = nullptr;
      test::waitFor([&menu] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())); }, 2000);
      if (!menu) return;
      for (QAction* action : menu->actions()) {
        if (action->text().remove('&').startsWith(QStringLiteral("Paste"))) menu->setActiveAction(action);
      }
      chosen = menu->activeAction() != nullptr;
      pressAsKeyboard(menu, chosen ? Qt::Key_Return : Qt::Key_Escape, Qt::NoModifier);
    });
    QContextMenuEvent open(QContextMenuEvent::Mouse, text->rect().center(), text->mapToGlobal(text->rect().center()));
    QApplication::sendEvent(field, &open);
    EXPECT_TRUE(chosen) << "the menu offered Paste";
  };
  for (const auto& typing : typings) {
    const test::ScopedDefaultLocale locale{QLocale(QString::fromLatin1(typing.locale))};
    for (const auto& way : ways) {
      SCOPED_TRACE(std::string(typing.locale) + " \"" + typing.typed.toStdString() + "\" after " + way.name);
      const auto copy = soldCopy();
      const auto figure = soldFigure();
      forEveryEditorDate(copy->objectID(), figure->objectID(), [&](QDateEdit* field) {
        ASSERT_EQ(field->text(), QStringLiteral("Not Set"));
        way.start(field);
        switch (way.brought) {
          case Brought::typed: typeAsKeyboard(field, typing.typed); break;
          case Brought::pasteKey:
            QGuiApplication::clipboard()->setText(typing.typed);
            pressAsKeyboard(field, Qt::Key_V, Qt::ControlModifier);
            break;
          case Brought::menuPaste:
            QGuiApplication::clipboard()->setText(typing.typed);
            pasteFromMenu(field);
            break;
        }
        EXPECT_TRUE(test::waitFor([&] { return field->text() == typing.typed; }, 2000))
            << "what is typed replaces \"Not Set\": " << field->text().toStdString();
        pressAsKeyboard(field, Qt::Key_Tab, Qt::NoModifier);
        if (typing.taken) {
          EXPECT_EQ(field->date(), *typing.taken);
          EXPECT_EQ(field->text(), QLocale().toString(*typing.taken, fieldDateFormat(QLocale())));
          EXPECT_TRUE(FieldNote::shown(field).isEmpty());
        } else {
          EXPECT_EQ(field->text(), QStringLiteral("Not Set"));
          EXPECT_TRUE(FieldNote::shown(field).contains(typing.typed)) << "a refused text is told";
          EXPECT_FALSE(FieldNote::shown(field).contains(QStringLiteral("Not Set"))) << "the note shows a date";
        }
      });
      const auto dayOf = [](const std::optional<QDateTime>& date) {
        return date ? std::optional<QDate>(date->toLocalTime().date()) : std::nullopt;
      };
      const auto savedCopy = stored<BrickSet>(copy->objectID());
      EXPECT_EQ(dayOf(savedCopy->acquisitionDate()), typing.taken);
      EXPECT_EQ(dayOf(savedCopy->disposalDate()), typing.taken);
      const auto savedFigure = stored<MinifigCollectionItem>(figure->objectID());
      EXPECT_EQ(dayOf(savedFigure->acquisitionDate()), typing.taken);
      EXPECT_EQ(dayOf(savedFigure->disposalDate()), typing.taken);
    }
  }
}

// A date erased whole and left (Tab) leaves the field without one: "Not Set" shows, nothing is
// refused, and the copy stores no date.
TEST_F(FormFieldsTest, ADateErasedWholeLeavesTheFieldWithoutOne) {
  for (const Qt::Key key : {Qt::Key_Delete, Qt::Key_Backspace}) {
    SCOPED_TRACE(key == Qt::Key_Delete ? "Delete" : "Backspace");
    const auto [copy, figure] = dated(QDate(2020, 1, 5));
    forEveryEditorDate(copy->objectID(), figure->objectID(), [key](QDateEdit* field) {
      ASSERT_NE(field->text(), QStringLiteral("Not Set"));
      field->setFocus(Qt::TabFocusReason);
      pressAsKeyboard(field, Qt::Key_A, Qt::ControlModifier);
      pressAsKeyboard(field, key, Qt::NoModifier);
      pressAsKeyboard(field, Qt::Key_Tab, Qt::NoModifier);
      EXPECT_EQ(field->text(), QStringLiteral("Not Set"));
      EXPECT_TRUE(FieldNote::shown(field).isEmpty()) << FieldNote::shown(field).toStdString();
    });
    EXPECT_FALSE(stored<BrickSet>(copy->objectID())->acquisitionDate().has_value());
    EXPECT_FALSE(stored<BrickSet>(copy->objectID())->disposalDate().has_value());
    EXPECT_FALSE(stored<MinifigCollectionItem>(figure->objectID())->acquisitionDate().has_value());
    EXPECT_FALSE(stored<MinifigCollectionItem>(figure->objectID())->disposalDate().has_value());
  }
}

// Every picker that shows "Not Set" goes back to it at Delete or Backspace once a value was
// picked, and the copy then stores no value.
TEST_F(FormFieldsTest, EveryPickerGoesBackToNotSetAtDelete) {
  for (const Qt::Key key : {Qt::Key_Delete, Qt::Key_Backspace}) {
    SCOPED_TRACE(key == Qt::Key_Delete ? "Delete" : "Backspace");
    const auto copy = soldCopy();
    const auto figure = soldFigure();
    {
      InventoryEditor copyEditor(store_.view, defaults_);
      copyEditor.setBrickSet(copy->objectID());
      MinifigInstanceEditor figureEditor(store_.view, defaults_);
      figureEditor.setItem(figure->objectID());
      QList<QComboBox*> pickers;
      for (int index = 0; index < 6; ++index) pickers.append(copyEditor.conditionPicker(index));
      pickers.append(figureEditor.conditionPicker());
      for (CopyEditorView* editor :
           {static_cast<CopyEditorView*>(&copyEditor), static_cast<CopyEditorView*>(&figureEditor)})
        pickers += {editor->priceCurrencyPicker(), editor->disposalPicker(), editor->saleCurrencyPicker(),
                    editor->acquisitionPicker()};  // last: "Not Set" there hides the acquisition's rows
      for (QComboBox* picker : pickers) {
        SCOPED_TRACE(picker->accessibleName().toStdString());
        picker->setFocus(Qt::TabFocusReason);
        if (picker->currentIndex() < 0) QTest::keyClick(picker, Qt::Key_Down);
        ASSERT_GE(picker->currentIndex(), 0);
        QTest::keyClick(picker, key);
        EXPECT_EQ(picker->currentIndex(), -1);
        QTest::keyClick(picker, key);  // again: nothing more to take back
        EXPECT_EQ(picker->currentIndex(), -1);
      }
    }
    const auto savedCopy = stored<BrickSet>(copy->objectID());
    for (const auto& value : {savedCopy->acquisitionType(), savedCopy->overallCondition(), savedCopy->completeness(),
                              savedCopy->boxCondition(), savedCopy->instructionsCondition(), savedCopy->builtStatus(),
                              savedCopy->stickerStatus(), savedCopy->disposalType(), savedCopy->priceCurrency(),
                              savedCopy->disposalCurrency()})
      EXPECT_EQ(value, std::nullopt);
    const auto savedFigure = stored<MinifigCollectionItem>(figure->objectID());
    for (const auto& value :
         {savedFigure->acquisitionType(), savedFigure->overallCondition(), savedFigure->disposalType(),
          savedFigure->priceCurrency(), savedFigure->disposalCurrency()})
      EXPECT_EQ(value, std::nullopt);
    EXPECT_TRUE(savedCopy->isDisposed()) << "only the picked values went";
  }
}

// A number typed or pasted in the other convention ("1,234.50" in de_DE, "1.234,50" in en_US) is
// refused whole by every number field, never read as part of it: the field keeps every key, says
// so, and shows its value again when the editing ends; what was stored stays.
TEST_F(FormFieldsTest, EveryNumberFieldRefusesANumberOfTheOtherConventionWholeAndSaysSo) {
  const struct {
    const char* locale;
    QString text;
    QString before;  // the price and the rule's number as the field shows them
  } cases[] = {
      {"de_DE", "1,234.50", "7,25"},
      {"en_US", "1.234,50", "7.25"},
      {"de_DE", "12.34,5", "7,25"},
      {"en_US", "12a", "7.25"},
  };
  const struct {
    const char* name;
    std::function<void(QWidget*, const QString&)> enter;
  } entries[] = {
      {"typed", [](QWidget* field, const QString& text) { QTest::keyClicks(field, text); }},
      {"pasted",
       [](QWidget* field, const QString& text) {
         QApplication::clipboard()->setText(text);
         QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
       }},
  };
  const Decimal price = *Decimal::fromString(u"7.25");
  for (const auto& c : cases) {
    for (const auto& entry : entries) {
      const test::ScopedDefaultLocale locale{QLocale(QString::fromLatin1(c.locale))};
      SCOPED_TRACE(std::string(c.locale) + " \"" + c.text.toStdString() + "\" " + entry.name);
      const auto [copy, figure] = dated(QDate(2020, 1, 2), price);
      const auto numberRule = collection(
          FilterCondition::make(FilterFieldID::pricePaid, FilterOperator::greaterThan, *FilterValue::number(7.25)));
      const auto wholeRule = collection(
          FilterCondition::make(FilterFieldID::pieceCount, FilterOperator::greaterThan, FilterValue::integer(7)));
      {
        InventoryEditor copyEditor(store_.view, defaults_);
        copyEditor.setBrickSet(copy->objectID());
        MinifigInstanceEditor figureEditor(store_.view, defaults_);
        figureEditor.setItem(figure->objectID());
        SmartCollectionEditorView* numberSheet = sheet(*numberRule);
        SmartCollectionEditorView* wholeSheet = sheet(*wholeRule);
        const QList<std::pair<QWidget*, QString>> fields{
            {copyEditor.pricePaidField(), c.before},
            {copyEditor.salePriceField(), c.before},
            {figureEditor.pricePaidField(), c.before},
            {figureEditor.salePriceField(), c.before},
            {numberSheet->findChild<QDoubleSpinBox*>(), c.before},
            {wholeSheet->findChild<QSpinBox*>(), QStringLiteral("7")},
        };
        for (const auto& [field, shown] : fields) {
          ASSERT_TRUE(field);
          SCOPED_TRACE(field->metaObject()->className());
          auto* line = qobject_cast<QLineEdit*>(field) ? qobject_cast<QLineEdit*>(field)
                                                       : static_cast<QAbstractSpinBox*>(field)->findChild<QLineEdit*>();
          ASSERT_EQ(line->text(), shown);
          line->selectAll();
          entry.enter(field, c.text);
          EXPECT_EQ(line->text(), c.text) << "no key is dropped";
          QTest::keyClick(field, Qt::Key_Return);
          EXPECT_EQ(line->text(), shown) << "refused whole";
          EXPECT_TRUE(FieldNote::shown(field).contains(c.text)) << FieldNote::shown(field).toStdString();
        }
        numberSheet->okButton()->click();
        wholeSheet->okButton()->click();
        QTest::qWait(0);
      }
      for (const std::optional<Decimal>& kept :
           {stored<BrickSet>(copy->objectID())->pricePaid(), stored<BrickSet>(copy->objectID())->disposalPrice(),
            stored<MinifigCollectionItem>(figure->objectID())->pricePaid(),
            stored<MinifigCollectionItem>(figure->objectID())->disposalPrice()})
        EXPECT_EQ(kept, price);
      const FilterValue number = stored<SmartCollection>(numberRule->objectID())->conditions().value(0).value;
      const FilterValue whole = stored<SmartCollection>(wholeRule->objectID())->conditions().value(0).value;
      ASSERT_TRUE(number.asNumber() && whole.asInteger());
      EXPECT_EQ(*number.asNumber(), 7.25);
      EXPECT_EQ(*whole.asInteger(), 7);
    }
  }
}

// Once the editing ends, and when a copy is shown, a price field shows its price in the money form
// of its locale and currency, as the copy's row does, never rounded; what it shows reads as what
// is stored.
TEST_F(FormFieldsTest, APriceFieldShowsItsPriceInTheLocalesMoneyForm) {
  const struct {
    const char* locale;
    const char* currency;
    std::optional<QString> stored;  // before the edit
    QString typed;                  // nothing: only shown
    QString shown;
  } cases[] = {
      {"en_US", "USD", std::nullopt, "12,50", "12.50"},
      {"de_DE", "EUR", std::nullopt, "12.5", "12,50"},
      {"en_US", "USD", std::nullopt, "1234.5", "1,234.50"},
      {"de_DE", "EUR", std::nullopt, "1234,56", "1.234,56"},
      {"en_US", "JPY", std::nullopt, "500", "500"},
      {"en_US", "USD", "99.5", "", "99.50"},
      {"de_DE", "EUR", "1.234", "", "1,234"},
      {"de_DE", "EUR", "12.5", "", "12,50"},
  };
  for (const auto& c : cases) {
    const test::ScopedDefaultLocale locale{QLocale(QString::fromLatin1(c.locale))};
    SCOPED_TRACE(std::string(c.locale) + ' ' + c.currency + " \"" + c.typed.toStdString() + '"');
    const std::optional<Decimal> before = c.stored ? Decimal::fromString(*c.stored) : std::nullopt;
    const auto [copy, figure] = dated(QDate(2020, 1, 2), before, QString::fromLatin1(c.currency));
    QMap<QString, QString> shown;
    {
      InventoryEditor copyEditor(store_.view, defaults_);
      copyEditor.setBrickSet(copy->objectID());
      MinifigInstanceEditor figureEditor(store_.view, defaults_);
      figureEditor.setItem(figure->objectID());
      const QList<std::pair<QString, QLineEdit*>> fields{
          {"copy paid", copyEditor.pricePaidField()},
          {"copy sale", copyEditor.salePriceField()},
          {"figure paid", figureEditor.pricePaidField()},
          {"figure sale", figureEditor.salePriceField()},
      };
      for (const auto& [name, field] : fields) {
        if (!c.typed.isEmpty()) {
          field->selectAll();
          QTest::keyClicks(field, c.typed);
          QTest::keyClick(field, Qt::Key_Return);
        }
        EXPECT_EQ(field->text(), c.shown) << name.toStdString();
        shown[name] = field->text();
      }
    }
    const QMap<QString, std::optional<Decimal>> storedPrices{
        {"copy paid", stored<BrickSet>(copy->objectID())->pricePaid()},
        {"copy sale", stored<BrickSet>(copy->objectID())->disposalPrice()},
        {"figure paid", stored<MinifigCollectionItem>(figure->objectID())->pricePaid()},
        {"figure sale", stored<MinifigCollectionItem>(figure->objectID())->disposalPrice()},
    };
    for (auto it = storedPrices.begin(); it != storedPrices.end(); ++it)
      EXPECT_EQ(it.value(), TypedNumber::read(shown[it.key()], QLocale())) << it.key().toStdString();
  }
}

// A price the copy row would show otherwise is refused whole by every price field, saying why: more
// decimals than its currency has (the row would round them), or an amount of a billion or more
// (the row's room); the field shows the price from before, and what was stored stays.
TEST_F(FormFieldsTest, EveryPriceFieldRefusesAPriceTheRowWouldShowOtherwise) {
  const struct {
    const char* locale;
    const char* currency;
    QString typed;
    QString said;  // in the field's note
  } cases[] = {
      {"en_US", "USD", "0.005", "2 decimals"},          {"en_US", "USD", "12.345", "2 decimals"},
      {"de_DE", "EUR", "0,005", "2 decimals"},          {"en_US", "JPY", "500.5", "no decimals"},
      {"en_US", "USD", "1000000000", "999,999,999.99"}, {"de_DE", "EUR", "99.999.999.999", "999.999.999,99"},
      {"en_US", "JPY", "1,000,000,000", "999,999,999"},
  };
  const Decimal price = *Decimal::fromString(u"7.25");
  for (const auto& c : cases) {
    const test::ScopedDefaultLocale locale{QLocale(QString::fromLatin1(c.locale))};
    SCOPED_TRACE(std::string(c.locale) + ' ' + c.currency + " \"" + c.typed.toStdString() + '"');
    const auto [copy, figure] = dated(QDate(2020, 1, 2), price, QString::fromLatin1(c.currency));
    {
      InventoryEditor copyEditor(store_.view, defaults_);
      copyEditor.setBrickSet(copy->objectID());
      MinifigInstanceEditor figureEditor(store_.view, defaults_);
      figureEditor.setItem(figure->objectID());
      for (PriceField* field : {copyEditor.pricePaidField(), copyEditor.salePriceField(), figureEditor.pricePaidField(),
                                figureEditor.salePriceField()}) {
        const QString before = field->text();
        field->selectAll();
        QTest::keyClicks(field, c.typed);
        EXPECT_TRUE(FieldNote::shown(field).contains(c.said)) << FieldNote::shown(field).toStdString();
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_EQ(field->text(), before) << "refused whole";
        EXPECT_TRUE(FieldNote::shown(field).contains(c.typed)) << FieldNote::shown(field).toStdString();
        EXPECT_TRUE(FieldNote::shown(field).contains(c.said)) << FieldNote::shown(field).toStdString();
      }
    }
    for (const std::optional<Decimal>& kept :
         {stored<BrickSet>(copy->objectID())->pricePaid(), stored<BrickSet>(copy->objectID())->disposalPrice(),
          stored<MinifigCollectionItem>(figure->objectID())->pricePaid(),
          stored<MinifigCollectionItem>(figure->objectID())->disposalPrice()})
      EXPECT_EQ(kept, price);
  }
}

// A currency with fewer decimals than the price beside it is refused, saying so: the row would
// show the price rounded. One that takes the price is taken.
TEST_F(FormFieldsTest, ACurrencyThatCannotShowThePriceIsRefused) {
  const auto [copy, figure] = dated(QDate(2020, 1, 2), *Decimal::fromString(u"7.25"));
  {
    InventoryEditor copyEditor(store_.view, defaults_);
    copyEditor.setBrickSet(copy->objectID());
    MinifigInstanceEditor figureEditor(store_.view, defaults_);
    figureEditor.setItem(figure->objectID());
    const QList<std::pair<PriceField*, QComboBox*>> rows{
        {copyEditor.pricePaidField(), copyEditor.priceCurrencyPicker()},
        {copyEditor.salePriceField(), copyEditor.saleCurrencyPicker()},
        {figureEditor.pricePaidField(), figureEditor.priceCurrencyPicker()},
        {figureEditor.salePriceField(), figureEditor.saleCurrencyPicker()},
    };
    for (const auto& [price, picker] : rows) {
      SCOPED_TRACE(price->accessibleName().toStdString());
      const auto pick = [picker = picker](const QString& code) {
        picker->setCurrentText(code);
        emit picker->textActivated(code);
      };
      pick(QStringLiteral("JPY"));
      EXPECT_EQ(picker->currentText(), QStringLiteral("USD")) << "refused";
      EXPECT_TRUE(FieldNote::shown(price).contains(QStringLiteral("JPY")));
      pick(QStringLiteral("EUR"));
      EXPECT_EQ(picker->currentText(), QStringLiteral("EUR"));
    }
  }
  for (const std::optional<QString>& currency :
       {stored<BrickSet>(copy->objectID())->priceCurrency(), stored<BrickSet>(copy->objectID())->disposalCurrency(),
        stored<MinifigCollectionItem>(figure->objectID())->priceCurrency(),
        stored<MinifigCollectionItem>(figure->objectID())->disposalCurrency()})
    EXPECT_EQ(currency, QStringLiteral("EUR"));
}

// A price field's note takes room of its own under the price: the field below it moves down while
// the note shows, and no note covers it.
TEST_F(FormFieldsTest, APriceFieldsNoteTakesItsOwnRoom) {
  const auto [copy, figure] = dated(QDate(2020, 1, 2), Decimal(7));
  InventoryEditor copyEditor(store_.view, defaults_);
  copyEditor.setBrickSet(copy->objectID());
  MinifigInstanceEditor figureEditor(store_.view, defaults_);
  figureEditor.setItem(figure->objectID());
  const QList<std::tuple<CopyEditorView*, PriceField*, QWidget*>> rows{
      {&copyEditor, copyEditor.pricePaidField(), copyEditor.acquisitionDateField()},
      {&copyEditor, copyEditor.salePriceField(), copyEditor.disposalNotesField()},
      {&figureEditor, figureEditor.pricePaidField(), figureEditor.acquisitionDateField()},
      {&figureEditor, figureEditor.salePriceField(), figureEditor.disposalNotesField()},
  };
  for (const auto& [editor, price, below] : rows) {
    SCOPED_TRACE(price->accessibleName().toStdString());
    editor->resize(520, 1400);
    editor->show();
    QTest::qWait(0);
    QCoreApplication::processEvents();
    const auto gap = [&] { return below->mapTo(editor, QPoint(0, 0)).y() - price->mapTo(editor, QPoint(0, 0)).y(); };
    const int before = gap();
    price->setFocus();
    price->selectAll();
    QTest::keyClicks(price, QStringLiteral("1.234.5x"));
    QTest::keyClick(price, Qt::Key_Return);
    QTest::qWait(0);
    QCoreApplication::processEvents();
    QLabel* note = nullptr;
    for (QLabel* label : editor->findChildren<QLabel*>(QStringLiteral("fieldNote"))) {
      if (label->isVisible() && label->text() == FieldNote::shown(price)) note = label;
    }
    ASSERT_NE(note, nullptr);
    ASSERT_FALSE(note->text().isEmpty());
    const QRect noteBox(note->mapToGlobal(QPoint(0, 0)), note->size());
    const QRect belowBox(below->mapToGlobal(QPoint(0, 0)), below->size());
    const QRect priceBox(price->mapToGlobal(QPoint(0, 0)), price->size());
    EXPECT_FALSE(noteBox.intersects(belowBox)) << "the note covers the field below";
    EXPECT_FALSE(noteBox.intersects(priceBox));
    EXPECT_GE(gap(), before + note->height()) << "the field below made room";
    FieldNote::clear(price);
  }
}

// Tab in a copy's notes leaves them for the next field, as in every other field of the form, and
// types nothing; Ctrl+Tab types a tab.
TEST_F(FormFieldsTest, TabLeavesTheNotesOfEveryCopyEditor) {
  const auto [copy, figure] = dated(QDate(2020, 1, 2));
  InventoryEditor copyEditor(store_.view, defaults_);
  copyEditor.setBrickSet(copy->objectID());
  MinifigInstanceEditor figureEditor(store_.view, defaults_);
  figureEditor.setItem(figure->objectID());
  const struct {
    const char* name;
    QWidget* window;
    QPlainTextEdit* notes;
  } editors[] = {{"copy editor", &copyEditor, copyEditor.notesField()},
                 {"minifigure editor", &figureEditor, figureEditor.notesField()}};
  for (const auto& e : editors) {
    SCOPED_TRACE(e.name);
    e.window->resize(520, 1400);
    e.window->show();
    QApplication::setActiveWindow(e.window);
    e.notes->setFocus();
    ASSERT_TRUE(test::waitFor([&] { return e.notes->hasFocus(); }, 2000));
    QTest::keyClicks(e.notes, QStringLiteral("ab"));
    QTest::keyClick(e.notes, Qt::Key_Tab);
    EXPECT_EQ(e.notes->toPlainText(), QStringLiteral("ab"));
    EXPECT_FALSE(e.notes->hasFocus()) << "Tab goes on to the next field";
    e.notes->setFocus();
    QTest::keyClick(e.notes, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_FALSE(e.notes->hasFocus()) << "Shift+Tab goes back";
    e.notes->setFocus();
    e.notes->moveCursor(QTextCursor::End);
    QTest::keyClick(e.notes, Qt::Key_Tab, Qt::ControlModifier);
    QTest::keyClicks(e.notes, QStringLiteral("c"));
    EXPECT_EQ(e.notes->toPlainText(), QStringLiteral("ab\tc"));
    EXPECT_TRUE(e.notes->hasFocus());
  }
  copyEditor.viewModel()->flush();
  figureEditor.viewModel()->flush();
  EXPECT_EQ(stored<BrickSet>(copy->objectID())->notes(), QStringLiteral("ab\tc"));
  EXPECT_EQ(stored<MinifigCollectionItem>(figure->objectID())->notes(), QStringLiteral("ab\tc"));
}

// Both copy editors offer the two overall conditions, new and used, and nothing else; a condition
// the copy does not store (none, or a text of no condition) shows none chosen and stays as stored
// through the save of another field.
TEST_F(FormFieldsTest, EveryCopyEditorOffersNewAndUsedAndStoresTheConditionItShows) {
  const struct {
    std::optional<QString> stored;
    QString shown;
  } cases[] = {{std::nullopt, ""}, {"mint", ""}, {"used", "used"}, {"new", "new"}, {"", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored ? c.stored->toStdString() : std::string("none"));
    const auto [copy, figure] = dated(QDate(2020, 1, 2));
    copy->setOverallCondition(c.stored);
    figure->setOverallCondition(c.stored);
    store_.save();
    {
      InventoryEditor copyEditor(store_.view, defaults_);
      copyEditor.setBrickSet(copy->objectID());
      MinifigInstanceEditor figureEditor(store_.view, defaults_);
      figureEditor.setItem(figure->objectID());
      for (const auto& [picker, reference] :
           {std::pair<QComboBox*, QLineEdit*>{copyEditor.conditionPicker(0), copyEditor.referenceField()},
            {figureEditor.conditionPicker(), figureEditor.referenceField()}}) {
        ASSERT_EQ(picker->count(), 2);
        EXPECT_EQ(picker->itemData(0).toString(), QStringLiteral("new"));
        EXPECT_EQ(picker->itemData(1).toString(), QStringLiteral("used"));
        EXPECT_EQ(picker->currentData().toString(), c.shown);
        QTest::keyClicks(reference, QStringLiteral("R"));
      }
    }
    EXPECT_EQ(stored<BrickSet>(copy->objectID())->overallCondition(), c.stored);
    EXPECT_EQ(stored<MinifigCollectionItem>(figure->objectID())->overallCondition(), c.stored);
  }
}

// Over a scrolling form the wheel scrolls the form: no combo box, spin box or date field of an
// editor takes it unless it has the focus, so scrolling never changes (and saves) a value.
TEST_F(FormFieldsTest, TheWheelOverAnEditorsControlsScrollsTheFormAndChangesNoValue) {
  const FormWheelGuard guard;
  const auto copy = soldCopy();
  const auto figure = soldFigure();
  const auto record = collection(FilterCondition::make(FilterFieldID::overallCondition, FilterOperator::equals,
                                                       FilterValue::string(QStringLiteral("used"))));
  InventoryEditor copyEditor(store_.view, defaults_);
  copyEditor.setBrickSet(copy->objectID());
  MinifigInstanceEditor figureEditor(store_.view, defaults_);
  figureEditor.setItem(figure->objectID());
  // The rules sheet has a fixed size: it scrolls once it holds more rules than it shows. The rows
  // an added rule brings show once the event loop turns, as they do for a person.
  SmartCollectionEditorView* rules = sheet(*record);
  auto* addCondition = rules->findChild<QPushButton*>(QStringLiteral("addCondition"));
  ASSERT_TRUE(addCondition);
  QScrollArea* rulesArea = nullptr;
  for (QWidget* parent = addCondition->parentWidget(); parent && !rulesArea; parent = parent->parentWidget())
    rulesArea = qobject_cast<QScrollArea*>(parent);
  ASSERT_TRUE(rulesArea);
  for (int added = 0; added < 12 && rulesArea->widget()->sizeHint().height() <= rulesArea->viewport()->height();
       ++added) {
    addCondition->click();
    QTest::qWait(0);
  }
  ASSERT_TRUE(test::waitFor([&] { return rulesArea->verticalScrollBar()->maximum() > 0; }, 2000));
  struct Form {
    const char* name;
    QWidget* window;
  };
  const Form forms[] = {{"copy editor", &copyEditor}, {"minifigure editor", &figureEditor}, {"rules", rules}};
  const auto valueOf = [](QWidget* control) {
    if (auto* combo = qobject_cast<QComboBox*>(control)) return QString::number(combo->currentIndex());
    return static_cast<QAbstractSpinBox*>(control)->text();
  };
  for (const Form& form : forms) {
    SCOPED_TRACE(form.name);
    form.window->resize(360, 220);
    form.window->show();
    QTest::qWait(0);
    // Every shown control of the form's scrolling part.
    QList<std::pair<QWidget*, QScrollBar*>> controls;
    for (QWidget* control : form.window->findChildren<QWidget*>()) {
      const bool stepped = qobject_cast<QComboBox*>(control) || qobject_cast<QAbstractSpinBox*>(control);
      if (!stepped || !control->isVisibleTo(form.window)) continue;
      for (QWidget* parent = control->parentWidget(); parent; parent = parent->parentWidget()) {
        if (auto* area = qobject_cast<QAbstractScrollArea*>(parent)) {
          controls.append({control, area->verticalScrollBar()});
          break;
        }
      }
    }
    EXPECT_GE(controls.size(), 4);
    for (const auto& [control, bar] : std::as_const(controls)) {
      SCOPED_TRACE(control->accessibleName().toStdString());
      bar->setValue(bar->minimum());
      const QString before = valueOf(control);
      const auto turn = [&](int delta) {
        QWheelEvent wheel(QPointF(4, 4), control->mapToGlobal(QPointF(4, 4)), {}, QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(control, &wheel);
      };
      // Two notches down, then one up: a short form may scroll back to its top.
      turn(-120);
      turn(-120);
      EXPECT_GT(bar->value(), bar->minimum()) << "the form scrolls under the wheel";
      turn(120);
      EXPECT_EQ(valueOf(control), before);
      EXPECT_NE(control->focusPolicy(), Qt::WheelFocus) << "the wheel would focus it, and then step it";
    }
  }
  copyEditor.viewModel()->flush();
  figureEditor.viewModel()->flush();
  const auto savedCopy = stored<BrickSet>(copy->objectID());
  EXPECT_EQ(savedCopy->boxCondition(), copy->boxCondition());
  EXPECT_EQ(savedCopy->overallCondition(), copy->overallCondition());
  EXPECT_EQ(savedCopy->acquisitionType(), QStringLiteral("purchased"));
}
