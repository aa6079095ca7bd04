#pragma once

#include "AppLogger.h"
#include "CatalogError.h"
#include "Concurrency/BackgroundWork.h"
#include "Services/Rebrickable/CatalogInterruption.h"
#include "Services/Rebrickable/RebrickableCatalog.h"

#include <functional>
#include <memory>
#include <optional>

namespace pellworth {

// Where list models get the catalog from: the shared one, or a test's.
using CatalogSource = std::function<std::shared_ptr<RebrickableCatalog>()>;
CatalogSource sharedCatalogSource();

// Runs one catalog query of a list model off the main thread: each load supersedes the one before
// (its rows are dropped), and the loading flag always clears when the latest load ends, also when no
// catalog is open (the rows are then left as they were). A query that cannot run (it throws a
// catalog error) is logged, empties the rows and hands its message to `setFailure`; every other
// end of a load hands it nothing. A load that a newer one supersedes stops inside its statement.
template <typename Row>
void loadCatalogRows(RequestSlot& slot, const CatalogSource& source,
                     std::function<QList<Row>(const RebrickableCatalog&)> query,
                     std::function<void(QList<Row>)> setRows, std::function<void(bool)> setLoading,
                     std::function<void(std::optional<QString>)> setFailure = {}) {
  struct Outcome {
    std::optional<QList<Row>> rows;
    std::optional<QString> failure;
  };
  setLoading(true);
  slot.run(
      [catalog = source ? source() : nullptr, query = std::move(query)](const CancellationToken& token) -> Outcome {
        if (!catalog) return {};
        const CatalogInterruption interruption(token);
        try {
          return {query(*catalog), std::nullopt};
        } catch (const CatalogError& error) {
          if (token.isCancelled()) return {};  // stopped for a newer load, which answers instead
          qCCritical(AppLogger::general()).noquote()
              << QStringLiteral("Catalog list query failed: %1").arg(error.description());
          return {QList<Row>{}, error.description()};
        }
      },
      [setRows = std::move(setRows), setLoading = std::move(setLoading),
       setFailure = std::move(setFailure)](Outcome outcome) {
        if (outcome.rows) setRows(std::move(*outcome.rows));
        if (setFailure) setFailure(outcome.failure);
        setLoading(false);
      });
}

}  // namespace pellworth
