/*
 * Tests the catalog set's page, the owned copy's page and the cards, header and view model they
 * are built from, as real widgets driven by clicks, keys and wheel events. The fixture opens pages
 * over a temporary store and a fixture catalog, with a booklet lookup whose answer each test sets
 * beforehand. Work runs on background pools and comes back through the event loop, so tests wait
 * on a condition where a result is late and check at once where a click must act immediately.
 * Stored results are counted through a fresh background context, which sees what was saved and not
 * what a page merely holds.
 */
#include "BrickImage.h"
#include "Concurrency/ServiceThreads.h"
#include "EventuallyAssertions.h"
#include "Localization.h"
#include "Model/CachedInstructionURL.h"
#include "NotificationCenter.h"
#include "NotificationNames.h"
#include "Services/OwnedCopyOperations.h"
#include "SetDetailTestSupport.h"
#include "TimeBounds.h"
#include "Views/Parts/PartsTab.h"
#include "Views/SetDetail/BookletSection.h"
#include "Views/SetDetail/CatalogSetDetailView.h"
#include "Views/SetDetail/LazyTabContent.h"
#include "Views/SetDetail/OverviewTab.h"
#include "Views/SetDetail/RelatedItemCard.h"
#include "Views/SetDetail/RelatedItemRow.h"
#include "Views/SetDetail/RelatedItemStrip.h"
#include "Views/SetDetail/SetDetailView.h"
#include "Views/SetDetail/SetHeroHeader.h"
#include "Views/SetDetail/SetMinifigsSection.h"
#include "Views/SetDetail/SubSetsSection.h"
#include "support/WholeInColumn.h"

#include <QApplication>
#include <QDesktopServices>
#include <QHelpEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSemaphore>
#include <QSignalSpy>
#include <QSpontaneKeyEvent>
#include <QTabWidget>
#include <QThreadPool>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <thread>

namespace pellworth {
namespace {

// How long a test waits for work on the background pool; only a failing test waits it out.
constexpr int kWorkDeadline = 30'000;

// Records the addresses the application hands to the browser instead of opening them.
class OpenedLinks : public QObject {
  Q_OBJECT

 public:
  // Qt calls the handler by its name, so open() has to stay a slot taking one QUrl. Both web
  // schemes are caught, and no browser starts during a test.
  OpenedLinks() {
    QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "open");
  }
  // URL handlers apply to the whole process, so they go with this object and later tests get the
  // usual handling back.
  ~OpenedLinks() override {
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
  }
  QList<QUrl> urls;

