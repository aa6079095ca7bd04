/*
 * Opens the dialogs of a table one at a time and checks where the keyboard goes, both when a sheet
 * appears and when Return or Enter is pressed. The table holds factories rather than dialogs, so
 * each pairing of sheet and key starts from a fresh one, and two helpers work out the expected
 * field and button from the sheet's own widgets. A second test carries the same rule through a
 * page change inside the smart-collection editor. The sheets are built from the fixture's stores
 * and services and destroyed within the test body, before those members.
 */
#include "CatalogFixture.h"
#include "Model/PersistenceController.h"
#include "Model/SmartCollection.h"
#include "ObjectStore/ManagedObjectContext.h"
#include "Services/CSVExportOptions.h"
#include "Settings/CredentialEditorSupport.h"
#include "SmartCollections/FilterDomainRegistry.h"
#include "UserDefaults.h"
#include "ViewModels/SmartCollections/SmartCollectionEditorViewModel.h"
#include "Views/CollectionFiles/ExportOptionsView.h"
#include "Views/Identify/IdentifyMinifigPickerView.h"
#include "Views/Identify/IdentifyPartPickerView.h"
#include "Views/Identify/IdentifyPieceResultSheet.h"
#include "Views/Identify/IdentifyResultSheet.h"
#include "Views/Settings/BrickLinkCredentialEditorSheet.h"
#include "Views/Settings/CatalogSetupView.h"
#include "Views/Settings/CredentialEditorSheet.h"
#include "Views/Settings/OnboardingView.h"
#include "Views/SmartCollections/SmartCollectionEditorView.h"
#include "support/FakeCatalogDatabaseService.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUuid>

#include <functional>
#include <memory>

using namespace pellworth;

namespace {

// The first field of `sheet` that takes typed text, in the order Tab walks: none when it has none.
QWidget* firstField(QDialog* sheet) {
  QWidget* widget = sheet;
  // The focus chain is a ring, so meeting the sheet again means all of it was walked. The limit of
  // 500 steps ends the loop even if that does not happen.
  for (int step = 0; step < 500; ++step) {
    widget = widget->nextInFocusChain();
    if (widget == sheet) return nullptr;
    // isVisibleTo ignores whether the sheet itself is shown but rejects a field on a hidden page.
    // A field that takes focus by click alone is passed over, since Tab would not stop there.
    if (qobject_cast<QLineEdit*>(widget) && widget->isVisibleTo(sheet) && widget->isEnabled() &&
        (widget->focusPolicy() & Qt::TabFocus))
      return widget;
  }
  return nullptr;
}

// Collects all the matches instead of stopping at the first, so that a test can demand exactly
// one. A default button on a hidden page does not count.
QList<QPushButton*> defaultButtons(QDialog* sheet) {
  QList<QPushButton*> found;
  for (QPushButton* button : sheet->findChildren<QPushButton*>())
    if (button->isDefault() && button->isVisibleTo(sheet)) found.append(button);
  return found;
}

// One row of the table: a name for the failure message and a factory whose new dialog belongs to
// the caller.
struct SheetCase {
  const char* name;
  std::function<QDialog*()> make;
  // Whether Return and Enter press a default button; a picker's Return belongs to its search.
  bool hasDefaultButton = true;
};

class SheetKeysTest : public testing::Test {
 protected:
  // The factories capture the fixture and run later, once for each key, so the rows must not
  // outlive it.
  QList<SheetCase> everySheet() {
    return {
        {"smart-collection editor",
         [this] {
           // Each call saves another record under a fresh UUID, so the second key does not run
           // into the record of the first.
           auto record = persistence_.viewContext().insert<SmartCollection>();
           record->setId(QUuid::createUuid());
           record->setName(QStringLiteral("Big Builds"));
           record->setDomain(QStringLiteral("myCollection"));
           persistence_.viewContext().save();
           return new SmartCollectionEditorView(
               new SmartCollectionEditorViewModel(*record, [](auto&&...) { return 0; }), persistence_.viewContext(),
               catalog_);
         }},
        {"new smart collection, its domain chosen",
         [this] {
           auto* model = new SmartCollectionEditorViewModel([](auto&&...) { return 0; });
           auto* sheet = new SmartCollectionEditorView(model, persistence_.viewContext(), catalog_);
           // Chosen after the sheet is built but before it is shown, so the sheet has to follow a
           // change in its model rather than start out with the domain.
           model->selectDomain(*FilterDomainRegistry::domain(QStringLiteral("myCollection")));
           return sheet;
         }},
        {"export options", [this] { return new ExportOptionsView(exportOptions_); }},
        {"credential editor",
         [this] {
           return new CredentialEditorSheet(test::providerInfo(QStringLiteral("brickeconomy")), nullptr,
                                            credentials_.store, *credentials_.registry);
         }},
        {"BrickLink credential editor",
         [this] {
           return new BrickLinkCredentialEditorSheet(test::providerInfo(QStringLiteral("bricklink")), nullptr,
                                                     credentials_.store, *credentials_.registry,
                                                     [] { return std::optional<QString>(); });
         }},
        {"catalog set-up", [this] { return new CatalogSetupView(catalogService_); }},
        {"welcome", [this] { return new OnboardingView(defaults_); }},
        {"identified set",
         [] {
           RebrickableCatalog::CatalogSetResult set;
           set.setNum = QStringLiteral("6000-1");
           set.name = QStringLiteral("Police Station");
           return new IdentifyResultSheet(set);
         }},
        {"identified piece",
         [] {
           IdentifyPieceResult part;
           part.partNum = QStringLiteral("3001");
           part.name = QStringLiteral("Brick 2 x 4");
           return new IdentifyPieceResultSheet(part);
         }},
        {"part picker",
         [this] { return new IdentifyPartPickerView([](auto&&) {}, [this] { return catalog_; }); }, false},
        {"minifigure picker",
         [this] { return new IdentifyMinifigPickerView([](auto&&) {}, [this] { return catalog_; }); }, false},
    };
  }

