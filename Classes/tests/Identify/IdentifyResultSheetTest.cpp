/*
 * Checks the texts on the set and piece result sheets, the notification each posts on a reveal,
 * and how a window is chosen from a list of open ones. The sheets get the fixture's own
 * NotificationCenter, whose observers record what arrives in posted_, so a reveal leaves one entry
 * and a dismissal none. The window cases need no fixture: they show real widgets and name the
 * caller's kind by its object name.
 */
#include "BrickImage.h"
#include "NotificationCenter.h"
#include "NotificationNames.h"
#include "ScopedDefaultLocale.h"
#include "Views/Identify/IdentifyPieceResultSheet.h"
#include "Views/Identify/IdentifyResultSheet.h"
#include "Views/Identify/RaiseMainWindow.h"

#include <gtest/gtest.h>
#include <QDialog>
#include <QLabel>
#include <QLocale>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>

using namespace pellworth;

namespace {

struct Posted {
  QString name;
  QVariantMap userInfo;
};

class IdentifyResultSheetTest : public ::testing::Test {
 protected:
  IdentifyResultSheetTest() {
    for (const QString& name : {NotificationNames::kNavigateToSet, NotificationNames::kNavigateToPart}) {
      // name is captured by value because the loop variable is gone by the time a notification
      // arrives. Both names are observed, so one sent under the wrong name is recorded too and
      // fails the comparison.
      center_.addObserver(name, &center_, [this, name](const QVariantMap& info) { posted_.append({name, info}); });
    }
  }

  static RebrickableCatalog::CatalogSetResult set() {
    RebrickableCatalog::CatalogSetResult result;
    result.setNum = QStringLiteral("10497-1");
    result.name = QStringLiteral("Galaxy Explorer");
    result.year = 2019;
    result.numParts = 12345;
    return result;
  }