 public slots:
  void open(const QUrl& url) { urls.append(url); }
};

class SetDetailViewsTest : public test::SetDetailTest {
 protected:
  // Uses the fixture's own surroundings. Tests that need to hold up the sync or replace the
  // booklet lookup pass a changed environment to the other overload.
  std::unique_ptr<CatalogSetDetailView> catalogPage(const QString& setNumber) {
    return catalogPage(setNumber, pageEnvironment());
  }
  std::unique_ptr<CatalogSetDetailView> catalogPage(const QString& setNumber,
                                                    CatalogSetDetailViewModel::Environment environment) {
    // The number must be in the fixture catalog, as the result is dereferenced unchecked. The page
    // comes back shown, with its relations loaded and the events already queued delivered, so
    // callers can read its sections right away. A time-out is recorded as a failure but still
    // returns the page.
    auto page = std::make_unique<CatalogSetDetailView>(*catalog_->setByNumber(setNumber), std::move(environment));
    page->resize(700, 900);
    page->show();
    EXPECT_TRUE(test::waitFor([&] { return page->model()->relations().has_value(); }, kWorkDeadline));
    QTest::qWait(0);
    return page;
  }
  std::unique_ptr<SetDetailView> ownedPage(const std::shared_ptr<BrickSet>& copy,
                                           std::optional<SetDetailViewModel::DetailTab> initialTab = std::nullopt) {
    // The page is returned hidden, unlike catalogPage(). A test calls show() itself when it needs
    // what happens on first appearance, such as the booklet lookup or the building of a tab.
    auto page = std::make_unique<SetDetailView>(copy, initialTab, false, &view(),
                                                OverviewTab::Environment{catalogSource(), lookup()});
    page->resize(700, 900);
    return page;
  }
  // The booklet rows stored for the set, marker included.
  QList<std::shared_ptr<CachedInstructionURL>> storedRows(const std::shared_ptr<BrickSet>& copy) {
    return copy->catalogSet()->cachedInstructions();
  }
  static QStringList tileTitles(const BookletSection& section) {
    QStringList titles;
    // Takes the last label inside a tile as its title, so each tile must hold at least one label
    // and the title must stay the last of them.
    for (QPushButton* tile : section.tileButtons()) titles.append(tile->findChildren<QLabel*>().last()->text());
    return titles;
  }
};

TEST_F(SetDetailViewsTest, CatalogPageShowsFactsAndSwitchesToInCollectionAfterAdding) {
  const auto page = catalogPage(QStringLiteral("6001-1"));
  EXPECT_EQ(page->windowTitle(), QStringLiteral("Harbor Patrol"));
  EXPECT_TRUE(page->header()->factsLabel()->text().contains(QStringLiteral("Town > Police > Harbor")));
  EXPECT_TRUE(page->addButton()->isVisible());
  EXPECT_TRUE(page->wishlistButton()->isVisible());
  EXPECT_FALSE(page->inCollectionLabel()->isVisible());
  EXPECT_FALSE(page->addingIndicator()->isVisible());

  page->addButton()->click();
  // No event has been processed since the click, so these two checks require the button and the
  // progress to change within the click itself.
  EXPECT_FALSE(page->addButton()->isEnabled());
  EXPECT_TRUE(page->addingIndicator()->isVisible());
  // The add's own answer, not the merge of its save: that one comes first.
  ASSERT_EVENTUALLY_WITHIN(!page->model()->isAdding(), kWorkDeadline);
  // The add has answered with its copy. From here the page offers the way to that copy, and
  // neither adding nor wishing for the set.
  EXPECT_TRUE(page->model()->addedSet().has_value());
  EXPECT_TRUE(page->inCollectionLabel()->isVisible());
  EXPECT_TRUE(page->viewInCollectionButton()->isVisible());
  EXPECT_FALSE(page->addButton()->isVisible());
  EXPECT_FALSE(page->wishlistButton()->isVisible());
  EXPECT_FALSE(page->addingIndicator()->isVisible());
}

// The view context merges a new copy before the add that saved it reports back. A copy saved
// while the add waits at the sync brings the page into that state on purpose.
TEST_F(SetDetailViewsTest, ACopyMergedBeforeTheAddAnswersShowsInCollectionWithoutTheProgress) {
  // Starts with no permits, so the page's add blocks in acquire() until the test releases one.
  QSemaphore syncGate;
  // Also runs when an assertion leaves the test early. The page, declared later, is destroyed
  // before this; the blocked add is then let through and the pool waited for while the semaphore
  // still exists. On the normal path the extra permit goes unused.
  const auto finishAdding = qScopeGuard([&] {
    syncGate.release();
    waitForPool(backgroundPool());
  });
  CatalogSetDetailViewModel::Environment environment = pageEnvironment();
  // Holds up this page's add alone. ownedCopy() calls the sync service directly and so gets past
  // the gate.
  environment.syncSet = [this, &syncGate](const QString& number) {
    syncGate.acquire();
    return sync_.syncSet(number);
  };
  const auto page = catalogPage(QStringLiteral("6001-1"), environment);
  page->addButton()->click();
  ASSERT_TRUE(page->addingIndicator()->isVisible());

  ownedCopy(QStringLiteral("6001-1"));
  // The add must still be waiting here, otherwise the page would show its normal finished state
  // and the overlap would go untested.
  ASSERT_TRUE(page->model()->isAdding());
  ASSERT_EVENTUALLY(page->inCollectionLabel()->isVisible());
  EXPECT_TRUE(page->viewInCollectionButton()->isVisible());
  EXPECT_FALSE(page->addButton()->isVisible());
  EXPECT_FALSE(page->addingIndicator()->isVisible());

  syncGate.release();
  ASSERT_EVENTUALLY_WITHIN(!page->model()->isAdding(), kWorkDeadline);
  EXPECT_TRUE(page->model()->addedSet().has_value());
  // One copy came from ownedCopy() and one from the add, so 1 + 1 = 2: a copy that turns up
  // meanwhile does not cancel the add.
  EXPECT_EQ(count(QStringLiteral("BrickSet")), 2);
  EXPECT_TRUE(page->inCollectionLabel()->isVisible());
  EXPECT_FALSE(page->addingIndicator()->isVisible());
}

TEST_F(SetDetailViewsTest, OnlyASetWithAPictureOpensItsPreview) {
  const auto pictured = catalogPage(QStringLiteral("6000-1"));
  QTest::mouseClick(pictured->header()->heroImage(), Qt::LeftButton);
  EXPECT_TRUE(pictured->header()->isPreviewOpen());
  // The hand cursor goes with the click: it shows over a picture that opens and, as checked below,
  // not over a header without one.
  EXPECT_EQ(pictured->header()->heroImage()->cursor().shape(), Qt::PointingHandCursor);

  const auto plain = catalogPage(QStringLiteral("10179-1"));
  QTest::mouseClick(plain->header()->heroImage(), Qt::LeftButton);
  EXPECT_FALSE(plain->header()->isPreviewOpen());
  EXPECT_NE(plain->header()->heroImage()->cursor().shape(), Qt::PointingHandCursor);
  // The number is formatted with the same locale the page uses, since the digit grouping of 5195
  // differs between locales.
  EXPECT_TRUE(plain->header()->factsLabel()->text().contains(QLocale().toString(5195)));
}

TEST_F(SetDetailViewsTest, ACatalogSetsUnknownYearIsLeftOutOfItsHeader) {
  const auto undated = catalogPage(QStringLiteral("0000-1"));
  // Builds the expected text for one piece with the page's own localized format. With the year
  // unknown the facts must begin with it, so a placeholder year put in front would fail.
  const QString pieces = localizedFormat(QStringLiteral("catalog.detail.pieces %@"), {QLocale().toString(1)});
  const QString facts = undated->header()->factsLabel()->text();
  EXPECT_TRUE(facts.startsWith(pieces)) << facts.toStdString();
}

TEST_F(SetDetailViewsTest, WishlistButtonFollowsTheStore) {
  const auto page = catalogPage(QStringLiteral("6001-1"));
  // The label is compared with its own earlier text, which keeps the test independent of the
  // language. Both clicks are checked without waiting, so the label has to follow the store within
  // the click.
  const QString add = page->wishlistButton()->text();
  page->wishlistButton()->click();
  EXPECT_NE(page->wishlistButton()->text(), add);
  page->wishlistButton()->click();
  EXPECT_EQ(page->wishlistButton()->text(), add);
}

TEST_F(SetDetailViewsTest, SectionsShowCardsWithBadgesAndNavigate) {
  const auto page = catalogPage(QStringLiteral("6000-1"));
  SetMinifigsSection* figures = page->minifigsSection();
  ASSERT_TRUE(figures && figures->isVisible());
  RelatedItemStrip* figureCards = figures->row()->strip();
  // There is one card per kind of figure, with the number of figures as its quantity. One kind
  // held twice gives one card with the badge 2x and a row count of 2.
  ASSERT_EQ(figureCards->cards().size(), 1);
  EXPECT_EQ(figures->row()->count(), QStringLiteral("2")) << "figures, not kinds: one figure twice";
  EXPECT_EQ(RelatedItemCard::badgeText(figureCards->cards()[0].quantity), QStringLiteral("2x"));

  QList<QVariantMap> posted;
  const auto connection = NotificationCenter::defaultCenter().addObserver(
      NotificationNames::kNavigateToMinifig, page.get(), [&](const QVariantMap& info) { posted.append(info); });
  // The cards are values laid out inside the strip and not widgets of their own, so a click goes
  // to the strip at the centre of a card's rectangle.
  QTest::mouseClick(figureCards, Qt::LeftButton, {}, figureCards->cardRect(0).center());
  ASSERT_EQ(posted.size(), 1);
  EXPECT_EQ(posted[0].keys(), QStringList{QStringLiteral("minifig")});
  EXPECT_EQ(posted[0].value(QStringLiteral("minifig")).value<RebrickableCatalog::CatalogMinifigResult>().figNum,
            QStringLiteral("fig-000001"));
  // The observer writes to the local list by reference, and that list is destroyed before the
  // page, so it is removed as soon as the checks are done.
  NotificationCenter::removeObserver(connection);

  SubSetsSection* related = page->subSetsSection();
  ASSERT_TRUE(related->isVisible() && related->containedRow());
  EXPECT_EQ(related->partOfRow(), nullptr);
  RelatedItemStrip* sets = related->containedRow()->strip();
  EXPECT_EQ(sets->cards()[0].identifier, QStringLiteral("6007"));  // shown without "-1"
  EXPECT_EQ(RelatedItemCard::badgeText(sets->cards()[0].quantity), QStringLiteral("2x"));
  // A contained set is announced by a signal of the page's model, while a minifigure goes out
  // through the notification centre.
  QSignalSpy navigate(page->model(), &CatalogSetDetailViewModel::navigateRequested);
  QTest::mouseClick(sets, Qt::LeftButton, {}, sets->cardRect(0).center());
  QTest::keyClick(sets, Qt::Key_Space);  // the keyboard reaches the cards too
  ASSERT_EQ(navigate.count(), 2);
  // The signal carries the full number 6007-1, although the card shows 6007. The count of two
  // above is one for the click and one for the space key.
  EXPECT_EQ(navigate.at(0).at(0).value<RebrickableCatalog::CatalogSetResult>().setNum, QStringLiteral("6007-1"));
}

TEST_F(SetDetailViewsTest, ASetWithoutRelationsShowsNoSectionsAndOnlyPartOfWhenHeld) {
  const auto lone = catalogPage(QStringLiteral("10179-1"));
  // Without relations both sections still exist and are merely hidden, so their pointers can be
  // used.
  EXPECT_FALSE(lone->minifigsSection()->isVisible());
  EXPECT_FALSE(lone->subSetsSection()->isVisible());

  const auto held = catalogPage(QStringLiteral("6003-1"));
  // Inside the section the rows differ from that: a row with nothing to list is not made at all
  // and its pointer is null. 6003-1 contains no set but is part of one, which holds it once.
  EXPECT_EQ(held->subSetsSection()->containedRow(), nullptr);
  ASSERT_NE(held->subSetsSection()->partOfRow(), nullptr);
  EXPECT_EQ(held->subSetsSection()->partOfRow()->strip()->cards()[0].quantity, 1);
}

TEST_F(SetDetailViewsTest, CatalogBookletsFillUpToFourColumnsAndOpenOnlyWebLinks) {
  OpenedLinks links;
  booklets_ = {booklet(1, 6), booklet(2, 6), booklet(3, 6), booklet(4, 6), booklet(5, 6), booklet(6, 6)};
  const auto page = catalogPage(QStringLiteral("6005-1"));  // 2020: looked up when shown
  ASSERT_TRUE(test::waitFor([&] { return page->booklets()->tileButtons().size() == 6; }));
  // Six tiles do not make six columns: the count stops at four and the other two tiles wrap to a
  // second line.
  EXPECT_EQ(page->booklets()->columnCount(), 4);
  EXPECT_EQ(tileTitles(*page->booklets()).first(), QStringLiteral("Book 1 of 6"));
  EXPECT_FALSE(page->booklets()->isLoadingShown());

  page->booklets()->tileButtons()[1]->click();
  page->booklets()->webLink()->click();
  ASSERT_EQ(links.urls.size(), 2);
  EXPECT_EQ(links.urls[0], booklets_[1].pdfURL);
  // The support page is addressed by the plain number, so 6005-1 is looked up as 6005.
  EXPECT_EQ(links.urls[1].path(), QStringLiteral("/en-au/service/building-instructions/6005"));

  BookletSection section({QStringLiteral("t"), QStringLiteral("l"), {}, {}},
                         QUrl(QStringLiteral("file:///etc/passwd")));
  // A tile and a web link with other schemes are built directly, as the page's own data has none.
  // Clicking both must leave the recorded links at the two web addresses from before.
  section.setTiles({{QUrl(QStringLiteral("javascript:alert(1)")), {}, QStringLiteral("x")}});
  section.tileButtons()[0]->click();
  section.webLink()->click();
  EXPECT_EQ(links.urls.size(), 2);
}

TEST_F(SetDetailViewsTest, OldSetsNeverAskForBooklets) {
  const auto page = catalogPage(QStringLiteral("6000-1"));  // 2015
  // Nothing is expected to happen, so there is no condition to wait for. The short wait gives a
  // lookup the chance to start and be counted.
  QTest::qWait(50);
  EXPECT_EQ(lookups_, 0);
  EXPECT_FALSE(page->booklets()->isLoadingShown());
  // The link to the support page is there even when no lookup is made.
  EXPECT_NE(page->booklets()->webLink(), nullptr);
}

// Paging through set pages while the instructions host never answers: each page left behind
// lets go of the lane at once, so the page in front is answered now, not after the earlier
// lookups' time-outs (60 s each, 16 at a time).
TEST_F(SetDetailViewsTest, PagesLeftBehindGiveTheBookletLaneToThePageInFront) {
  test::SilentInstructionsHost silent;
  // Runs after the last page is gone and before the silent host is. Closing the host ends lookups
  // still waiting, and the lane must be empty before the service those lookups use is destroyed.
  const auto endWaits = qScopeGuard([&] {
    silent.close();
    waitForPool(networkLane(NetworkLane::instructions));
  });
  CatalogSetDetailViewModel::Environment paged = pageEnvironment();
  paged.instructions = silent.lookup();
  std::unique_ptr<CatalogSetDetailView> page;
  // Each new page is built before the assignment destroys the one before it. With 16 lookups at a
  // time, 40 that were not let go would fill the lane and leave 24 queued.
  for (int i = 0; i < 40; ++i) page = catalogPage(QStringLiteral("6005-1"), paged);

  booklets_ = {booklet(1, 1)};
  // This page has the fixture's own lookup, which answers at once from booklets_. What could hold
  // it up is the lane itself.
  page = catalogPage(QStringLiteral("6005-1"));
  EXPECT_TRUE(test::waitFor([&] { return page->booklets()->tileButtons().size() == 1; }))
      << "the page in front waits behind the pages left";
  // The host is still silent at this point, as it is closed only by the guard. The lane can
  // therefore empty in time only if the closed pages cancelled their lookups.
  EXPECT_TRUE(waitForPool(networkLane(NetworkLane::instructions), test::timeBound(5000)))
      << "a lookup of a page left still holds its thread";
}

// A lookup that fails leaves a line in the page's own words instead of an empty section; the
// next time the booklets come on screen they are asked for again.
TEST_F(SetDetailViewsTest, AFailedLookupSaysSoOnThePage) {
  lookupFails_ = true;
  // The two pages differ in class, in how they reach their booklet section and in their text for a
  // failure. Each entry opens its page and hands the section out through the reference.
  const struct {
    const char* name;
    const char* failedText;
    std::function<std::unique_ptr<QWidget>(BookletSection*&)> open;
  } pages[] = {
      {"the catalog set's page", "instructions.failed",
       [&](BookletSection*& section) -> std::unique_ptr<QWidget> {
         auto page = catalogPage(QStringLiteral("6005-1"));
         section = page->booklets();
         return page;
       }},
      {"an owned copy's page", "detail.overview.bookletsFailed",
       [&](BookletSection*& section) -> std::unique_ptr<QWidget> {
         auto page = ownedPage(ownedCopy(QStringLiteral("6005-1")));
         page->show();
         section = page->overview()->booklets();
         return page;
       }},
  };
  for (const auto& each : pages) {
    SCOPED_TRACE(each.name);
    // The counter belongs to the fixture, so it starts again for each page. One lookup is then
    // expected on opening and a second after hiding and showing.
    lookups_ = 0;
    BookletSection* section = nullptr;
    const std::unique_ptr<QWidget> page = each.open(section);
    ASSERT_TRUE(test::waitFor([&] { return lookups_ == 1 && section->failureLabel()->isVisible(); }));
    EXPECT_EQ(section->failureLabel()->text(), localized(QString::fromLatin1(each.failedText)));
    EXPECT_FALSE(section->isLoadingShown());
    EXPECT_TRUE(section->tileButtons().isEmpty());

    // Showing the page again counts as a new appearance. The second lookup fails too, so the wait
    // asks for both the new count and the visible message.
    page->hide();
    page->show();
    ASSERT_TRUE(test::waitFor([&] { return lookups_ == 2 && section->failureLabel()->isVisible(); }));
  }
}

// ---- the owned copy's page ----

TEST_F(SetDetailViewsTest, OverviewStoresBookletsOnceAndListsThemByTitle) {
  const auto copy = ownedCopy(QStringLiteral("6005-1"));
  // Given out of order on purpose. The tiles are sorted by title, which puts Additional Info
  // before Book 1 of 2 and Book 2 of 2, whatever the order of the answer.
  booklets_ = {booklet(2, 2), booklet(1, 2), booklet(1, 1, true)};
  const auto page = ownedPage(copy);
  page->show();
  // The token starts at 0 and goes up once the booklets are stored, so a value of 1 means the rows
  // can be read.
  ASSERT_TRUE(test::waitFor([&] { return page->model()->refreshToken() == 1; }));
  EXPECT_FALSE(page->overview()->isLoadingInstructions());
  EXPECT_EQ(storedRows(copy).size(), 3);
  EXPECT_EQ(
      tileTitles(*page->overview()->booklets()),
      (QStringList{QStringLiteral("Additional Info"), QStringLiteral("Book 1 of 2"), QStringLiteral("Book 2 of 2")}));
  EXPECT_EQ(page->overview()->booklets()->columnCount(), 3);

  // Another page of the set needs no lookup.
  const auto again = ownedPage(copy);
  again->show();
  QTest::qWait(50);
  // The count is still that of the first page: the second one found the stored rows and listed all
  // three from them.
  EXPECT_EQ(lookups_, 1);
  EXPECT_EQ(tileTitles(*again->overview()->booklets()).size(), 3);
}

TEST_F(SetDetailViewsTest, AnEmptyAnswerStoresTheMarkerAndAFailureStoresNothing) {
  const auto copy = ownedCopy(QStringLiteral("6005-1"));
  lookupFails_ = true;
  {
    const auto page = ownedPage(copy);
    page->show();
    ASSERT_TRUE(test::waitFor([&] { return lookups_ == 1 && !page->overview()->isLoadingInstructions(); }));
    // A failure must not leave the marker behind. With a marker stored, the page opened below
    // would take the set as answered and ask no more.
    EXPECT_TRUE(storedRows(copy).isEmpty());  // tried again next time
    EXPECT_EQ(page->model()->refreshToken(), 0);
  }
  lookupFails_ = false;
  const auto page = ownedPage(copy);
  page->show();
  ASSERT_TRUE(test::waitFor([&] { return page->model()->refreshToken() == 1; }));
  ASSERT_EQ(storedRows(copy).size(), 1);
  // An empty answer is remembered as a single row whose address is the word none. It keeps the set
  // from being asked for again but is no booklet, so no tile appears for it.
  EXPECT_EQ(storedRows(copy)[0]->pdfURL(), QStringLiteral("none"));
  EXPECT_EQ(storedRows(copy)[0]->descriptionText(), std::nullopt);
  EXPECT_TRUE(page->overview()->booklets()->tileButtons().isEmpty());
  EXPECT_EQ(lookups_, 2);
}

TEST_F(SetDetailViewsTest, OverlappingLookupsOfOneSetStoreItsBookletsOnce) {
  const auto copy = ownedCopy(QStringLiteral("6005-1"));
  booklets_ = {booklet(1, 2), booklet(2, 2)};
  const auto first = ownedPage(copy);
  const auto second = ownedPage(copy);
  // Both pages are shown before any event is processed, so the second starts its lookup while no
  // rows are stored yet.
  first->show();
  second->show();
  ASSERT_TRUE(test::waitFor([&] {
    return lookups_ == 2 && !first->overview()->isLoadingInstructions() && !second->overview()->isLoadingInstructions();
  }));
  // Two lookups with two booklets each bring four answers, but the set ends with two rows, both in
  // the page's context and in the store.
  EXPECT_EQ(storedRows(copy).size(), 2);
  EXPECT_EQ(count(QStringLiteral("CachedInstructionURL")), 2);
}

TEST_F(SetDetailViewsTest, BookletsThatCannotBeSavedAreNotKeptAndAskedForAgain) {
  const auto copy = ownedCopy(QStringLiteral("6005-1"));
  booklets_ = {booklet(1, 1)};
  // The trigger refuses inserts into this one table, so the copy made above stays as it is and
  // just the saving of the booklets fails.
  refuseInserts(QStringLiteral("CachedInstructionURL"));
  const auto page = ownedPage(copy);
  page->show();
  ASSERT_TRUE(test::waitFor([&] { return lookups_ == 1 && !page->overview()->isLoadingInstructions(); }));
  EXPECT_TRUE(storedRows(copy).isEmpty());
  // The refused rows must also leave the view context. If they stayed pending, the next save of
  // anything else would try them again and fail with them.
  EXPECT_FALSE(view().hasChanges());
}

TEST_F(SetDetailViewsTest, ALookupEndingAfterThePageClosedStillStoresTheRows) {
  const auto copy = ownedCopy(QStringLiteral("6005-1"));
  booklets_ = {booklet(1, 1)};
  auto page = ownedPage(copy);
  page->show();
  // The page is gone before its lookup can report back through the event loop. The rows must reach
  // the store without it, which is why they are counted there.
  page.reset();
  EXPECT_TRUE(test::waitFor([&] { return count(QStringLiteral("CachedInstructionURL")) == 1; }));
}

TEST_F(SetDetailViewsTest, OverviewCardsAskTheMainWindowForTheSet) {
  const auto copy = ownedCopy(QStringLiteral("6000-1"));
  const auto page = ownedPage(copy);
  page->show();
  // The section pointer is null until the relations have loaded, so the test waits for it before
  // reaching for the row inside.
  ASSERT_TRUE(test::waitFor([&] { return page->overview()->subSetsSection() != nullptr; }));
  QList<QVariantMap> posted;
  const auto connection = NotificationCenter::defaultCenter().addObserver(
      NotificationNames::kNavigateToSet, page.get(), [&](const QVariantMap& info) { posted.append(info); });
  RelatedItemStrip* contained = page->overview()->subSetsSection()->containedRow()->strip();
  QTest::mouseClick(contained, Qt::LeftButton, {}, contained->cardRect(0).center());
  NotificationCenter::removeObserver(connection);
  ASSERT_EQ(posted.size(), 1);
  // The whole map is compared, so the message holds the full set number and nothing else. An owned
  // copy's page posts this to the main window instead of emitting a signal of its own model.
  EXPECT_EQ(posted[0], (QVariantMap{{QStringLiteral("setNum"), QStringLiteral("6007-1")}}));
  EXPECT_EQ(page->overview()->minifigsSection()->row()->strip()->cards()[0].quantity, 2);
}

TEST_F(SetDetailViewsTest, OwnedPageTabsAreBuiltWhenFirstChosen) {
  const auto copy = ownedCopy(QStringLiteral("6000-1"));
  const auto page = ownedPage(copy);
  page->show();
  EXPECT_EQ(page->windowTitle(), QStringLiteral("Police Station"));
  EXPECT_EQ(page->tabs()->currentIndex(), 0);
  // Showing the page builds the overview alone. The inventory is at index 1 and the parts at index
  // 2, and neither exists before it is chosen.
  EXPECT_FALSE(page->inventoryTab()->hasAppeared());
  EXPECT_FALSE(page->partsTab()->hasAppeared());

  page->tabs()->setCurrentIndex(2);
  EXPECT_EQ(page->model()->selectedTab(), SetDetailViewModel::DetailTab::parts);
  ASSERT_TRUE(page->partsTab()->hasAppeared());
  QWidget* built = page->partsTab()->content();
  EXPECT_TRUE(qobject_cast<PartsTab*>(built)) << "the set's read-only inventory";
  // Here the tab is changed through the model, where above it was changed through the widget; each
  // must follow the other. Coming back to the parts gives the same widget, so its state is kept
  // and it is not built twice.
  page->model()->setSelectedTab(SetDetailViewModel::DetailTab::overview);
  page->model()->setSelectedTab(SetDetailViewModel::DetailTab::parts);
  EXPECT_EQ(page->partsTab()->content(), built);
  EXPECT_FALSE(page->inventoryTab()->hasAppeared());

  const auto inventory = ownedPage(copy, SetDetailViewModel::DetailTab::inventory);
  // Choosing a first tab does not build it. That waits until the page is shown, and then only the
  // chosen tab of the two is made.
  EXPECT_FALSE(inventory->inventoryTab()->hasAppeared());
  inventory->show();
  EXPECT_EQ(inventory->tabs()->currentIndex(), 1);
  EXPECT_TRUE(inventory->inventoryTab()->hasAppeared());
  EXPECT_FALSE(inventory->partsTab()->hasAppeared());
}

// In a detail column from its least width up, the catalog page and every tab of an owned copy's
// page keep names and buttons whole and every tab in reach.
TEST_F(SetDetailViewsTest, EveryPageIsWholeInANarrowColumn) {
  const auto copy = ownedCopy(QStringLiteral("6000-1"));
  for (const int width : {260, 320, 420}) {
    SCOPED_TRACE(width);
    const auto catalog = catalogPage(QStringLiteral("6000-1"));
    // The page was shown at 700 pixels and is now narrowed, so this also covers a column dragged
    // narrower. The owned page below gets its width before it is first shown.
    catalog->resize(width, 800);
    EXPECT_GT(test::expectWholeInItsWidth(*catalog), 0);

    const auto owned = ownedPage(copy);
    owned->resize(width, 800);
    owned->show();
    test::expectEveryTabInReach(*owned->tabs());
    for (int tab = 0; tab < owned->tabs()->count(); ++tab) {
      // A tab the page has hidden cannot be chosen by the user, so its layout is left out.
      if (!owned->tabs()->isTabVisible(tab)) continue;
      SCOPED_TRACE(tab);
      owned->tabs()->setCurrentIndex(tab);
      test::expectWholeInItsWidth(*owned->tabs()->currentWidget());
    }
  }
}

TEST_F(SetDetailViewsTest, FavouriteTogglesAndSavesEachTime) {
  const auto copy = ownedCopy(QStringLiteral("6000-1"));
  const auto page = ownedPage(copy);
  const QString add = page->favoriteButton()->accessibleName();
  page->favoriteButton()->click();
  EXPECT_TRUE(copy->isFavorite());
  // No changes are left pending, so the click has saved the flag itself. The count below reads it
  // through another context and confirms that it reached the store.
  EXPECT_FALSE(view().hasChanges());
  EXPECT_EQ(count(QStringLiteral("BrickSet"), QStringLiteral("isFavorite == YES")), 1);
  EXPECT_NE(page->favoriteButton()->accessibleName(), add);
  page->favoriteButton()->click();
  EXPECT_FALSE(copy->isFavorite());
  EXPECT_EQ(count(QStringLiteral("BrickSet"), QStringLiteral("isFavorite == YES")), 0);
  EXPECT_EQ(page->favoriteButton()->accessibleName(), add);
}

// A set of several copies marks each on its own: the button says it marks this copy, and follows
// the copies that come and go elsewhere (the Trash's copies are not the collection's).
TEST_F(SetDetailViewsTest, TheFavouriteOfASetOfSeveralCopiesSaysItMarksThisCopy) {
  const auto copy = ownedCopy(QStringLiteral("6000-1"));
  // A trashed copy does not count, so the set still has one copy in the collection and the button
  // keeps its plain text.
  ownedCopy(QStringLiteral("6000-1"), /*trashed=*/true);
  const auto page = ownedPage(copy);
  EXPECT_EQ(page->favoriteButton()->text(), QStringLiteral("Favorite"));
  // Now two copies are in the collection. The open page learns of the second without being
  // reopened, and the text changes to speak of this copy.
  const auto other = ownedCopy(QStringLiteral("6000-1"));
  ASSERT_TRUE(test::waitFor([&] { return page->favoriteButton()->text() == QStringLiteral("Favorite This Copy"); }, 2000));
  EXPECT_EQ(page->favoriteButton()->toolTip(),
            QStringLiteral("Marks this copy only: the set's other copy keeps its own mark."));
  page->favoriteButton()->click();
  EXPECT_TRUE(copy->isFavorite());
  EXPECT_FALSE(other->isFavorite());
  // Back to one copy outside the Trash, so the short text returns and the tooltip, which spoke of
  // the other copy, is emptied.
  other->setIsTrashed(true);
  view().save();
  ASSERT_TRUE(test::waitFor([&] { return page->favoriteButton()->text() == QStringLiteral("Favorite"); }, 2000));
  EXPECT_TRUE(page->favoriteButton()->toolTip().isEmpty());
}

// Two windows on one copy (File > New Window), and a change of the flag by an import: every
// page's button shows the stored flag, so no click in a stale window undoes another's.
TEST_F(SetDetailViewsTest, EveryPagesFavouriteShowsTheStoredFlag) {
  const auto copy = ownedCopy(QStringLiteral("6000-1"));
  const auto first = ownedPage(copy);
  const auto second = ownedPage(copy);
  // Reads the flag from the store through a fresh context, so neither page's own state can answer
  // for it.
  const auto stored = [&] { return count(QStringLiteral("BrickSet"), QStringLiteral("isFavorite == YES")) == 1; };
  first->favoriteButton()->click();
  ASSERT_TRUE(stored());
  // Both pages work on the same copy in the same view context, so the second button is right at
  // once. Its click must then clear the flag; a stale button would have set it again.
  EXPECT_TRUE(second->favoriteButton()->isChecked()) << "the other window shows the star";
  second->favoriteButton()->click();
  EXPECT_FALSE(stored()) << "the other window's click takes it off";
  EXPECT_FALSE(first->favoriteButton()->isChecked());

  // Plays the import with a context of its own on another thread. It is joined before the test
  // goes on, so what it refers to outlives it.
  std::thread import([&] {
    const auto context = persistence_.newBackgroundContext();
    context->existingObject(copy->objectID())->setValue(QStringLiteral("isFavorite"), true);
    context->save();
  });
  import.join();
  // This change comes from another context and has to be merged into the view context first, hence
  // the wait that the clicks above did not need.
  ASSERT_TRUE(test::waitFor([&] { return first->favoriteButton()->isChecked(); }, 2000));
  EXPECT_TRUE(second->favoriteButton()->isChecked());
  EXPECT_EQ(first->favoriteButton()->accessibleName(), second->favoriteButton()->accessibleName());
}

// A page left open on a copy deleted elsewhere says so, and its favourite takes no click.
TEST_F(SetDetailViewsTest, APageOnADeletedCopySaysItIsGone) {
  const auto copy = ownedCopy(QStringLiteral("6000-1"));
  const auto page = ownedPage(copy);
  page->show();
  persistence_.resetCollection();
  const auto* note = page->findChild<QLabel*>(QStringLiteral("copyGoneNote"));
  // isVisibleTo() asks whether the note would show within its page, whatever the state of the
  // window around it.
  EXPECT_TRUE(note && note->isVisibleTo(page.get()));
  EXPECT_FALSE(page->favoriteButton()->isEnabled());
  EXPECT_EQ(count(QStringLiteral("BrickSet")), 0);
}

// A page left open on a copy another window moved to the Trash says so, and its favourite takes
// no change (the view model refuses one too); restored, the copy takes changes again.
TEST_F(SetDetailViewsTest, APageOnACopyTrashedElsewhereChangesNothing) {
  const auto copy = ownedCopy(QStringLiteral("6000-1"));
  const auto page = ownedPage(copy);
  page->show();
  // These operations answer with an error message or with nothing, so an empty result means the
  // move succeeded.
  ASSERT_EQ(OwnedCopyOperations::moveToTrash(*copy, view()), std::nullopt);
  const auto* note = page->findChild<QLabel*>(QStringLiteral("copyGoneNote"));
  ASSERT_NE(note, nullptr);
  EXPECT_TRUE(note->isVisibleTo(page.get()));
  EXPECT_EQ(note->text(), localized(QStringLiteral("detail.copyTrashed")));
  EXPECT_FALSE(page->favoriteButton()->isEnabled());
  // A disabled button alone would not stop another caller. The model refuses by returning the text
  // that the note shows, and the stored flag stays unset.
  EXPECT_EQ(page->model()->toggleFavorite(), localized(QStringLiteral("detail.copyTrashed")));
  EXPECT_EQ(count(QStringLiteral("BrickSet"), QStringLiteral("isFavorite == YES")), 0);

  ASSERT_EQ(OwnedCopyOperations::restoreFromTrash(*copy, view()), std::nullopt);
  EXPECT_FALSE(note->isVisibleTo(page.get()));
  // The same page is used again after the restore. Its button must be enabled once more, or this
  // click would do nothing and the count would stay at 0.
  page->favoriteButton()->click();
  EXPECT_EQ(count(QStringLiteral("BrickSet"), QStringLiteral("isFavorite == YES")), 1);
}

TEST_F(SetDetailViewsTest, ACopyWithoutACatalogSetStillOpens) {
  // The copy is inserted directly, as ownedCopy() would give it a catalog set. Everything the page
  // takes from that set is then absent: the title is empty, and the booklets and price guides are
  // not made at all.
  auto copy = view().insert<BrickSet>();
  copy->setNotes(QStringLiteral("   "));
  view().save();
  const auto page = ownedPage(copy);
  page->show();
  EXPECT_EQ(page->windowTitle(), QString());
  EXPECT_EQ(page->overview()->booklets(), nullptr);
  EXPECT_EQ(page->overview()->priceGuides(), nullptr);
  ASSERT_NE(page->overview()->notesBox(), nullptr);  // blank notes still show
  // Neither a year nor a piece count is known, so the line of facts leaves both out.
  EXPECT_EQ(page->overview()->header()->factsLabel()->text(), QString());
}

TEST(SetDetailModel, TabsAndChangeNotifications) {
  EXPECT_EQ(SetDetailViewModel::tabFromRawValue(QStringLiteral("Parts")), SetDetailViewModel::DetailTab::parts);
  // The match is exact: a small first letter, an empty text and a trailing space each give no tab.
  for (const char* raw : {"overview", "", "Inventory "})
    EXPECT_EQ(SetDetailViewModel::tabFromRawValue(QString::fromLatin1(raw)), std::nullopt) << raw;
  SetDetailViewModel model(nullptr, nullptr);
  QSignalSpy tabs(&model, &SetDetailViewModel::selectedTabChanged);
  QSignalSpy copies(&model, &SetDetailViewModel::brickSetChanged);
  // The overview is the tab a new model starts with and it already has no copy, so both calls
  // change nothing and must send no signal.
  model.setSelectedTab(SetDetailViewModel::DetailTab::overview);
  model.setBrickSet(nullptr);
  EXPECT_EQ(tabs.count(), 0);
  EXPECT_EQ(copies.count(), 0);
  model.setSelectedTab(SetDetailViewModel::DetailTab::inventory);
  EXPECT_EQ(tabs.count(), 1);
}

}  // namespace
}  // namespace pellworth

