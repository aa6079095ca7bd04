/*
 * Tests how prices become stored guides of a set and what the caller is told about it. The earlier
 * tests hand PriceResult values straight to persistPriceResults and read the rows back; the later
 * ones run syncPrices or syncBrickLinkPriceGuide against the test servers behind prices_ and
 * compare the requests, the stored rows, the log and the outcome. Credentials and failure switches
 * on prices_ must be set before a sync, because they decide which service answers and how. clock_
 * serves as the present moment, so a row added with an earlier date can be told from one the call
 * has written.
 */
#include "CatalogSyncTestSupport.h"
#include "Concurrency/ServiceThreads.h"
#include "LogCapture.h"
#include "PoolFutures.h"
#include "Services/CachedPriceGuideJSON.h"
#include "Views/PriceGuide/PriceGuideServices.h"

using namespace pellworth;
using test::CatalogSyncTest;

namespace {

// Dereferences the parsed value unchecked, so the text must be a valid decimal. Starting from text
// instead of a double keeps long fractions exact.
Decimal dec(const char* text) { return *Decimal::fromString(QString::fromLatin1(text)); }

// Amounts, counts and lists keep their defaults, so a test sets only what it examines. The fetch
// date passed in is what later identifies a row as rewritten.
PriceResult result(const char* provider, PricingCondition condition, PricingGuideType type, QDateTime fetched) {
  PriceResult r;
  r.setNumber = QStringLiteral("6000-1");
  r.condition = condition;
  r.guideType = type;
  r.providerName = QString::fromLatin1(provider);
  r.currency = QStringLiteral("USD");
  r.fetchDate = fetched;
  return r;
}

// The five old guides cover a returned kind of the same provider, another kind of that provider, a
// different provider, and no provider at all.
TEST_F(CatalogSyncTest, PersistenceReplacesExactlyThisProvidersGuidesOfTheReturnedKinds) {
  const ObjectID set = ownedSet(QStringLiteral("6000-1"));
  const QDateTime old = clock_.addDays(-3);
  addGuide(set, QStringLiteral("bricklink"), "new", "sold", old);
  addGuide(set, QStringLiteral("bricklink"), "used", "sold", old);
  addGuide(set, QStringLiteral("bricklink"), "new", "stock", old);
  addGuide(set, QStringLiteral("brickeconomy"), "new", "sold", old);
  addGuide(set, std::nullopt, "new", "sold", old);

  // Only sold results come back, so bricklink's two sold rows are replaced and its stock row
  // stays. The guide without a provider disappears as well: five rows before, four after.
  sync_.persistPriceResults({result("bricklink", PricingCondition::new_, PricingGuideType::sold, clock_),
                             result("bricklink", PricingCondition::used, PricingGuideType::sold, clock_)},
                            QStringLiteral("bricklink"), set);
  EXPECT_EQ(guideKeys(set),
            (QStringList{"brickeconomy new|sold", "bricklink new|sold", "bricklink new|stock", "bricklink used|sold"}));
  for (const auto& guide : object<CatalogSet>(set)->cachedPriceGuides()) {
    // Keys alone cannot show that a row was rewritten, so the fetch date decides: bricklink's sold
    // rows carry clock_, the others still the date three days earlier.
    const bool replaced =
        guide->providerName() == QStringLiteral("bricklink") && guide->guideType() == QStringLiteral("sold");
    EXPECT_EQ(guide->lastFetchDate(), replaced ? clock_ : old);
  }

  // This row makes five again, so the count of four below shows that even an empty result list
  // triggers the clean-up.
  addGuide(set, std::nullopt, "used", "stock", old);
  sync_.persistPriceResults({}, QStringLiteral("brickowl"), set);  // removes only guides without a provider
  EXPECT_EQ(guideKeys(set).size(), 4);
}

TEST_F(CatalogSyncTest, GuidesKeepExactAmountsAndTheirJSONColumns) {
  const ObjectID set = ownedSet(QStringLiteral("6000-1"));
  PriceResult full = result("brickeconomy", PricingCondition::new_, PricingGuideType::sold, clock_);
  // Nineteen significant digits, more than a double can hold, so a detour through floating point
  // would change the text compared below.
  full.avgPrice = dec("912.3456789012345678");
  full.minPrice = dec("0.01");
  full.qtyAvgPrice = dec("801.12345678901234567");
  full.quantitySold = 12;
  full.totalQuantity = qint64(1) << 40;  // beyond 32 bits: held at the largest count
  full.forecasts = {{QStringLiteral("2 Years"), dec("1020.75")}};
  full.growthRates = {{QStringLiteral("12 Months"), dec("-2.5")}};
  full.priceDetail = QList<PriceSale>{{QDateTime(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC), 2, dec("810.50"),
                                       QStringLiteral("DE"), QStringLiteral("US"), std::nullopt}};
  PriceResult bare = result("brickeconomy", PricingCondition::used, PricingGuideType::sold, clock_);
  // A list that is present but empty, unlike one never set; it must still end up as a null column.
  bare.priceDetail = QList<PriceSale>{};
  sync_.persistPriceResults({full, bare}, QStringLiteral("brickeconomy"), set);

  // The rows are told apart by condition, not by position; whatever is not new lands in usedGuide.
  std::shared_ptr<CachedPriceGuide> newGuide, usedGuide;
  for (const auto& guide : object<CatalogSet>(set)->cachedPriceGuides()) {
    (guide->conditionType() == QStringLiteral("new") ? newGuide : usedGuide) = guide;
  }
  // Ends the test if either row is missing, because the checks below dereference both pointers.
  ASSERT_TRUE(newGuide && usedGuide);
  EXPECT_EQ(newGuide->avgPrice()->toString(), QStringLiteral("912.3456789012345678"));
  EXPECT_EQ(newGuide->qtyAvgPrice()->toString(), QStringLiteral("801.12345678901234567"));
  EXPECT_EQ(newGuide->minPrice(), dec("0.01"));
  // An amount the result did not give stays absent instead of turning into zero.
  EXPECT_EQ(newGuide->maxPrice(), std::nullopt);
  EXPECT_EQ(newGuide->quantitySold(), 12);
  // 2^40 is 1,099,511,627,776. The stored count is 2,147,483,647, whereas keeping just the low 32
  // bits would have given 0.
  EXPECT_EQ(newGuide->totalQuantity(), std::numeric_limits<qint32>::max());
  // Amounts are written as bare JSON numbers, and the two columns use different keys: value for a
  // forecast, percent for a growth rate.
  EXPECT_EQ(newGuide->forecastsJSON(), QStringLiteral(R"([{"period":"2 Years","value":1020.75}])"));
  EXPECT_EQ(newGuide->growthRatesJSON(), QStringLiteral(R"([{"period":"12 Months","percent":-2.5}])"));
  // Reading the columns back must give lists equal to those put in, including the sale's date,
  // exact amount and empty last field.
  EXPECT_EQ(CachedPriceGuideJSON::forecasts(*newGuide), full.forecasts);
  EXPECT_EQ(CachedPriceGuideJSON::growthRates(*newGuide), full.growthRates);
  EXPECT_EQ(CachedPriceGuideJSON::priceDetails(*newGuide), *full.priceDetail);

  // Counts left unset in the result read as 0, while the JSON columns left unset or empty read as
  // null.
  EXPECT_EQ(usedGuide->quantitySold(), 0);
  EXPECT_EQ(usedGuide->totalQuantity(), 0);
  EXPECT_EQ(usedGuide->forecastsJSON(), std::nullopt);
  EXPECT_EQ(usedGuide->growthRatesJSON(), std::nullopt);
  EXPECT_EQ(usedGuide->priceDetailJSON(), std::nullopt);
  EXPECT_TRUE(CachedPriceGuideJSON::priceDetails(*usedGuide).isEmpty());
}

TEST_F(CatalogSyncTest, UnreadableJSONColumnsReadAsEmptyLists) {
  const ObjectID set = ownedSet(QStringLiteral("6000-1"));
  addGuide(set, QStringLiteral("x"), "new", "sold", clock_);
  // The broken texts are set on an object of this context and read back from that same object.
  // Nothing here calls save.
  const auto context = persistence_.newBackgroundContext();
  const auto guide = std::static_pointer_cast<CatalogSet>(context->existingObject(set))->cachedPriceGuides().first();
  // Three ways of being unreadable: no JSON at all, an array whose entry lacks its amount, and an
  // object in place of an array. All of them must give an empty list, not a half-filled entry.
  for (const char* text : {"not json", "[{\"period\":\"2 Years\"}]", "{}"}) {
    guide->setForecastsJSON(QString::fromLatin1(text));
    guide->setPriceDetailJSON(QString::fromLatin1(text));
    EXPECT_TRUE(CachedPriceGuideJSON::forecasts(*guide).isEmpty()) << text;
    EXPECT_TRUE(CachedPriceGuideJSON::priceDetails(*guide).isEmpty()) << text;
  }
}

TEST_F(CatalogSyncTest, RetailPriceAndRetiredDateAreWrittenOnlyOnce) {
  const ObjectID set = ownedSet(QStringLiteral("6000-1"));
  // Stands before the complete result in the list, so a value that cannot be used must not keep
  // the next result from supplying it. Its date is written day first, the next one's year first.
  PriceResult undated = result("brickeconomy", PricingCondition::new_, PricingGuideType::sold, clock_);
  undated.retailPrice = dec("849.99");  // no currency: not taken
  undated.retiredDate = QStringLiteral("31/12/2024");
  PriceResult first = result("brickeconomy", PricingCondition::used, PricingGuideType::sold, clock_);
  first.retailPrice = dec("849.99");
  first.retailPriceCurrency = QStringLiteral("USD");
  first.retiredDate = QStringLiteral("2024-12-31");
  sync_.persistPriceResults({undated, first}, QStringLiteral("brickeconomy"), set);

  // All three values differ from the first sync. Had any been overwritten, the set would show
  // 999.99, EUR or 30 June 2025.
  PriceResult later = first;
  later.retailPrice = dec("999.99");
  later.retailPriceCurrency = QStringLiteral("EUR");
  later.retiredDate = QStringLiteral("2025-06-30");
  sync_.persistPriceResults({later}, QStringLiteral("brickeconomy"), set);

  const auto stored = object<CatalogSet>(set);
  EXPECT_EQ(stored->retailPrice(), dec("849.99"));
  EXPECT_EQ(stored->retailPriceCurrency(), QStringLiteral("USD"));
  // The stored value is a moment, the start of that day in local time, so comparing it with a UTC
  // date would fail wherever the two differ.
  EXPECT_EQ(stored->dateLastAvailable(), QDate(2024, 12, 31).startOfDay(Qt::LocalTime));
}

TEST_F(CatalogSyncTest, PricingConditionFollowsTheFirstUntrashedCopy) {
  // Position decides, not the most worn copy: disassembled followed by never_built gives used,
  // while never_built followed by built gives new. A missing or unknown state counts as new.
  const struct {
    QList<std::optional<QString>> states;
    bool trashed;
    PricingCondition expected;
  } cases[] = {
      {{QStringLiteral("partially_built")}, false, PricingCondition::used},
      {{QStringLiteral("built")}, false, PricingCondition::used},
      {{QStringLiteral("disassembled"), QStringLiteral("never_built")}, false, PricingCondition::used},
      {{QStringLiteral("never_built"), QStringLiteral("built")}, false, PricingCondition::new_},
      {{std::nullopt}, false, PricingCondition::new_},
      // Read as every list and editor reads them: any spelling of a case, nothing else.
      {{QStringLiteral("Built")}, false, PricingCondition::used},
      {{QStringLiteral("Partially Built")}, false, PricingCondition::used},
      {{QStringLiteral("NEVER_BUILT")}, false, PricingCondition::new_},
      {{QStringLiteral("half built")}, false, PricingCondition::new_},
      {{QStringLiteral("built")}, true, PricingCondition::new_},  // only trashed copies
      {{}, false, PricingCondition::new_},
  };
  // Gives every case its own set, case-0, case-1 and so on, so that copies of one case cannot
  // count in another. A failure message shows n after the increment, one more than the number in
  // the set's name.
  int n = 0;
  for (const auto& c : cases) {
    const ObjectID set = ownedSet(QStringLiteral("case-%1").arg(n++), c.states, c.trashed);
    EXPECT_EQ(sync_.pricingCondition(set), c.expected) << n;
  }
  // A null id names no set and gives the same answer as a set without copies.
  EXPECT_EQ(sync_.pricingCondition(ObjectID()), PricingCondition::new_);
}

// The copy is built, so only used prices are wanted: one request goes out and one guide is stored.
TEST_F(CatalogSyncTest, BrickLinkPricesOneSoldGuideOfTheCopysCondition) {
  useBrickLink();
  const ObjectID set = ownedSet(QStringLiteral("6000-1"), {QStringLiteral("built")});
  test::LogCapture log;
  // await blocks until the pool has run the call, so the locals captured by reference are still
  // alive and the rows can be read straight afterwards.
  test::await(test::runOnPool(servicePool(), [&] { sync_.syncPrices(QStringLiteral("6000-1"), set); }));
  EXPECT_EQ(prices_.requests(), QStringList{"bricklink 6000-1 U/sold USD"});
  EXPECT_EQ(guideKeys(set), QStringList{"bricklink used|sold"});
  const auto guide = object<CatalogSet>(set)->cachedPriceGuides().first();
  EXPECT_EQ(guide->avgPrice()->toString(), QStringLiteral("555.55"));
  EXPECT_EQ(guide->qtyAvgPrice()->toString(), QStringLiteral("801.12345678901234567"));
  // The request was made in USD, yet the guide says EUR: the stored currency does not simply
  // repeat the one asked for.
  EXPECT_EQ(guide->currency(), QStringLiteral("EUR"));
  EXPECT_EQ(guide->quantitySold(), 12);
  EXPECT_EQ(CachedPriceGuideJSON::priceDetails(*guide).size(), 1);
  EXPECT_EQ(log.count(QStringLiteral("sync: Synced 1 price guides for 6000-1 via bricklink")), 1);
}

TEST_F(CatalogSyncTest, OtherServicesStoreEverythingTheyReturn) {
  // With no BrickLink credentials set up, this token alone makes brickeconomy the service that is
  // chosen.
  prices_.brickEconomyToken = QStringLiteral("token");
  const ObjectID set = ownedSet(QStringLiteral("6000-1"));
  CatalogSyncService::PriceSyncOutcome outcome;
  test::await(test::runOnPool(servicePool(), [&] { outcome = sync_.syncPrices(QStringLiteral("6000-1"), set); }));
  EXPECT_FALSE(outcome.failed());
  // One request brings both conditions, and both are kept whatever the state of the copy, along
  // with the retail price checked below.
  EXPECT_EQ(outcome.storedGuides, 2);
  EXPECT_EQ(prices_.requests(), QStringList{"brickeconomy 6000-1"});
  EXPECT_EQ(guideKeys(set), (QStringList{"brickeconomy new|sold", "brickeconomy used|sold"}));
  EXPECT_EQ(object<CatalogSet>(set)->retailPrice(), dec("849.99"));
}

// The same call runs twice, first with no credentials and then against a failing server. The
// nine-day-old guide has to outlive both.
TEST_F(CatalogSyncTest, FailuresAreLoggedAndKeepTheStoredGuides) {
  const ObjectID set = ownedSet(QStringLiteral("6000-1"));
  addGuide(set, QStringLiteral("brickeconomy"), "new", "sold", clock_.addDays(-9));
  test::LogCapture log;
  CatalogSyncService::PriceSyncOutcome outcome;
  test::await(test::runOnPool(servicePool(), [&] { outcome = sync_.syncPrices(QStringLiteral("6000-1"), set); }));
  EXPECT_EQ(log.count(QStringLiteral("sync: No pricing provider with valid credentials configured")), 1);
  // Having no service to ask is a status of its own, distinct from a request that failed.
  EXPECT_EQ(outcome.status, CatalogSyncService::PriceSyncOutcome::Status::noProvider);

  prices_.brickEconomyToken = QStringLiteral("token");
  prices_.failing = true;
  test::await(test::runOnPool(servicePool(), [&] { outcome = sync_.syncPrices(QStringLiteral("6000-1"), set); }));
  EXPECT_EQ(log.count(QStringLiteral("sync: Failed to sync prices for 6000-1: ")), 1);
  // The caller hears of the failure with its reason, never as an empty success.
  EXPECT_EQ(outcome.status, CatalogSyncService::PriceSyncOutcome::Status::failed);
  EXPECT_EQ(outcome.detail,
            QStringLiteral("BrickEconomy is having trouble right now (error 500). Nothing was changed; try again later."));
  EXPECT_TRUE(log.text().contains(QStringLiteral("HTTP error 500")));  // the log keeps the technical reason
  EXPECT_EQ(guideKeys(set), QStringList{"brickeconomy new|sold"});
  // The failed request was made with this token and then logged, so the technical reason must not
  // repeat it.
  EXPECT_FALSE(log.text().contains(QStringLiteral("token")));
}

// A service that does not know the set answers 404: the collector reads that, not the status code.
TEST_F(CatalogSyncTest, AServiceWithoutTheSetSaysSoInTheCollectorsWords) {
  const ObjectID set = ownedSet(QStringLiteral("6000-1"));
  prices_.brickEconomyToken = QStringLiteral("token");
  // Stays on for the whole loop; the cases differ only in the status the server sends.
  prices_.failing = true;
  const struct {
    int status;
    CatalogSyncService::PriceSyncOutcome::Status outcome;
    const char* message;
  } cases[] = {
      {404, CatalogSyncService::PriceSyncOutcome::Status::notFound, "The price service has no price for this set."},
      {500, CatalogSyncService::PriceSyncOutcome::Status::failed,
       "BrickEconomy is having trouble right now (error 500). Nothing was changed; try again later."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    prices_.failingStatus = c.status;
    CatalogSyncService::PriceSyncOutcome outcome;
    test::await(test::runOnPool(servicePool(), [&] { outcome = sync_.syncPrices(QStringLiteral("6000-1"), set); }));
    EXPECT_EQ(outcome.status, c.outcome);
    // notFound counts as failed too, so a caller that tests only failed() does not take a 404 for
    // a success.
    EXPECT_TRUE(outcome.failed());
    EXPECT_EQ(PriceGuideServices::failureMessage(outcome), QString::fromUtf8(c.message));
  }
}

// Each service asked by name, with both services' credentials stored: what it answers decides
// the outcome and its words, only that service is asked, and a failure keeps the stored guides.
TEST_F(CatalogSyncTest, EachServiceAskedByNameAnswersForItselfInTheCollectorsWords) {
  using Status = CatalogSyncService::PriceSyncOutcome::Status;
  useBrickLink();
  prices_.brickEconomyToken = QStringLiteral("token");
  const ObjectID set = ownedSet(QStringLiteral("6000-1"));
  // Has a kind that both services below also return, but comes from one that is not asked here, so
  // a load that cleared too much would remove it.
  addGuide(set, QStringLiteral("rapidapi"), "new", "sold", clock_.addDays(-9));
  const QString stillThere = QStringLiteral("rapidapi new|sold");
  // Reads today's use from the budget of the provider with this id. An unknown id gives -1 both
  // before and after a load, so the check for one more than before would fail and not pass by
  // accident.
  const auto budgetUsed = [this](const QString& id) {
    for (const auto& provider : registry_->providers())
      if (provider->info().id == id) return provider->budget().usedToday();
    return qint64(-1);
  };
  const struct {
    const char* service;
    // Taken apart in the loop: a leading number is the HTTP status, "after N" adds a retry delay
    // in seconds, a word with an underscore is a BrickLink refusal, malformed and empty choose a
    // kind of answer, and no text means a normal answer.
    const char* trouble;
    Status status;
    const char* message;  // what the card says; empty: no note
    // The cases share one set and run in order, so guides stored by one are still there for the
    // next. Each service's failing cases come before its successful ones, which is why they expect
    // no guides; a new failing case belongs before them too.
    QStringList guides;   // of that service, after the load
  } cases[] = {
      {"bricklink", "500", Status::failed,
       "BrickLink is having trouble right now (error 500). Nothing was changed; try again later.", {}},
      {"bricklink", "429", Status::failed,
       "BrickLink is taking no more requests for now. Nothing was changed; try again later.", {}},
      {"bricklink", "429 after 120", Status::failed,
       "BrickLink is taking no more requests for now. Nothing was changed; try again in about 2 minutes.", {}},
      {"bricklink", "malformed", Status::failed,
       "BrickLink sent an answer that could not be read. Nothing was changed; try again later.", {}},
      {"bricklink", "SIGNATURE_INVALID", Status::failed,
       "BrickLink could not verify the request's signature: the Consumer Secret or the Token Secret is wrong. Copy "
       "both again from BrickLink's API page (My BrickLink › API) and enter them in Settings › API Keys.",
       {}},
      {"bricklink", "TOKEN_EXPIRED", Status::failed,
       "The BrickLink access token has expired. Make a new access token on BrickLink's API page (My BrickLink › "
       "API) and enter its Token Value and Token Secret in Settings › API Keys.",
       {}},
      {"bricklink", "empty", Status::stored, "", {"bricklink new|sold"}},
      {"bricklink", "", Status::stored, "", {"bricklink new|sold"}},
      {"brickeconomy", "500", Status::failed,
       "BrickEconomy is having trouble right now (error 500). Nothing was changed; try again later.", {}},
      {"brickeconomy", "429 after 40", Status::failed,
       "BrickEconomy is taking no more requests for now. Nothing was changed; try again in 40 seconds.", {}},
      {"brickeconomy", "malformed", Status::failed,
       "BrickEconomy sent an answer that could not be read. Nothing was changed; try again later.", {}},
      {"brickeconomy", "401", Status::failed,
       "BrickEconomy refused the stored API token. Check the token in Settings › API Keys.", {}},
      {"brickeconomy", "empty", Status::stored, "", {}},
      {"brickeconomy", "", Status::stored, "", {"brickeconomy new|sold", "brickeconomy used|sold"}},
  };
  for (const auto& c : cases) {
    const QString service = QString::fromLatin1(c.service);
    const QString trouble = QString::fromLatin1(c.trouble);
    SCOPED_TRACE((service + u' ' + trouble).toStdString());
    // "429 after 120" gives three parts, with the status in parts[0] and the delay in parts[2].
    // Splitting an empty text still gives one empty part, so parts[0] exists for every case.
    const QStringList parts = trouble.split(u' ');
    // toInt gives 0 for text that is not a number, so malformed, empty and the refusal codes do
    // not count as a status.
    const bool status = parts[0].toInt() > 0;
    // The settings from here to the refusal are all assigned on every pass, neutral where the case
    // does not need them, so nothing carries over from the case before.
    prices_.failing = status;
    prices_.failingStatus = status ? parts[0].toInt() : 500;
    prices_.setRetryAfter(parts.size() == 3 ? parts[2].toStdString() : std::string());
    prices_.malformed = trouble == QStringLiteral("malformed");
    prices_.emptyGuides = trouble == QStringLiteral("empty");
    prices_.setBrickLinkRefusal(trouble.contains(u'_') ? trouble.toStdString() : std::string());
    // Requests and budget use add up over the whole loop, so both are noted before the call and
    // only the difference is checked.
    const qsizetype asked = prices_.requests().size();
    const qint64 budget = budgetUsed(service);

    CatalogSyncService::PriceSyncOutcome outcome;
    // Without a name the choice would fall on bricklink, as both credentials are stored; the third
    // argument is what lets the brickeconomy cases reach their service.
    test::await(test::runOnPool(servicePool(), [&] { outcome = sync_.syncPrices(QStringLiteral("6000-1"), set, service); }));

    EXPECT_EQ(outcome.status, c.status);
    const QStringList requests = prices_.requests().mid(asked);
    // An assertion, because the next line reads requests[0]. Exactly one request also means that a
    // 429 is not retried within the call, even when the answer names a delay.
    ASSERT_EQ(requests.size(), 1);
    EXPECT_TRUE(requests[0].startsWith(service + u' ')) << requests[0].toStdString();
    // A failed request uses up the budget just as a successful one does.
    EXPECT_EQ(budgetUsed(service), budget + 1);
    // The callback answers true in every case. With that, a stored outcome gives the note that no
    // prices were found, even after a load that did store guides, while a failed outcome keeps its
    // own message.
    EXPECT_EQ(PriceGuideServices::noteFor(outcome, [] { return true; }),
              outcome.status == Status::stored && QString::fromUtf8(c.message).isEmpty()
                  ? QStringLiteral("No prices were found for this set.")
                  : QString::fromUtf8(c.message));
    // A refused or expired credential, and only that, offers the way to Settings' API keys.
    EXPECT_EQ(PriceGuideServices::offersSettings(outcome), trouble == QStringLiteral("401") || trouble.contains(u'_'));
    // guideKeys covers the whole set, and by the time brickeconomy is asked bricklink's guide is
    // there as well, so only the keys of the service in question are compared.
    QStringList ofService;
    for (const QString& key : guideKeys(set)) {
      if (key.startsWith(service + u' ')) ofService.append(key);
    }
    EXPECT_EQ(ofService, c.guides);
    EXPECT_TRUE(guideKeys(set).contains(stillThere));
  }
  // A guide of no sales and no listings holds no price, never a price of zero.
  prices_.failing = false;
  prices_.malformed = false;
  prices_.setBrickLinkRefusal({});
  // The loop ended with a normal answer, so the empty one is switched on again. This load then
  // replaces the bricklink guide stored in the loop.
  prices_.emptyGuides = true;
  test::await(test::runOnPool(servicePool(), [&] { sync_.syncPrices(QStringLiteral("6000-1"), set, "bricklink"); }));
  for (const auto& guide : object<CatalogSet>(set)->cachedPriceGuides()) {
    if (guide->providerName() != QStringLiteral("bricklink")) continue;
    EXPECT_EQ(guide->avgPrice(), std::nullopt);
    EXPECT_EQ(guide->minPrice(), std::nullopt);
    EXPECT_EQ(guide->maxPrice(), std::nullopt);
  }
}

// Here the condition and the guide type come from the caller's arguments, so a used stock guide
// can be fetched without the copy's state being consulted.
TEST_F(CatalogSyncTest, OneBrickLinkGuideOfAChosenKind) {
  useBrickLink();
  const ObjectID set = ownedSet(QStringLiteral("6000-1"));
  test::LogCapture log;
  test::await(test::runOnPool(servicePool(), [&] {
    sync_.syncBrickLinkPriceGuide(QStringLiteral("6000-1"), set, PricingCondition::used, PricingGuideType::stock);
  }));
  EXPECT_EQ(prices_.requests(), QStringList{"bricklink 6000-1 U/stock USD"});
  EXPECT_EQ(guideKeys(set), QStringList{"bricklink used|stock"});
  EXPECT_EQ(log.count(QStringLiteral("sync: Synced BrickLink used/stock for 6000-1")), 1);

  // Takes the adapter away by swapping in a registry without providers; the call must then log a
  // line and return. This relies on sync_ looking the registry up on each call, not holding on to
  // the old object.
  registry_ = std::make_unique<PricingProviderRegistry>(QList<PricingProviderRegistry::ProviderPtr>{});
  sync_.syncBrickLinkPriceGuide(QStringLiteral("6000-1"), set, PricingCondition::new_, PricingGuideType::sold);
  EXPECT_EQ(log.count(QStringLiteral("sync: BrickLink adapter unavailable")), 1);
}

}  // namespace
