/*
 * Prepares the surroundings the tour runs in: a throwaway home folder, settings and proxies that
 * lead to a closed port, a ready-made catalog and a filled collection. The environment has to be
 * changed before other code looks up its folders or opens connections. The catalog service then
 * holds a started build until the tour swaps in the fixture database, and fillCollection writes
 * the user's records to the object store. Catalog rows and collection records are tied together by
 * set numbers such as 75192-1 and 42115-1, so a number changed in one place must be changed in the
 * other.
 */
#include "TourProfile.h"

#include "CatalogFixture.h"
#include "Images/ImageCacheService.h"
#include "Model/APICredentialRecord.h"
#include "Model/AppSettingsKeys.h"
#include "Model/CollectionFixture.h"
#include "Model/MinifigCollectionItem.h"
#include "Model/SmartCollection.h"
#include "NotificationCenter.h"
#include "ObjectStore/FetchRequest.h"
#include "ObjectStore/ManagedObjectContext.h"
#include "RebrickableKitSettingsKeys.h"
#include "Services/CachedPriceGuideJSON.h"
#include "Services/LegoInstructionsService.h"
#include "Services/Rebrickable/RebrickableCatalog.h"
#include "SmartCollections/FilterCondition.h"
#include "UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>

namespace pellworth::tour {

// QTemporaryDir replaces the XXXXXX with random characters and creates the folder. If that fails
// the constructor returns with the environment untouched, still pointing at the real home, so
// isValid() has to be checked before anything else starts.
TemporaryProfile::TemporaryProfile() : dir_(QDir::tempPath() + QStringLiteral("/pellworth-tour-XXXXXX")) {
  if (!dir_.isValid()) return;
  // Creates the folder, with missing parents, before the variable names it, so that code reading
  // the variable finds an existing directory.
  const auto point = [this](const char* name, const QString& sub) {
    const QString path = dir_.path() + sub;
    QDir().mkpath(path);
    qputenv(name, path.toUtf8());
  };
  point("HOME", QStringLiteral("/home"));
  point("XDG_DATA_HOME", QStringLiteral("/home/.local/share"));
  point("XDG_CONFIG_HOME", QStringLiteral("/home/.config"));
  point("XDG_CACHE_HOME", QStringLiteral("/home/.cache"));
  point("XDG_STATE_HOME", QStringLiteral("/home/.local/state"));
  // A runtime folder that is already set stays, because the session's sockets, such as the Wayland
  // display, are found through it.
  if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
    point("XDG_RUNTIME_DIR", QStringLiteral("/run"));
    // Qt expects the runtime folder to be accessible to its owner alone, which mkpath does not
    // ensure under a usual umask.
    QFile::setPermissions(dir_.path() + QStringLiteral("/run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
}

void closeTheNetwork(UserDefaults& defaults) {
  const QString closedPort = QStringLiteral("http://127.0.0.1:9");
  // libcurl reads http_proxy in lower case only, so an upper-case HTTP_PROXY entry would have no
  // effect on it.
  for (const char* proxy : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
    qputenv(proxy, closedPort.toUtf8());
  // An inherited no_proxy lists hosts that bypass the proxy, and those would still be contacted
  // directly.
  qunsetenv("no_proxy");
  qunsetenv("NO_PROXY");
  defaults.set(RebrickableKitSettingsKeys::kCatalogOrigin, closedPort);
  defaults.set(AppSettingsKeys::kInstructionsEndpoint, closedPort);
}

void cacheBrickPicture(const QString& url) {
  QImage picture(480, 360, QImage::Format_ARGB32);
  // A new QImage has uninitialised pixels, so the fill must come before any painting.
  picture.fill(Qt::white);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(110, 10, 14), 3));
  QLinearGradient body(0, 90, 0, 300);
  body.setColorAt(0, QColor(222, 40, 40));
  body.setColorAt(1, QColor(150, 14, 20));
  painter.setBrush(body);
  painter.drawRoundedRect(QRectF(40, 90, 400, 210), 14, 14);
  for (int row = 0; row < 2; ++row) {
    for (int column = 0; column < 4; ++column) {
      // The centres lie at x = 100, 193, 286 and 379 and y = 150 and 240. With a radius of 32 the
      // studs cover 68 to 411 by 118 to 272, inside the body's 40 to 440 by 90 to 300.
      const QPointF centre(100 + column * 93, 150 + row * 90);
      // The gradient's centre is moved 12 up and left of the stud's, which puts the highlight on
      // that side and the dark red at the lower right.
      QRadialGradient stud(centre - QPointF(12, 12), 44);
      stud.setColorAt(0, QColor(250, 120, 110));
      stud.setColorAt(1, QColor(176, 20, 26));
      painter.setBrush(stud);
      painter.drawEllipse(centre, 32, 32);
    }
  }
  painter.end();
  // The name must come from cacheKey with the same url that the page later asks for, or the lookup
  // misses the file. A failed write only logs a warning and the tour goes on.
  const QString file = QDir(ImageCacheService::shared().diskCacheFolder()).filePath(ImageCacheService::cacheKey(url));
  if (!picture.save(file, "PNG")) qWarning("The tour could not write %s", qUtf8Printable(file));
}

// Answers before returning, with a definite false instead of an empty optional.
void TourCatalogService::checkForUpdates(std::function<void(std::optional<bool>)> completion) {
  if (completion) completion(false);
}

// Keeps the task and returns without finishing it, so the progress stays at 35% until
// completeWithFixtureCatalog marks the task finished.
void TourCatalogService::runBuild(const std::shared_ptr<CatalogBuildTask>& task) {
  build_ = task;
  setState(State::working(QStringLiteral("Downloading sets.csv.gz..."), 0.35));
}

namespace {

// The collection's Millennium Falcon, with the inventory a user's set has: parts in several
// categories and colours, spares, and minifigures made of parts of their own.
const QString kOwnedSetInventory = QStringLiteral(R"sql(
INSERT INTO sets VALUES ('75192-1', 'Millennium Falcon', 2017, 7, 7541, 'http://127.0.0.1:9/img/sets/75192-1.jpg');
INSERT INTO part_categories VALUES (30, 'Pneumatics');
INSERT INTO parts VALUES
  ('3023', 'Plate 1 x 2', 14, 'Plastic'), ('3710', 'Plate 1 x 4', 14, 'Plastic'),
  ('arm1', 'Arm Holder Brick 1 x 2 with 2 Horizontal Fingers', 11, 'Plastic'),
  ('hose1', 'Hose, Pneumatic 4mm D. 12L / 9.6cm', 30, 'Plastic'),
  ('3040', 'Slope 45 2 x 1', 3, 'Plastic'), ('3062b', 'Round Brick 1 x 1', 11, 'Plastic'),
  ('973pr2', 'Torso Flight Jacket', 13, 'Plastic');
INSERT INTO inventories VALUES (30, 1, '75192-1'), (31, 1, 'fig-000010');
INSERT INTO inventory_parts VALUES
  (30, '3001', 71, 48, 0, NULL), (30, '3003', 71, 36, 0, NULL), (30, '3020', 71, 64, 0, NULL),
  (30, '3023', 0, 120, 0, NULL), (30, '3023', 0, 6, 1, NULL), (30, '3710', 71, 40, 0, NULL),
  (30, '3039', 71, 22, 0, NULL), (30, '3040', 71, 30, 0, NULL), (30, '3040', 71, 2, 1, NULL),
  (30, '3062b', 36, 12, 0, NULL), (30, '3024', 15, 80, 0, NULL), (30, '3024', 15, 4, 1, NULL),
  (30, 'arm1', 71, 2, 0, NULL), (30, 'hose1', 0, 4, 0, NULL),
  (31, '973pr2', 15, 1, 0, NULL), (31, '3024', 0, 1, 0, NULL), (31, 'arm1', 71, 1, 0, NULL);
INSERT INTO inventory_minifigs VALUES (30, 'fig-000001', 1), (30, 'fig-000010', 2);
INSERT INTO minifigs VALUES ('fig-000010', 'Pilot', 2, NULL);
INSERT INTO sets VALUES
  ('42115-1', 'Lamborghini Sián FKP 37', 2020, 7, 3696, NULL);
INSERT INTO colors VALUES (272, 'Dark Blue', '0A3463', 0);
INSERT INTO inventory_parts VALUES (2, '3023', 272, 4, 0, NULL);
)sql");

}  // namespace

void TourCatalogService::completeWithFixtureCatalog() {
  const test::CatalogFixture fixture(test::CatalogFixture::Options{.extraRows = kOwnedSetInventory});
  // The shared catalog is let go before the file at its path is replaced, and opened again from
  // the new file below.
  RebrickableCatalog::resetShared();
  // QFile::copy refuses to overwrite, so an existing catalog has to be removed first.
  QFile::remove(catalogPath());
  QFile::copy(fixture.path(), catalogPath());
  RebrickableCatalog::replaceShared(RebrickableCatalog::openDefault(QStringList{catalogPath()}));
  setLastBuildDate(QDateTime::currentDateTime());
  // There is no task when no build was started; the catalog is installed all the same.
  if (build_) build_->markFinished();
  build_.reset();
  // The order is full progress, then the notification, then completed, so the new catalog is
  // already in place when observers hear of it.
  setState(State::working(kDoneStatus, 1.0));
  NotificationCenter::defaultCenter().post(kDidUpdateNotification);
  setState(State::completed());
}

namespace {

// Parses from text so that 749.99 is not first rounded to a binary fraction. The result is
// dereferenced unchecked, so pass only literals that parse.
Decimal amount(const char* text) { return *Decimal::fromString(QString::fromLatin1(text)); }

// Stored price guides of the owned set as a price service leaves them: BrickLink sales over
// several months and current listings, and an estimate with growth rates and forecasts. Records
// of two credentials (no secrets: nothing is loaded) give the set page its price cards.
void addPriceGuides(ManagedObjectContext& context, const std::shared_ptr<CatalogSet>& set) {
  const QDateTime now = QDateTime::currentDateTimeUtc();
  // Inserts a guide with the fields that all of them share. The caller adds either single sales or
  // listings as JSON, or summary figures.
  const auto guide = [&](const char* provider, const char* condition, const char* type) {
    auto row = context.insert<CachedPriceGuide>();
    row->setCatalogSet(set.get());
    row->setProviderName(QString::fromLatin1(provider));
    row->setConditionType(QString::fromLatin1(condition));
    row->setGuideType(QString::fromLatin1(type));
    row->setCurrency(QStringLiteral("USD"));
    row->setLastFetchDate(now.addDays(-2));
    return row;
  };
  const char* countries[] = {"US", "DE", "UK", "EL", "FR", "NL", "CA"};
  QList<PriceSale> sales;
  for (int i = 0; i < 14; ++i) {
    PriceSale sale;
    // The sales go back 3, 12, 21 and so on up to 120 days.
    sale.date = now.addDays(-(3 + i * 9));
    sale.quantity = 1 + i % 3;
    // The product is taken before the remainder: i = 5 adds 35 and i = 6 adds 42 % 40 = 2, so
    // prices run unevenly from 749.99 to 786.99.
    sale.unitPrice = amount("749.99") + Decimal(i * 7 % 40);
    sale.sellerCountryCode = QString::fromLatin1(countries[i % 7]);
    // An offset of 3 in a list of 7 never lands on the same entry, so buyer and seller always
    // differ in country.
    sale.buyerCountryCode = QString::fromLatin1(countries[(i + 3) % 7]);
    sales.append(sale);
  }
  auto sold = guide("bricklink", "new", "sold");
  sold->setPriceDetailJSON(CachedPriceGuideJSON::encodePriceDetails(sales));
  QList<PriceSale> listings;
  for (int i = 0; i < 6; ++i) {
    PriceSale listing;
    listing.quantity = 1;
    listing.unitPrice = amount("689.00") + Decimal(i * 23);
    listing.sellerCountryCode = QString::fromLatin1(countries[(i + 1) % 7]);
    // False for the third and sixth listing, so both cases occur.
    listing.shippingAvailable = i % 3 != 2;
    listings.append(listing);
  }
  auto stock = guide("bricklink", "used", "stock");
  stock->setPriceDetailJSON(CachedPriceGuideJSON::encodePriceDetails(listings));

  auto estimate = guide("brickeconomy", "new", "sold");
  estimate->setMinPrice(amount("720"));
  estimate->setAvgPrice(amount("812.40"));
  estimate->setMaxPrice(amount("905"));
  estimate->setQuantitySold(38);
  estimate->setGrowthRatesJSON(CachedPriceGuideJSON::encodeGrowthRates(
      {{QStringLiteral("Last year"), amount("6.25")}, {QStringLiteral("Last month"), amount("-0.4")}}));
  estimate->setForecastsJSON(CachedPriceGuideJSON::encodeForecasts(
      {{QStringLiteral("In 2 years"), amount("902")}, {QStringLiteral("In 5 years"), amount("1115")}}));

  // These ids must equal the provider names given to the guides above.
  for (const char* provider : {"bricklink", "brickeconomy"}) {
    auto credential = context.insert<APICredentialRecord>();
    credential->setId(QUuid::createUuid());
    credential->setProviderID(QString::fromLatin1(provider));
    credential->setName(QStringLiteral("Tour"));
    credential->setIsActive(true);
    credential->setDateCreated(now);
  }
}

}  // namespace

// Relies on the order of the fixture's lists: copies 0 and 1 are returned to the tour, and copy 3
// is deleted.
TourCollection fillCollection(ManagedObjectContext& context) {
  const test::CollectionFixture fixture(context);
  fixture.copies.first()->setNotes(QStringLiteral("Birthday present, sealed"));
  // The fixture's copy without a catalog set only exists to test that case; no user gets one.
  context.deleteObject(fixture.copies.at(3).get());
  // Picture addresses on the closed port: the sets show the missing-picture symbol at once.
  for (const auto& set : {fixture.falcon, fixture.cafe, fixture.treeHouse, fixture.unowned})
    set->setImageURL(QStringLiteral("http://127.0.0.1:9/img/%1.jpg").arg(*set->setNumber()));
  // The fixture's figures, named, and a second loose copy of one of them.
  const QStringList figureNames{QStringLiteral("Luke Skywalker"), QStringLiteral("Stormtrooper"),
                                QStringLiteral("Stormtrooper"), QStringLiteral("Police Officer")};
  // value(i) gives an empty name, not an out-of-range access, if the fixture has more figures than
  // there are names.
  for (int i = 0; i < fixture.figures.size(); ++i) fixture.figures[i]->setName(figureNames.value(i));
  auto trooper = context.insert<MinifigCollectionItem>();
  trooper->setFigNum(QStringLiteral("sw0002"));
  trooper->setName(QStringLiteral("Stormtrooper"));
  trooper->setSourceType(QStringLiteral("external"));
  // A minute ahead, so it sorts as newer than records stamped with the current time during this
  // fill.
  trooper->setDateAdded(QDateTime::currentDateTimeUtc().addSecs(60));
  // The fixture's own smart collection, given a name and rules a user would give it.
  for (const auto& collection : context.fetch<SmartCollection>(FetchRequest(SmartCollection::entityName()))) {
    collection->setName(QStringLiteral("Big Builds"));
    collection->setDomain(QStringLiteral("myCollection"));
    // More than 2000 pieces: the 3696-piece car below qualifies, the 100-piece police station does
    // not.
    collection->setConditions({FilterCondition::pieceCount(FilterOperator::greaterThan, 2000)});
  }
  // Inserted after the loop above, which renames each smart collection it fetches and could
  // otherwise turn this one into Big Builds as well.
  auto castle = context.insert<SmartCollection>();
  castle->setId(QUuid::createUuid());
  castle->setName(QStringLiteral("Castle and Town"));
  castle->setDomain(QStringLiteral("allSets"));
  castle->setMatchAll(false);
  castle->setConditions({FilterCondition::theme(FilterOperator::contains, QStringLiteral("Castle")),
                         FilterCondition::theme(FilterOperator::contains, QStringLiteral("Town"))});
  castle->setSortOrder(1);
  castle->setDateCreated(QDateTime::currentDateTimeUtc());
  castle->setDateModified(QDateTime::currentDateTimeUtc());
  auto policeStation = context.insert<CatalogSet>();
  policeStation->setSetNumber(QStringLiteral("6000-1"));
  policeStation->setName(QStringLiteral("Police Station"));
  policeStation->setYear(2015);
  policeStation->setThemeName(QStringLiteral("Police"));
  policeStation->setThemeGroup(QStringLiteral("Town > Police"));
  policeStation->setPieceCount(100);
  policeStation->setImageURL(QStringLiteral("http://127.0.0.1:9/img/sets/6000-1.jpg"));
  auto checklistCopy = context.insert<BrickSet>();
  checklistCopy->setId(QUuid::createUuid());
  checklistCopy->setCatalogSet(policeStation.get());
  checklistCopy->setDateAdded(QDateTime::currentDateTimeUtc().addDays(-20));
  checklistCopy->setOverallCondition(QStringLiteral("used"));
  // Number, name, year and piece count repeat the row in kOwnedSetInventory; keep the two in step.
  // No price guide is added for this set.
  auto supercar = context.insert<CatalogSet>();
  supercar->setSetNumber(QStringLiteral("42115-1"));
  supercar->setName(QStringLiteral("Lamborghini Sián FKP 37"));
  supercar->setYear(2020);
  supercar->setThemeName(QStringLiteral("Technic"));
  supercar->setThemeGroup(QStringLiteral("Technic"));
  supercar->setPieceCount(3696);
  auto supercarCopy = context.insert<BrickSet>();
  supercarCopy->setId(QUuid::createUuid());
  supercarCopy->setCatalogSet(supercar.get());
  supercarCopy->setDateAdded(QDateTime::currentDateTimeUtc().addDays(-3));
  supercarCopy->setOverallCondition(QStringLiteral("used"));
  supercarCopy->setBuiltStatus(rawValue(BuiltStatus::built));
  supercarCopy->setAcquisitionType(AcquisitionType::purchased);
  supercarCopy->setAcquisitionSource(QStringLiteral("Brick & Mortar Collectibles, Main Street Market Hall"));
  // Noon UTC keeps the same calendar day in nearly all time zones, where midnight would show as
  // the day before west of Greenwich.
  supercarCopy->setAcquisitionDate(QDateTime(QDate(2025, 11, 28), QTime(12, 0), Qt::UTC));
  supercarCopy->setPricePaid(amount("1299.99"));
  supercarCopy->setPriceCurrency(QStringLiteral("USD"));
  addPriceGuides(context, fixture.falcon);
  context.save();
  // Filled by position in the field order of TourCollection. The first four are all ObjectIDs, so
  // a swapped pair would still compile and open the wrong copy. The castle's id and name can be
  // dereferenced because both were set above.
  return {fixture.copies.first()->objectID(),
          checklistCopy->objectID(),
          fixture.copies.at(1)->objectID(),
          supercarCopy->objectID(),
          SidebarItem::smartCollection(fixture.collectionId, QStringLiteral("Big Builds")),
          SidebarItem::smartCollection(*castle->id(), *castle->name())};
}

}  // namespace pellworth::tour
