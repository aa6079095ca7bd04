// Escape and dates in the smart-collection sheet from real X keys (XKeys.h). scripts/under-x11.sh
// runs this program on a display of its own.

#include "CatalogFixture.h"
#include "DisplayFormatters.h"
#include "Model/PersistenceController.h"
#include "Model/SmartCollection.h"
#include "ObjectStore/ManagedObjectContext.h"
#include "ScopedDefaultLocale.h"
#include "ViewModels/SmartCollections/SmartCollectionEditorViewModel.h"
#include "Views/SmartCollections/ConditionRowView.h"
#include "Views/SmartCollections/RuleValueEditor.h"
#include "Views/SmartCollections/SmartCollectionEditorView.h"
#include "XKeys.h"

#include "AutocompleteTextField.h"

#include <gtest/gtest.h>
#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <functional>
#include <memory>

using namespace pellworth;

namespace {

constexpr int kWaitMs = test::kXWaitMs;
// A button pressed by its shortcut shows itself down this long before it acts.
constexpr int kButtonFlashMs = 250;

using test::click;
using test::pressKey;
using test::xdotool;

class SheetEscapeTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "run through scripts/under-x11.sh";
  }

  // The sheet of a stored collection with a theme rule and a date rule, shown with the keyboard,
  // its name edited and not saved.
  SmartCollectionEditorView* openSheet() {
    record_ = persistence_.viewContext().insert<SmartCollection>();
    record_->setId(QUuid::createUuid());
    record_->setName(QStringLiteral("Harbor"));
    record_->setDomain(QStringLiteral("myCollection"));
    record_->setConditions(
        {FilterCondition::theme(FilterOperator::equals, QStringLiteral("Town")),
         *FilterCondition::dateAdded(FilterOperator::greaterThan, QDateTime(QDate(2020, 1, 2), QTime(0, 0)))});
    persistence_.viewContext().save();
    sheet_ = new SmartCollectionEditorView(new SmartCollectionEditorViewModel(*record_, [](auto&&...) { return 0; }),
                                           persistence_.viewContext(), catalog_);
    sheet_->setAttribute(Qt::WA_DeleteOnClose, false);
    sheet_->show();
    sheet_->activateWindow();
    if (!QTest::qWaitForWindowActive(sheet_, kWaitMs)) ADD_FAILURE() << "the sheet never had the keyboard";
    sheet_->nameField()->selectAll();
    QTest::keyClicks(sheet_->nameField(), QStringLiteral("Harbor edited"));
    return sheet_;
  }

  QComboBox* comboWithFirstValue(const QString& value) const {
    for (QComboBox* combo : sheet_->findChildren<QComboBox*>())
      if (combo->itemData(0).toString() == value) return combo;
    return nullptr;
  }

  // Whether the sheet is still open with what was typed.
  void expectOpenAndUnsaved() const {
    EXPECT_TRUE(sheet_->isVisible());
    EXPECT_EQ(sheet_->nameField()->text(), QStringLiteral("Harbor edited"));
  }

  ~SheetEscapeTest() override { delete sheet_.data(); }

  test::CatalogFixture catalogFile_;
  std::shared_ptr<RebrickableCatalog> catalog_ = catalogFile_.open();
  QTemporaryDir folder_;
  PersistenceController persistence_{folder_.filePath(QStringLiteral("Pellworth.sqlite"))};
  std::shared_ptr<SmartCollection> record_;
  QPointer<SmartCollectionEditorView> sheet_;
};

}  // namespace

