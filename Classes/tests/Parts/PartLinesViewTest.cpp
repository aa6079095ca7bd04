#include "Views/Parts/PartLinesView.h"

#include "PlatformAdjustments.h"
#include "TextRecordingDevice.h"
#include "support/KeyboardLine.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <algorithm>

#include <memory>

using namespace pellworth;

namespace {

// A line of part `id` before its colon; the picture's address is a closed loopback port.
PartLine line(const QString& id, const QString& name, const QString& colorName, const QString& category,
              qint32 quantity) {
  PartLine made;
  made.id = id;
  made.partNum = id.section(u':', 0, 0);
  made.partName = name;
  made.colorName = colorName;
  made.colorHex = QStringLiteral("05131D");
  made.category = category;
  made.quantity = quantity;
  made.imgURL = QStringLiteral("http://127.0.0.1:9/%1.png").arg(made.partNum);
  return made;
}

// A list of one line whose texts are longer than a narrow row; the picture's address is a closed
// loopback port, so nothing is fetched.
std::unique_ptr<PartLinesView> listOfOneLine(int width) {
  auto view = std::make_unique<PartLinesView>();
  view->setLines({line(QStringLiteral("3001:4"), QStringLiteral("Brick 2 x 4 with a name far longer than a narrow row"),
                       QStringLiteral("Red"), QStringLiteral("Bricks and a category name as long"), 12)});
  PartLineSection all;
  all.lines = {0};
  view->setSections({all}, true);
  view->resize(width, 120);
  view->show();
  return view;
}

// Shows `view` with `lines` in one section, in an active window, with the keyboard on it.
void showWithTheKeyboard(PartLinesView& view, const QList<PartLine>& lines, int height) {
  view.setLines(lines);
  PartLineSection all;
  for (qsizetype i = 0; i < lines.size(); ++i) all.lines.append(i);
  view.setSections({all}, true);
  view.resize(480, height);
  view.show();
  view.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
  view.setFocus(Qt::TabFocusReason);
}

}  // namespace

// Texts are laid out once and drawn again from there: a view narrowed after painting its rows cuts
// them as a view made at that width does.
TEST(PartLinesRows, ANarrowedListCutsItsTextsAsOneMadeAtThatWidth) {
  auto narrowed = listOfOneLine(700);
  (void)narrowed->viewport()->grab();
  for (const int width : {300, 220}) {
    SCOPED_TRACE(width);
    narrowed->resize(width, 120);
    EXPECT_EQ(narrowed->viewport()->grab().toImage(), listOfOneLine(width)->viewport()->grab().toImage());
  }
}

// A name longer than a grid cell's two lines ends with an ellipsis inside them, never with its
// third line cut off by the cell.
TEST(PartLinesGrid, ALongNameEndsWithAnEllipsisInItsTwoLines) {
  const QString name = QStringLiteral(
      "Torso, Dual Molded Arms with Jacket, Black Straps, Utility Belt, Dark Purple Shirt with Bright Pink Prowler "
      "Logo, Silver Backpack");
  PartLinesView view;
  view.setForm(PartLinesView::Form::grid);
  view.setLines({line(QStringLiteral("973g33c75h75pr0001:0"), name, QStringLiteral("Black"),
                      QStringLiteral("Minifig Upper Body"), 1)});
  PartLineSection all;
  all.lines = {0};
  view.setSections({all}, true);
  view.resize(400, 400);
  view.show();
  test::TextRecordingDevice device(view.viewport()->size(), view.logicalDpiX());
  view.viewport()->render(&device);
  // The name's two lines: the texts from its first line down to two line spacings below it (the
  // number and colour lines follow, perhaps in the same font).
  const QFont nameFont = textStyleFont(TextStyle::caption);
  const auto first = std::find_if(device.texts().cbegin(), device.texts().cend(),
                                  [&](const auto& text) { return text.text.startsWith(QStringLiteral("Torso")); });
  ASSERT_NE(first, device.texts().cend());
  const qreal nameBottom = first->box.top() + 2 * QFontMetricsF(nameFont, &device).lineSpacing() - 1;
  QString shown;
  for (auto text = first; text != device.texts().cend() && text->box.top() < nameBottom; ++text)
    shown += text->text + u' ';
  EXPECT_TRUE(test::readsWholeOrCut(shown, name));
  EXPECT_NE(shown.trimmed(), name);
}

