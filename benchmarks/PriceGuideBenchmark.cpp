// Measures the price views over large stored guides: how long the BrickLink card blocks the main
// thread when each of its four guides holds N individual sales, the first time (the figures of a
// large guide are worked out off the main thread) and on a redraw (the figures are kept per
// stored guide), the card of another service, and opening the sales window on one such guide.
// Usage: price_guide_benchmark [sales per guide, default 2000] [pool threads, default one per
// core]. Runs offscreen in a temporary profile; no catalog and no network are needed.

#include "BenchmarkSupport.h"
#include "Concurrency/ServiceThreads.h"
#include "Model/CachedPriceGuide.h"
#include "Model/CatalogSet.h"
#include "Model/PersistenceController.h"
#include "ObjectStore/ManagedObjectContext.h"
#include "PlatformStyle.h"
#include "Services/CachedPriceGuideJSON.h"
#include "StepTiming.h"
#include "Views/PriceGuide/BrickLinkPriceGuideView.h"
#include "Views/PriceGuide/GenericPriceGuideView.h"
#include "Views/PriceGuide/ListingsWindow.h"
#include "Views/PriceGuide/SalesFiguresCache.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QThreadPool>

#include <algorithm>
#include <cstdio>

using namespace pellworth;

namespace {

QList<PriceSale> sales(int count) {
  const QDateTime now = QDateTime::currentDateTimeUtc();
  const char* countries[] = {"US", "DE", "UK", "EL", "FR"};
  QList<PriceSale> list;
  for (int i = 0; i < count; ++i) {
    PriceSale sale;
    sale.date = now.addSecs(-qint64(i) * 3600);
    sale.quantity = 1 + i % 4;
    sale.unitPrice = *Decimal::fromString(QStringLiteral("%1.%2").arg(500 + i % 300).arg(i % 100, 2, 10, QChar(u'0')));
    sale.sellerCountryCode = QString::fromLatin1(countries[i % 5]);
    sale.buyerCountryCode = QString::fromLatin1(countries[(i + 2) % 5]);
    list.append(sale);
  }
  return list;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir home;
  qputenv("HOME", home.path().toUtf8());
  qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toUtf8());
  QApplication app(argc, argv);
  const pellworth::benchmark::PoolsDrainedAtExit poolsDrained;
  pellworth::installPlatformStyle();
  const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 2000;
  // Fewer workers than cores keeps the main thread's own core free, so its longest block is its
  // own work rather than waiting for a core.
  if (argc > 2) pellworth::backgroundPool().setMaxThreadCount(QString::fromLocal8Bit(argv[2]).toInt());

  PersistenceController store(home.filePath(QStringLiteral("Pellworth.sqlite")));
  ManagedObjectContext& view = store.viewContext();
  auto set = view.insert<CatalogSet>();
  set->setSetNumber(QStringLiteral("75192-1"));
  set->setName(QStringLiteral("Millennium Falcon"));
  const std::optional<QString> details = CachedPriceGuideJSON::encodePriceDetails(sales(count));
  for (const char* condition : {"new", "used"}) {
    for (const char* type : {"sold", "stock"}) {
      auto guide = view.insert<CachedPriceGuide>();
      guide->setProviderName(QStringLiteral("bricklink"));
      guide->setConditionType(QString::fromLatin1(condition));
      guide->setGuideType(QString::fromLatin1(type));
      guide->setCurrency(QStringLiteral("EUR"));
      guide->setPriceDetailJSON(details);
      guide->setCatalogSet(set.get());
    }
  }
  auto estimate = view.insert<CachedPriceGuide>();
  estimate->setProviderName(QStringLiteral("brickeconomy"));
  estimate->setConditionType(QStringLiteral("new"));
  estimate->setGuideType(QStringLiteral("sold"));
  estimate->setAvgPrice(Decimal(800));
  estimate->setCatalogSet(set.get());
  view.save();

  PriceGuideServices services;
  services.now = [] { return QDateTime::currentDateTimeUtc(); };
  // The first card of the process also pays for fonts, styles and string tables; a set without
  // guides takes that before the timed build. Its layout loads the font database, which a
  // window of the application has done long before any card.
  auto bare = view.insert<CatalogSet>();
  bare->setSetNumber(QStringLiteral("10001-1"));
  {
    BrickLinkPriceGuideView warmUp(bare, services);
    warmUp.adjustSize();
  }
  // The first build, then the event loop turning (no sleeps) until every row shows its figures.
  std::unique_ptr<BrickLinkPriceGuideView> first;
  const benchmark::StepTiming firstCard =
      benchmark::timeStep([&] { first = std::make_unique<BrickLinkPriceGuideView>(set, services); },
                          [&] { return !first->isComputingFigures(); }, 60000);
  first.reset();
  const auto mainThreadRow = [](const char* label, const benchmark::Block& block) {
    std::printf("%-56s %8.2f ms (main thread, busy %.1f ms)\n", label, block.ms, block.busyMs);
    benchmark::tableRow(QString::fromUtf8(label), block.ms, block);
  };
  std::printf("sales per guide: %d\n", count);
  benchmark::reportStep(QStringLiteral("BrickLink card, 4 guides, first (until its figures)"), firstCard,
                        QStringLiteral("built in %1 ms").arg(firstCard.synchronousMs, 0, 'f', 1));
  first.reset();
  mainThreadRow("BrickLink card, 4 guides, redraw",
                benchmark::medianBlock(7, [&] { BrickLinkPriceGuideView card(set, services); }));
  const ListingsWindowHandle handle{set->objectID().uriRepresentation(), QStringLiteral("new"), QStringLiteral("sold"),
                                    QStringLiteral("75192-1")};
  const benchmark::Block listingsWarm = benchmark::medianBlock(7, [&] {
    ListingsWindow listings(handle, &view);
    listings.load();
  });
  mainThreadRow("other service's card", benchmark::medianBlock(7, [&] {
                  GenericPriceGuideView card(set, QStringLiteral("brickeconomy"), QStringLiteral("BrickEconomy"),
                                             services);
                }));
  // Until the table shows: the sales of a large guide are decoded on a worker meanwhile.
  QList<benchmark::StepTiming> opened;
  for (int i = 0; i < 7; ++i) {
    SalesFiguresCache::shared().clear();
    ListingsWindow listings(handle, &view);
    opened.append(benchmark::timeStep([&] { listings.load(); }, [&] { return !listings.isLoadingSales(); }));
  }
  std::sort(opened.begin(), opened.end(),
            [](const auto& a, const auto& b) { return a.longestBlockMs < b.longestBlockMs; });
  benchmark::reportStep(QStringLiteral("sales window open+load (figures not kept)"), opened[opened.size() / 2]);
  mainThreadRow("sales window open+load (figures kept)", listingsWarm);
  std::printf("peak resident %.1f MiB\n", benchmark::peakResidentMiB());
  return 0;
}
