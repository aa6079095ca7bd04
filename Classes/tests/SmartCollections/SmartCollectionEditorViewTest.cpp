/*
 * Works the smart collection editor's widgets by clicks, keys and signals, and checks the
 * resulting rule, the stored record and what the sheet shows. The first fixture supplies a catalog
 * file for tests of single rule rows; the one derived from it adds a store, collects notifications
 * and keeps track of open sheets. A row turns edits into a FilterCondition, the sheet's view model
 * counts matches after a pause, and OK saves through the view context. Much of this finishes on
 * the event loop, so tests let it run before they look, and they hold sheets by QPointer because a
 * closed sheet deletes itself.
 */
#include "AutocompleteTextField.h"
#include "CatalogFixture.h"
#include "ColorSwatch.h"
#include "FieldNote.h"
#include "FilterChip.h"
#include "KeyGuard.h"
#include "Localization.h"
#include "Model/PersistenceController.h"
#include "Model/SmartCollection.h"
#include "NotificationCenter.h"
#include "NotificationNames.h"
#include "ScopedDefaultLocale.h"
#include "SmartCollections/FilterDomainRegistry.h"
#include "TimeBounds.h"
#include "ViewModels/SmartCollections/ConditionRowRules.h"
#include "ViewModels/SmartCollections/SmartCollectionEditorViewModel.h"
#include "Views/Identify/ColorGroupChipGrid.h"
#include "Views/Identify/IdentifyMinifigPickerView.h"
#include "Views/Identify/IdentifyPartPickerView.h"
#include "Views/SmartCollections/ConditionRowView.h"
#include "Views/SmartCollections/DomainSelectorView.h"
#include "Views/SmartCollections/RuleValueEditor.h"
#include "Views/SmartCollections/SmartCollectionEditorView.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <atomic>
#include <functional>

