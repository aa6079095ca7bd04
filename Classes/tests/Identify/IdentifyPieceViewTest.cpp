#include "ActivitySpinner.h"
#include "FieldNote.h"
#include "FilterChip.h"
#include "Identify/GatedCatalogSource.h"
#include "Identify/IdentifyViewModelTest.h"
#include "TimeBounds.h"
#include "ViewModels/Identify/IdentifyPieceViewModel.h"
#include "Views/Identify/ColorGroupChipGrid.h"
#include "Views/Identify/IdentifyCandidateCard.h"
#include "Views/Identify/IdentifyCandidatesSection.h"
#include "Views/Identify/IdentifyPieceView.h"
#include "Views/Identify/IdentifySelectionChip.h"
#include "Views/Identify/IdentifyShapeChip.h"
#include "Views/Identify/TriStateChipRow.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace pellworth;
using namespace pellworth::test;

namespace {

using T = IdentifyTriState;
using Area = IdentifyCandidatesSection::Body;

class IdentifyPieceViewTest : public IdentifyViewModelTest<IdentifyPieceViewModel> {
 protected:
  void TearDown() override { view_.reset(); }
  IdentifyPieceView& show(CatalogSource catalog = source()) {
    model_ = std::make_unique<IdentifyPieceViewModel>(std::move(catalog));
    view_ = std::make_unique<IdentifyPieceView>(model_.get());
    view_->resize(720, 820);
    view_->show();
    return *view_;
  }
  void type(int axis, const char* text) {
    QLineEdit* field = view_->axisFields()[axis];
    field->selectAll();
    if (*text == '\0') QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, QString::fromUtf8(text));
  }
  QStringList fieldTexts() const {
    QStringList out;
    for (QLineEdit* field : view_->axisFields()) out << field->text();
    return out;
  }

  std::unique_ptr<IdentifyPieceViewModel> model_;
  std::unique_ptr<IdentifyPieceView> view_;
};

