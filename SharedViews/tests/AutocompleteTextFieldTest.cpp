/*
 * Checks how the autocomplete field filters and orders suggestions, and how its list follows
 * focus, typing and picking. The filter tests call filteredSuggestions on fixed lists and need no
 * window. The field tests show and activate a real window, since the list opens on keyboard focus
 * and closes after a delay once focus leaves. Their steps build on each other: each starts from
 * the focus, text and list the one before left behind.
 */
#include "AutocompleteTextField.h"
#include "RenderSupport.h"
#include "TimeBounds.h"

#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

using namespace pellworth;
using Suggestion = AutocompleteTextField::Suggestion;

namespace {

// Comparing ids in a list checks both which suggestions came back and in what order.
QStringList ids(const QList<Suggestion>& suggestions) {
  QStringList result;
  for (const Suggestion& s : suggestions) result << s.id;
  return result;
}

// The fourth value is the swatch's colour in hex, which the drawing test looks for in the rendered
// list: C91A09 is QColor(0xC9, 0x1A, 0x09).
QList<Suggestion> colours() {
  return {{"Red", "Red", std::nullopt, "C91A09", false},
          {"Dark Red", "Dark Red", std::nullopt, "720E0F", false},
          {"Blue", "Blue", std::nullopt, "0055BF", false},
          {"Trans-Clear", "Trans-Clear", std::nullopt, "FCFCFC", true}};
}

}  // namespace

TEST(AutocompleteFilter, MatchesLabelThenDetailInGivenOrder) {
  // "Star Wars" and "City" stand only in the details here, not in the labels Episode IV and
  // Police, so the queries "star" and "city" can match through the detail alone.
  const QList<Suggestion> themes = {{"Star Wars > Episode IV", "Episode IV", QString("Star Wars > Episode IV")},
                                    {"Technic", "Technic", std::nullopt},
                                    {"City > Police", "Police", QString("City > Police")}};
  struct Case {
    const char* query;
    QStringList expected;
  };
  // An empty or blank query keeps the whole list, case makes no difference, and a text found
  // nowhere gives an empty list.
  for (const Case& c :
       {Case{"", {"Red", "Dark Red", "Blue", "Trans-Clear"}}, Case{"RED", {"Red", "Dark Red"}},
        Case{"trans-", {"Trans-Clear"}}, Case{" ", {"Red", "Dark Red", "Blue", "Trans-Clear"}}, Case{"green", {}}}) {
    EXPECT_EQ(ids(AutocompleteTextField::filteredSuggestions(colours(), c.query)), c.expected) << c.query;
  }
  EXPECT_EQ(ids(AutocompleteTextField::filteredSuggestions(themes, "star")), QStringList{"Star Wars > Episode IV"});
  EXPECT_EQ(ids(AutocompleteTextField::filteredSuggestions(themes, "city")), QStringList{"City > Police"});
}

// Whole names first (the top-level theme before sub-themes of its name), then names that start
// with the text, then the rest, each in the given order; the text is trimmed and its words may
// come in any order.
TEST(AutocompleteFilter, WholeNamesComeFirstOnTheTrimmedText) {
  // The given order differs from the expected one on purpose of the ranking: plain Technic stands
  // fourth but must come first, and Technic Sets stands second but must follow both sub-themes
  // labelled Technic.
  const QList<Suggestion> themes = {{"Bionicle > Technic", "Technic", QString("Bionicle > Technic")},
                                    {"Education > Technic Sets", "Technic Sets", QString("Education > Technic Sets")},
                                    {"Racers > Technic", "Technic", QString("Racers > Technic")},
                                    {"Technic", "Technic", std::nullopt},
                                    {"Town > City Center", "City Center", QString("Town > City Center")},
                                    {"City", "City", std::nullopt},
                                    {"Duplo > Town", "Town", QString("Duplo > Town")}};
  struct Case {
    const char* query;
    QStringList expected;
  };
  // For "town", the label Town is a whole name and goes before City Center, which has the word
  // only in its detail. "center city" finds City Center with its words swapped.
  for (const Case& c :
       {Case{"Technic", {"Technic", "Bionicle > Technic", "Racers > Technic", "Education > Technic Sets"}},
        Case{" city", {"City", "Town > City Center"}}, Case{"town", {"Duplo > Town", "Town > City Center"}},
        Case{"center city", {"Town > City Center"}}}) {
    EXPECT_EQ(ids(AutocompleteTextField::filteredSuggestions(themes, c.query)), c.expected) << c.query;
  }
}

