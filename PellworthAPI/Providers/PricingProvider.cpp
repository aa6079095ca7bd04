#include "Providers/PricingProvider.h"

namespace pellworth {

QList<PriceResult> PricingProvider::fetchPricesBatch(const QStringList& setNumbers, const CancellationToken& token) {
  QList<PriceResult> results;
  for (const QString& setNumber : setNumbers) {
    try {
      results += fetchPrices(setNumber, token);
    } catch (...) {
      // One set's failure does not end the batch; callers that need it fetch per set.
    }
  }
  return results;
}

std::optional<QString> PricingProvider::verifyCredentials(const QHash<QString, QString>&, const CancellationToken&) {
  return std::nullopt;
}

}  // namespace pellworth