// Escape pressed to close an open list of the smart-collection sheet closed the whole sheet and
// threw its edits away: the Cancel button's Escape was matched before the list saw the key.
// Escape closes what is open, and the sheet only when nothing is.
TEST_F(SheetEscapeTest, EscapeClosesTheOpenListAndTheSheetOnlyWhenNothingIsOpen) {
  const test::ScopedDefaultLocale locale{QLocale(QStringLiteral("en_US"))};
  const auto listOf = [](QComboBox* combo) -> std::function<bool()> {
    return [combo] { return combo && combo->view()->isVisible(); };
  };
  // Each list: what is clicked to open it (and where), and whether it is open.
  using Opening = std::tuple<QWidget*, std::optional<QPoint>, std::function<bool()>>;
  const struct {
    const char* name;
    std::function<Opening()> open;
  } lists[] = {
      {"Field",
       [&] {
         QComboBox* picker = sheet_->rows()[0]->fieldPicker();
         return Opening{picker, std::nullopt, listOf(picker)};
       }},
      {"Operator",
       [&] {
         QComboBox* picker = sheet_->rows()[0]->operatorPicker();
         return Opening{picker, std::nullopt, listOf(picker)};
       }},
      {"Display as",
       [&] {
         QComboBox* picker = comboWithFirstValue(QStringLiteral("list"));
         return Opening{picker, std::nullopt, listOf(picker)};
       }},
      {"Sort by",
       [&] {
         QComboBox* picker = comboWithFirstValue(QStringLiteral("name"));
         return Opening{picker, std::nullopt, listOf(picker)};
       }},
      {"Theme suggestions",
       [this] {
         auto* themes = sheet_->rows()[0]->valueEditor()->findChild<AutocompleteTextField*>();
         return Opening{themes ? themes->lineEdit() : nullptr, std::nullopt,
                        [themes] { return themes && themes->isShowingSuggestions(); }};
       }},
      {"Calendar",
       [this] {
         auto* date = sheet_->rows()[1]->valueEditor()->findChild<QDateEdit*>();
         const QPoint arrow = date ? QPoint(date->width() - 6, date->height() / 2) : QPoint();
         return Opening{date, arrow, [date] { return date && date->calendarWidget()->isVisible(); }};
       }},
      {"nothing: the sheet closes",
       [this] {
         return Opening{sheet_->nameField(), std::nullopt, [] { return true; }};
       }},
  };
  for (const auto& list : lists) {
    SCOPED_TRACE(list.name);
    openSheet();
    ASSERT_EQ(sheet_->rows().size(), 2);
    const auto [target, at, isOpen] = list.open();
    ASSERT_TRUE(target);
    click(target, at);
    ASSERT_TRUE(QTest::qWaitFor(isOpen, kWaitMs)) << "the list did not open";
    pressKey(QStringLiteral("Escape"));
    if (target == sheet_->nameField()) {
      EXPECT_TRUE(QTest::qWaitFor([&] { return !sheet_->isVisible(); }, kWaitMs));
      EXPECT_EQ(sheet_->result(), QDialog::Rejected);
      EXPECT_EQ(record_->name(), QStringLiteral("Harbor"));
      continue;
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return !isOpen(); }, kWaitMs)) << "the list stayed open";
    QTest::qWait(kButtonFlashMs);
    expectOpenAndUnsaved();
    delete sheet_.data();
  }
}

// Keys typed over the sheet's date field from the keyboard: Shift before each capital (which sent
// the field round until its stack ran out), then Escape, which puts the date back and leaves the
// sheet open, or Shift+Tab, which takes the date and leaves the field.
TEST_F(SheetEscapeTest, ADateTypedWithCapitalsFromTheKeyboardIsPutBackByEscapeOrTakenByShiftTab) {
  const test::ScopedDefaultLocale locale{QLocale::c()};
  openSheet();
  auto* date = sheet_->rows().value(1) ? sheet_->rows()[1]->valueEditor()->findChild<QDateEdit*>() : nullptr;
  ASSERT_TRUE(date);
  const QString before = date->text();
  const struct {
    const char* name;
    const char* keys;
    QDate date;
    bool leftField;
  } endings[] = {
      {"Escape", "Escape", QDate(2020, 1, 2), false},
      {"Shift+Tab", "shift+Tab", QDate(1987, 4, 3), true},
  };
  for (const auto& ending : endings) {
    SCOPED_TRACE(ending.name);
    click(date->findChild<QLineEdit*>(), QPoint(4, date->height() / 2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return date->hasFocus(); }, kWaitMs));
    date->selectAll();
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("5"), QStringLiteral("3 Apr 1987")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return date->text() == QStringLiteral("3 Apr 1987"); }, kWaitMs))
        << date->text().toStdString();
    pressKey(QString::fromLatin1(ending.keys));
    const QString shown = QLocale::c().toString(ending.date, fieldDateFormat(QLocale::c()));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return date->text() == shown && date->date() == ending.date && date->hasFocus() != ending.leftField; },
        kWaitMs))
        << date->text().toStdString();
    QTest::qWait(kButtonFlashMs);
    expectOpenAndUnsaved();
  }
  EXPECT_NE(before, date->text());
}