TEST(AutocompleteField, PickingCommitsTheIdAndTypingAloneCommitsNothing) {
  QWidget window;
  auto* field = new AutocompleteTextField(&window);
  auto* other = new QLineEdit(&window);
  other->move(0, 60);
  field->setSuggestions({{"Star Wars > Episode IV", "Episode IV", QString("Star Wars > Episode IV")}});
  // This selection is not among the suggestions, yet the field must still show it as its text.
  field->setSelection("Technic");
  QSignalSpy selected(field, &AutocompleteTextField::selectionChanged);
  QSignalSpy changed(field, &AutocompleteTextField::changed);
  // Focus starts on the other field, so the list is closed when the window appears.
  other->setFocus();
  window.show();
  window.activateWindow();
  // Without an active window no widget gets the keyboard focus, and every later step depends on
  // it.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  EXPECT_EQ(field->searchText(), "Technic");
  EXPECT_FALSE(field->isShowingSuggestions());

  field->lineEdit()->setFocus();
  QApplication::processEvents();
  ASSERT_TRUE(field->lineEdit()->hasFocus());
  EXPECT_TRUE(field->isShowingSuggestions());

  // Type, leave without picking: the list closes 0.2 s later and nothing is committed.
  field->lineEdit()->setText("Epi");
  QElapsedTimer sinceFocusLeft;
  sinceFocusLeft.start();
  other->setFocus();
  QApplication::processEvents();
  // A loaded machine can stall past the delay; only then may the list already be gone.
  if (sinceFocusLeft.elapsed() < AutocompleteTextField::kHideDelayMs) {
    EXPECT_TRUE(field->isShowingSuggestions());
  }
  QTest::qWait(AutocompleteTextField::kHideDelayMs + test::timeBound(100));
  EXPECT_FALSE(field->isShowingSuggestions());
  // "Epi" was only typed, so the committed selection stays what it was before.
  EXPECT_EQ(field->selection(), "Technic");
  EXPECT_EQ(changed.count(), 0);

  // Focus away and back within 0.2 s: the pending hide still closes the list; typing reopens it.
  field->lineEdit()->setFocus();
  other->setFocus();
  field->lineEdit()->setFocus();
  QApplication::processEvents();
  QTest::qWait(AutocompleteTextField::kHideDelayMs + test::timeBound(100));
  EXPECT_FALSE(field->isShowingSuggestions());
  // The field already has the focus, so no new focus event can reopen the list: this shows that
  // the key press does.
  QTest::keyClick(field->lineEdit(), Qt::Key_S);
  EXPECT_TRUE(field->isShowingSuggestions());

  // A pick commits the id, not the label Episode IV, puts it in the text, closes the list and
  // gives up the focus.
  field->selectSuggestion(field->suggestions().first());
  EXPECT_EQ(field->selection(), "Star Wars > Episode IV");
  EXPECT_EQ(field->searchText(), "Star Wars > Episode IV");
  EXPECT_FALSE(field->isShowingSuggestions());
  EXPECT_FALSE(field->lineEdit()->hasFocus());
  // Asserted, as reading the first signal of an empty spy would be invalid. The spies were made
  // after setSelection, so a count of one also shows that the typing and focus changes above sent
  // nothing.
  ASSERT_EQ(selected.count(), 1);
  EXPECT_EQ(selected.first().first().toString(), "Star Wars > Episode IV");
  EXPECT_EQ(changed.count(), 1);
}

TEST(AutocompleteField, ListIs300WideAtMost250HighAndDrawsSwatches) {
  QWidget window;
  auto* field = new AutocompleteTextField(&window);
  QList<Suggestion> many = colours();
  // With the four colours this makes 44 rows, enough to push the list to its height limit. These
  // rows have no swatch colour.
  for (int i = 0; i < 40; ++i) many.append({QString("Colour %1").arg(i), QString("Colour %1").arg(i)});
  field->setSuggestions(many);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  field->lineEdit()->setFocus();
  QApplication::processEvents();
  ASSERT_TRUE(field->isShowingSuggestions());
  QWidget* list = field->suggestionList();
  EXPECT_EQ(list->width(), AutocompleteTextField::kListWidth);
  EXPECT_LE(list->height(), AutocompleteTextField::kListMaxHeight + 4);
  // The lower bound shows that the long list really fills the popup, which the upper bound alone
  // would not.
  EXPECT_GT(list->height(), 200);
  const QImage image = test::rendered(*list);
  EXPECT_TRUE(test::contains(image, QColor(0xC9, 0x1A, 0x09), 10));  // Red's swatch
  EXPECT_TRUE(test::contains(image, QColor(0x72, 0x0E, 0x0F), 10));  // Dark Red's swatch

  // A short list makes a short popup; no match leaves it open and empty.
  field->lineEdit()->setText("Dark");
  // Only Dark Red matches, so the list shrinks to one row.
  EXPECT_LT(list->height(), 60);
  field->lineEdit()->setText("nothing like this");
  EXPECT_TRUE(field->isShowingSuggestions());
  EXPECT_LE(list->height(), 4);
}
