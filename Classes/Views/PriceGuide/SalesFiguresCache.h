#pragma once

#include "PriceRecords/PriceSale.h"
#include "PriceRecords/PriceSaleStats.h"

#include <QDateTime>
#include <QHash>
#include <QStringList>

#include <memory>
#include <optional>

namespace pellworth {

class CachedPriceGuide;

// What a stored guide's individual sales give once decoded: the sales left after trimming at
// the first gap of more than three months, and their aggregates.
struct SalesFigures {
  QList<PriceSale> trimmedSales;
  PriceSaleStats::Aggregates stats;
};

// The sales figures of stored guides, worked out once for each stored state of a guide, so a
// card's redraw does not decode thousands of sales again. An entry serves only while the
// guide's fetch date and sales text are the ones it was worked out from. Main thread only.
class SalesFiguresCache {
 public:
  // One stored state of one guide.
  struct Key {
    QString guideID;
    std::optional<QDateTime> fetched;
    std::optional<QString> detailJSON;

    static Key of(const CachedPriceGuide& guide);
    bool operator==(const Key&) const = default;
  };

  static constexpr qsizetype kCapacity = 64;
  // Sales texts up to this length are worked out on the main thread when not kept yet; longer
  // ones on a worker.
  static constexpr qsizetype kInlineDetailChars = 16 * 1024;

  static bool worksOutInline(const Key& key) { return key.detailJSON.value_or(QString()).size() <= kInlineDetailChars; }

  static SalesFiguresCache& shared();

  // Decodes and trims the sales text; safe on any thread.
  static SalesFigures compute(const std::optional<QString>& detailJSON);

  std::shared_ptr<const SalesFigures> find(const Key& key) const;
  // Keeps `figures` for the key's guide, in place of the figures of its earlier states.
  void insert(const Key& key, std::shared_ptr<const SalesFigures> figures);
  // The figures of the guide's stored state, worked out now when they are not kept yet.
  std::shared_ptr<const SalesFigures> figures(const CachedPriceGuide& guide);
  void clear();
  qsizetype size() const { return entries_.size(); }

 private:
  struct Entry {
    Key key;
    std::shared_ptr<const SalesFigures> figures;
  };
  QHash<QString, Entry> entries_;
  QStringList order_;  // guide ids, oldest first
};

}  // namespace pellworth
