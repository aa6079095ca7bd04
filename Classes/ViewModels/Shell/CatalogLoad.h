#pragma once

#include "Concurrency/BackgroundWork.h"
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
// catalog is open (the rows are then left as they were).
template <typename Row>
void loadCatalogRows(RequestSlot& slot, const CatalogSource& source,
                     std::function<QList<Row>(const RebrickableCatalog&)> query,
                     std::function<void(QList<Row>)> setRows, std::function<void(bool)> setLoading) {
  setLoading(true);
  slot.run(
      [catalog = source ? source() : nullptr, query = std::move(query)]() -> std::optional<QList<Row>> {
        if (!catalog) return std::nullopt;
        return query(*catalog);
      },
      [setRows = std::move(setRows), setLoading = std::move(setLoading)](std::optional<QList<Row>> rows) {
        if (rows) setRows(std::move(*rows));
        setLoading(false);
      });
}

}  // namespace pellworth
