#include "FilterChip.h"
#include "FilterChipStrip.h"
#include "TimeBounds.h"
#include "Views/Parts/PartsControls.h"

#include <gtest/gtest.h>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

using namespace pellworth;
using namespace pellworth::PartsControls;

namespace {

QStringList names(const FilterChipStrip& strip) {
  QStringList result;
  for (const FilterChipStrip::Chip& chip : strip.chips()) result.append(chip.name);
  return result;
}

QStringList selectedNames(const FilterChipStrip& strip) {
  QStringList result;
  for (int i = 0; i < strip.cardCount(); ++i) {
    if (strip.isSelected(i)) result.append(strip.chips()[i].name);
  }
  return result;
}

QStringList manyCategories(const QString& prefix, int count) {
  QStringList result;
  for (int i = 0; i < count; ++i) result.append(prefix + QString::number(i).rightJustified(3, u'0'));
  return result;
}

// A page that paints its own ground, as a tab page does, not its palette's window colour.
class PaintedPage : public QWidget {
 public:
  static inline const QColor kGround = QColor(0xC0, 0x30, 0xA0);

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), kGround); }
};

class PartsControlsTest : public testing::Test {
 protected:
  void SetUp() override {
    strip_ = categoryChipStrip(
        shown_, [this](const QString& name) { toggled_.append(name); },
        [this](const QString& name) { selectedOnly_.append(name); });
    window_.resize(500, 60);
    auto* layout = new QHBoxLayout(&window_);
    layout->addWidget(chipRow(QStringLiteral("detail.parts.category"), strip_, clear_));
    window_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
  }

  void show(const QStringList& categories, const QSet<QString>& selected) {
    showCategoryChips(strip_, shown_, categories, selected);
  }

  PaintedPage window_;
  QStringList shown_;
  FilterChipStrip* strip_ = nullptr;
  QToolButton* clear_ = nullptr;
  QStringList toggled_;
  QStringList selectedOnly_;
};

}  // namespace

// A long offer is whole at once, in order, marked as the latest selection says, each chip its own
// size in one row.
TEST_F(PartsControlsTest, ALongOfferIsWholeInOrderAndMarkedAtOnce) {
  const QStringList offer = manyCategories(QStringLiteral("Category "), 150);
  show(offer, {offer[0]});
  show(offer, {offer[3], offer[140]});
  EXPECT_EQ(names(*strip_), offer);
  EXPECT_EQ(selectedNames(*strip_), (QStringList{offer[3], offer[140]}));
  for (int i = 1; i < strip_->cardCount(); ++i) {
    EXPECT_EQ(strip_->cardRect(i).top(), strip_->cardRect(0).top()) << i;
    EXPECT_EQ(strip_->cardRect(i).left(), strip_->cardRect(i - 1).right() + 1 + FilterChipStrip::kSpacing) << i;
  }
  // The strip grows as wide as its row; the scrolling area shows what fits.
  EXPECT_TRUE(test::waitFor([&] { return strip_->width() > strip_->cardRect(149).right(); }, 5000));
}

// A new offer replaces the older one; a click and a long press name the chip of the offer shown.
TEST_F(PartsControlsTest, ANewOfferReplacesTheOlderAndItsChipsNameTheirOwnEntries) {
  show(manyCategories(QStringLiteral("Old "), 150), {});
  const QStringList newer = {QStringLiteral("Plates"), QStringLiteral("Bricks"), QStringLiteral("Tiles")};
  show(newer, {QStringLiteral("Tiles")});
  EXPECT_EQ(names(*strip_), newer);
  EXPECT_EQ(selectedNames(*strip_), QStringList{QStringLiteral("Tiles")});

  const QPoint bricks = strip_->cardRect(1).center();
  QTest::mouseClick(strip_, Qt::LeftButton, {}, bricks);
  EXPECT_EQ(toggled_, QStringList{QStringLiteral("Bricks")});
  QTest::mousePress(strip_, Qt::LeftButton, {}, bricks);
  QTest::qWait(FilterChipBase::kLongPressMs + test::timeBound(100));
  QTest::mouseRelease(strip_, Qt::LeftButton, {}, bricks);
  EXPECT_EQ(selectedOnly_, QStringList{QStringLiteral("Bricks")});
  EXPECT_EQ(toggled_.size(), 1) << "a long press is no click too";
}

// A chip beyond the row's visible width scrolls into view when the keys give it the focus.
TEST_F(PartsControlsTest, TheFocusedChipScrollsIntoView) {
  show(manyCategories(QStringLiteral("Category "), 40), {});
  auto* scroller = qobject_cast<QScrollArea*>(strip_->parentWidget()->parentWidget());
  ASSERT_NE(scroller, nullptr);
  ASSERT_TRUE(test::waitFor([&] { return strip_->width() > scroller->viewport()->width(); }, 5000));
  strip_->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(strip_->hasFocus());
  const auto shown = [&](int index) {
    const QRect chip = strip_->cardRect(index).translated(strip_->pos());
    return scroller->viewport()->rect().contains(chip);
  };
  EXPECT_TRUE(shown(0));
  while (strip_->focusedCard() < 39) {
    const int before = strip_->focusedCard();
    QTest::keyClick(strip_, Qt::Key_Right);
    ASSERT_EQ(strip_->focusedCard(), before + 1);
    EXPECT_TRUE(shown(strip_->focusedCard())) << strip_->focusedCard();
  }
  EXPECT_GT(scroller->horizontalScrollBar()->value(), 0);
}

// The chip row shows the page it stands on between and around its chips.
TEST_F(PartsControlsTest, TheRowShowsThePageBehindItsChips) {
  show({QStringLiteral("Bricks"), QStringLiteral("Plates")}, {});
  ASSERT_TRUE(test::waitFor([&] { return strip_->width() > strip_->cardRect(1).right(); }, 5000));
  const QImage page = window_.grab().toImage();
  const auto at = [&](const QPoint& inStrip) { return page.pixelColor(strip_->mapTo(&window_, inStrip)); };
  const QRect first = strip_->cardRect(0);
  EXPECT_EQ(at(QPoint(first.right() + 2, first.center().y())), PaintedPage::kGround) << "between two chips";
  EXPECT_EQ(at(QPoint(first.center().x(), 1)), PaintedPage::kGround) << "above the chips";
  EXPECT_EQ(at(QPoint(strip_->width() - 2, first.center().y())), PaintedPage::kGround) << "after the last chip";
}
