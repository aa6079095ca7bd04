/*
 * Tests the BrickLink card and the generic card, used here for BrickEconomy, from stored guides
 * through loads to what their labels and buttons say. A test stores guides or scripts a load with
 * outcome_, onLoad_ and blocking_, builds a card with services() and finds its child widgets by
 * object name. Loads run off the main thread, so a test clicks, releases a held load, waits for
 * the loading state to end and lets events run before reading rows. Large guides take a second
 * background path through the shared SalesFiguresCache, which the tests of it clear first.
 */
#include "Concurrency/ServiceThreads.h"
#include "Localization.h"
#include "PriceGuideTestSupport.h"
#include "ScopedDefaultLocale.h"
#include "TimeBounds.h"
#include "Views/PriceGuide/BrickLinkPriceGuideView.h"
#include "Views/PriceGuide/GenericPriceGuideView.h"
#include "Views/PriceGuide/PriceLoadButton.h"
#include "Pacing/RateLimiter.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>
#include <QToolButton>
#include <QVBoxLayout>

namespace pellworth::test {
namespace {

// Lists labels before buttons, whatever their places on the card, and gives an empty list when
// nothing has the name. The order within each kind is that of findChildren, which the tests of
// fixed order depend on.
QStringList texts(const QWidget& root, const QString& objectName) {
  QStringList found;
  for (const QLabel* label : root.findChildren<QLabel*>(objectName)) found.append(label->text());
  for (const QAbstractButton* button : root.findChildren<QAbstractButton*>(objectName)) found.append(button->text());
  return found;
}

// Null when the card has no load button, as when a guide of its service is stored. Tests that
// expect rows check for that null.
PriceLoadButton* loadButton(const QWidget& card) { return card.findChild<PriceLoadButton*>(); }

class BrickLinkCardTest : public PriceGuideTest {
 protected:
  // Counts group their digits ("View 1,200 Sales").
  ScopedDefaultLocale english_{QLocale(QLocale::English, QLocale::UnitedStates)};
};

TEST_F(BrickLinkCardTest, ShowsStoredVariantsInFixedOrderAndButtonsForTheMissingOnes) {
  guide(QStringLiteral("bricklink"), QStringLiteral("used"), QStringLiteral("sold"));
  guide(QStringLiteral("brickeconomy"), QStringLiteral("new"), QStringLiteral("sold"));  // never a BrickLink variant
  {
    BrickLinkPriceGuideView card(set_, services());
    EXPECT_EQ(texts(card, QStringLiteral("variantTitle")), QStringList{"Used \u00B7 Sold"});
    EXPECT_EQ(texts(card, QStringLiteral("missingVariant")),
              (QStringList{"Load New Sales", "Load New Listings", "Load Used Listings"}));
    // One stored variant is enough to replace the load button for the whole card with a button for
    // each missing variant.
    EXPECT_EQ(loadButton(card), nullptr);
  }
  // Added in a different order from the one expected below, so the titles cannot just be following
  // the order of storing.
  guide(QStringLiteral("bricklink"), QStringLiteral("new"), QStringLiteral("stock"));
  guide(QStringLiteral("bricklink"), QStringLiteral("used"), QStringLiteral("stock"));
  guide(QStringLiteral("bricklink"), QStringLiteral("new"), QStringLiteral("sold"));
  BrickLinkPriceGuideView card(set_, services());
  EXPECT_EQ(texts(card, QStringLiteral("variantTitle")),
            (QStringList{"New \u00B7 Sold", "New \u00B7 Listed", "Used \u00B7 Sold", "Used \u00B7 Listed"}));
  EXPECT_TRUE(texts(card, QStringLiteral("missingVariant")).isEmpty());
}

TEST_F(BrickLinkCardTest, RowFiguresComeFromTrimmedSalesElseFromTheStoredSummary) {
  // Newest first: 10 days, 20 days, then a gap of more than three months.
  const QList<PriceSale> sales{sale(utc(2026, 6, 5), "300", 2, QStringLiteral("DE")), sale(utc(2026, 5, 26), "100", 1),
                               sale(utc(2025, 12, 1), "9000", 4), sale(std::nullopt, "200", 1)};
  auto sold = guide(QStringLiteral("bricklink"), QStringLiteral("new"), QStringLiteral("sold"), sales);
  // An average of 1 and 99 sold contradict the sales on purpose: either figure turning up below
  // would mean the summary was used although sales exist.
  sold->setAvgPrice(dec("1"));
  sold->setQuantitySold(99);
  sold->setCurrency(QStringLiteral("EUR"));
  const auto values = BrickLinkPriceGuideView::rowValues(*sold, now_);
  EXPECT_EQ(values.trimmedSales.size(), 3);  // the old sale is out, the undated one stays
  EXPECT_EQ(values.grid.minPrice, dec("100"));
  EXPECT_EQ(values.grid.maxPrice, dec("300"));
  // (300 + 100 + 200) / 3 = 200. The 9000 of the trimmed sale would have pulled the average far
  // off.
  EXPECT_EQ(values.grid.avgPrice, dec("200"));
  EXPECT_EQ(values.grid.median, dec("200"));
  EXPECT_EQ(values.grid.qtyAvgPrice, dec("225"));  // (600 + 100 + 200) / 4
  EXPECT_EQ(values.grid.currency, QStringLiteral("EUR"));
  // With sales present, the first count is the number of kept sales and the second their units, 2
  // + 1 + 1 = 4.
  EXPECT_EQ(values.firstCount, 3);
  EXPECT_EQ(values.secondCount, 4);
  // The timeframe follows from the oldest dated sale that is kept, 20 days back; the undated one
  // has no say in it.
  EXPECT_EQ(BrickLinkPriceGuideView::variantTitle(*sold, values),
            QStringLiteral("New \u00B7 Sold \u00B7 Last 30 days"));

  // Only the clock moves on. The same three sales now reach back more than 30 days, so the next
  // longer timeframe is named.
  now_ = utc(2026, 8, 10);  // the oldest kept sale is 75 days old
  EXPECT_EQ(BrickLinkPriceGuideView::rowValues(*sold, now_).timeframe, QStringLiteral("Last 3 months"));

  // No sales: the stored amounts and counts, no median, USD when no currency is stored.
  auto stock = guide(QStringLiteral("bricklink"), QStringLiteral("used"), QStringLiteral("stock"));
  stock->setAvgPrice(dec("50"));
  stock->setMinPrice(dec("40"));
  stock->setQtyAvgPrice(dec("45"));
  stock->setQuantitySold(7);
  stock->setTotalQuantity(9);
  const auto stored = BrickLinkPriceGuideView::rowValues(*stock, now_);
  EXPECT_EQ(stored.grid.avgPrice, dec("50"));
  EXPECT_EQ(stored.grid.minPrice, dec("40"));
  // An amount that was never stored stays absent rather than becoming zero, so the grid can show a
  // dash for it.
  EXPECT_EQ(stored.grid.maxPrice, std::nullopt);
  EXPECT_EQ(stored.grid.median, std::nullopt);
  EXPECT_EQ(stored.grid.currency, QStringLiteral("USD"));
  // Without sales the counts come from the summary: the quantity sold first, then the total
  // quantity.
  EXPECT_EQ(stored.firstCount, 7);
  EXPECT_EQ(stored.secondCount, 9);
  EXPECT_EQ(stored.timeframe, std::nullopt);

  // Sales without units: the stored quantity-weighted average next to figures from the sales.
  auto zero = guide(QStringLiteral("bricklink"), QStringLiteral("used"), QStringLiteral("sold"),
                    {sale(utc(2026, 6, 1), "10", 0), sale(utc(2026, 6, 2), "30", 0)});
  // Both sales have a quantity of 0, so a weighted average would divide by zero; the stored 77
  // stands in. The plain average needs no units: (10 + 30) / 2 = 20.
  zero->setQtyAvgPrice(dec("77"));
  const auto noUnits = BrickLinkPriceGuideView::rowValues(*zero, now_);
  EXPECT_EQ(noUnits.grid.avgPrice, dec("20"));
  EXPECT_EQ(noUnits.grid.qtyAvgPrice, dec("77"));
  EXPECT_EQ(noUnits.secondCount, 0);

  BrickLinkPriceGuideView card(set_, services());
  // Only guides with sales get this button. The new guide counts the 3 sales it kept out of 4
  // stored, the used sold guide has 2, and the stock guide holds only a summary.
  EXPECT_EQ(texts(card, QStringLiteral("openListings")), (QStringList{"View 3 Sales", "View 2 Sales"}));
}

TEST_F(BrickLinkCardTest, ListingsButtonOpensTheHandleWithTheStoredSetNumber) {
  guide(QStringLiteral("bricklink"), QStringLiteral("used"), QStringLiteral("stock"), {sale(std::nullopt, "5")});
  BrickLinkPriceGuideView card(set_, services());
  auto* button = card.findChild<QPushButton*>(QStringLiteral("openListings"));
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->text(), QStringLiteral("View 1 Listing"));
  button->click();
  ASSERT_EQ(opened_.size(), 1);
  // The handle names the guide by the set's URI, its condition and its type, the keys the listings
  // window looks it up by.
  EXPECT_EQ(opened_[0], (ListingsWindowHandle{set_->objectID().uriRepresentation(), QStringLiteral("used"),
                                              QStringLiteral("stock"), QStringLiteral("75192-1")}));
}

TEST_F(BrickLinkCardTest, FirstLoadShowsLoadingThenTheStoredRow) {
  // Holds the load until release_ is released, so that the loading state lasts long enough to be
  // examined.
  blocking_ = true;
  onLoad_ = [this] { storeInBackground(QStringLiteral("bricklink"), QStringLiteral("new"), QStringLiteral("sold")); };
  BrickLinkPriceGuideView card(set_, services());
  ASSERT_NE(loadButton(card), nullptr);
  loadButton(card)->button()->click();
  EXPECT_TRUE(card.isLoadingInitial());
  // Looked up again after the click, since a card that redraws itself may have replaced the
  // button.
  ASSERT_NE(loadButton(card), nullptr);
  EXPECT_TRUE(loadButton(card)->isLoading());
  EXPECT_FALSE(loadButton(card)->button()->isEnabled());

  release_.release();
  ASSERT_TRUE(waitFor([&] { return !card.isLoadingInitial(); }));
  // Lets queued events run, deferred deletions included, so that any widgets a redraw has replaced
  // are gone before children are looked up.
  QTest::qWait(0);
  EXPECT_EQ(texts(card, QStringLiteral("variantTitle")), QStringList{"New \u00B7 Sold"});
  // Four variants less the one just stored.
  EXPECT_EQ(texts(card, QStringLiteral("missingVariant")).size(), 3);
  EXPECT_EQ(card.statusText(), QString());
}

TEST_F(BrickLinkCardTest, AFailedLoadShowsItsMessageAndALoadWithoutRowsSaysSo) {
  // The failure's own message is shown word for word, both by statusText() and in the card's
  // loadStatus label.
  outcome_ = {PriceGuideServices::Outcome::Status::failed, QStringLiteral("HTTP 503 from the service"), 0};
  BrickLinkPriceGuideView card(set_, services());
  loadButton(card)->button()->click();
  ASSERT_TRUE(waitFor([&] { return !card.isLoadingInitial(); }));
  EXPECT_EQ(card.statusText(), QStringLiteral("HTTP 503 from the service"));
  EXPECT_EQ(texts(card, QStringLiteral("loadStatus")), QStringList{card.statusText()});
  // A failure leaves the button usable; the next two loads in this test are started with it.
  EXPECT_TRUE(loadButton(card)->button()->isEnabled());

  // This outcome brings no message, so the card has to supply the sentence itself.
  outcome_ = {PriceGuideServices::Outcome::Status::noProvider, {}, 0};
  loadButton(card)->button()->click();
  ASSERT_TRUE(waitFor([&] { return !card.isLoadingInitial(); }));
  EXPECT_EQ(card.statusText(), QStringLiteral("No price service with complete credentials is set up."));

  outcome_ = {};  // stored, but another service's guides: nothing for this card
  onLoad_ = [this] {
    storeInBackground(QStringLiteral("brickeconomy"), QStringLiteral("new"), QStringLiteral("sold"));
  };
  loadButton(card)->button()->click();
  ASSERT_TRUE(waitFor([&] { return !card.isLoadingInitial(); }));
  EXPECT_EQ(card.statusText(), QStringLiteral("No prices were found for this set."));
  EXPECT_NE(loadButton(card), nullptr);
}

TEST_F(BrickLinkCardTest, AVariantLoadMarksOnlyItsOwnButtons) {
  guide(QStringLiteral("bricklink"), QStringLiteral("used"), QStringLiteral("sold"));
  guide(QStringLiteral("bricklink"), QStringLiteral("new"), QStringLiteral("sold"));
  blocking_ = true;
  // The load stores exactly the variant whose button is pressed below, so its success shows up as
  // one more row and one button fewer.
  onLoad_ = [this] { storeInBackground(QStringLiteral("bricklink"), QStringLiteral("used"), QStringLiteral("stock")); };
  BrickLinkPriceGuideView card(set_, services());
  const auto missing = card.findChildren<QPushButton*>(QStringLiteral("missingVariant"));
  ASSERT_EQ(missing.size(), 2);
  // The missing variants come in the card's fixed order, new listings before used listings, so
  // index 1 is the used one.
  missing[1]->click();  // used listings
  // A variant's key is its condition and guide type joined by a bar.
  EXPECT_EQ(card.inFlightVariants(), QSet<QString>{"used|stock"});
  QTest::qWait(0);
  // The buttons are fetched again because the redraw may have replaced those found before the
  // click; the old pointers must not be used here.
  const auto after = card.findChildren<QPushButton*>(QStringLiteral("missingVariant"));
  ASSERT_EQ(after.size(), 2);
  EXPECT_TRUE(after[0]->isEnabled());
  EXPECT_FALSE(after[1]->isEnabled());
  EXPECT_EQ(card.findChildren<QToolButton*>(QStringLiteral("reloadVariant")).size(), 2);  // rows stay reloadable

  release_.release();
  ASSERT_TRUE(waitFor([&] { return card.inFlightVariants().isEmpty(); }));
  QTest::qWait(0);
  EXPECT_EQ(variantLoads_, QStringList{"used|stock"});
  EXPECT_EQ(texts(card, QStringLiteral("missingVariant")), QStringList{"Load New Listings"});
  EXPECT_EQ(texts(card, QStringLiteral("variantTitle")).size(), 3);
}

TEST_F(BrickLinkCardTest, ALoadThatEndsAfterTheCardClosedTouchesNothing) {
  blocking_ = true;
  auto* card = new BrickLinkPriceGuideView(set_, services());
  loadButton(*card)->button()->click();
  // The load has to be under way before the card is deleted. Deleting any sooner could test a load
  // that never started.
  ASSERT_TRUE(waitFor([&] { return loadCount_ == 1; }));
  delete card;
  release_.release();
  // The job ends on the network lane's pool, and its result then needs the event loop. Waiting for
  // both makes sure the delivery is attempted while the card no longer exists.
  waitForPool(networkLane(NetworkLane::prices), test::timeBound(5000));
  QTest::qWait(10);  // the result is delivered, and dropped
  // Nothing is left to inspect: the test passes when delivering the result does not touch the
  // deleted card.
  SUCCEED();
}

// A load belongs to no page: a card made again while it runs shows it under way and then its
// answer, one made after it ended shows the answer, and each card's button asks its own service.
TEST_F(BrickLinkCardTest, ACardMadeAgainFollowsTheLoadOfTheServiceItNames) {
  const struct {
    const char* provider;
    bool failed;
    bool endsWhileAway;
  } cases[] = {{"bricklink", false, false},   {"bricklink", true, false},   {"bricklink", false, true},
               {"brickeconomy", false, false}, {"brickeconomy", true, true}, {"brickeconomy", false, true}};
  int n = 0;
  for (const auto& c : cases) {
    const QString provider = QString::fromLatin1(c.provider);
    SCOPED_TRACE((provider + u' ' + QString::number(c.failed) + QString::number(c.endsWhileAway)).toStdString());
    // Each case has a set of its own, so no stored row or remembered answer of an earlier case can
    // satisfy a later one.
    set_ = makeSet(QStringLiteral("case-%1").arg(n++));
    serviceLoads_.clear();
    loadCount_ = 0;
    const auto makeCard = [&]() -> QWidget* {
      if (provider == QStringLiteral("bricklink")) return new BrickLinkPriceGuideView(set_, services());
      return new GenericPriceGuideView(set_, provider, QStringLiteral("BrickEconomy"), services());
    };
    // The two cards share no base class with these methods, so the type is asked for first.
    // makeCard creates only these two, which is what makes the static_cast valid.
    const auto loading = [&](QWidget* card) {
      if (auto* brickLink = qobject_cast<BrickLinkPriceGuideView*>(card)) return brickLink->isLoadingInitial();
      return static_cast<GenericPriceGuideView*>(card)->isLoadingInitial();
    };
    const auto status = [&](QWidget* card) {
      if (auto* brickLink = qobject_cast<BrickLinkPriceGuideView*>(card)) return brickLink->statusText();
      return static_cast<GenericPriceGuideView*>(card)->statusText();
    };
    outcome_ = c.failed ? PriceGuideServices::Outcome{PriceGuideServices::Outcome::Status::failed,
                                                      QStringLiteral("The service is failing."), 0}
                        : PriceGuideServices::Outcome{};
    // provider and failed are captured by copy because the load calls this later, on another
    // thread.
    onLoad_ = [this, provider, failed = c.failed] {
      if (!failed) storeInBackground(provider, QStringLiteral("new"), QStringLiteral("sold"));
    };
    blocking_ = true;

    std::unique_ptr<QWidget> first(makeCard());
    loadButton(*first)->button()->click();
    ASSERT_TRUE(waitFor([&] { return loadCount_ == 1; }));
    // Destroys the card while its load is held. From here on only loads_ knows of the load, which
    // is what the second card has to pick up.
    first.reset();  // the user looks at another set
    if (c.endsWhileAway) {
      release_.release();
      // With no card to ask, the end of the load is read from loads_, by set and provider.
      ASSERT_TRUE(waitFor([&] { return !loads_.isRunning(set_->objectID(), provider); }));
    }
    std::unique_ptr<QWidget> again(makeCard());
    if (!c.endsWhileAway) {
      // The new card shows the load as running from its construction, without a click.
      EXPECT_TRUE(loading(again.get()));
      ASSERT_NE(loadButton(*again), nullptr);
      EXPECT_TRUE(loadButton(*again)->isLoading());
      release_.release();
      ASSERT_TRUE(waitFor([&] { return !loading(again.get()); }));
    }
    QTest::qWait(0);
    EXPECT_EQ(status(again.get()), c.failed ? QStringLiteral("The service is failing.") : QString());
    // A stored guide replaces the button with a row; after a failure the button stays, to try
    // again.
    EXPECT_EQ(loadButton(*again) != nullptr, c.failed);
    // The second card joined the load or took its answer. A count of 2 would mean that it had
    // asked the service again.
    EXPECT_EQ(loadCount_, 1);
    EXPECT_EQ(serviceLoads_, QStringList{provider});
  }
}

TEST_F(BrickLinkCardTest, ASetWithoutNumberNeverLoads) {
  set_->setSetNumber(std::nullopt);
  BrickLinkPriceGuideView card(set_, services());
  loadButton(card)->button()->click();
  EXPECT_FALSE(card.isLoadingInitial());
  // A load started by mistake would have run by the time the pool is idle; checking the count at
  // once could pass too early.
  waitForPool(networkLane(NetworkLane::prices), test::timeBound(5000));
  EXPECT_EQ(loadCount_, 0);
}

TEST_F(BrickLinkCardTest, ALargeGuidesFiguresComeFromTheBackgroundOnceAndEqualTheDirectOnes) {
  SalesFiguresCache::shared().clear();
  QList<PriceSale> sales = manySales(1200, utc(2026, 6, 14));
  // Makes 1,201 stored sales, of which 1,200 should be kept.
  sales.append(sale(utc(2025, 1, 1), "1.00"));  // beyond a gap: trimmed
  auto sold = guide(QStringLiteral("bricklink"), QStringLiteral("new"), QStringLiteral("sold"), sales);
  // Guards the test's premise: a guide under this size would have its figures at once and never
  // show the pending state.
  ASSERT_GT(sold->priceDetailJSON()->size(), SalesFiguresCache::kInlineDetailChars);
  // Computed directly and without filling the cache, which the next line confirms. A kept entry
  // would spare the card its background computation.
  const auto expected =
      BrickLinkPriceGuideView::rowValues(*sold, SalesFiguresCache::compute(sold->priceDetailJSON()), now_);
  ASSERT_EQ(SalesFiguresCache::shared().size(), 0);

  BrickLinkPriceGuideView card(set_, services());
  EXPECT_TRUE(card.isComputingFigures());
  // The row stands before its figures do. Its timeframe and summary depend on the trimmed sales
  // and so come later.
  EXPECT_EQ(texts(card, QStringLiteral("variantTitle")), QStringList{"New \u00B7 Sold"});  // no timeframe yet
  EXPECT_TRUE(texts(card, QStringLiteral("summary")).isEmpty());
  // Connecting after construction is early enough: nothing since then has let the event loop
  // deliver the result.
  QSignalSpy computed(&card, &BrickLinkPriceGuideView::figuresComputed);
  ASSERT_TRUE(computed.wait(test::timeBound(10000)));
  EXPECT_FALSE(card.isComputingFigures());
  EXPECT_EQ(expected.trimmedSales.size(), 1200);
  // 2,400 units over 1,200 sales: manySales gives each of them two.
  EXPECT_EQ(texts(card, QStringLiteral("summary")), QStringList{QStringLiteral("1,200 sales \u00B7 2,400 units")});
  EXPECT_EQ(expected.secondCount, 2400);
  EXPECT_EQ(texts(card, QStringLiteral("variantTitle")),
            QStringList{BrickLinkPriceGuideView::variantTitle(*sold, expected)});
  // The count is passed as qint64 to match the %lld in the text's key.
  EXPECT_EQ(texts(card, QStringLiteral("openListings")),
            QStringList{localizedFormat(QStringLiteral("priceGuide.viewSales %lld"), {qint64(1200)})});

  // Kept: another card, and the same card's redraws, show the figures at once.
  BrickLinkPriceGuideView again(set_, services());
  EXPECT_FALSE(again.isComputingFigures());
  EXPECT_EQ(texts(again, QStringLiteral("summary")), texts(card, QStringLiteral("summary")));
  // No figures are handed in this time, yet the amounts must equal those computed directly above.
  const auto cached = BrickLinkPriceGuideView::rowValues(*sold, now_);
  EXPECT_EQ(cached.grid.avgPrice, expected.grid.avgPrice);
  EXPECT_EQ(cached.grid.median, expected.grid.median);
  EXPECT_EQ(cached.grid.qtyAvgPrice, expected.grid.qtyAvgPrice);
  EXPECT_EQ(cached.secondCount, expected.secondCount);
}

// Figures of several large guides may arrive together or one by one: every row ends with its own.
TEST_F(BrickLinkCardTest, EveryLargeGuideEndsWithItsFigures) {
  SalesFiguresCache::shared().clear();
  // Three different counts, so figures that were lost or used for two rows would show up in the
  // button texts.
  const int counts[] = {1200, 1300, 1400};
  const char* types[] = {"sold", "stock", "sold"};
  const char* conditions[] = {"new", "new", "used"};
  for (int i = 0; i < 3; ++i)
    guide(QStringLiteral("bricklink"), QString::fromLatin1(conditions[i]), QString::fromLatin1(types[i]),
          manySales(counts[i], utc(2026, 6, 14)));
  BrickLinkPriceGuideView card(set_, services());
  ASSERT_TRUE(card.isComputingFigures());
  // Waits for the state rather than for a number of signals, since one signal may announce several
  // guides.
  ASSERT_TRUE(test::waitFor([&] { return !card.isComputingFigures(); }, 20000));
  QStringList buttons = texts(card, QStringLiteral("openListings"));
  buttons.sort();
  EXPECT_EQ(buttons, (QStringList{"View 1,200 Sales", "View 1,300 Listings", "View 1,400 Sales"}));
  EXPECT_EQ(texts(card, QStringLiteral("summary")).size(), 3);
  // No row is left standing as a placeholder once the computing has ended.
  EXPECT_TRUE(card.findChildren<QWidget*>(QStringLiteral("pendingVariantRow")).isEmpty());
}

TEST_F(BrickLinkCardTest, KeptFiguresServeOnlyTheStoredStateTheyCameFrom) {
  SalesFiguresCache& cache = SalesFiguresCache::shared();
  auto sold =
      guide(QStringLiteral("bricklink"), QStringLiteral("new"), QStringLiteral("sold"), {sale(utc(2026, 6, 1), "10")});
  const auto first = cache.figures(*sold);
  // An unchanged guide gets back the very figures that were kept, not an equal copy: the next
  // check expects a difference although the sales are the same.
  EXPECT_EQ(cache.figures(*sold), first);
  // A new fetch date alone is enough to make the kept figures out of date.
  sold->setLastFetchDate(utc(2026, 6, 2));
  const auto refetched = cache.figures(*sold);
  EXPECT_NE(refetched, first);
  // Now the date stays and only the details change, which must count as a new state as well. The
  // maximum of 20 shows that the new sale was read.
  sold->setPriceDetailJSON(CachedPriceGuideJSON::encodePriceDetails({sale(utc(2026, 6, 1), "20")}));
  const auto changed = cache.figures(*sold);
  EXPECT_NE(changed, refetched);
  EXPECT_EQ(changed->stats.max, dec("20"));
}

TEST_F(BrickLinkCardTest, AStaleComputationNeverLandsInAClosedCardNorForAGuideSinceChanged) {
  SalesFiguresCache::shared().clear();
  auto sold = guide(QStringLiteral("bricklink"), QStringLiteral("new"), QStringLiteral("sold"),
                    manySales(1200, utc(2026, 6, 14)));
  // Taken while the guide still holds 1,200 sales. The key stands for that state, so it can later
  // show whether the outdated result was kept.
  const SalesFiguresCache::Key large = SalesFiguresCache::Key::of(*sold);
  auto* closed = new BrickLinkPriceGuideView(set_, services());
  ASSERT_TRUE(closed->isComputingFigures());
  // Deleted before events run, so the computation is still without a receiver when it ends.
  delete closed;
  waitForPool(backgroundPool(), test::timeBound(10000));
  QTest::qWait(10);
  EXPECT_EQ(SalesFiguresCache::shared().find(large), nullptr);  // the result was dropped with the card

  BrickLinkPriceGuideView card(set_, services());
  ASSERT_TRUE(card.isComputingFigures());
  // A reload stores three sales before the computation ends: its figures must not show.
  sold->setPriceDetailJSON(CachedPriceGuideJSON::encodePriceDetails(manySales(3, utc(2026, 6, 14), "7")));
  // The change is saved before the event loop runs again, so the computation's result arrives for
  // a guide that is already different.
  view().save();
  QSignalSpy computed(&card, &BrickLinkPriceGuideView::figuresComputed);
  ASSERT_TRUE(computed.wait(test::timeBound(10000)));
  // The outdated result is neither shown nor kept under the key of its old state.
  EXPECT_EQ(SalesFiguresCache::shared().find(large), nullptr);
  EXPECT_EQ(texts(card, QStringLiteral("openListings")), QStringList{"View 3 Sales"});
}

// Figures that arrive after their guide left the store redraw the card without that guide.
TEST_F(BrickLinkCardTest, FiguresArrivingAfterTheirGuideWasDeletedLeaveNoRowOfIt) {
  SalesFiguresCache::shared().clear();
  auto large = guide(QStringLiteral("bricklink"), QStringLiteral("new"), QStringLiteral("sold"),
                     manySales(1200, utc(2026, 6, 14)));
  // A small guide that needs no background work. It keeps a row on the card, so the final checks
  // can tell one missing row from an empty card.
  guide(QStringLiteral("bricklink"), QStringLiteral("used"), QStringLiteral("sold"), {sale(utc(2026, 6, 1), "10")});
  BrickLinkPriceGuideView card(set_, services());
  ASSERT_TRUE(card.isComputingFigures());
  // Deleted and saved before events run, so the figures are delivered when their guide is already
  // gone.
  view().deleteObject(large.get());
  view().save();
  QSignalSpy computed(&card, &BrickLinkPriceGuideView::figuresComputed);
  // The signal still comes although the guide does not, and the card's redraw has to cope with
  // that.
  ASSERT_TRUE(computed.wait(test::timeBound(10000)));
  EXPECT_EQ(texts(card, QStringLiteral("variantTitle")).size(), 1);
  EXPECT_TRUE(texts(card, QStringLiteral("variantTitle")).first().startsWith(QStringLiteral("Used")));
  EXPECT_TRUE(card.findChildren<QWidget*>(QStringLiteral("pendingVariantRow")).isEmpty());
}

using GenericCardTest = PriceGuideTest;

TEST_F(GenericCardTest, LinesShowTheRangeOnlyAroundADistinctAverage) {
  EnglishLocale english;
  const struct {
    std::optional<const char*> min, avg, max;
    QStringList shown;
  } cases[] = {
      {"10", "20", "30", {"$10.00", "$20.00", "$30.00"}},
      {"20", "20", "20", {"$20.00"}},
      {std::nullopt, "20", "30", {"$20.00"}},
      {"10", std::nullopt, "30", {"$10.00", "N/A", "$30.00"}},
  };
  // The range needs both ends: without a minimum the third case shows only $20.00 and drops the 30
  // as well. With both ends but no average, N/A takes the middle place.
  for (const auto& c : cases) {
    auto row = view().insert<CachedPriceGuide>();
    row->setProviderName(QStringLiteral("brickeconomy"));
    row->setConditionType(QStringLiteral("new"));
    row->setGuideType(QStringLiteral("sold"));
    if (c.min) row->setMinPrice(dec(*c.min));
    if (c.avg) row->setAvgPrice(dec(*c.avg));
    if (c.max) row->setMaxPrice(dec(*c.max));
    auto other = makeSet(QStringLiteral("1-1"));
    row->setCatalogSet(other.get());
    view().save();
    GenericPriceGuideView card(other, QStringLiteral("brickeconomy"), QStringLiteral("BrickEconomy"), services());
    QStringList shown = texts(card, QStringLiteral("minimum")) + texts(card, QStringLiteral("average")) +
                        texts(card, QStringLiteral("maximum"));
    EXPECT_EQ(shown, c.shown) << c.shown.join(u' ').toStdString();
    // Two dashes separate three amounts; a single amount has none.
    EXPECT_EQ(texts(card, QStringLiteral("dash")).size(), c.shown.size() == 3 ? 2 : 0);
    view().deleteObject(row.get());
    view().save();
  }
}

// A card first laid out in a narrow column stacks its range; given room later (the window
// maximised), the range goes back to one line instead of keeping three.
TEST_F(GenericCardTest, TheRangeReturnsToOneLineWhenTheCardWidens) {
  EnglishLocale english;
  auto used = guide(QStringLiteral("brickeconomy"), QStringLiteral("used"), QStringLiteral("sold"));
  used->setMinPrice(dec("368.40"));
  used->setAvgPrice(dec("378.40"));
  used->setMaxPrice(dec("388.40"));
  view().save();
  QWidget host;
  auto* column = new QVBoxLayout(&host);
  auto* card =
      new GenericPriceGuideView(set_, QStringLiteral("brickeconomy"), QStringLiteral("BrickEconomy"), services());
  column->addWidget(card);
  // Counts the different heights at which the labels start, measured within the card: 3 when
  // stacked, 1 when side by side. A label that is not there is left out of the count.
  const auto lines = [&] {
    QSet<int> tops;
    for (const char* name : {"minimum", "average", "maximum"}) {
      const QLabel* label = card->findChild<QLabel*>(QString::fromLatin1(name));
      if (label) tops.insert(label->mapTo(card, QPoint()).y());
    }
    return tops.size();
  };
  // Narrow first, then wide: the order is the point, as a card that starts out wide would never
  // have stacked its range.
  host.resize(120, 600);
  host.show();
  // An assertion that ends the test, because widening a card that never stacked would prove
  // nothing.
  ASSERT_TRUE(waitFor([&] { return lines() == 3; })) << "a narrow card stacks the range";
  host.resize(900, 600);
  EXPECT_TRUE(waitFor([&] { return lines() == 1; })) << lines() << " lines at " << card->width();
}

TEST_F(GenericCardTest, LabelsSortingAndTheChosenDetailRow) {
  auto used = guide(QStringLiteral("brickeconomy"), QStringLiteral("used"), QStringLiteral("sold"));
  used->setForecastsJSON(CachedPriceGuideJSON::encodeForecasts({{QStringLiteral("1 year"), dec("900")}}));
  auto fresh = guide(QStringLiteral("brickeconomy"), QStringLiteral("new"), QStringLiteral("sold"));
  fresh->setGrowthRatesJSON(CachedPriceGuideJSON::encodeGrowthRates(
      {{QStringLiteral("1 year"), dec("0")}, {QStringLiteral("5 years"), dec("12.345")}}));
  fresh->setQuantitySold(4);
  // A guide without a condition is labelled Used, which is why two of the three labels below say
  // so.
  guide(QStringLiteral("brickeconomy"), std::nullopt, QStringLiteral("sold"));
  guide(QStringLiteral("bricklink"), QStringLiteral("new"), QStringLiteral("sold"));
  view().save();

  GenericPriceGuideView card(set_, QStringLiteral("brickeconomy"), QStringLiteral("BrickEconomy"), services());
  EXPECT_EQ(texts(card, QStringLiteral("cardTitle")), QStringList{"BrickEconomy Prices"});
  EXPECT_EQ(texts(card, QStringLiteral("typeLabel")),
            (QStringList{"Used \u00B7 Estimated Value", "New \u00B7 Estimated Value", "Used \u00B7 Estimated Value"}));
  // Only the new guide has a sold quantity; the other rows show no count instead of "0 sold".
  EXPECT_EQ(texts(card, QStringLiteral("soldCount")), QStringList{"4 sold"});
  // The new row's growth rates; the used row's forecasts are never merged in.
  EXPECT_EQ(texts(card, QStringLiteral("growth")), (QStringList{"+0.0%", "+12.3%"}));
  EXPECT_TRUE(texts(card, QStringLiteral("forecast")).isEmpty());
  const auto growth = card.findChildren<QLabel*>(QStringLiteral("growth"));
  // Growth of zero and growth above zero are told apart by colour as well as by their text.
  EXPECT_NE(growth[0]->palette().color(QPalette::WindowText), growth[1]->palette().color(QPalette::WindowText));
  EXPECT_EQ(loadButton(card), nullptr);
}

TEST_F(GenericCardTest, LoadingShowsItsStatesAndEndsInRowsAFailureOrNoData) {
  GenericPriceGuideView card(set_, QStringLiteral("brickeconomy"), QStringLiteral("BrickEconomy"), services());
  // Without rows there is no detail section at all, not an empty one.
  EXPECT_EQ(card.findChild<QWidget*>(QStringLiteral("detailSection")), nullptr);

  outcome_ = {PriceGuideServices::Outcome::Status::failed, QStringLiteral("Daily limit reached"), 0};
  loadButton(card)->button()->click();
  ASSERT_TRUE(waitFor([&] { return !card.isLoadingInitial(); }));
  EXPECT_EQ(card.statusText(), QStringLiteral("Daily limit reached"));

  outcome_ = {};
  // The load succeeds but stores another service's guide. The card looks only for its own
  // provider's rows and so reports that none were found.
  onLoad_ = [this] { storeInBackground(QStringLiteral("bricklink"), QStringLiteral("new"), QStringLiteral("sold")); };
  loadButton(card)->button()->click();
  ASSERT_TRUE(waitFor([&] { return !card.isLoadingInitial(); }));
  EXPECT_EQ(card.statusText(), QStringLiteral("No prices were found for this set."));

  // The same card goes on to a third load: neither a failure nor an empty result prevents a later
  // one from showing its rows and clearing the status.
  onLoad_ = [this] {
    storeInBackground(QStringLiteral("brickeconomy"), QStringLiteral("new"), QStringLiteral("sold"));
  };
  loadButton(card)->button()->click();
  ASSERT_TRUE(waitFor([&] { return !card.isLoadingInitial(); }));
  QTest::qWait(0);
  EXPECT_EQ(card.statusText(), QString());
  EXPECT_EQ(texts(card, QStringLiteral("average")), QStringList{"$100.00"});
  EXPECT_EQ(loadButton(card), nullptr);
}

// A load held by its service's request limit says so while the wait lasts; pacing too short to
// notice goes unsaid.
TEST_F(GenericCardTest, AWaitForTheServicesLimitIsSaidWhileItLasts) {
  // Two gates for the load: paced holds it inside the limiter's wait, afterWait holds it once that
  // wait is over. Each gives the test time to read the button. Both are declared before the card
  // and so outlive it.
  QSemaphore paced, afterWait;
  onLoad_ = [&] {
    // One request is allowed in 49 seconds, and the clock stands still at 0. The first acquire
    // takes the only place, so the second has the full 49 seconds to wait; the semaphore replaces
    // the sleeping, and the test takes no such time.
    RateLimiter limiter(1, 49.0,
                        RateLimiter::Clock{[] { return 0.0; }, [&](qint64, const CancellationToken&) { paced.acquire(); }});
    limiter.acquire();
    limiter.acquire();  // the window is full: 49 s to the next request
    afterWait.acquire();
  };
  GenericPriceGuideView card(set_, QStringLiteral("brickeconomy"), QStringLiteral("BrickEconomy"), services());
  loadButton(card)->button()->click();
  // The button is looked up on each call and may be missing once the card has changed, so the text
  // is then empty instead of read through a null pointer.
  const auto buttonText = [&] { return loadButton(card) ? loadButton(card)->button()->text() : QString(); };
  EXPECT_TRUE(waitFor([&] { return buttonText() == QStringLiteral("Waiting 49 seconds for BrickEconomy's request limit…"); }))
      << buttonText().toStdString();
  paced.release();
  // The load is still running here, held by afterWait, so the button must return from the waiting
  // text to the loading text.
  EXPECT_TRUE(waitFor([&] { return buttonText() == QStringLiteral("Loading Prices from BrickEconomy…"); }))
      << buttonText().toStdString();
  afterWait.release();
  ASSERT_TRUE(waitFor([&] { return !card.isLoadingInitial(); }));
}

// With the day's calls used up, a card without prices says so, rather than offering a load that
// cannot run as if nothing were wrong.
TEST_F(GenericCardTest, AUsedUpDailyBudgetIsSaidWhereThePricesWouldShow) {
  // The run without a spent budget shows that the message comes from the budget and not merely
  // from a card without prices.
  for (const bool spent : {false, true}) {
    PriceGuideServices withBudget = services();
    // Only BrickEconomy's budget is ever spent. The BrickLink card gets the same services and must
    // stay silent.
    withBudget.budgetSpent = [spent](const QString& id) { return spent && id == QStringLiteral("brickeconomy"); };
    GenericPriceGuideView card(set_, QStringLiteral("brickeconomy"), QStringLiteral("BrickEconomy"), withBudget);
    BrickLinkPriceGuideView brickLink(set_, withBudget);
    // No load is started: the message is there as soon as the card is built.
    EXPECT_EQ(texts(card, QStringLiteral("loadStatus")),
              spent ? QStringList{"Today's BrickEconomy requests are used up. Prices can be loaded again tomorrow."}
                    : QStringList{});
    EXPECT_TRUE(texts(brickLink, QStringLiteral("loadStatus")).isEmpty());
  }
}

// A load the service refused for its credentials offers Settings' API keys under its note, on
// either card; no other outcome does, and a card without the opener offers nothing.
TEST_F(GenericCardTest, ARefusedCredentialLinksToTheAPIKeysInSettings) {
  using Status = PriceGuideServices::Outcome::Status;
  const struct {
    const char* label;
    PriceGuideServices::Outcome outcome;
    bool link;
  } cases[] = {
      {"refused", {Status::failed, QStringLiteral("BrickEconomy refused the stored API token."), 0, true}, true},
      {"server trouble", {Status::failed, QStringLiteral("BrickEconomy is having trouble right now."), 0, false}, false},
      {"not found", {Status::notFound, QString(), 0, false}, false},
      {"stored nothing", {Status::stored, QString(), 0, false}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    int opened = 0;
    PriceGuideServices withSettings = services();
    // Counts the times Settings is asked for, so a link that shows but does nothing would be
    // noticed.
    withSettings.openCredentialSettings = [&opened] { ++opened; };
    // The refusal is marked by the outcome's last field. The first two cases are both failures
    // with a message, so the status alone cannot decide on the link.
    outcome_ = c.outcome;
    GenericPriceGuideView card(set_, QStringLiteral("brickeconomy"), QStringLiteral("BrickEconomy"), withSettings);
    loadButton(card)->button()->click();
    ASSERT_TRUE(waitFor([&] { return !card.isLoadingInitial(); }));
    BrickLinkPriceGuideView brickLink(set_, withSettings);
    loadButton(brickLink)->button()->click();
    ASSERT_TRUE(waitFor([&] { return !brickLink.isLoadingInitial(); }));
    for (QWidget* shown : {static_cast<QWidget*>(&card), static_cast<QWidget*>(&brickLink)}) {
      auto* link = shown->findChild<QPushButton*>(QStringLiteral("openAPIKeys"));
      // Ends the test when the link and the expectation differ; the card's class name tells which
      // of the two was wrong.
      ASSERT_EQ(link != nullptr, c.link) << shown->metaObject()->className();
      if (link) {
        EXPECT_EQ(link->text(), QStringLiteral("Open API Keys in Settings"));
        link->click();
      }
    }
    // One click on each card makes two; without links nothing may have been opened.
    EXPECT_EQ(opened, c.link ? 2 : 0);
    // Made anew, so the opener set above is not in it. A button without an opener would have
    // nothing to call, hence none is shown.
    PriceGuideServices withoutSettings = services();
    GenericPriceGuideView bare(set_, QStringLiteral("brickeconomy"), QStringLiteral("BrickEconomy"), withoutSettings);
    EXPECT_EQ(bare.findChild<QPushButton*>(QStringLiteral("openAPIKeys")), nullptr);
  }
}

}  // namespace
}  // namespace pellworth::test
