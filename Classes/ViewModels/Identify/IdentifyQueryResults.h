#pragma once

#include "Concurrency/BackgroundWork.h"
#include "ViewModels/Shell/CatalogLoad.h"
#include "ViewModels/Shell/ChangeTracking.h"

#include <functional>
#include <optional>

namespace pellworth {

// The published results of an identify window's catalog query: a count, the candidates and a
// loading flag. Each start drops the query before it, so only the newest publishes, in the order
// count, candidates, loading flag. Main thread only.
template <typename Row>
class IdentifyQueryResults {
 public:
  struct Found {
    int count = 0;
    // The count is the query's limit and more rows match: "more than 200", not "200".
    bool moreThanCount = false;
    QList<Row> candidates;
  };
  // Runs off the main thread; may stop early once the token is cancelled (its answer is dropped).
  using Query = std::function<Found(const RebrickableCatalog&, const CancellationToken&)>;
  struct Observers {
    std::function<void()> countChanged;
    std::function<void()> candidatesChanged;
    std::function<void()> loadingChanged;
  };

  IdentifyQueryResults(QObject* owner, CatalogSource catalog, Observers observers)
      : catalog_(std::move(catalog)), observers_(std::move(observers)), query_(owner) {}

  bool isLoading() const { return isLoading_; }
  // None while no criterion is set.
  const std::optional<int>& count() const { return count_; }
  bool moreThanCount() const { return moreThanCount_; }
  const QList<Row>& candidates() const { return candidates_; }

  void start(Query query) {
    setLoading(true);
    query_.run(
        [source = catalog_, query = std::move(query)](const CancellationToken& token) -> std::optional<Found> {
          const std::shared_ptr<RebrickableCatalog> catalog = source ? source() : nullptr;
          if (!catalog) return std::nullopt;
          const CatalogInterruption interruption(token);
          return query(*catalog, token);
        },
        [this](std::optional<Found> found) { publish(std::move(found)); });
  }

  // Drops the running query and shows no results: the state without criteria.
  void clear() {
    query_.supersede();
    setCount(std::nullopt, false);
    setCandidates({});
    setLoading(false);
  }

 private:
  void publish(std::optional<Found> found) {
    if (!found) {
      // No catalog opens: readers see a search without matches.
      setLoading(false);
      setCount(0, false);
      setCandidates({});
      return;
    }
    setCount(found->count, found->moreThanCount);
    setCandidates(std::move(found->candidates));
    setLoading(false);
  }

  void setLoading(bool loading) {
    if (assignIfChanged(isLoading_, loading)) observers_.loadingChanged();
  }
  void setCount(std::optional<int> count, bool moreThanCount) {
    const bool countChanged = assignIfChanged(count_, count);
    if (assignIfChanged(moreThanCount_, moreThanCount) || countChanged) observers_.countChanged();
  }
  void setCandidates(QList<Row> candidates) {
    if (assignIfChanged(candidates_, candidates)) observers_.candidatesChanged();
  }

  CatalogSource catalog_;
  Observers observers_;
  RequestSlot query_;
  bool isLoading_ = false;
  std::optional<int> count_;
  bool moreThanCount_ = false;
  QList<Row> candidates_;
};

}  // namespace pellworth