#include "SetDetailViewsTest.moc"

namespace pellworth {

namespace {

// `count` figure cards whose pictures lie behind a closed loopback port.
QList<RelatedItemCard::Content> figureCards(int count) {
  // The cards are numbered from 0 to count - 1 in name, identifier and picture address, so a test
  // can tell from an index which card it has.
  QList<RelatedItemCard::Content> cards;
  for (int i = 0; i < count; ++i) {
    RelatedItemCard::Content card;
    card.imageURL = QStringLiteral("http://127.0.0.1:9/fig-%1.png").arg(i);
    card.name = QStringLiteral("Figure %1").arg(i);
    card.identifier = QStringLiteral("fig-%1").arg(i);
    cards.append(card);
  }
  return cards;
}

}  // namespace

// The header's labels keep the heights they measured, for their text and font only: a theme
// path that arrives later, or a larger font, gives the facts their new height.
TEST(SetHeroHeaderLabels, TheFactsHeightFollowsTheirTextAndFont) {
  SetHeroHeader header({std::nullopt, QStringLiteral("6000"), QStringLiteral("Police Station"), QStringLiteral("2015"),
                        QStringLiteral("100 pieces"), std::nullopt, QString()});
  QLabel* facts = header.factsLabel();
  const int oneLine = facts->heightForWidth(120);
  // The same question again, now with a height already kept, must give the same answer.
  EXPECT_EQ(facts->heightForWidth(120), oneLine);
  // At a width of 120 the long theme path needs more lines. If the kept height were not dropped
  // with the old text, the facts would be cut off.
  header.setTheme(QStringLiteral("Town > Police > Harbor > Coast Guard > Lighthouse > Night Patrol"));
  const int wrapped = facts->heightForWidth(120);
  EXPECT_GT(wrapped, oneLine);
  QFont larger = facts->font();
  larger.setPointSizeF(larger.pointSizeF() * 2);
  facts->setFont(larger);
  EXPECT_GT(facts->heightForWidth(120), wrapped);
}

// Over a row of cards the vertical wheel scrolls the page; Shift and the wheel scroll the row.
TEST(RelatedItemRowWheel, TheVerticalWheelScrollsThePageAndShiftTheRow) {
  QScrollArea page;
  auto* column = new QWidget;
  auto* layout = new QVBoxLayout(column);
  // Twelve cards are wider than the 400 pixel page and the spacing below makes the column taller
  // than it, so both directions have somewhere to scroll. The assertion on the bar's maximum
  // checks the first.
  auto* row = new RelatedItemRow(QStringLiteral("Minifigures"), {}, figureCards(12));
  layout->addWidget(row);
  layout->addSpacing(2000);
  page.setWidget(column);
  page.setWidgetResizable(true);
  page.resize(400, 300);
  page.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
  QScrollBar* strip = row->scrollArea()->horizontalScrollBar();
  ASSERT_GT(strip->maximum(), 0);
  QWidget* cards = row->strip();
  const auto wheel = [&](Qt::KeyboardModifiers modifiers) {
    // One notch downwards, given as an angle of -120, with the pointer over the first card.
    const QPointF at = QPointF(row->strip()->cardRect(0).center());
    QWheelEvent event(at, cards->mapToGlobal(at), {}, QPoint(0, -120), Qt::NoButton, modifiers, Qt::NoScrollPhase,
                      false);
    // As from the mouse (sendEvent would make it the application's own): only such a wheel event
    // goes on to the widgets around one that ignores it.
    QSpontaneKeyEvent::setSpontaneous(&event);
    qApp->notify(cards, &event);
  };
  wheel(Qt::NoModifier);
  EXPECT_EQ(strip->value(), 0);
  EXPECT_GT(page.verticalScrollBar()->value(), 0);
  // The page has moved by now. Its position is kept so that the turn with Shift can be shown to
  // move the row and leave the page where it is.
  const int pageAt = page.verticalScrollBar()->value();
  wheel(Qt::ShiftModifier);
  EXPECT_GT(strip->value(), 0);
  EXPECT_EQ(page.verticalScrollBar()->value(), pageAt);
}

// A long row costs only the cards in view: the others ask for their pictures when the row is
// scrolled to them. Every card is there to scroll to, and a click names the card under it.
TEST(RelatedItemStrip, OnlyCardsInViewAskForTheirPicturesAndAClickNamesItsCard) {
  RelatedItemRow row(QStringLiteral("Minifigures"), QStringLiteral("69"), figureCards(69));
  row.resize(600, row.sizeHint().height());
  row.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&row));
  RelatedItemStrip* strip = row.strip();
  ASSERT_TRUE(test::waitFor([&] { return strip->picturesAsked() > 0; }, 5000));
  const int inView = strip->picturesAsked();
  // A row 600 pixels wide shows five cards at most, so no more than five of the 69 pictures may
  // have been asked for.
  EXPECT_LE(inView, 5);
  // Cards are numbered from 0, so the last of 69 is 68. QRect::right() is the last pixel inside
  // the rectangle, and the width is one more.
  EXPECT_EQ(strip->width(), strip->cardRect(68).right() + 1);

  QScrollBar* bar = row.scrollArea()->horizontalScrollBar();
  bar->setValue(bar->maximum());
  ASSERT_TRUE(test::waitFor([&] { return strip->picturesAsked() > inView; }, 5000));
  // Jumping to the end brings the last cards into view but passes over those in the middle, whose
  // pictures must stay unasked.
  EXPECT_LT(strip->picturesAsked(), 69);

  QSignalSpy clicked(strip, &RelatedItemStrip::cardClicked);
  QTest::mouseClick(strip, Qt::LeftButton, {}, strip->cardRect(67).center());
  // Between two cards is no card.
  QTest::mouseClick(strip, Qt::LeftButton, {},
                    strip->cardRect(67).topRight() + QPoint(RelatedItemStrip::kSpacing / 2, 10));
  // Two clicks were made and one signal came, for card 67. The click in the middle of the gap
  // after it reported nothing.
  ASSERT_EQ(clicked.size(), 1);
  EXPECT_EQ(clicked.at(0).at(0).toInt(), 67);
  // topRight() is still the card's own pixel, so one to the right is the first of the gap. Card 68
  // begins exactly at its top left pixel.
  EXPECT_EQ(strip->indexAt(strip->cardRect(67).topRight() + QPoint(1, 0)), -1);
  EXPECT_EQ(strip->indexAt(strip->cardRect(68).topLeft()), 68);
}

