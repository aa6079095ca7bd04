/*
 * Reads the rows linked to a catalog set and derives three results from them: its inventory lines
 * by part name, its booklets by description and its preferred price guide. The results are worked
 * out anew on each call and not kept. Texts are compared canonically, so order and matches do not
 * depend on the locale. Whether a guide counts as priced is left to
 * CachedPriceGuide::marketPrice().
 */
#include "Model/CatalogSet.h"

#include "Model/BrickSet.h"
#include "Model/CachedInstructionURL.h"
#include "Model/CachedPriceGuide.h"
#include "Model/CanonicalText.h"
#include "Model/CatalogPart.h"
#include "Model/CatalogSetPart.h"

#include <algorithm>
#include <functional>

namespace pellworth {

QList<std::shared_ptr<BrickSet>> CatalogSet::brickSets() const {
  return relatedObjects<BrickSet>(QStringLiteral("brickSets"));
}

QList<std::shared_ptr<CatalogSetPart>> CatalogSet::catalogSetParts() const {
  return relatedObjects<CatalogSetPart>(QStringLiteral("catalogSetParts"));
}

QList<std::shared_ptr<CachedPriceGuide>> CatalogSet::cachedPriceGuides() const {
  return relatedObjects<CachedPriceGuide>(QStringLiteral("cachedPriceGuides"));
}

QList<std::shared_ptr<CachedInstructionURL>> CatalogSet::cachedInstructions() const {
  return relatedObjects<CachedInstructionURL>(QStringLiteral("cachedInstructions"));
}

QList<std::shared_ptr<CatalogSetPart>> CatalogSet::sortedSetParts() const {
  // Each name is read once into a key, so that the comparisons of the sort need not go from line
  // to part again.
  QList<std::pair<QString, std::shared_ptr<CatalogSetPart>>> keyed;
  for (const auto& line : catalogSetParts()) {
    const auto part = line->catalogPart();
    keyed.append({part ? part->name().value_or(QString()) : QString(), line});
  }
  // std::sort is not stable: lines with equal names, such as one part in two colours, come in no
  // fixed order.
  std::sort(keyed.begin(), keyed.end(),
            [](const auto& a, const auto& b) { return compareCanonically(a.first, b.first) < 0; });
  QList<std::shared_ptr<CatalogSetPart>> sorted;
  for (const auto& [name, line] : keyed) sorted.append(line);
  return sorted;
}

QList<std::shared_ptr<CachedInstructionURL>> CatalogSet::instructionList() const {
  QList<std::shared_ptr<CachedInstructionURL>> booklets;
  for (const auto& booklet : cachedInstructions()) {
    const auto url = booklet->pdfURL();
    // A row without a URL stays in the list; only the exact lower-case text is left out.
    if (!url || !equalsCanonically(*url, QStringLiteral("none"))) booklets.append(booklet);
  }
  std::sort(booklets.begin(), booklets.end(), [](const auto& a, const auto& b) {
    return compareCanonically(a->descriptionText().value_or(QString()), b->descriptionText().value_or(QString())) < 0;
  });
  return booklets;
}

std::shared_ptr<CachedPriceGuide> CatalogSet::preferredPriceGuide() const {
  return preferredPriceGuide(cachedPriceGuides());
}

// Tries three filters from narrow to wide, so a used/sold guide fetched in 2020 wins over a used
// guide of another type fetched in 2024.
std::shared_ptr<CachedPriceGuide> CatalogSet::preferredPriceGuide(
    const QList<std::shared_ptr<CachedPriceGuide>>& guides) {
  const auto is = [](const std::optional<QString>& value, const char* text) {
    return value && equalsCanonically(*value, QString::fromLatin1(text));
  };
  const auto newest = [&](const std::function<bool(const CachedPriceGuide&)>& qualifies) {
    std::shared_ptr<CachedPriceGuide> best;
    qint64 bestDate = 0;
    for (const auto& guide : guides) {
      if (!guide->marketPrice() || !qualifies(*guide)) continue;
      const auto date = guide->lastFetchDate();
      const qint64 when = date ? date->toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
      // Without the test of best, a lone undated guide would be lost, as its minimum value is not
      // above the starting 0. On equal dates the guide earlier in the list stays.
      if (!best || when > bestDate) {
        best = guide;
        bestDate = when;
      }
    }
    return best;
  };
  if (auto guide =
          newest([&](const CachedPriceGuide& g) { return is(g.conditionType(), "used") && is(g.guideType(), "sold"); }))
    return guide;
  if (auto guide = newest([&](const CachedPriceGuide& g) { return is(g.conditionType(), "used"); })) return guide;
  return newest([](const CachedPriceGuide&) { return true; });
}

}  // namespace pellworth
