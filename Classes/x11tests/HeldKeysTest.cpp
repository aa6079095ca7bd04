// A held key from the X server (XKeys.h): X11 repeats it, some repeats marked as such and some as
// a release and a press with one timestamp and no mark. A press acts once wherever the keyboard
// is; its repeats do nothing, in the widget or in a window the press opened.

#include "FilterChipStrip.h"
#include "KeyGuard.h"
#include "Views/Identify/ColorGroupChipGrid.h"
#include "Views/Identify/IdentifyCandidateGrid.h"
#include "Views/Sets/SetCardGridView.h"
#include "XKeys.h"

#include <gtest/gtest.h>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>
#include <memory>

using namespace pellworth;

namespace {

constexpr int kWaitMs = test::kXWaitMs;
// Long past X11's delay before repeating (660 ms), so the key repeats many times.
constexpr int kHoldMs = 1500;

// Holds `key` down for `ms` while the event loop turns, then lets it go.
void holdKey(const QString& key, int ms = kHoldMs) {
  test::xdotool({QStringLiteral("keydown"), key});
  QTest::qWait(ms);
  test::xdotool({QStringLiteral("keyup"), key});
  QTest::qWait(200);
}

class HeldKeysTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "run through scripts/under-x11.sh";
  }

  // Shows `window` with the keyboard on `focus`.
  static void showWith(QWidget* window, QWidget* focus) {
    window->resize(480, 420);
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window, kWaitMs));
    focus->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([focus] { return focus->hasFocus(); }, kWaitMs));
  }

  const KeyGuard guard_;
};

// A widget that acts on a key, in a window of its own: the widget to give the keyboard, and a
// count of its acts.
struct Actor {
  QWidget* focus = nullptr;
  std::shared_ptr<int> acts = std::make_shared<int>(0);
};

Actor button(QWidget* window) {
  Actor actor;
  auto* add = new QPushButton(QStringLiteral("Add Copy"), window);
  add->setAutoDefault(true);
  QObject::connect(add, &QPushButton::clicked, [acts = actor.acts] { ++*acts; });
  actor.focus = add;
  return actor;
}

Actor checkBox(QWidget* window) {
  Actor actor;
  auto* box = new QCheckBox(QStringLiteral("Disposed"), window);
  QObject::connect(box, &QCheckBox::toggled, [acts = actor.acts] { ++*acts; });
  actor.focus = box;
  return actor;
}

Actor toggle(QWidget* window) {
  Actor actor;
  auto* wish = new QToolButton(window);
  wish->setText(QStringLiteral("Add to Wishlist"));
  wish->setCheckable(true);
  wish->setFocusPolicy(Qt::StrongFocus);
  QObject::connect(wish, &QToolButton::toggled, [acts = actor.acts] { ++*acts; });
  actor.focus = wish;
  return actor;
}

Actor colourChips(QWidget* window) {
  Actor actor;
  auto* grid = new ColorGroupChipGrid([acts = actor.acts](ColorGroup) { ++*acts; }, window);
  actor.focus = grid;
  return actor;
}

Actor filterChips(QWidget* window) {
  Actor actor;
  auto* strip = new FilterChipStrip(FilterChipStrip::Kind::color, window);
  QList<FilterChipStrip::Chip> chips;
  for (int i = 0; i < 6; ++i) chips.append({QStringLiteral("Colour %1").arg(i), QStringLiteral("C91A09"), false});
  strip->setChips(chips);
  QObject::connect(strip, &FilterChipStrip::chipClicked, [acts = actor.acts] { ++*acts; });
  actor.focus = strip;
  return actor;
}

IdentifyCandidateGrid* candidateCards(QWidget* window) {
  auto* cards = new IdentifyCandidateGrid(window);
  QList<IdentifyCandidateCard::Content> contents;
  for (int i = 0; i < 6; ++i) contents.append({std::nullopt, {}, QStringLiteral("Set %1").arg(i), {}});
  cards->setCards(contents);
  return cards;
}

Actor drawnCards(QWidget* window) {
  Actor actor;
  IdentifyCandidateGrid* cards = candidateCards(window);
  QObject::connect(cards, &IdentifyCandidateGrid::cardPicked, [acts = actor.acts] { ++*acts; });
  actor.focus = cards;
  return actor;
}

constexpr int kKeyRole = Qt::UserRole + 1;

Actor cardGrid(QWidget* window) {
  Actor actor;
  auto* grid = new SetCardGridView(kKeyRole, [](const QModelIndex& index) {
    SetCardContent content;
    content.name = index.data(kKeyRole).toString();
    return content;
  });
  grid->setParent(window);
  auto* model = new QStandardItemModel(grid);
  for (int i = 0; i < 6; ++i) {
    auto* item = new QStandardItem(QStringLiteral("%1-1").arg(i));
    item->setData(item->text(), kKeyRole);
    model->appendRow(item);
  }
  grid->setModel(model);
  grid->resize(460, 400);
  QObject::connect(grid, &QAbstractItemView::activated, [acts = actor.acts] { ++*acts; });
  actor.focus = grid;
  return actor;
}

}  // namespace