// The arrow keys go from card to card and bring each into view, Tab comes in and leaves; Return
// and Space pick the card that has the focus.
TEST(RelatedItemStrip, TheKeyboardWalksThroughTheCardsAndPicksOne) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* before = new QPushButton(QStringLiteral("before"));
  auto* row = new RelatedItemRow(QStringLiteral("Minifigures"), {}, figureCards(12));
  auto* after = new QPushButton(QStringLiteral("after"));
  layout->addWidget(before);
  layout->addWidget(row);
  layout->addWidget(after);
  window.resize(400, 400);
  window.show();
  window.activateWindow();
  // Keyboard focus needs an active window; without one the focus checks below would mean nothing.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  RelatedItemStrip* strip = row->strip();
  QScrollBar* bar = row->scrollArea()->horizontalScrollBar();
  before->setFocus();
  QTest::keyClick(before, Qt::Key_Tab);
  ASSERT_TRUE(strip->hasFocus());
  EXPECT_EQ(strip->focusedCard(), 0);
  // The focus enters at card 0, so eleven presses reach card 11, the last of twelve. Each step has
  // to scroll its card into view, which leaves the bar at its end.
  for (int card = 1; card < 12; ++card) QTest::keyClick(strip, Qt::Key_Right);
  EXPECT_EQ(strip->focusedCard(), 11);
  EXPECT_EQ(bar->value(), bar->maximum());  // the last card is in view

  QSignalSpy clicked(strip, &RelatedItemStrip::cardClicked);
  QTest::keyClick(strip, Qt::Key_Left);
  QTest::keyClick(strip, Qt::Key_Return);
  QTest::keyClick(strip, Qt::Key_Space);
  ASSERT_EQ(clicked.size(), 2);
  // The left arrow went from card 11 to 10. Return and Space then each picked that card, and this
  // reads the signal of the second.
  EXPECT_EQ(clicked.at(1).at(0).toInt(), 10);

  QTest::keyClick(strip, Qt::Key_Right);
  QTest::keyClick(strip, Qt::Key_Tab);
  EXPECT_TRUE(after->hasFocus());
  // Tab leaves the strip in one step instead of walking its cards. Coming back, the focus is on
  // card 11 again, so the strip remembers its place.
  QTest::keyClick(after, Qt::Key_Backtab);
  EXPECT_EQ(strip->focusedCard(), 11);
}