namespace pellworth {
namespace {

using Op = FilterOperator;

// The id must be a registered one, as the result is dereferenced unchecked.
const FilterDomain& domain(const char* id) { return *FilterDomainRegistry::domain(QString::fromLatin1(id)); }

// Finds the field through the same lookup the row rules use, with a throwaway rule that carries
// the id. The domain must offer the field, since the result is dereferenced unchecked.
FilterField fieldOf(const char* domainID, FilterFieldID id) {
  return *ConditionRowRules::selectedField(FilterCondition::make(id, Op::equals, {}), domain(domainID).fields());
}

// Returns the one descendant of type W and records a failure if there are more or none. The search
// goes through all levels and takes subclasses too, so W must be narrow enough to be unique; with
// none found the result is null.
template <typename W>
W* only(QWidget* parent) {
  const auto found = parent->findChildren<W*>();
  EXPECT_EQ(found.size(), 1);
  return found.value(0);
}

// Picks by id from the suggestions the field has at that moment. It returns after the first match,
// so the failure at the end is reached when no suggestion has that id.
void pickSuggestion(QWidget* editor, const QString& id) {
  auto* field = only<AutocompleteTextField>(editor);
  for (const auto& suggestion : field->suggestions()) {
    if (suggestion.id == id) {
      field->selectSuggestion(suggestion);
      return;
    }
  }
  ADD_FAILURE() << "no suggestion " << id.toStdString();
}

class SmartCollectionEditorViewTest : public ::testing::Test {
 protected:
  // Declared before the catalog, which is opened from it; the fixture's pointer to the catalog is
  // then also released first.
  test::CatalogFixture catalogFile_;
  std::shared_ptr<RebrickableCatalog> catalog_ = catalogFile_.open();
};

TEST_F(SmartCollectionEditorViewTest, EveryValueEditorWritesItsOwnKindOfValue) {
  const QDate today = QDate::currentDate();
  // One way to edit a value: a row is built from domain, field, operator and starting value,
  // `edit` works its control, and the row's rule must then hold `expected`.
  struct Case {
    const char* name;
    const char* domain;
    FilterFieldID field;
    Op op;
    // Some starting values are of another kind than the field's, such as the integer 3 under a
    // text rule or a number of days under a fixed date. The editor must still come up and write
    // its own kind.
    FilterValue start;
    std::function<void(QWidget*)> edit;
    FilterValue expected;
  };
  // A range is kept as entered even when it runs backwards: raising the start of 0 to 1000 to 1500
  // gives 1500 to 1000, with nothing swapped.
  const Case cases[] = {
      {"flag", "myCollection", FilterFieldID::isFavorite, Op::equals, FilterValue::none(),
       [](QWidget* e) { only<QCheckBox>(e)->click(); }, FilterValue::boolean(true)},
      {"text", "allSets", FilterFieldID::name, Op::contains, FilterValue::integer(3),
       [](QWidget* e) { QTest::keyClicks(only<QLineEdit>(e), QStringLiteral("Cas")); },
       FilterValue::string(QStringLiteral("Cas"))},
      {"category", "allParts", FilterFieldID::category, Op::equals, FilterValue::string({}),
       [](QWidget* e) { pickSuggestion(e, QStringLiteral("Bricks")); }, FilterValue::string(QStringLiteral("Bricks"))},
      {"sub-theme path", "allSets", FilterFieldID::theme, Op::equals, FilterValue::string({}),
       [](QWidget* e) { pickSuggestion(e, QStringLiteral("Town > Police")); },
       FilterValue::string(QStringLiteral("Town > Police"))},
      {"colour", "allParts", FilterFieldID::color, Op::contains, FilterValue::string({}),
       [](QWidget* e) { pickSuggestion(e, QStringLiteral("Red")); }, FilterValue::string(QStringLiteral("Red"))},
      {"date", "myCollection", FilterFieldID::dateAdded, Op::greaterThan, FilterValue::daysAgo(7),
       [](QWidget* e) { only<QDateEdit>(e)->setDate(QDate(2020, 5, 6)); },
       *FilterValue::date(QDateTime(QDate(2020, 5, 6), QTime(0, 0)))},
      {"days ago", "myCollection", FilterFieldID::dateAdded, Op::beforeLast, FilterValue::daysAgo(7),
       [](QWidget* e) { only<QSpinBox>(e)->setValue(45); }, FilterValue::daysAgo(45)},
      {"number", "myCollection", FilterFieldID::pricePaid, Op::greaterThan, FilterValue::none(),
       [](QWidget* e) { only<QDoubleSpinBox>(e)->setValue(19.5); }, *FilterValue::number(19.5)},
      {"number range start", "myCollection", FilterFieldID::pricePaid, Op::inRange, *FilterValue::numberRange(0, 100),
       [](QWidget* e) { e->findChildren<QDoubleSpinBox*>().at(0)->setValue(10); }, *FilterValue::numberRange(10, 100)},
      {"integer", "allSets", FilterFieldID::pieceCount, Op::greaterThan, FilterValue::integer(0),
       [](QWidget* e) { only<QSpinBox>(e)->setValue(1500); }, FilterValue::integer(1500)},
      {"integer range start", "allSets", FilterFieldID::pieceCount, Op::inRange, FilterValue::integerRange(0, 1000),
       [](QWidget* e) { e->findChildren<QSpinBox*>().at(0)->setValue(1500); }, FilterValue::integerRange(1500, 1000)},
      {"year", "allSets", FilterFieldID::year, Op::equals, FilterValue::integer(0),
       [](QWidget* e) {
         // Qt sends `activated` when a user picks an entry, not when code sets the index, so the
         // tests emit it themselves with the index they want.
         auto* picker = only<QComboBox>(e);
         picker->activated(picker->findData(2010));
       },
       FilterValue::integer(2010)},
      {"year range end", "allSets", FilterFieldID::year, Op::inRange, FilterValue::integerRange(1995, 2000),
       [](QWidget* e) {
         // The first box is the start year and the second the end, in the order they were added.
         auto* end = e->findChildren<QComboBox*>().at(1);
         end->activated(end->findData(2015));
       },
       FilterValue::integerRange(1995, 2015)},
      {"options", "myCollection", FilterFieldID::overallCondition, Op::equals, FilterValue::string(QStringLiteral("x")),
       [](QWidget* e) {
         auto* picker = only<QComboBox>(e);
         // The rule holds "x", which is not among the options, so nothing is selected instead of
         // the first option standing in for it.
         EXPECT_EQ(picker->currentIndex(), -1);
         picker->activated(picker->findData(QStringLiteral("used")));
       },
       FilterValue::string(QStringLiteral("used"))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FilterCondition rule = FilterCondition::make(c.field, c.op, c.start);
    ConditionRowView row(rule, domain(c.domain).fields(), catalog_, true);
    ASSERT_TRUE(row.valueEditor());
    // Watches from before the edit on, so that a signal sent during it is counted.
    QSignalSpy changed(&row, &ConditionRowView::changed);
    c.edit(row.valueEditor());
    EXPECT_EQ(row.condition().value, c.expected);
    // At least one and not exactly one: typing "Cas" is three key strokes and may report each.
    EXPECT_GE(changed.count(), 1);
    // The id must survive an edit, as it tells which of the collection's rules the row stands for.
    EXPECT_EQ(row.condition().id, rule.id);
  }
  (void)today;
}

// The sheets keep what they read from a catalog; a catalog opened anew (as after an update) is
// read again.
TEST_F(SmartCollectionEditorViewTest, ARowEditorReadsYearsAndThemesOfTheCatalogItIsGiven) {
  const auto fields = domain("allSets").fields();
  // Builds a new row for each call and reads the first entry, which is the latest year.
  const auto firstYear = [&](const std::shared_ptr<RebrickableCatalog>& catalog) {
    ConditionRowView year(FilterCondition::year(Op::equals, 0), fields, catalog, false);
    return only<QComboBox>(year.valueEditor())->itemData(0).toInt();
  };
  // Suggestion ids of themes are full paths, such as "Town > Police", so a sub-theme is looked up
  // with its parents.
  const auto hasTheme = [&](const std::shared_ptr<RebrickableCatalog>& catalog, const QString& path) {
    ConditionRowView theme(FilterCondition::theme(Op::equals, QString()), fields, catalog, false);
    const auto suggestions = only<AutocompleteTextField>(theme.valueEditor())->suggestions();
    return std::any_of(suggestions.cbegin(), suggestions.cend(), [&](const auto& s) { return s.id == path; });
  };
  EXPECT_EQ(firstYear(catalog_), 2020);
  EXPECT_TRUE(hasTheme(catalog_, QStringLiteral("Town > Police")));
  EXPECT_FALSE(hasTheme(catalog_, QStringLiteral("Pirates")));

  // Written to the file behind the catalog already open. Without a parent the theme's path is just
  // its name.
  catalogFile_.execute(QStringLiteral("INSERT INTO themes (id, name, parent_id) VALUES (900, 'Pirates', NULL)"));
  // A theme is offered only if it has sets, so one set is moved to it. The year 2031 lies after
  // the fixture's latest, 2020, and must therefore head the list.
  catalogFile_.execute(
      QStringLiteral("UPDATE sets SET year = 2031, theme_id = 900 WHERE rowid = (SELECT MIN(rowid) FROM sets)"));
  // A second catalog object on the same file. Years and themes kept for the first one must not be
  // handed out for it.
  const std::shared_ptr<RebrickableCatalog> updated = catalogFile_.open();
  EXPECT_EQ(firstYear(updated), 2031);
  EXPECT_TRUE(hasTheme(updated, QStringLiteral("Pirates")));
}

TEST_F(SmartCollectionEditorViewTest, FieldsShowTheirControlsAndFallbacks) {
  const auto fields = domain("allSets").fields();
  ConditionRowView year(FilterCondition::year(Op::equals, 0), fields, catalog_, false);
  auto* years = only<QComboBox>(year.valueEditor());
  // The year 0 is not in the list, so the box shows no selection instead of a year the rule does
  // not hold.
  EXPECT_EQ(years->currentIndex(), -1);
  // Years run from the latest to the earliest that the catalog has.
  EXPECT_EQ(years->itemData(0).toInt(), 2020);
  EXPECT_EQ(years->itemData(years->count() - 1).toInt(), 1990);
  // Without a catalog the list runs from the current year down to 1949.
  EXPECT_EQ(RuleValueEditor::yearChoices(nullptr).last(), 1949);
  EXPECT_EQ(RuleValueEditor::yearChoices(nullptr).first(), QDate::currentDate().year());

  // A single number under "in range" is shown as 0 to 0 and left alone.
  ConditionRowView price(FilterCondition::make(FilterFieldID::pricePaid, Op::inRange, *FilterValue::number(5)),
                         domain("myCollection").fields(), catalog_, false);
  price.valueEditor()->findChildren<QDoubleSpinBox*>().at(0)->setValue(3);
  EXPECT_EQ(price.condition().value, *FilterValue::number(5));

  // Counts are shown without grouping; the row has no remove button when not removable.
  ConditionRowView pieces(FilterCondition::pieceCount(Op::greaterThan, 1500), fields, catalog_, false);
  // A grouping mark would make this "1,500" in some locales.
  EXPECT_EQ(only<QSpinBox>(pieces.valueEditor())->text(), QStringLiteral("1500"));
  EXPECT_TRUE(pieces.findChildren<QToolButton*>().isEmpty());

  // Typing into a category field without picking leaves the rule as it was.
  ConditionRowView category(FilterCondition::make(FilterFieldID::category, Op::equals, FilterValue::string({})),
                            domain("allParts").fields(), catalog_, false);
  QTest::keyClicks(only<AutocompleteTextField>(category.valueEditor())->lineEdit(), QStringLiteral("Bri"));
  EXPECT_EQ(category.condition().value, FilterValue::string({}));

  ConditionRowView flag(FilterCondition::isFavorite(false), domain("myCollection").fields(), catalog_, false);
  // The favourite rule has no operator to choose, so the row leaves the picker out.
  EXPECT_EQ(flag.operatorPicker(), nullptr);
}

TEST_F(SmartCollectionEditorViewTest, ChangingOperatorOrFieldResetsWhatNoLongerFits) {
  // Taken once and handed to the rules, so the expected year range cannot differ from theirs if
  // the year turns during the test.
  const QDate today = QDate::currentDate();
  const FilterField year = fieldOf("allSets", FilterFieldID::year);
  const FilterField pieces = fieldOf("allSets", FilterFieldID::pieceCount);
  const FilterField price = fieldOf("myCollection", FilterFieldID::pricePaid);
  const FilterField added = fieldOf("myCollection", FilterFieldID::dateAdded);
  // Each case changes a rule's operator to `op` while it still holds `before`. A value whose kind
  // fits stays, so the range 3 to 4 is kept under "in range"; one that does not fit gives way to a
  // default, so 3 to 4 becomes 0 under "greater than". The year range covers the last five years,
  // for example 2021 to 2026.
  const struct {
    const char* name;
    FilterField field;
    FilterValue before;
    Op op;
    FilterValue after;
  } cases[] = {
      {"year range", year, FilterValue::integer(2000), Op::inRange,
       FilterValue::integerRange(today.year() - 5, today.year())},
      {"count range", pieces, FilterValue::integer(10), Op::inRange, FilterValue::integerRange(0, 1000)},
      {"range kept", pieces, FilterValue::integerRange(3, 4), Op::inRange, FilterValue::integerRange(3, 4)},
      {"number range", price, *FilterValue::number(3), Op::inRange, *FilterValue::numberRange(0, 100)},
      {"range dropped", pieces, FilterValue::integerRange(3, 4), Op::greaterThan, FilterValue::integer(0)},
      {"days", added, *FilterValue::date(QDateTime::currentDateTime()), Op::withinLast, FilterValue::daysAgo(30)},
      {"days kept", added, FilterValue::daysAgo(7), Op::greaterThan, FilterValue::daysAgo(7)},
      {"empty", price, *FilterValue::number(3), Op::isNil, FilterValue::none()},
      {"none kept", price, FilterValue::none(), Op::equals, FilterValue::none()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The rule already carries the new operator, as operatorChanged is called after the change and
    // adjusts the value to it.
    FilterCondition rule = FilterCondition::make(c.field.id, c.op, c.before);
    ConditionRowRules::operatorChanged(rule, c.field, today);
    EXPECT_EQ(rule.value, c.after);
  }

  // Through the row: picking "is empty" hides the value control; picking another field starts
  // it afresh.
  ConditionRowView row(FilterCondition::make(FilterFieldID::pricePaid, Op::greaterThan, *FilterValue::number(3)),
                       domain("myCollection").fields(), catalog_, true);
  QSignalSpy changed(&row, &ConditionRowView::changed);
  // Entries are found by their data, the operator's number, so the test depends neither on the
  // order nor on the language of the list.
  row.operatorPicker()->activated(row.operatorPicker()->findData(int(Op::isNil)));
  EXPECT_TRUE(row.condition().value.isNone());
  EXPECT_EQ(row.valueEditor(), nullptr);
  row.fieldPicker()->activated(row.fieldPicker()->findData(int(FilterFieldID::pieceCount)));
  EXPECT_EQ(row.condition().fieldID, FilterFieldID::pieceCount);
  // The new field brings its own starting operator and value; "is empty" and the missing value of
  // the old field are not carried over.
  EXPECT_EQ(row.condition().op, Op::greaterThan);
  EXPECT_EQ(row.condition().value, FilterValue::integer(0));
  // One signal for each pick, even though the second replaced field, operator and value together.
  EXPECT_EQ(changed.count(), 2);
  ASSERT_TRUE(row.valueEditor());
}

TEST_F(SmartCollectionEditorViewTest, PartPicksShowAsASummaryUnlessTheirFieldIsUnknown) {
  FilterValue::InventoryFilter pick;
  pick.identifier = QStringLiteral("3001");
  pick.displayName = QStringLiteral("Brick 2 x 4");
  // The unknown name must get no swatch and must not spoil the others. Those show as blue, purple,
  // red, not in the order listed here.
  pick.colorGroupRawValues = {QStringLiteral("red"), QStringLiteral("blue"), QStringLiteral("nonsense"),
                              QStringLiteral("purple")};
  const FilterCondition rule =
      FilterCondition::make(FilterFieldID::containsPart, Op::equals, FilterValue::inventoryFilter(pick));
  ConditionRowView summary(rule, domain("myCollection").fields(), catalog_, true);
  // The summary cannot be edited, so it has no field picker, and its one tool button is the one
  // that removes the rule.
  EXPECT_EQ(summary.fieldPicker(), nullptr);
  QStringList swatches;
  // The tooltip holds the colour's localized name, which tells the swatches apart.
  for (auto* swatch : summary.findChildren<ColorSwatch*>()) swatches.append(swatch->toolTip());
  EXPECT_EQ(swatches, (QStringList{localized(QStringLiteral("identify.color.blue")),
                                   localized(QStringLiteral("identify.color.purple")),
                                   localized(QStringLiteral("identify.color.red"))}));
  QSignalSpy removed(&summary, &ConditionRowView::removeRequested);
  only<QToolButton>(&summary)->click();
  EXPECT_EQ(removed.count(), 1);

  // Without the field among the domain's fields, the editing form with an empty field picker.
  ConditionRowView unknown(rule, {}, catalog_, true);
  ASSERT_TRUE(unknown.fieldPicker());
  EXPECT_EQ(unknown.fieldPicker()->currentIndex(), -1);
  EXPECT_EQ(unknown.valueEditor(), nullptr);

  // A hidden field whose value is no pick: listed last in the picker and selected.
  ConditionRowView hidden(FilterCondition::make(FilterFieldID::containsPart, Op::equals, FilterValue::none()),
                          domain("allSets").fields(), catalog_, false);
  ASSERT_TRUE(hidden.fieldPicker());
  EXPECT_EQ(hidden.fieldPicker()->currentIndex(), hidden.fieldPicker()->count() - 1);
  EXPECT_EQ(hidden.valueEditor(), nullptr);
}

// Adds a store of its own to the catalog fixture, for tests that need the whole sheet. This part
// is destroyed before the base, so the test's sheets are gone before the fixture lets go of the
// catalog file.
class SmartCollectionEditorSheetTest : public SmartCollectionEditorViewTest {
 protected:
  SmartCollectionEditorSheetTest() {
    // The lambda holds `this` while the notification centre lives on, so the connection is kept in
    // order to be cut in the destructor.
    connection_ = QObject::connect(&NotificationCenter::defaultCenter(), &NotificationCenter::posted,
                                   [this](const QString& name, const QVariantMap& info) {
                                     if (name.startsWith(QLatin1String("Pellworth.smartCollection")))
                                       posted_.append({name, info});
                                   });
  }
  // A sheet a test leaves open would outlive the store it edits and, still modal, take the keys
  // of the tests that run after it in this process.
  ~SmartCollectionEditorSheetTest() override {
    // Cut first, so that nothing sent while the sheets are deleted reaches this fixture.
    QObject::disconnect(connection_);
    // Sheets that closed in the meantime have deleted themselves and left null pointers here;
    // deleting null does nothing.
    for (const QPointer<SmartCollectionEditorView>& view : sheets_) delete view.data();
  }

  // Makes a sheet on the fixture's store and catalog, not yet shown, and notes it for the
  // destructor.
  SmartCollectionEditorView* sheet(SmartCollectionEditorViewModel* model) {
    auto* view = new SmartCollectionEditorView(model, persistence_.viewContext(), catalog_);
    // Closing then puts the deletion off to the event loop. This is why tests call qWait(0) before
    // they check whether their QPointer has become null.
    view->setAttribute(Qt::WA_DeleteOnClose);
    sheets_.append(view);
    return view;
  }
  // A stored "myCollection" collection of the one rule `rule`, and its sheet, shown.
  std::pair<std::shared_ptr<SmartCollection>, QPointer<SmartCollectionEditorView>> editing(
      const FilterCondition& rule) {
    // Saved before the sheet opens, so storedValue can tell a rule the sheet left alone from one
    // it wrote.
    auto record = persistence_.viewContext().insert<SmartCollection>();
    record->setId(QUuid::createUuid());
    record->setName(QStringLiteral("Rules"));
    record->setDomain(QStringLiteral("myCollection"));
    record->setConditions({rule});
    persistence_.viewContext().save();
    QPointer<SmartCollectionEditorView> view =
        sheet(new SmartCollectionEditorViewModel(*record, [](auto&&...) { return 1; }));
    view->show();
    // Typed keys and focus checks need an active window, which the window system grants with some
    // delay.
    view->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(view));
    return {record, view};
  }
  // The first rule's value as stored.
  FilterValue storedValue(const SmartCollection& record) {
    // Read through a new context, so changes still unsaved in the view context do not count as
    // stored.
    const auto context = persistence_.newBackgroundContext();
    const auto stored = std::dynamic_pointer_cast<SmartCollection>(context->objectIfExists(record.objectID()));
    // A missing record or an empty rule list gives a default value, which the caller's comparison
    // then reports.
    return stored ? stored->conditions().value(0).value : FilterValue();
  }
  int storedCount() { return persistence_.newBackgroundContext()->count(FetchRequest(SmartCollection::entityName())); }

  // Declared before the store that lives in it, so that the folder is removed last.
  QTemporaryDir folder_;
  PersistenceController persistence_{folder_.filePath(QStringLiteral("Pellworth.sqlite"))};
  QList<std::pair<QString, QVariantMap>> posted_;

 private:
  QMetaObject::Connection connection_;
  QList<QPointer<SmartCollectionEditorView>> sheets_;
};

TEST_F(SmartCollectionEditorSheetTest, ANewCollectionStartsOnTheChooserAndSavesWhatWasPicked) {
  // The counter takes any arguments and finds nothing, so the label can be checked for its warning
  // about an empty result.
  auto* model = new SmartCollectionEditorViewModel([](auto&&...) { return 0; });
  QPointer<SmartCollectionEditorView> view = sheet(model);
  view->show();
  auto* pages = only<QStackedWidget>(view);
  EXPECT_EQ(pages->currentWidget(), view->domainSelector());
  EXPECT_EQ(view->domainSelector()->findChildren<QLabel*>(QStringLiteral("domainGroupTitle")).size(), 2);
  const auto tiles = view->domainSelector()->findChildren<QToolButton*>(QStringLiteral("domainTile"));
  ASSERT_EQ(tiles.size(), 6);
  tiles[1]->click();  // my minifigures
  EXPECT_NE(pages->currentWidget(), view->domainSelector());
  // The minifigure domain starts with one empty name rule.
  EXPECT_EQ(view->rows().size(), 1);
  EXPECT_TRUE(view->domainLabel()->isVisible());
  // Until the pause is over and the count is in, the label says that counting goes on and shows no
  // number.
  EXPECT_EQ(view->countLabel()->text(), localized(QStringLiteral("smartCollection.editor.counting")));
  ASSERT_TRUE(test::waitFor([&] { return model->liveMatchCount().has_value(); }, 2000));
  // No match at all puts a warning sign before the text. The domain chooses the noun, so this is
  // the text for minifigures.
  EXPECT_EQ(view->countLabel()->text(),
            QStringLiteral("\u26a0 ") +
                localizedFormat(QStringLiteral("smartCollection.editor.matchCount.minifigures %lld"), {qint64(0)}));

  view->findChild<QPushButton*>(QStringLiteral("addCondition"))->click();
  EXPECT_EQ(view->rows().size(), 2);
  view->rows()[0]->findChild<QToolButton*>()->click();
  // The button just clicked sits inside the row it removes, so the rows are looked at once the
  // event loop has run.
  QTest::qWait(0);
  EXPECT_EQ(view->rows().size(), 1);

  QTest::keyClicks(view->nameField(), QStringLiteral(" Pilots "));
  view->okButton()->click();
  QTest::qWait(0);
  // The save went through, so the sheet closed and deleted itself.
  EXPECT_TRUE(view.isNull());
  ASSERT_EQ(posted_.size(), 1);
  EXPECT_EQ(posted_[0].first, NotificationNames::kSmartCollectionDidCreate);
  // As typed, with its spaces; trimming is left to the stored name.
  EXPECT_EQ(posted_[0].second.value(NotificationKeys::kName).toString(), QStringLiteral(" Pilots "));
  EXPECT_EQ(storedCount(), 1);
}

TEST_F(SmartCollectionEditorSheetTest, EscapeOnTheChooserClosesTheSheetWithoutACollection) {
  QPointer<SmartCollectionEditorView> view = sheet(new SmartCollectionEditorViewModel({}));
  view->show();
  // Sent to the chooser page and not to the sheet, so the key has to find its way up to the
  // sheet's Cancel.
  QTest::keyClick(view->domainSelector(), Qt::Key_Escape);
  QTest::qWait(0);
  EXPECT_TRUE(view.isNull());
  EXPECT_TRUE(posted_.isEmpty());
  EXPECT_EQ(storedCount(), 0);
}

TEST_F(SmartCollectionEditorSheetTest, AFailedSaveKeepsTheSheetOpenWithTheReason) {
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(persistence_.container().storePath().toUtf8().constData(), &raw), SQLITE_OK);
  // A new collection is an INSERT, so one trigger is enough here. It is added through a raw
  // connection, and the store's own connection meets it as well.
  ASSERT_EQ(sqlite3_exec(raw,
                         "CREATE TRIGGER refuse BEFORE INSERT ON \"SmartCollection\" BEGIN SELECT RAISE(ABORT, "
                         "'refused'); END",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(raw);

  auto* model = new SmartCollectionEditorViewModel([](auto&&...) { return 3; });
  QPointer<SmartCollectionEditorView> view = sheet(model);
  view->show();
  model->selectDomain(domain("allSets"));
  view->okButton()->click();
  QTest::qWait(0);
  // Must hold before the lines below use the sheet; a sheet that closed in spite of the failure
  // ends the test here.
  ASSERT_FALSE(view.isNull());
  EXPECT_TRUE(view->isVisible());
  EXPECT_TRUE(view->errorLabel()->isVisible());
  // The reason in words of ours, not the store's own text ("refused").
  EXPECT_TRUE(view->errorLabel()->text().contains(
      QStringLiteral("the change conflicts with what the collection already holds.")))
      << view->errorLabel()->text().toStdString();
  EXPECT_FALSE(view->errorLabel()->text().contains(QStringLiteral("refused")));
  EXPECT_TRUE(posted_.isEmpty());
  // The record that could not be saved must not linger in the shared context, where the next save
  // would try to write it again.
  EXPECT_FALSE(persistence_.viewContext().hasChanges());
  view->close();
}

// Return over a number field that held a refused text pressed OK with the number the field went
// back to, the field's note still on screen. Return stays in the field, as Tab does: the sheet
// stays open with the note and nothing is stored; the next Return saves what the field shows.
TEST_F(SmartCollectionEditorSheetTest, ReturnOverARefusedNumberKeepsTheSheetOpenWithItsNote) {
  // Which texts are refused depends on the locale. A lone "-" is no number in either; in German
  // "3,5" is a fraction and so no piece count, and "1,234.5" has the comma and the point the wrong
  // way round.
  const struct {
    const char* locale;
    FilterFieldID field;
    FilterValue value;
    QString typed;
  } cases[] = {
      {"en_US", FilterFieldID::pricePaid, *FilterValue::number(250), QStringLiteral("-")},
      {"en_US", FilterFieldID::pieceCount, FilterValue::integer(250), QStringLiteral("-")},
      {"de_DE", FilterFieldID::pieceCount, FilterValue::integer(250), QStringLiteral("3,5")},
      {"de_DE", FilterFieldID::pricePaid, *FilterValue::number(250), QStringLiteral("1,234.5")},
  };
  for (const auto& c : cases) {
    // Set before the sheet is built, so that its fields take up this locale.
    const test::ScopedDefaultLocale locale{QLocale(QString::fromLatin1(c.locale))};
    SCOPED_TRACE(std::string(c.locale) + " \"" + c.typed.toStdString() + '"');
    const auto [record, view] = editing(FilterCondition::make(c.field, FilterOperator::greaterThan, c.value));
    auto* field = view->rows().value(0) ? view->rows()[0]->valueEditor()->findChild<QAbstractSpinBox*>() : nullptr;
    ASSERT_TRUE(field);
    // The number as the field writes it in this locale, which must be back after the refusal.
    const QString shown = field->text();
    // Typing replaces the selection, so the field holds the refused text alone and not the old
    // number with something added.
    field->selectAll();
    QTest::keyClicks(field, c.typed);
    QTest::keyClick(field, Qt::Key_Return);
    QTest::qWait(0);
    // The first Return must have stayed in the field.
    ASSERT_FALSE(view.isNull()) << "the sheet was saved";
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(field->text(), shown) << "the field shows its number again";
    // The note quotes the refused text, as the field itself no longer shows it.
    EXPECT_TRUE(FieldNote::shown(field).contains(c.typed)) << FieldNote::shown(field).toStdString();
    EXPECT_TRUE(posted_.isEmpty());
    // Nothing is refused any more, so this Return goes on to the sheet's OK.
    QTest::keyClick(field, Qt::Key_Return);
    QTest::qWait(0);
    EXPECT_TRUE(view.isNull()) << "Return over the number shown saves";
    EXPECT_EQ(storedValue(*record), c.value);
    // The second Return announced an edit, and the next case expects to start with none.
    posted_.clear();
  }
}

// "Cit" typed in the Theme field and Return stored the rule with an empty theme while the field
// showed "Cit". A rule is stored only with the value shown: typed text that names one theme whole
// (its path or its name, as typed or else in any case) is taken; any other text keeps the sheet
// open and says that a theme must be picked.
TEST_F(SmartCollectionEditorSheetTest, ATypedThemeIsStoredOnlyWhenItNamesOneTheme) {
  // "harbor" is the last part of a longer path in another case, and is taken because one theme
  // alone has that name. "castle" and "Castle" each name a theme exactly as typed, while "CASTLE"
  // fits both equally and so neither.
  const struct {
    QString typed;
    std::optional<QString> stored;  // none: refused
  } cases[] = {
      {QStringLiteral("Polic"), std::nullopt},
      {QStringLiteral("Police"), QStringLiteral("Town > Police")},
      {QStringLiteral("harbor"), QStringLiteral("Town > Police > Harbor")},
      {QStringLiteral("town > police"), QStringLiteral("Town > Police")},
      {QStringLiteral("castle"), QStringLiteral("castle")},
      {QStringLiteral("Castle"), QStringLiteral("Castle")},
      {QStringLiteral("CASTLE"), std::nullopt},  // two themes differ only in case
      {QStringLiteral("Space"), std::nullopt},   // a theme without sets is offered nowhere
      {QString(), std::nullopt},
  };
  // Return in the field and a click on OK are separate ways to save, and both must apply the same
  // test to the typed text.
  const struct {
    const char* name;
    std::function<void(SmartCollectionEditorView*, QLineEdit*)> save;
  } endings[] = {
      {"Return", [](SmartCollectionEditorView*, QLineEdit* field) { QTest::keyClick(field, Qt::Key_Return); }},
      {"OK", [](SmartCollectionEditorView* view, QLineEdit*) { view->okButton()->click(); }},
  };
  for (const auto& c : cases) {
    for (const auto& ending : endings) {
      SCOPED_TRACE("\"" + c.typed.toStdString() + "\", " + ending.name);
      // Starts from a theme the table does not use, so that a refusal shows by "Town" still being
      // stored.
      const auto [record, view] = editing(FilterCondition::theme(FilterOperator::equals, QStringLiteral("Town")));
      auto* field =
          view->rows().value(0) ? view->rows()[0]->valueEditor()->findChild<AutocompleteTextField*>() : nullptr;
      ASSERT_TRUE(field);
      field->lineEdit()->selectAll();
      // Clears the field with a key of its own: for the empty text nothing is typed afterwards,
      // and "Town" would otherwise stay.
      QTest::keyClick(field->lineEdit(), Qt::Key_Backspace);
      QTest::keyClicks(field->lineEdit(), c.typed);
      ending.save(view, field->lineEdit());
      QTest::qWait(0);
      if (c.stored) {
        EXPECT_TRUE(view.isNull()) << "the sheet stayed open";
        EXPECT_EQ(storedValue(*record), FilterValue::string(*c.stored));
        // The sheet is gone after a save, so the checks on its field below must be skipped.
        continue;
      }
      ASSERT_FALSE(view.isNull()) << "the sheet was saved";
      // Unlike a refused number, the typed text stays, so the user can go on from it.
      EXPECT_EQ(field->lineEdit()->text(), c.typed);
      EXPECT_EQ(FieldNote::shown(field), localized(QStringLiteral("smartCollection.picker.pickTheme")));
      // The keyboard is in the field that needs a correction, also when OK was what found the
      // fault.
      EXPECT_TRUE(field->lineEdit()->hasFocus());
      EXPECT_EQ(storedValue(*record), FilterValue::string(QStringLiteral("Town")));
      EXPECT_TRUE(posted_.isEmpty());
      // Leaves without saving, so the next round does not start beside an open modal sheet.
      view->reject();
    }
    // Once for each text is enough: its two endings either both save or are both refused, and the
    // list is checked just after a refusal.
    posted_.clear();
  }
}

// A theme typed whole is the rule's once the field is left (Tab), before OK: the sheet's rule and
// count follow it; a text that names no theme leaves the rule as it was until OK refuses it.
TEST_F(SmartCollectionEditorSheetTest, AThemeTypedWholeIsTheRulesOnceTheFieldIsLeft) {
  // "police" names one theme whole, though in another case; "Pol" is merely its beginning, so the
  // rule keeps "Town".
  const struct {
    QString typed;
    QString rule;
  } cases[] = {
      {QStringLiteral("police"), QStringLiteral("Town > Police")},
      {QStringLiteral("Pol"), QStringLiteral("Town")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    const auto [record, view] = editing(FilterCondition::theme(FilterOperator::equals, QStringLiteral("Town")));
    auto* field = view->rows().value(0) ? view->rows()[0]->valueEditor()->findChild<AutocompleteTextField*>() : nullptr;
    ASSERT_TRUE(field);
    field->lineEdit()->setFocus();
    field->lineEdit()->selectAll();
    QTest::keyClick(field->lineEdit(), Qt::Key_Backspace);
    QTest::keyClicks(field->lineEdit(), c.typed);
    // Takes the keyboard out of the field without saving the sheet.
    QTest::keyClick(field->lineEdit(), Qt::Key_Tab);
    ASSERT_EQ(view->model()->conditions().size(), 1);
    // Read from the model, as nothing has been stored at this point.
    EXPECT_EQ(view->model()->conditions()[0].value, FilterValue::string(c.rule));
    view->reject();
  }
}

// Escape over a refused text closed the sheet and dropped its name and rules without a word. The
// first Escape takes back the refused text and its note; the second is the sheet's Cancel.
TEST_F(SmartCollectionEditorSheetTest, EscapeOverARefusalNoteTakesBackTheTextFirstAndThenCancels) {
  // In this locale the month comes first, and "31/31/2020" has no valid month or day order to fall
  // back on.
  const test::ScopedDefaultLocale locale{QLocale(QStringLiteral("en_US"))};
  // Makes the ending that sends one key to the field being typed in.
  const auto finishedBy = [](Qt::Key key) {
    return [key](SmartCollectionEditorView*, QWidget* field) { QTest::keyClick(field, key); };
  };
  const struct {
    const char* name;
    FilterCondition rule;
    QString typed;
    // How the entry is brought to its refusal. The empty function stands for a text that gets its
    // note while it is still being typed.
    std::function<void(SmartCollectionEditorView*, QWidget*)> refuse;
  } cases[] = {
      {"number refused by Return", FilterCondition::pieceCount(FilterOperator::greaterThan, 250), QStringLiteral("-"),
       finishedBy(Qt::Key_Return)},
      {"number refused by Tab, the keyboard gone on", FilterCondition::pieceCount(FilterOperator::greaterThan, 250),
       QStringLiteral("-"), finishedBy(Qt::Key_Tab)},
      {"number being typed", FilterCondition::pieceCount(FilterOperator::greaterThan, 250), QStringLiteral("x"),
       [](SmartCollectionEditorView*, QWidget*) {}},
      {"date refused by Return",
       *FilterCondition::dateAdded(FilterOperator::greaterThan, QDateTime(QDate(2020, 1, 2), QTime(0, 0))),
       QStringLiteral("31/31/2020"), finishedBy(Qt::Key_Return)},
      {"theme refused by OK", FilterCondition::theme(FilterOperator::equals, QStringLiteral("Town")),
       QStringLiteral("Polic"),
       [](SmartCollectionEditorView* view, QWidget*) { QTest::mouseClick(view->okButton(), Qt::LeftButton); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto [record, view] = editing(c.rule);
    ASSERT_TRUE(view->rows().value(0));
    QWidget* editor = view->rows()[0]->valueEditor();
    auto* names = editor->findChild<AutocompleteTextField*>();
    // Date fields are spin boxes in Qt as well, so this finds both the number and the date
    // controls.
    auto* box = editor->findChild<QAbstractSpinBox*>();
    ASSERT_TRUE(names || box);
    // The note belongs to the whole autocomplete field while the keys go to the line edit inside
    // it. For a spin box the two are the same widget.
    QWidget* field = names ? static_cast<QWidget*>(names) : box;
    QWidget* typing = names ? static_cast<QWidget*>(names->lineEdit()) : box;
    const auto text = [&] { return names ? names->lineEdit()->text() : box->text(); };
    // What the first Escape must bring back.
    const QString before = text();
    // An unrelated change that the first Escape must leave alone; it would be lost if the sheet
    // closed.
    view->nameField()->setText(QStringLiteral("Rules edited"));
    typing->setFocus(Qt::TabFocusReason);
    names ? names->lineEdit()->selectAll() : box->selectAll();
    QTest::keyClicks(typing, c.typed);
    c.refuse(view, typing);
    QTest::qWait(0);
    ASSERT_FALSE(view.isNull());
    ASSERT_FALSE(FieldNote::shown(field).isEmpty()) << "the text is refused with a note";
    // After Tab the keyboard is on another widget than the refused field. Escape goes wherever the
    // focus is, as a real key would, and must still take back the text first.
    QWidget* focused = QApplication::focusWidget();
    ASSERT_TRUE(focused);
    QTest::keyClick(focused, Qt::Key_Escape);
    QTest::qWait(0);
    ASSERT_FALSE(view.isNull()) << "the first Escape closed the sheet";
    EXPECT_TRUE(view->isVisible());
    EXPECT_TRUE(FieldNote::shown(field).isEmpty()) << "the note went";
    EXPECT_EQ(text(), before) << "the refused text is taken back";
    EXPECT_EQ(view->nameField()->text(), QStringLiteral("Rules edited"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTest::qWait(0);
    // The sheet may be hidden and not yet deleted at this point, so either state counts as closed.
    EXPECT_TRUE(view.isNull() || !view->isVisible()) << "the second Escape is the sheet's Cancel";
    // Cancel stores nothing: neither the refused text nor anything made of it.
    EXPECT_EQ(storedValue(*record), c.rule.value);
  }
}

// A rule value of a megabyte made every count of the collection fail with SQLite's "LIKE or GLOB
// pattern too complex". The field refuses a value past the limit whole, in our words, before any
// count runs on it; the rule keeps the value it had.
TEST_F(SmartCollectionEditorSheetTest, ARuleValuePastTheLengthLimitIsRefusedInOurWords) {
  const qsizetype limit = FilterValue::kMaxTextLength;
  // The longest text allowed, the shortest one refused, and one far beyond, 1 << 20 or 1048576
  // characters.
  for (const qsizetype length : {limit, limit + 1, qsizetype(1) << 20}) {
    SCOPED_TRACE(length);
    auto record = persistence_.viewContext().insert<SmartCollection>();
    record->setId(QUuid::createUuid());
    record->setName(QStringLiteral("Rules"));
    record->setDomain(QStringLiteral("myCollection"));
    record->setConditions({FilterCondition::setNumber(FilterOperator::contains, QStringLiteral("60"))});
    persistence_.viewContext().save();
    // Shared and atomic, because the counter runs on another thread and holds on to it for as long
    // as the model keeps the counter.
    auto longestCounted = std::make_shared<std::atomic<qsizetype>>(0);
    QPointer<SmartCollectionEditorView> view = sheet(new SmartCollectionEditorViewModel(
        *record, [longestCounted](const FilterDomain&, const QList<FilterCondition>& rules, const CancellationToken&) {
          // Remembers the longest text handed to a count; values that are no text give a null
          // pointer and are passed over.
          for (const FilterCondition& rule : rules)
            if (const QString* text = rule.value.asString())
              *longestCounted = std::max(longestCounted->load(), text->size());
          return 1;
        }));
    view->show();
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view));
    RuleValueEditor* editor = view->rows().value(0) ? view->rows()[0]->valueEditor() : nullptr;
    auto* field = editor ? editor->findChild<QLineEdit*>() : nullptr;
    ASSERT_TRUE(field);
    const QString pasted(length, u'a');
    // Pasted in one go, as the refusal concerns the text as a whole and it must not be cut to the
    // limit.
    QApplication::clipboard()->setText(pasted);
    field->selectAll();
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    if (length <= limit) {
      EXPECT_EQ(field->text().size(), length);
      EXPECT_TRUE(FieldNote::shown(field).isEmpty());
      // Shows that a text of exactly the limit is really counted, not just accepted by the field.
      EXPECT_TRUE(test::waitFor([&] { return longestCounted->load() == length; }, 5000));
      view->okButton()->click();
      QTest::qWait(0);
      EXPECT_TRUE(view.isNull());
      EXPECT_EQ(storedValue(*record), FilterValue::string(pasted));
      continue;
    }
    // Longer than the pause before a count, so a count on the refused text would have run by now
    // and be seen below.
    QTest::qWait(SmartCollectionEditorViewModel::kCountDelayMs + test::timeBound(200));
    EXPECT_EQ(field->text(), QStringLiteral("60"));
    const QString said = FieldNote::shown(field);
    // The note states the limit with the digit grouping of the current locale, so the number is
    // formatted the same way here.
    EXPECT_TRUE(said.contains(QLocale().toString(qint64(limit)))) << said.toStdString();
    EXPECT_LE(longestCounted->load(), limit) << "a count ran on the refused text";
    view->okButton()->click();
    QTest::qWait(0);
    // The field has gone back to "60", a valid value, so OK is not held up by the earlier refusal.
    EXPECT_TRUE(view.isNull());
    EXPECT_EQ(storedValue(*record), FilterValue::string(QStringLiteral("60")));
  }
}

// A rule stored too long to search (none the field takes) is refused by the sheet's save.
TEST_F(SmartCollectionEditorSheetTest, ASaveRefusesARuleValuePastTheLengthLimit) {
  // One character more than is allowed.
  const QString tooLong(FilterValue::kMaxTextLength + 1, u'a');
  auto record = persistence_.viewContext().insert<SmartCollection>();
  record->setId(QUuid::createUuid());
  record->setName(QStringLiteral("Rules"));
  record->setDomain(QStringLiteral("myCollection"));
  // Written straight into the record, past the field that would have refused it.
  record->setConditions({FilterCondition::setNumber(FilterOperator::contains, tooLong)});
  persistence_.viewContext().save();
  SmartCollectionEditorViewModel model(*record, [](auto&&...) { return 0; });
  // The rule is not touched. The save still checks it, so even a mere rename is refused.
  model.setName(QStringLiteral("Renamed"));
  const auto result = model.save(persistence_.viewContext());
  ASSERT_TRUE(result.failure);
  // The reason names the limit, written in the current locale.
  EXPECT_TRUE(result.failure->contains(QLocale().toString(qint64(FilterValue::kMaxTextLength))));
  EXPECT_FALSE(result.id);
}

TEST_F(SmartCollectionEditorSheetTest, EditingOpensOnTheRulesWithoutTheDomainRow) {
  ManagedObjectContext& context = persistence_.viewContext();
  auto record = context.insert<SmartCollection>();
  record->setId(QUuid::createUuid());
  record->setName(QStringLiteral("Town"));
  record->setDomain(QStringLiteral("myParts"));
  // Not among the icons on offer, so that further down no cell of the grid may be checked.
  record->setIcon(QStringLiteral("not.offered"));
  record->setConditions({FilterCondition::make(FilterFieldID::partNumber, Op::contains, FilterValue::string("30"))});
  context.save();

  auto* model = new SmartCollectionEditorViewModel(*record, [](auto&&...) { return 2; });
  QPointer<SmartCollectionEditorView> view = sheet(model);
  view->show();
  // An existing collection has its domain already, so the chooser is skipped and the domain row
  // stays hidden.
  EXPECT_NE(only<QStackedWidget>(view)->currentWidget(), view->domainSelector());
  EXPECT_FALSE(view->domainLabel()->isVisible());
  EXPECT_EQ(view->nameField()->text(), QStringLiteral("Town"));
  ASSERT_EQ(view->rows().size(), 1);
  ASSERT_TRUE(test::waitFor([&] { return model->liveMatchCount() == 2; }, 2000));
  // The text for parts, and without the warning sign, since there are matches.
  EXPECT_EQ(view->countLabel()->text(),
            localizedFormat(QStringLiteral("smartCollection.editor.matchCount.parts %lld"), {qint64(2)}));
  QMenu* menu = view->iconButton()->menu();
  // The cells are made when the menu opens, so it must be shown before they can be found.
  menu->popup(view->mapToGlobal(QPoint()));
  const QList<QToolButton*> cells = menu->findChildren<QToolButton*>();
  EXPECT_EQ(cells.size(), SmartCollectionEditorView::availableIcons().size());
  for (auto* cell : cells) EXPECT_FALSE(cell->isChecked());
  menu->close();
  // Written out so that a change to the list of icons shows up here; who adds or removes one must
  // change this number too.
  EXPECT_EQ(SmartCollectionEditorView::availableIcons().size(), 101);

  view->okButton()->click();
  QTest::qWait(0);
  ASSERT_EQ(posted_.size(), 1);
  // OK without any change still saves and is announced as an edit.
  EXPECT_EQ(posted_[0].first, NotificationNames::kSmartCollectionDidEdit);
}

// The icon grid is made when its menu first opens: one cell per offered icon, the chosen one checked.
TEST_F(SmartCollectionEditorSheetTest, TheIconMenuOffersEveryIconAndChecksTheChosenOne) {
  auto* model = new SmartCollectionEditorViewModel([](auto&&...) { return 1; });
  QPointer<SmartCollectionEditorView> view = sheet(model);
  view->show();
  model->selectDomain(domain("allSets"));
  QMenu* menu = view->iconButton()->menu();
  // Collects the marked cells as a list, so that two marks or none would show as well as a wrong
  // one.
  const auto checked = [&] {
    QStringList names;
    for (auto* cell : menu->findChildren<QToolButton*>())
      if (cell->isChecked()) names.append(cell->property("iconName").toString());
    return names;
  };
  // Opened twice, because the second opening must not add the cells again or lose the mark.
  for (int opening = 0; opening < 2; ++opening) {
    menu->popup(view->mapToGlobal(QPoint()));
    QStringList names;
    for (auto* cell : menu->findChildren<QToolButton*>()) names.append(cell->property("iconName").toString());
    EXPECT_EQ(names, SmartCollectionEditorView::availableIcons());
    // Choosing the domain gave the model that domain's icon, and this is the one marked.
    EXPECT_EQ(checked(), QStringList{model->icon()});
    menu->close();
  }
  menu->popup(view->mapToGlobal(QPoint()));
  QToolButton* star = nullptr;
  for (auto* cell : menu->findChildren<QToolButton*>())
    if (cell->property("iconName").toString() == QStringLiteral("star")) star = cell;
  ASSERT_NE(star, nullptr);
  star->click();
  EXPECT_EQ(model->icon(), QStringLiteral("star"));
  // Read from the cells after the pick, without opening the menu again.
  EXPECT_EQ(checked(), QStringList{"star"});
  // The chosen icon pressed again stays chosen, and marked so.
  menu->popup(view->mapToGlobal(QPoint()));
  // A checkable button may switch off when it is pressed again, which would leave the grid without
  // a mark.
  star->click();
  EXPECT_EQ(model->icon(), QStringLiteral("star"));
  EXPECT_EQ(checked(), QStringList{"star"});
  view->close();
}

// The icon grid is reached from the keyboard: it opens on the chosen icon, the arrows move among
// the cells, Return picks one, Escape closes only the menu and Tab goes on to the name.
TEST_F(SmartCollectionEditorSheetTest, TheIconMenuIsWorkedFromTheKeyboard) {
  const KeyGuard guard;
  auto* model = new SmartCollectionEditorViewModel([](auto&&...) { return 1; });
  QPointer<SmartCollectionEditorView> view = sheet(model);
  view->show();
  view->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(view));
  model->selectDomain(domain("allSets"));
  const QStringList& icons = SmartCollectionEditorView::availableIcons();
  // The steps below are reckoned from this position. It must be found, as -1 could not be used as
  // an index.
  const qsizetype chosen = icons.indexOf(model->icon());
  ASSERT_GE(chosen, 0);
  QMenu* menu = view->iconButton()->menu();
  // Cells carry their icon's name as a property, so the answer is empty when the keyboard is on
  // another widget or on none.
  const auto focusedIcon = [] {
    QWidget* focus = QApplication::focusWidget();
    return focus ? focus->property("iconName").toString() : QString();
  };

  menu->popup(view->mapToGlobal(QPoint()));
  // The focus may reach the cell some time after the menu opens, so it is waited for before keys
  // are sent.
  ASSERT_TRUE(test::waitFor([&] { return focusedIcon() == model->icon(); }, 2000)) << focusedIcon().toStdString();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
  // Right goes one cell on and Down one row of 8, so together 9 places. From position 0 that is
  // position 9.
  EXPECT_EQ(focusedIcon(), icons.value(chosen + 1 + 8));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  EXPECT_FALSE(menu->isVisible());
  EXPECT_TRUE(view->isVisible());
  // Moving among the cells chooses nothing; the model still has the icon it had.
  EXPECT_EQ(model->icon(), icons[chosen]);

  menu->popup(view->mapToGlobal(QPoint()));
  ASSERT_TRUE(test::waitFor([&] { return focusedIcon() == model->icon(); }, 2000));
  // End goes to the last cell of the whole grid, as the check on icons.last() shows.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  EXPECT_EQ(model->icon(), icons.last());
  EXPECT_FALSE(menu->isVisible());

  // A held Return picks once: its repeats do not press the sheet's OK once the menu closed.
  menu->popup(view->mapToGlobal(QPoint()));
  ASSERT_TRUE(test::waitFor([&] { return focusedIcon() == model->icon(); }, 2000));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home);
  // Pressed and not released, as with a key held down. The menu closes on the press, so the
  // repeats that follow reach the sheet.
  QTest::keyPress(QApplication::focusWidget(), Qt::Key_Return);
  EXPECT_FALSE(menu->isVisible());
  EXPECT_EQ(model->icon(), icons.first());
  for (int repeat = 0; repeat < 3; ++repeat) {
    // The last argument marks the event as a repeat. It goes to the widget that has the focus now
    // that the menu is closed.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), true);
    // Checked before each event, as an earlier repeat may have closed the sheet.
    ASSERT_TRUE(view && view->isVisible()) << "the repeats of the Return that picked an icon";
    QApplication::sendEvent(QApplication::focusWidget(), &press);
  }
  // A repeat as X11 may send it: a release and a press with one timestamp, neither marked.
  for (const QEvent::Type type : {QEvent::KeyRelease, QEvent::KeyPress}) {
    QKeyEvent unmarked(type, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    // One fixed time for both events, which is all that tells this pair from a real release and a
    // new press.
    unmarked.setTimestamp(4242);
    ASSERT_TRUE(view && view->isVisible()) << "the repeats of the Return that picked an icon";
    QApplication::sendEvent(QApplication::focusWidget(), &unmarked);
  }
  // The real release, which ends the hold. After it the sheet must still be open and nothing
  // saved.
  QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Return);
  QTest::qWait(0);
  ASSERT_TRUE(view && view->isVisible()) << "the repeats of the Return that picked an icon";
  EXPECT_TRUE(posted_.empty());

  // Tab leaves the grid: the menu closes and the keyboard goes on to the name.
  menu->popup(view->mapToGlobal(QPoint()));
  ASSERT_TRUE(test::waitFor([&] { return focusedIcon() == model->icon(); }, 2000));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_FALSE(menu->isVisible());
  EXPECT_TRUE(test::waitFor([&] { return QApplication::focusWidget() == view->nameField(); }, 2000));
  // The keyboard was on the last cell when Tab was pressed, and leaving must not pick it.
  EXPECT_EQ(model->icon(), icons.first());
  view->close();
}

TEST_F(SmartCollectionEditorSheetTest, ACountThatFailedSaysSoInsteadOfANumber) {
  // The return type is spelled out because a body that does nothing but throw would be taken to
  // return void, which does not fit a counter that gives a number.
  auto* model = new SmartCollectionEditorViewModel([](auto&&...) -> int { throw std::runtime_error("too deep"); });
  QPointer<SmartCollectionEditorView> view = sheet(model);
  view->show();
  model->selectDomain(domain("allSets"));
  ASSERT_TRUE(test::waitFor([&] { return model->countFailed(); }, 2000));
  EXPECT_EQ(view->countLabel()->text(),
            QStringLiteral("\u26a0 ") + localized(QStringLiteral("smartCollection.editor.countFailed")));
  // The check above goes through the same lookup on both sides, so it cannot tell what the text
  // says. This one pins the English words.
  EXPECT_TRUE(view->countLabel()->text().contains(QStringLiteral("could not be counted")));
}

TEST_F(SmartCollectionEditorSheetTest, PickedPartsAndMinifiguresBecomeContainmentRules) {
  // Neither domain takes part or minifigure picks, so both buttons must be hidden. One is a
  // catalog domain, the other an owned one.
  for (const char* other : {"allParts", "myMinifigures"}) {
    auto* model = new SmartCollectionEditorViewModel([](auto&&...) { return 1; });
    QPointer<SmartCollectionEditorView> view = sheet(model);
    view->show();
    model->selectDomain(domain(other));
    EXPECT_FALSE(view->addPartButton()->isVisible()) << other;
    EXPECT_FALSE(view->addMinifigButton()->isVisible()) << other;
    view->close();
  }

  auto* model = new SmartCollectionEditorViewModel([](auto&&...) { return 1; });
  QPointer<SmartCollectionEditorView> view = sheet(model);
  view->show();
  model->selectDomain(domain("allSets"));
  ASSERT_TRUE(view->addPartButton()->isVisible());
  view->addPartButton()->click();
  // A QPointer, as the picker deletes itself after a pick and this is checked below.
  QPointer<IdentifyPartPickerView> parts = view->findChild<IdentifyPartPickerView*>();
  ASSERT_TRUE(parts);
  EXPECT_TRUE(parts->isVisible());
  QTest::keyClicks(parts->searchField(), QStringLiteral("3001"));
  // The search answers later than the typing, and before that there are no rows to pick.
  ASSERT_TRUE(test::waitFor([&] { return parts->model()->state() == IdentifyPickerViewModel::State::results; }));
  // The colour must be chosen first, since picking a row closes the picker and hands over the
  // colours set by then.
  parts->colorChips()->chip(ColorGroup::red)->click();
  // Row 1 is the part 3001 itself, as the checks on identifier and name below bear out.
  parts->pickRow(1);
  QTest::qWait(0);
  EXPECT_TRUE(parts.isNull());  // the picker closed itself

  view->addMinifigButton()->click();
  auto* figures = view->findChild<IdentifyMinifigPickerView*>();
  ASSERT_NE(figures, nullptr);
  QTest::keyClicks(figures->searchField(), QStringLiteral(" pilot "));
  ASSERT_TRUE(test::waitFor([&] { return !figures->model()->isLoading(); }));
  // Row 0 stands for the typed text and not for one figure: the rule gets "pilot" without its
  // spaces and goes to the name field.
  figures->pickRow(0);
  QTest::qWait(0);

  // The rules come in the order of the picks, the part first, and the sheet shows a row for each.
  ASSERT_EQ(model->conditions().size(), 2);
  EXPECT_EQ(view->rows().size(), 2);
  const FilterCondition& part = model->conditions()[0];
  EXPECT_EQ(part.fieldID, FilterFieldID::containsPart);
  ASSERT_TRUE(part.value.asInventoryFilter());
  EXPECT_EQ(part.value.asInventoryFilter()->identifier, QStringLiteral("3001"));
  EXPECT_EQ(part.value.asInventoryFilter()->displayName, QStringLiteral("Brick 2 x 4"));
  EXPECT_EQ(part.value.asInventoryFilter()->colorGroupRawValues, QStringList{"red"});
  const FilterCondition& figure = model->conditions()[1];
  EXPECT_EQ(figure.fieldID, FilterFieldID::containsMinifigName);
  ASSERT_TRUE(figure.value.asInventoryFilter());
  EXPECT_EQ(figure.value.asInventoryFilter()->identifier, QStringLiteral("pilot"));
  view->close();
}

}  // namespace
}  // namespace pellworth