TEST_F(IdentifyPieceViewTest, MeasuresAreReadAsWholeNumbers) {
  const struct {
    const char* typed;
    std::optional<qint64> read;
  } cases[] = {
      {"2", 2},
      {" 2\t", 2},
      {"+2", 2},
      {"-1", -1},
      {"0", 0},
      {"2x4", {}},
      {"2.5", {}},
      {"+", {}},
      {"", {}},
      {"  ", {}},
      {"2 4", {}},
      {"9223372036854775807", 9223372036854775807},
      {"9223372036854775808", {}},
      {"٣", {}},
      {"2\n", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(IdentifyPieceView::readAxis(QString::fromUtf8(c.typed)), c.read) << c.typed;
}

TEST_F(IdentifyPieceViewTest, ClearFiltersAndCandidatesComeWithTheFirstCriterion) {
  IdentifyPieceView& form = show();
  EXPECT_FALSE(form.clearFiltersButton()->isVisible());
  EXPECT_FALSE(form.candidates()->isVisible());
  form.exactAxisCountBox()->click();  // not a criterion by itself
  EXPECT_TRUE(model_->dimensionExactAxisCount());
  EXPECT_FALSE(form.candidates()->isVisible());

  form.colorChips()->chip(ColorGroup::red)->click();
  EXPECT_TRUE(form.clearFiltersButton()->isVisible());
  EXPECT_TRUE(form.candidates()->isVisible());
  EXPECT_TRUE(form.colorChips()->chip(ColorGroup::red)->isSelected());
  // before the first answer: the centred spinner, and the small one in the header
  EXPECT_EQ(form.candidates()->shownBody(), Area::progress);
  EXPECT_TRUE(form.candidates()->isHeaderSpinning());
  settle(*model_);
  EXPECT_EQ(form.candidates()->shownBody(), Area::grid);
  EXPECT_EQ(form.candidates()->countText(), localizedFormat("identifyPiece.candidates.count %lld", {4}));
  ASSERT_EQ(form.candidates()->cards().size(), 4);
  EXPECT_EQ(form.candidates()->cards()[0].caption, "3003");  // the most sets, then by name

  form.clearFiltersButton()->click();
  EXPECT_FALSE(form.candidates()->isVisible());
  EXPECT_FALSE(form.colorChips()->chip(ColorGroup::red)->isSelected());
  EXPECT_FALSE(form.exactAxisCountBox()->isChecked());
}

// Clear Filters empties the size fields too, and the form then shows what an empty one does: a
// criterion chosen next finds what it finds alone.
TEST_F(IdentifyPieceViewTest, ClearFiltersEmptiesTheSizesAndShowsTheEmptyForm) {
  IdentifyPieceView& form = show();
  form.colorChips()->chip(ColorGroup::red)->click();
  type(0, "2");
  type(1, "4");
  settle(*model_);
  ASSERT_EQ(model_->dimensionAxes(), (QList<qint64>{2, 4}));

  form.clearFiltersButton()->click();
  settle(*model_);
  EXPECT_EQ(fieldTexts(), (QStringList{"", "", ""}));
  EXPECT_TRUE(model_->dimensionAxes().isEmpty());
  EXPECT_FALSE(form.clearFiltersButton()->isVisible());
  EXPECT_FALSE(form.candidates()->isVisible());

  form.colorChips()->chip(ColorGroup::red)->click();
  settle(*model_);
  EXPECT_EQ(form.candidates()->countText(), localizedFormat("identifyPiece.candidates.count %lld", {4}));
}

// Sizes typed with no shape or other criterion search every part by those sizes.
TEST_F(IdentifyPieceViewTest, SizesAloneFindThePartsOfThoseSizes) {
  IdentifyPieceView& form = show();
  type(0, "2");
  type(1, "4");
  settle(*model_);
  EXPECT_EQ(form.candidates()->shownBody(), Area::grid);
  EXPECT_EQ(form.candidates()->countText(), localizedFormat("identifyPiece.candidates.count %lld", {2}));
  QStringList captions;
  for (const auto& card : form.candidates()->cards()) captions << card.caption;
  EXPECT_EQ(captions, (QStringList{"3001", "3020"}));
}

TEST_F(IdentifyPieceViewTest, FieldsFollowTheShapeAndOnlyTheirEditsReachTheModel) {
  IdentifyPieceView& form = show();
  type(1, "4");
  EXPECT_EQ(model_->dimensionAxes(), QList<qint64>{4});
  type(0, " +2 ");
  type(2, "1");
  EXPECT_EQ(model_->dimensionAxes(), (QList<qint64>{2, 4, 1}));
  EXPECT_TRUE(form.clearDimensionsButton()->isVisible());

  form.shapeChip(ShapeFamily::plateOrTile)->click();
  EXPECT_FALSE(form.axisFields()[2]->isVisible());
  EXPECT_EQ(fieldTexts(), (QStringList{" +2 ", "4", ""}));
  EXPECT_EQ(model_->dimensionAxes(), (QList<qint64>{2, 4}));

  form.shapeChip(ShapeFamily::plant)->click();
  EXPECT_FALSE(form.dimensionsSection()->isVisible());
  EXPECT_TRUE(model_->dimensionAxes().isEmpty());
  EXPECT_EQ(fieldTexts(), (QStringList{" +2 ", "", ""}));

  // clicking the chosen shape clears it: three fields again, the first text shown but unread
  form.shapeChip(ShapeFamily::plant)->click();
  EXPECT_EQ(model_->selectedShape(), std::nullopt);
  EXPECT_TRUE(form.axisFields()[2]->isVisible());
  EXPECT_TRUE(model_->dimensionAxes().isEmpty());
  EXPECT_FALSE(form.clearDimensionsButton()->isVisible());  // the fields hold text, the model nothing

  type(1, "2x4");
  EXPECT_EQ(model_->dimensionAxes(), QList<qint64>{2});  // the unread first field is read with it
  type(1, "0");
  EXPECT_EQ(model_->dimensionAxes(), QList<qint64>{2});
  form.clearDimensionsButton()->click();
  EXPECT_EQ(fieldTexts(), (QStringList{"", "", ""}));
  EXPECT_TRUE(model_->dimensionAxes().isEmpty());
}

// A shape with fewer fields searches only for the sizes its fields still show.
TEST_F(IdentifyPieceViewTest, AShapeWithFewerFieldsSearchesForTheSizesItsFieldsShow) {
  IdentifyPieceView& form = show();
  type(1, "4");
  type(2, "3");
  EXPECT_EQ(model_->dimensionAxes(), (QList<qint64>{4, 3}));
  form.shapeChip(ShapeFamily::plateOrTile)->click();
  EXPECT_EQ(fieldTexts(), (QStringList{"", "4", ""}));
  EXPECT_EQ(model_->dimensionAxes(), QList<qint64>{4});
}

// A size that reads as no number is left out and the field says so; a number, or an emptied
// field, takes the note away.
TEST_F(IdentifyPieceViewTest, ASizeThatIsNoNumberIsRefusedWithANote) {
  IdentifyPieceView& form = show();
  QLineEdit* field = form.axisFields()[0];
  const QString note = localizedFormat("numberField.notANumber.%@", {field->locale().toString(2)});
  const struct {
    const char* typed;
    QList<qint64> axes;
    bool noted;
  } cases[] = {
      {"2A", {}, true}, {"2", {2}, false}, {"2.5", {}, true}, {" +4 ", {4}, false},
      {"x", {}, true},  {"", {}, false},   {"-1", {}, false},  // a number, dropped by the model
  };
  for (const auto& c : cases) {
    type(0, c.typed);
    EXPECT_EQ(model_->dimensionAxes(), c.axes) << c.typed;
    EXPECT_EQ(FieldNote::shown(field), c.noted ? note : QString()) << c.typed;
  }
  type(0, "2A");
  form.clearDimensionsButton()->click();
  type(1, "3");
  form.clearDimensionsButton()->click();
  EXPECT_EQ(FieldNote::shown(field), QString());
  settle(*model_);
}

// When too many parts match, the form asks only for what is not given yet; a shape without
// measures has no size to ask for.
TEST_F(IdentifyPieceViewTest, TooManyMatchesAskOnlyForCriteriaNotGivenYet) {
  const struct {
    bool color;
    std::optional<ShapeFamily> shape;
    const char* size;
    const char* name;
    const char* asked;  // empty: nothing left to add
  } cases[] = {
      {false, std::nullopt, "2", "", "a color, a shape or words of the name"},
      {false, std::nullopt, "", "brick", "a color, a shape or a size"},
      {true, ShapeFamily::brick, "", "", "a size or words of the name"},
      {true, ShapeFamily::plant, "", "", "words of the name"},
      {false, ShapeFamily::plateOrTile, "2", "plate", "a color"},
      {true, ShapeFamily::sticker, "", "sheet", ""},
  };
  for (const auto& c : cases) {
    IdentifyPieceView& form = show();
    if (c.color) model_->toggleColorGroup(ColorGroup::red);
    if (c.shape) model_->selectShape(c.shape);
    if (*c.size) type(0, c.size);
    if (*c.name) form.nameField()->setText(QString::fromUtf8(c.name));
    const QString expected =
        *c.asked ? QStringLiteral("Too many parts match to show them all. Add %1 to narrow them down.").arg(c.asked)
                 : localized("identifyPiece.candidates.tooMany");
    EXPECT_EQ(form.candidates()->tooManyText(), expected) << c.asked;
    settle(*model_);
  }
}

TEST_F(IdentifyPieceViewTest, AnswerChipsSetClearAndSwitchTheirCriterion) {
  IdentifyPieceView& form = show();
  TriStateChipRow* sloped = form.answerRows()[3];
  sloped->chip(T::yes)->click();
  EXPECT_EQ(model_->sloped(), T::yes);
  EXPECT_TRUE(model_->isLoading());
  settle(*model_);
  sloped->chip(T::no)->click();
  EXPECT_EQ(model_->sloped(), T::no);
  EXPECT_TRUE(sloped->chip(T::no)->isSelected());
  EXPECT_FALSE(sloped->chip(T::yes)->isSelected());
  settle(*model_);
  sloped->chip(T::no)->click();
  EXPECT_EQ(model_->sloped(), T::dontKnow);
  EXPECT_FALSE(sloped->chip(T::no)->isSelected());

  TriStateChipRow* technic = form.answerRows()[1];
  TriStateChipRow* curved = form.answerRows()[2];
  technic->chip(T::yes)->click();
  form.shapeChip(ShapeFamily::technic)->click();
  EXPECT_FALSE(technic->isVisible());
  EXPECT_EQ(model_->technic(), T::dontKnow);
  form.shapeChip(ShapeFamily::curved)->click();
  EXPECT_TRUE(technic->isVisible());
  EXPECT_FALSE(curved->isVisible());
  settle(*model_);
}

TEST_F(IdentifyPieceViewTest, TheCountDecidesBetweenNoneAndGridAndAboveItTheFirstHundredShow) {
  CatalogFixture fixture(CatalogFixture::Options{.fullText = false, .queryTables = false});
  QStringList rows;
  for (int i = 0; i < 101; ++i) rows << QStringLiteral("('w%1', 'Gadget %1', 11, 'Plastic')").arg(i);
  fixture.execute(QStringLiteral("INSERT INTO parts VALUES ") + rows.join(',') + ';');
  const auto catalog = fixture.open();
  IdentifyPieceView& form = show([catalog] { return catalog; });
  const struct {
    const char* name;
    Area area;
    int cards;
  } cases[] = {
      {"gadget", Area::grid, 100},
      {"gadget 1", Area::grid, 20},  // each word on its own: 1, 10-19, 21, 31, …, 91, 100
      {"zzz", Area::none, 0},
  };
  for (const auto& c : cases) {
    form.nameField()->setText(QString::fromUtf8(c.name));
    settle(*model_);
    EXPECT_EQ(form.candidates()->shownBody(), c.area) << c.name;
    EXPECT_EQ(form.candidates()->cards().size(), c.cards) << c.name;
  }
}

TEST_F(IdentifyPieceViewTest, ANewQueryKeepsTheLastAnswerAndClickingACardPreviewsIt) {
  GatedCatalogSource gated(catalogPointer());
  IdentifyPieceView& form = show(gated.source());
  form.nameField()->setText("horse");  // the held query
  ASSERT_TRUE(test::waitFor([&] { return gated.isHolding(); }, 5000));
  form.nameField()->setText("brick 2 x 4");
  settle(*model_);
  ASSERT_EQ(form.candidates()->cards().size(), 1);
  form.answerRows()[4]->chip(T::no)->click();  // studs on top: none has none
  EXPECT_EQ(form.candidates()->shownBody(), Area::grid);
  EXPECT_TRUE(form.candidates()->countText().isEmpty());
  EXPECT_TRUE(form.candidates()->isHeaderSpinning());
  settle(*model_);
  EXPECT_EQ(form.candidates()->shownBody(), Area::none);
  gated.releaseAndFinish();
  EXPECT_EQ(form.candidates()->shownBody(), Area::none);  // the overtaken "horse" shows nothing

  form.answerRows()[4]->chip(T::no)->click();
  settle(*model_);
  ASSERT_EQ(form.candidates()->cards().size(), 1);
  clickCard(*form.candidates(), 0);
  ASSERT_TRUE(form.previewedPart());
  EXPECT_EQ(form.previewedPart()->partNum, "3001");
  QPointer<QDialog> sheet = form.previewSheet();
  ASSERT_TRUE(sheet);
  EXPECT_TRUE(sheet->isVisible());
  QTest::keyClick(sheet, Qt::Key_Escape);
  QTest::qWait(0);
  EXPECT_TRUE(sheet.isNull());
  EXPECT_FALSE(form.previewedPart());
  EXPECT_EQ(form.candidates()->cards().size(), 1);  // the criteria and the grid stay
}

}  // namespace

// Each shape's chip is as wide as its name at every width of the form that holds the widest one:
// a long name takes room from a short one beside it, or the grid has fewer columns. At 400 points
// "Window or door" was cut while the chip beside it had room to spare.
TEST_F(IdentifyPieceViewTest, EveryShapeNameIsWholeAtEveryWidth) {
  IdentifyPieceView& form = show();
  for (const int width : {360, 400, 460, 520, 600, 720, 900}) {
    SCOPED_TRACE(width);
    form.resize(width, 820);
    QApplication::processEvents();
    QList<QRect> places;
    for (ShapeFamily shape : allCases<ShapeFamily>()) {
      IdentifyShapeChip* chip = form.shapeChip(shape);
      EXPECT_GE(chip->width(), chip->sizeHint().width()) << chip->text().toStdString();
      EXPECT_TRUE(chip->parentWidget()->rect().contains(chip->geometry())) << chip->text().toStdString();
      for (const QRect& other : places) EXPECT_FALSE(other.intersects(chip->geometry())) << chip->text().toStdString();
      places.append(chip->geometry());
    }
  }
}