  // Pins the digit grouping: 12345 reads 12,345 in this locale but would read 12.345 in a German
  // one.
  test::ScopedDefaultLocale english_{QLocale(QLocale::English, QLocale::UnitedStates)};
  NotificationCenter center_;
  QList<Posted> posted_;
};

TEST_F(IdentifyResultSheetTest, TheSetSheetShowsTheDisplayNumberAndRevealsTheStoredOne) {
  IdentifyResultSheet sheet(set(), nullptr, &center_);
  EXPECT_EQ(sheet.textLines().value(1), QStringLiteral("10497"));
  EXPECT_EQ(IdentifyResultSheet::yearAndPiecesTexts(set()),
            (QStringList{QStringLiteral("2019"), QStringLiteral("12,345 pieces")}));
  RebrickableCatalog::CatalogSetResult book = set();
  // A zero year or piece count shows as a dash, not as 0.
  book.year = 0;
  book.numParts = 0;
  EXPECT_EQ(IdentifyResultSheet::yearAndPiecesTexts(book),
            (QStringList{QStringLiteral("\u2014"), QStringLiteral("\u2014")}));
  EXPECT_FALSE(sheet.image()->urlString());
  sheet.show();
  QTest::keyClick(&sheet, Qt::Key_Return);
  ASSERT_EQ(posted_.size(), 1);
  EXPECT_EQ(posted_[0].name, NotificationNames::kNavigateToSet);
  // The sheet shows 10497, but the notification must carry the stored number with its suffix,
  // 10497-1.
  EXPECT_EQ(posted_[0].userInfo, (QVariantMap{{NotificationKeys::kSetNum, QStringLiteral("10497-1")}}));
  EXPECT_FALSE(sheet.isVisible());
  EXPECT_EQ(sheet.result(), QDialog::Accepted);
}

TEST_F(IdentifyResultSheetTest, EscapeAndCloseDismissWithoutPosting) {
  IdentifyResultSheet sheet(set(), nullptr, &center_);
  sheet.show();
  QTest::keyClick(&sheet, Qt::Key_Escape);
  EXPECT_FALSE(sheet.isVisible());
  // The same sheet is shown again, so the one check on posted_ covers both ways out.
  sheet.show();
  sheet.closeButton()->click();
  EXPECT_FALSE(sheet.isVisible());
  EXPECT_TRUE(posted_.isEmpty());
}

TEST_F(IdentifyResultSheetTest, ThePieceSheetShowsTheCategoryOnlyWhenThereIsOne) {
  IdentifyPieceResult part;
  part.partNum = QStringLiteral("3001");
  part.name = QStringLiteral("Brick 2 x 4");
  part.partCatID = 11;
  part.categoryName = QStringLiteral("Bricks");
  part.imgURL = QStringLiteral("http://127.0.0.1:9/3001.png");
  // Present but empty, and it adds no line to the texts.
  part.dimensions = PartDimensions{};
  {
    IdentifyPieceResultSheet sheet(part, nullptr, &center_);
    EXPECT_EQ(sheet.textLines(),
              (QStringList{QStringLiteral("Brick 2 x 4"), QStringLiteral("3001"), QStringLiteral("Bricks")}));
    EXPECT_EQ(sheet.image()->urlString(), part.imgURL);
    sheet.revealInCatalog();
    ASSERT_EQ(posted_.size(), 1);
    EXPECT_EQ(posted_[0].name, NotificationNames::kNavigateToPart);
    EXPECT_EQ(posted_[0].userInfo, (QVariantMap{{NotificationKeys::kPartNum, QStringLiteral("3001")}}));
  }
  // Without a name the category line is left out, not kept blank: two lines instead of three,
  // although partCatID is still 11.
  part.categoryName.clear();
  IdentifyPieceResultSheet sheet(part, nullptr, &center_);
  EXPECT_EQ(sheet.textLines(), (QStringList{QStringLiteral("Brick 2 x 4"), QStringLiteral("3001")}));
}

// Q_OBJECT gives the panel a meta-object of its own, so its class name reads ToolPanel and not
// QWidget. Because the class is declared in a .cpp, the .moc file has to be included at the end.
class ToolPanel : public QWidget {
  Q_OBJECT
};

TEST(RaiseMainWindow, TheFirstQualifyingWindowIsNeitherTheCallersKindNorADialogOrPanel) {
  // Never shown, so the first case skips it although it leads the list. The dialog, the panel, the
  // tool window and the excluded set window are passed over next, and piece is returned before
  // main is reached.
  QWidget hidden;
  QWidget piece;
  piece.setObjectName(QStringLiteral("identify-piece-window"));
  QWidget set;
  set.setObjectName(QStringLiteral("identify-set-window"));
  QMainWindow main;
  QDialog dialog;
  ToolPanel panel;
  QWidget tool(nullptr, Qt::Tool);
  for (QWidget* window : std::initializer_list<QWidget*>{&piece, &set, &main, &dialog, &panel, &tool}) window->show();

  const struct {
    const char* label;
    QList<QWidget*> windows;
    QString excluded;
    QWidget* expected;
  } cases[] = {
      {"the piece window listed first wins over the main window",
       {&hidden, &dialog, &panel, &tool, &set, &piece, &main},
       QStringLiteral("identify-set-window"),
       &piece},
      {"the caller's own kind is passed over", {&set, &main}, QStringLiteral("identify-set-window"), &main},
      {"only the caller is open", {&set, &dialog}, QStringLiteral("identify-set-window"), nullptr},
      {"a window without an identifier qualifies", {&panel, &main}, QStringLiteral("identify-piece-window"), &main},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(firstQualifyingWindow(c.excluded, c.windows), c.expected);
  }
}

TEST(RaiseMainWindow, ListsTheWindowsInTheOrderTheyWereFirstShown) {
  // Built in the opposite order to the showing below, so a list in order of creation would fail.
  QWidget second;
  QWidget first;
  first.show();
  second.show();
  second.hide();
  second.show();
  const QList<QWidget*> listed = listedWindows();
  EXPECT_LT(listed.indexOf(&first), listed.indexOf(&second));
}

}  // namespace

#include "IdentifyResultSheetTest.moc"