  // Members are initialised in this order and destroyed in reverse. The catalog is opened from the
  // fixture above it, and the folder comes before the store and the defaults because their files
  // lie in it and it is removed with its contents.
  test::CatalogFixture catalogFile_;
  std::shared_ptr<RebrickableCatalog> catalog_ = catalogFile_.open();
  QTemporaryDir folder_;
  PersistenceController persistence_{folder_.filePath(QStringLiteral("Pellworth.sqlite"))};
  UserDefaults defaults_{folder_.filePath(QStringLiteral("UserDefaults.json"))};
  test::FakeCatalogDatabaseService catalogService_{folder_.path()};
  test::CredentialEnvironment credentials_;
  CSVExportOptions exportOptions_;
};

// The smart-collection editor opened with no focus in its name field (typing went nowhere) and
// Return did not press OK. Every sheet opens with typing in its first field, where it has one,
// and Return and the keypad's Enter press its one default button.
TEST_F(SheetKeysTest, EverySheetOpensInItsFirstFieldAndReturnPressesItsDefaultButton) {
  for (const SheetCase& c : everySheet()) {
    // Return and the keypad's Enter are different key codes, and the second carries the keypad
    // modifier as a real press does. Each gets a new sheet, because a press may close the one it
    // is sent to.
    for (const auto& [key, modifiers] : {std::pair(Qt::Key_Return, Qt::NoModifier), std::pair(Qt::Key_Enter, Qt::KeypadModifier)}) {
      SCOPED_TRACE(std::string(c.name) + (key == Qt::Key_Return ? ", Return" : ", Enter"));
      const std::unique_ptr<QDialog> owned(c.make());
      QPointer<QDialog> sheet = owned.get();
      // The unique_ptr owns the dialog. If closing deleted it as well, a press that closes the
      // sheet would lead to a second delete.
      sheet->setAttribute(Qt::WA_DeleteOnClose, false);
      sheet->show();
      sheet->activateWindow();
      // Keyboard focus belongs to the active window, so there is nothing to check until the sheet
      // has become active.
      ASSERT_TRUE(QTest::qWaitForWindowActive(sheet));
      QWidget* focus = QApplication::focusWidget();
      ASSERT_NE(focus, nullptr);
      EXPECT_TRUE(sheet->isAncestorOf(focus)) << focus->metaObject()->className();
      // A sheet without a text field may hold the focus anywhere inside itself.
      if (QWidget* field = firstField(sheet)) {
        EXPECT_EQ(focus, field) << focus->metaObject()->className();
      }
      const QList<QPushButton*> defaults = defaultButtons(sheet);
      if (!c.hasDefaultButton) continue;
      ASSERT_EQ(defaults.size(), 1);
      QSignalSpy pressed(defaults.first(), &QAbstractButton::clicked);
      // The key goes to the focused widget, not to the button, so the press has to find its own
      // way to the default button. A count of 0 would mean it was lost on the way, 2 that it was
      // handled twice.
      QTest::keyClick(focus, key, modifiers);
      EXPECT_EQ(pressed.count(), 1);
    }
  }
}


// A new smart collection opens on its domain tiles, where the tiles' Cancel held the keyboard; a
// click on a tile brought the editor, whose Return then went to that hidden Cancel and did nothing.
TEST_F(SheetKeysTest, ANewSmartCollectionTakesItsNameAndReturnAfterItsDomainIsClicked) {
  auto* model = new SmartCollectionEditorViewModel([](auto&&...) { return 0; });
  const auto sheet = std::make_unique<SmartCollectionEditorView>(model, persistence_.viewContext(), catalog_);
  sheet->setAttribute(Qt::WA_DeleteOnClose, false);
  sheet->show();
  sheet->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(sheet.get()));
  QToolButton* tile = nullptr;
  // Any visible tile will do, as the rest of the test does not depend on which domain is picked.
  for (QToolButton* each : sheet->findChildren<QToolButton*>(QStringLiteral("domainTile")))
    if (!tile && each->isVisible()) tile = each;
  ASSERT_NE(tile, nullptr);
  QTest::mouseClick(tile, Qt::LeftButton);
  ASSERT_TRUE(model->selectedDomain() != nullptr);

  QWidget* focus = QApplication::focusWidget();
  // The expected field is looked up only after the click has brought the editor, and the focus
  // must be there already, without a further click.
  ASSERT_EQ(focus, firstField(sheet.get()));
  QTest::keyClicks(focus, QStringLiteral("Abc"));
  // An exact match shows that the keys arrived and also that the name field started out empty.
  EXPECT_EQ(qobject_cast<QLineEdit*>(focus)->text(), QStringLiteral("Abc"));
  const QList<QPushButton*> defaults = defaultButtons(sheet.get());
  ASSERT_EQ(defaults.size(), 1);
  QSignalSpy pressed(defaults.first(), &QAbstractButton::clicked);
  QTest::keyClick(focus, Qt::Key_Return);
  EXPECT_EQ(pressed.count(), 1);
}

}  // namespace
