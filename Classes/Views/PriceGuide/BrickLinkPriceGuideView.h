#pragma once

#include "CollectionEnums.h"
#include "PriceRecords/PriceSale.h"
#include "Views/PriceGuide/AggregateStatsGrid.h"
#include "Views/PriceGuide/PriceGuideServices.h"
#include "Views/PriceGuide/SalesFiguresCache.h"

#include <QGroupBox>
#include <QSet>

#include <memory>

class QVBoxLayout;

namespace pellworth {

class CachedPriceGuide;
class StackingRow;
class CatalogSet;

// The BrickLink card of a set's page: one row per stored BrickLink guide (new/used, sold/stock)
// with figures from its individual sales, a button per guide not stored yet, and a first load
// for a set without any. Loads run off the main thread through the sync service; a load in
// progress, a failed load (with its message) and a load that found nothing each show as such.
// A guide's sales figures are worked out once per stored state (SalesFiguresCache); a large
// guide's off the main thread, its row showing a spinner meanwhile.
class BrickLinkPriceGuideView : public QGroupBox {
  Q_OBJECT

 public:
  struct Variant {
    PricingCondition condition;
    PricingGuideType guideType;
    const char* buttonKey;
  };

  // What one row shows, worked out from the stored guide.
  struct RowValues {
    bool isNew = false;
    bool isSold = false;
    QList<PriceSale> trimmedSales;
    AggregateStatsGrid::Values grid;
    qint64 firstCount = 0;   // sales or listings
    qint64 secondCount = 0;  // units
    std::optional<QString> timeframe;
  };

  static const QList<Variant>& variants();
  // The set's BrickLink guides by condition, then guide type.
  static QList<std::shared_ptr<CachedPriceGuide>> guides(const CatalogSet& set);
  static QList<Variant> missingVariants(const CatalogSet& set);
  static QList<Variant> missingVariants(const QList<std::shared_ptr<CachedPriceGuide>>& rows);

  // The row's values from the kept or newly worked-out sales figures.
  static RowValues rowValues(const CachedPriceGuide& guide, const QDateTime& now);
  static RowValues rowValues(const CachedPriceGuide& guide, const SalesFigures& figures, const QDateTime& now);
  // "New · Sold · Last 3 months".
  static QString variantTitle(const CachedPriceGuide& guide, const RowValues& values);

  BrickLinkPriceGuideView(std::shared_ptr<CatalogSet> set, PriceGuideServices services, QWidget* parent = nullptr);

  void loadAll();
  void loadVariant(PricingCondition condition, PricingGuideType guideType);
  void openListings(const RowValues& values);

  bool isLoadingInitial() const;
  // The guides being loaded, by PriceGuideTexts::variantKey.
  QSet<QString> inFlightVariants() const;
  // Whether a guide's sales figures are being worked out off the main thread.
  bool isComputingFigures() const { return !computing_.isEmpty(); }
  // The failure or no-data note under the card's content; empty when there is none.
  QString statusText() const { return status_; }

 signals:
  // Figures worked out off the main thread were kept and the card redrawn with them.
  void figuresComputed();

 private:
  // Reads the set's guides again, then shows them.
  void rebuild();
  // Shows the guides of the last read.
  void showRows();
  // The guide's kept figures; none while they are worked out off the main thread.
  std::shared_ptr<const SalesFigures> figuresFor(const CachedPriceGuide& guide);
  void computeFigures(const SalesFiguresCache::Key& key);
  void showComputedFigures();
  QWidget* pendingRow(const CachedPriceGuide& guide);
  StackingRow* rowHeader(const QString& title, bool isNew, bool isSold);
  QWidget* variantRow(const CachedPriceGuide& guide);
  QWidget* missingVariantGrid(const QList<Variant>& missing);
  bool isVariantInFlight(PricingCondition condition, PricingGuideType guideType) const;
  // Follows this set's BrickLink loads, which may have started or ended while no card showed them.
  void loadChanged(const QString& key);
  // Takes the note of the loads that ended last: the first load's, else a guide's failure.
  void takeNoteOfLoads();

  const std::shared_ptr<CatalogSet> set_;
  const PriceGuideServices services_;
  QList<SalesFiguresCache::Key> computing_;
  QList<SalesFiguresCache::Key> computed_;         // computed, waiting for the rebuild that shows them
  QList<std::shared_ptr<CachedPriceGuide>> rows_;  // the guides shown
  QString status_;
  bool offersSettings_ = false;  // the noted failure is mended in Settings
  QVBoxLayout* content_ = nullptr;
  QWidget* body_ = nullptr;
};

}  // namespace pellworth
