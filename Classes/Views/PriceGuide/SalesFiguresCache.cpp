/*
 * Turns a guide's stored sales text into trimmed sales with their aggregates and keeps the results
 * by guide id. figures asks find first; on a miss it runs compute and passes the result to insert,
 * which evicts beyond the capacity. Callers share ownership of the figures, so an eviction does
 * not invalidate what they hold.
 */
#include "Views/PriceGuide/SalesFiguresCache.h"

#include "Model/CachedPriceGuide.h"
#include "Services/CachedPriceGuideJSON.h"

namespace pellworth {

namespace {

constexpr qint64 kGapMonths = 3;

}  // namespace

SalesFiguresCache::Key SalesFiguresCache::Key::of(const CachedPriceGuide& guide) {
  return {guide.objectID().uriRepresentation().toString(), guide.lastFetchDate(), guide.priceDetailJSON()};
}

SalesFiguresCache& SalesFiguresCache::shared() {
  static SalesFiguresCache cache;
  return cache;
}

SalesFigures SalesFiguresCache::compute(const std::optional<QString>& detailJSON) {
  SalesFigures figures;
  figures.trimmedSales =
      PriceSaleStats::trimStaleSales(CachedPriceGuideJSON::decodePriceDetails(detailJSON), kGapMonths);
  figures.stats = PriceSaleStats::aggregates(figures.trimmedSales);
  return figures;
}

std::shared_ptr<const SalesFigures> SalesFiguresCache::find(const Key& key) const {
  const auto entry = entries_.constFind(key.guideID);
  // The hash knows only the guide id, so the full key is compared too: figures of an earlier state
  // count as a miss.
  if (entry == entries_.cend() || !(entry->key == key)) return nullptr;
  return entry->figures;
}

void SalesFiguresCache::insert(const Key& key, std::shared_ptr<const SalesFigures> figures) {
  // Removing the id first keeps it in order_ once. Only inserting moves an id to the end, not
  // finding it, so a 65th guide evicts the one inserted longest ago.
  order_.removeOne(key.guideID);
  order_.append(key.guideID);
  entries_.insert(key.guideID, {key, std::move(figures)});
  while (order_.size() > kCapacity) entries_.remove(order_.takeFirst());
}

std::shared_ptr<const SalesFigures> SalesFiguresCache::figures(const CachedPriceGuide& guide) {
  const Key key = Key::of(guide);
  if (auto kept = find(key)) return kept;
  auto made = std::make_shared<const SalesFigures>(compute(key.detailJSON));
  insert(key, made);
  return made;
}

void SalesFiguresCache::clear() {
  entries_.clear();
  order_.clear();
}

}  // namespace pellworth