// What a click on a line's minus and plus does, the keyboard does: the view takes the focus on
// its first line in view, the arrow keys, Home and End move it, and "-", "+" and "=" press the
// focused line's buttons (not past nothing owned nor past the quantity).
TEST(PartLinesKeys, TheKeysReachEveryLineAndPressItsMinusAndPlus) {
  QHash<QString, qint32> owned;
  QList<PartLine> lines;
  for (const char* id : {"a", "b", "c", "d", "e"}) {
    lines.append(PartLine{QString::fromLatin1(id), QString::fromLatin1(id), QStringLiteral("Brick"), 4,
                          QStringLiteral("Red"), QStringLiteral("C91A09"), false, QStringLiteral("Bricks"), 2, false,
                          QStringLiteral("http://127.0.0.1:9/p.png"), std::nullopt});
  }
  struct Step {
    Qt::Key key;
    const char* focused;
    const char* counts;  // owned of a to e
  };
  const struct {
    PartLinesView::Form form;
    QList<Step> steps;
  } cases[] = {
      {PartLinesView::Form::list,
       {{Qt::Key_Plus, "a", "10000"},
        {Qt::Key_Equal, "a", "20000"},
        {Qt::Key_Plus, "a", "20000"},  // the quantity is reached
        {Qt::Key_Down, "b", "20000"},
        {Qt::Key_Minus, "b", "20000"},  // nothing owned
        {Qt::Key_Plus, "b", "21000"},
        {Qt::Key_End, "e", "21000"},
        {Qt::Key_Up, "d", "21000"},
        {Qt::Key_Plus, "d", "21010"},
        {Qt::Key_Home, "a", "21010"},
        {Qt::Key_Minus, "a", "11010"}}},
      // Three cells a row: a b c / d e.
      {PartLinesView::Form::grid,
       {{Qt::Key_Right, "b", "00000"},
        {Qt::Key_Down, "e", "00000"},
        {Qt::Key_Plus, "e", "00001"},
        {Qt::Key_Left, "d", "00001"},
        {Qt::Key_Up, "a", "00001"},
        {Qt::Key_Plus, "a", "10001"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.form == PartLinesView::Form::list ? "list" : "grid");
    owned.clear();
    PartLinesView view;
    view.setCounting({[&](const PartLine& line) { return owned.value(line.id); },
                      [&](const PartLine& line) { ++owned[line.id]; },
                      [&](const PartLine& line) { --owned[line.id]; }});
    view.setForm(c.form);
    ASSERT_NO_FATAL_FAILURE(showWithTheKeyboard(view, lines, 700));
    EXPECT_EQ(test::keyboardLine(view), QStringLiteral("a"));
    if (c.form == PartLinesView::Form::grid) {
      ASSERT_EQ(view.gridPosition(QStringLiteral("d")), QPoint(0, 1));  // column, row
    }
    for (const Step& step : c.steps) {
      QTest::keyClick(&view, step.key);
      QString counts;
      for (const PartLine& line : lines) counts += QString::number(owned.value(line.id));
      EXPECT_EQ(test::keyboardLine(view), QString::fromLatin1(step.focused)) << "key " << int(step.key);
      EXPECT_EQ(counts, QString::fromLatin1(step.counts)) << "key " << int(step.key);
    }
  }
}

// Ctrl+minus, Alt+minus, Ctrl+plus and Ctrl+equal counted pieces. The minus and plus keys count
// only with no modifier but Shift (which "+" needs on many layouts) or the keypad's.
TEST(PartLinesKeys, MinusAndPlusCountOnlyWithoutAModifier) {
  const QList<PartLine> lines{
      line(QStringLiteral("3001:4"), QStringLiteral("Brick"), QStringLiteral("Red"), QStringLiteral("Bricks"), 2)};
  const struct {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    qint32 owned;  // after the key, from one
  } cases[] = {
      {Qt::Key_Minus, Qt::ControlModifier, 1}, {Qt::Key_Minus, Qt::AltModifier, 1},
      {Qt::Key_Plus, Qt::ControlModifier, 1},  {Qt::Key_Equal, Qt::ControlModifier, 1},
      {Qt::Key_Plus, Qt::MetaModifier, 1},     {Qt::Key_Minus, Qt::NoModifier, 0},
      {Qt::Key_Plus, Qt::ShiftModifier, 2},    {Qt::Key_Plus, Qt::KeypadModifier, 2},
      {Qt::Key_Minus, Qt::KeypadModifier, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(QKeySequence(c.key | c.modifiers).toString().toStdString());
    QHash<QString, qint32> owned{{lines[0].id, 1}};
    PartLinesView view;
    view.setCounting({[&](const PartLine& line) { return owned.value(line.id); },
                      [&](const PartLine& line) { ++owned[line.id]; },
                      [&](const PartLine& line) { --owned[line.id]; }});
    ASSERT_NO_FATAL_FAILURE(showWithTheKeyboard(view, lines, 240));
    QTest::keyClick(&view, c.key, c.modifiers);
    EXPECT_EQ(owned.value(lines[0].id), c.owned);
  }
}

// Page Down and Page Up take the keyboard a page along the lines, never leaving it on a line out
// of sight: "+" then counted a line the user could not see.
TEST(PartLinesKeys, PageDownAndUpKeepTheLineWithTheKeyboardInSight) {
  QList<PartLine> lines;
  for (int i = 0; i < 40; ++i) {
    lines.append(line(QStringLiteral("30%1:4").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("Brick"),
                      QStringLiteral("Red"), QStringLiteral("Bricks"), 2));
  }
  QHash<QString, qint32> owned;
  PartLinesView view;
  view.setCounting({[&](const PartLine& line) { return owned.value(line.id); },
                    [&](const PartLine& line) { ++owned[line.id]; }, [&](const PartLine& line) { --owned[line.id]; }});
  ASSERT_NO_FATAL_FAILURE(showWithTheKeyboard(view, lines, 240));
  const auto inSight = [&] { return view.viewport()->rect().contains(view.cellRect(test::keyboardLine(view))); };
  QStringList visited{test::keyboardLine(view)};
  for (const Qt::Key key : {Qt::Key_PageDown, Qt::Key_PageDown, Qt::Key_PageUp}) {
    QTest::keyClick(&view, key);
    EXPECT_TRUE(inSight()) << test::keyboardLine(view).toStdString();
    visited.append(test::keyboardLine(view));
  }
  EXPECT_NE(visited[1], visited[0]);
  EXPECT_NE(visited[2], visited[1]);
  EXPECT_EQ(visited[3], visited[1]) << "a page up comes back to where a page down went";
  QTest::keyClick(&view, Qt::Key_Plus);
  EXPECT_EQ(owned.value(test::keyboardLine(view)), 1) << "the line counted is the one in sight";
  for (int i = 0; i < 20; ++i) QTest::keyClick(&view, Qt::Key_PageDown);
  EXPECT_EQ(test::keyboardLine(view), lines.last().id);
  EXPECT_TRUE(inSight());
}

// The picture's menu is reached from the keyboard: the Menu key (or Shift+F10) opens the focused
// line's, at its picture.
TEST(PartLinesKeys, TheMenuKeyOpensTheFocusedLinesPictureMenu) {
  QList<PartLine> lines;
  for (const char* id : {"3001:4", "3003:1"}) {
    lines.append(
        line(QString::fromLatin1(id), QStringLiteral("Brick"), QStringLiteral("Red"), QStringLiteral("Bricks"), 2));
  }
  PartLinesView view;
  ASSERT_NO_FATAL_FAILURE(showWithTheKeyboard(view, lines, 400));
  QTest::keyClick(&view, Qt::Key_Down);
  ASSERT_EQ(test::keyboardLine(view), QStringLiteral("3003:1"));

  QStringList shown;
  QPoint shownAt;
  QTimer::singleShot(0, &view, [&] {
    if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
      for (const QAction* action : menu->actions()) shown.append(action->text());
      shownAt = menu->pos();
      menu->close();
    }
  });
  QContextMenuEvent fromKeyboard(QContextMenuEvent::Keyboard, QPoint(view.width() / 2, view.height() / 2),
                                 view.mapToGlobal(QPoint(view.width() / 2, view.height() / 2)));
  QCoreApplication::sendEvent(&view, &fromKeyboard);
  QStringList expected;
  for (const auto& [title, text] : view.imageMenu(QStringLiteral("3003:1"))) expected.append(title);
  EXPECT_EQ(shown, expected);
  EXPECT_FALSE(expected.isEmpty());
  const QPoint picture = view.viewport()->mapToGlobal(view.imageRect(QStringLiteral("3003:1")).center());
  EXPECT_LE((picture - shownAt).manhattanLength(), 2) << "the menu opens at the focused line's picture";
}