// Every kind of widget that acts on Space or Return, held for a second and a half: it acts once
// for a key that acts there (Return leaves a check box and a toggle alone).
TEST_F(HeldKeysTest, AHeldKeyActsOnceInEveryWidgetThatActs) {
  const struct {
    const char* name;
    std::function<Actor(QWidget*)> make;
    int bySpace;
    int byReturn;
  } cases[] = {
      {"button", button, 1, 1},
      {"check box", checkBox, 1, 0},
      {"toggle", toggle, 1, 0},
      {"colour chips", colourChips, 1, 1},
      {"filter chips", filterChips, 1, 1},
      {"drawn cards", drawnCards, 1, 1},
      {"card grid", cardGrid, 1, 1},
  };
  for (const auto& c : cases) {
    for (const auto& [key, expected] : {std::pair{QStringLiteral("space"), c.bySpace},
                                        std::pair{QStringLiteral("Return"), c.byReturn}}) {
      SCOPED_TRACE(std::string(c.name) + ", held " + key.toStdString());
      QWidget window;
      const Actor actor = c.make(&window);
      showWith(&window, actor.focus);
      holdKey(key);
      EXPECT_EQ(*actor.acts, expected);
      test::pressKey(key);
      EXPECT_TRUE(QTest::qWaitFor([&] { return *actor.acts == 2 * expected; }, kWaitMs))
          << "a new press acts again: " << *actor.acts;
    }
  }
}

// A card that opens a window (as an identify result opens "Is this your set?"): the repeats of the
// key that opened it press none of its buttons, its default button least of all.
TEST_F(HeldKeysTest, TheRepeatsOfAPressReachNoWindowItOpened) {
  for (const QString& key : {QStringLiteral("Return"), QStringLiteral("space")}) {
    SCOPED_TRACE(key.toStdString());
    QWidget window;
    IdentifyCandidateGrid* cards = candidateCards(&window);
    int picked = 0;
    int pressed = 0;
    QPointer<QDialog> opened;
    QObject::connect(cards, &IdentifyCandidateGrid::cardPicked, [&] {
      ++picked;
      opened = new QDialog(&window);
      auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, opened);
      (new QVBoxLayout(opened))->addWidget(buttons);
      QPushButton* show = buttons->button(QDialogButtonBox::Ok);
      show->setDefault(true);
      show->setFocus();
      QObject::connect(show, &QPushButton::clicked, [&] { ++pressed; });
      QObject::connect(buttons, &QDialogButtonBox::rejected, opened, &QDialog::reject);
      opened->open();
    });
    showWith(&window, cards);
    holdKey(key);
    ASSERT_TRUE(opened && opened->isVisible());
    EXPECT_EQ(picked, 1);
    EXPECT_EQ(pressed, 0);
    ASSERT_TRUE(QTest::qWaitForWindowActive(opened, kWaitMs));
    test::pressKey(key);
    EXPECT_TRUE(QTest::qWaitFor([&] { return pressed == 1; }, kWaitMs)) << "a new press does press it";
  }
}

// Where a held key types, its repeats type on: Space in any text field, Return in notes.
TEST_F(HeldKeysTest, AHeldKeyTypesOnInATextField) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* line = new QLineEdit;
  auto* notes = new QPlainTextEdit;
  layout->addWidget(line);
  layout->addWidget(notes);
  showWith(&window, line);
  holdKey(QStringLiteral("space"));
  EXPECT_GT(line->text().size(), 3);
  notes->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([notes] { return notes->hasFocus(); }, kWaitMs));
  holdKey(QStringLiteral("Return"));
  EXPECT_GT(notes->blockCount(), 4);
}

// Alt+T typed a "t" into a search field of a window whose menu has no T: a key with Alt or Ctrl
// types nothing into any kind of field, which still takes its own keys.
TEST_F(HeldKeysTest, AKeyWithAltOrCtrlTypesNoText) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* combo = new QComboBox;
  combo->setEditable(true);
  const QList<QWidget*> fields{new QLineEdit, new QPlainTextEdit, new QSpinBox, combo};
  const auto textOf = [](QWidget* field) {
    if (auto* line = qobject_cast<QLineEdit*>(field)) return line->text();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(field)) return plain->toPlainText();
    if (auto* spin = qobject_cast<QSpinBox*>(field)) return spin->text();
    return qobject_cast<QComboBox*>(field)->currentText();
  };
  for (QWidget* field : fields) layout->addWidget(field);
  showWith(&window, fields.first());
  for (QWidget* widget : fields) {
    SCOPED_TRACE(widget->metaObject()->className());
    widget->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([widget] { return widget->hasFocus(); }, kWaitMs));
    const QString before = textOf(widget);
    for (const QString& key : {QStringLiteral("alt+t"), QStringLiteral("alt+shift+t"), QStringLiteral("ctrl+alt+t"),
                               QStringLiteral("alt+5")}) {
      test::pressKey(key);
      QTest::qWait(50);
      EXPECT_EQ(textOf(widget), before) << key.toStdString();
    }
    test::pressKey(QStringLiteral("5"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return textOf(widget) != before; }, kWaitMs)) << "a plain key types";
  }
}
