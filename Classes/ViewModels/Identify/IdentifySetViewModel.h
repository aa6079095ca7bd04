#pragma once

#include "Identify/IdentifyPieceBucket.h"
#include "Identify/IdentifyTriState.h"
#include "Services/Rebrickable/RebrickableCatalog.h"
#include "ViewModels/Identify/IdentifyQueryResults.h"
#include "ViewModels/Shell/CatalogLoad.h"

#include <QObject>
#include <QSet>

#include <optional>

namespace pellworth {

// The state of one identify-a-set window: what the user remembers of a set, and the catalog sets
// that match it. Counting and fetching run off the main thread; only the newest query publishes.
class IdentifySetViewModel : public QObject {
  Q_OBJECT

 public:
  using IdentifyPartFilter = RebrickableCatalog::IdentifyPartFilter;
  using IdentifyCriteria = RebrickableCatalog::IdentifyCriteria;
  using CatalogSetResult = RebrickableCatalog::CatalogSetResult;

  // At most this many matching sets are shown; the count says how many match.
  static constexpr int kGridThreshold = 100;
  static constexpr int kMinFilterQuantity = 1;
  static constexpr int kMaxFilterQuantity = 20;

  explicit IdentifySetViewModel(CatalogSource catalog = sharedCatalogSource(), QObject* parent = nullptr);

  const QSet<ColorGroup>& selectedColorGroups() const { return selectedColorGroups_; }
  const QList<IdentifyPartFilter>& partFilters() const { return partFilters_; }
  const QSet<IdentifyPieceBucket>& selectedPieceBuckets() const { return selectedPieceBuckets_; }

  // The window writes these directly and calls refresh() when the value changed.
  const std::optional<int>& minYear() const { return minYear_; }
  void setMinYear(std::optional<int> year);
  const std::optional<int>& maxYear() const { return maxYear_; }
  void setMaxYear(std::optional<int> year);
  // 0 asks for sets without minifigures.
  const std::optional<int>& minMinifigCount() const { return minMinifigCount_; }
  void setMinMinifigCount(std::optional<int> count);
  IdentifyTriState stickers() const { return stickers_; }
  void setStickers(IdentifyTriState value);
  IdentifyTriState animals() const { return animals_; }
  void setAnimals(IdentifyTriState value);

  bool showingPartPicker() const { return showingPartPicker_; }
  void setShowingPartPicker(bool showing);
  bool showingMinifigPicker() const { return showingMinifigPicker_; }
  void setShowingMinifigPicker(bool showing);

  bool isLoading() const { return results_.isLoading(); }
  // None while no criterion is set.
  const std::optional<int>& candidateCount() const { return results_.count(); }
  // More match than candidateCount, which is the most a query reads.
  bool moreThanCandidateCount() const { return results_.moreThanCount(); }
  const QList<CatalogSetResult>& candidates() const { return results_.candidates(); }

  bool hasActiveCriteria() const;
  void toggleColorGroup(ColorGroup group);
  void addPartFilter(const IdentifyPartFilter& filter);
  void removePartFilter(const IdentifyPartFilter& filter);
  // Clamps to 1...20; a filter not in the list is left alone.
  void setMinQuantity(int quantity, const IdentifyPartFilter& filter);
  void togglePieceBucket(IdentifyPieceBucket bucket);
  // Clears every criterion and the results, and drops the running query.
  void reset();
  // Drops the running query and starts one for the current criteria, or clears the results when
  // there are none.
  void refresh();
  IdentifyCriteria makeCriteria() const;

 signals:
  void criteriaChanged();
  void pickersChanged();
  void candidateCountChanged();
  void candidatesChanged();
  void loadingChanged();

 private:
  using Results = IdentifyQueryResults<CatalogSetResult>;
  static Results::Found runQuery(const RebrickableCatalog& catalog, const IdentifyCriteria& criteria,
                                 const CancellationToken& token);

  QSet<ColorGroup> selectedColorGroups_;
  QList<IdentifyPartFilter> partFilters_;
  QSet<IdentifyPieceBucket> selectedPieceBuckets_;
  std::optional<int> minYear_;
  std::optional<int> maxYear_;
  std::optional<int> minMinifigCount_;
  IdentifyTriState stickers_ = IdentifyTriState::dontKnow;
  IdentifyTriState animals_ = IdentifyTriState::dontKnow;
  bool showingPartPicker_ = false;
  bool showingMinifigPicker_ = false;
  Results results_;
};

}  // namespace pellworth
