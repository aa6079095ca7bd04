#include "FilterChip.h"
#include "Views/Parts/PartsControls.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHBoxLayout>
#include <QTest>
#include <QToolButton>

using namespace pellworth;
using namespace pellworth::PartsControls;

namespace {

QStringList categoriesShown(QHBoxLayout* row) {
  QStringList names;
  for (QWidget* chip : chips(row)) names.append(chip->property("category").toString());
  return names;
}

QStringList selectedShown(QHBoxLayout* row) {
  QStringList names;
  for (QWidget* chip : chips(row)) {
    if (static_cast<FilterChipBase*>(chip)->isSelected()) names.append(chip->property("category").toString());
  }
  return names;
}

class PartsControlsTest : public testing::Test {
 protected:
  void SetUp() override {
    window_.resize(500, 60);
    auto* layout = new QHBoxLayout(&window_);
    layout->addWidget(chipRow(QStringLiteral("detail.parts.category"), row_, clear_));
    window_.show();
  }

  void show(const QStringList& categories, const QSet<QString>& selected) {
    showCategoryChips(
        row_, shown_, categories, selected, [](const QString&) {}, [](const QString&) {});
  }

  QWidget window_;
  QHBoxLayout* row_ = nullptr;
  QToolButton* clear_ = nullptr;
  QStringList shown_;
};

QStringList manyCategories(const QString& prefix, int count) {
  QStringList names;
  for (int i = 0; i < count; ++i) names.append(prefix + QString::number(i).rightJustified(3, u'0'));
  return names;
}

}  // namespace

// A long offer is made a batch per turn of the event loop; it still ends with every chip, in order,
// marked as the latest selection says.
TEST_F(PartsControlsTest, ALongOfferEndsWithEveryChipInOrderAndMarked) {
  const QStringList offer = manyCategories(QStringLiteral("Category "), 150);
  show(offer, {offer[0]});
  // A selection that changes while the chips are being made marks the chips made later too.
  show(offer, {offer[3], offer[140]});
  ASSERT_TRUE(QTest::qWaitFor([&] { return chips(row_).size() == offer.size(); }, 10000));
  EXPECT_EQ(categoriesShown(row_), offer);
  EXPECT_EQ(selectedShown(row_), (QStringList{offer[3], offer[140]}));
  for (QWidget* chip : chips(row_))
    EXPECT_TRUE(chip->isVisible()) << chip->property("category").toString().toStdString();
}

// A new offer while an older one is still being made replaces it: none of the older chips is added later.
TEST_F(PartsControlsTest, ANewOfferStopsTheChipsOfTheOlderOne) {
  show(manyCategories(QStringLiteral("Old "), 150), {});
  const QStringList newer = manyCategories(QStringLiteral("New "), 40);
  show(newer, {newer[39]});
  ASSERT_TRUE(QTest::qWaitFor([&] { return chips(row_).size() == newer.size(); }, 10000));
  // Turns enough for the older offer to have finished, had it gone on.
  for (int turn = 0; turn < 20; ++turn) QTest::qWait(1);
  EXPECT_EQ(categoriesShown(row_), newer);
  EXPECT_EQ(selectedShown(row_), QStringList{newer[39]});
}

// Two strips of a window filling at once take turns: no turn of the event loop makes more than one
// batch of chips (nor repaints both strips for them), and both strips end whole.
TEST_F(PartsControlsTest, StripsFillingAtOnceMakeOneBatchPerTurn) {
  QHBoxLayout* second = nullptr;
  QToolButton* secondClear = nullptr;
  QStringList secondShown;
  window_.layout()->addWidget(chipRow(QStringLiteral("detail.parts.category"), second, secondClear));
  const QStringList first = manyCategories(QStringLiteral("First "), 150);
  const QStringList other = manyCategories(QStringLiteral("Other "), 150);
  show(first, {});
  showCategoryChips(
      second, secondShown, other, {}, [](const QString&) {}, [](const QString&) {});
  const auto made = [&] { return chips(row_).size() + chips(second).size(); };
  qsizetype before = made();
  const QDeadlineTimer deadline(10000);
  while (chips(row_).size() < first.size() || chips(second).size() < other.size()) {
    ASSERT_FALSE(deadline.hasExpired());
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    EXPECT_LE(made() - before, kChipsPerTurn);
    before = made();
  }
  EXPECT_EQ(categoriesShown(row_), first);
  EXPECT_EQ(categoriesShown(second), other);
}
