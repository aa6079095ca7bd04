// Window commands' keys from text fields, from real X keys (XKeys.h): under X11 a text field
// claims Ctrl+E (the end of its line) before Qt looks for a shortcut.

#include "DateField.h"
#include "TypedNumberSpinBox.h"
#include "ViewModels/Shell/CommandRouter.h"
#include "Views/Shell/AppCommands.h"
#include "XKeys.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

using namespace pellworth;

// A window command's keys reach the command from every kind of text field; the field keeps the
// keys it edits its text with.
TEST(CommandKeys, AWindowCommandWorksFromEveryTextField) {
  ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "run through scripts/under-x11.sh";
  CommandRouter router;
  AppCommands commands(router, nullptr);
  QDialog window;
  int exported = 0;
  router.publish(&window, FocusedValueKey::kExportInventory, [&] { ++exported; });
  router.setFocusedScene(&window);
  ASSERT_TRUE(commands.exportData->isEnabled());
  window.addAction(commands.exportData);
  auto* layout = new QVBoxLayout(&window);
  auto* line = new QLineEdit(QStringLiteral("Harbor"));
  const QList<QWidget*> fields{line, new DateField(QDate(2020, 1, 2)), new TypedIntegerSpinBox,
                               new QPlainTextEdit(QStringLiteral("Notes"))};
  for (QWidget* field : fields) layout->addWidget(field);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window, test::kXWaitMs));
  for (QWidget* field : fields) {
    SCOPED_TRACE(field->metaObject()->className());
    field->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([field] { return field->hasFocus(); }, test::kXWaitMs));
    const int before = exported;
    test::pressKey(QStringLiteral("ctrl+e"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return exported == before + 1; }, test::kXWaitMs));
  }
  line->setFocus();
  line->setCursorPosition(0);
  test::pressKey(QStringLiteral("ctrl+a"));
  EXPECT_TRUE(QTest::qWaitFor([&] { return line->selectedText() == QStringLiteral("Harbor"); }, test::kXWaitMs))
      << "the field keeps its editing keys";
}