// A card fits its name to two lines when first drawn; a name cut short is whole in the tooltip.
TEST(RelatedItemStrip, ANameCutShortIsWholeInTheTooltip) {
  QList<RelatedItemCard::Content> cards = figureCards(2);
  cards[0].name = QStringLiteral("Batman");
  cards[1].name = QStringLiteral("Minifigure with a very long name that runs on well past the second line of its card");
  RelatedItemStrip strip(cards);
  strip.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&strip));
  // U+2026 is the ellipsis that ends a name cut to fit. The short name comes back unchanged.
  EXPECT_TRUE(RelatedItemCard::fittedName(cards[1]).endsWith(QChar(0x2026)));
  EXPECT_EQ(RelatedItemCard::fittedName(cards[0]), QStringLiteral("Batman"));
  // Sends the tooltip event directly, so the test depends on neither the hover delay nor the real
  // pointer. An empty result means that no tooltip is showing.
  const auto tip = [&](int card) {
    const QPoint at = strip.cardRect(card).center();
    QHelpEvent help(QEvent::ToolTip, at, strip.mapToGlobal(at));
    QApplication::sendEvent(&strip, &help);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
  };
  // The short name is asked first, while no tooltip is open. In the other order, the long name's
  // tooltip could still be on screen and be read as this card's.
  EXPECT_EQ(tip(0), QString());
  EXPECT_EQ(tip(1), cards[1].name);
  // The tooltip is shared by the whole application, so it is put away before the next test.
  QToolTip::hideText();
}

}  // namespace pellworth
