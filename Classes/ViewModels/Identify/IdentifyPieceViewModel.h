#pragma once

#include "Identify/IdentifyPieceCriteria.h"
#include "Identify/IdentifyTriState.h"
#include "ViewModels/Identify/IdentifyQueryResults.h"
#include "ViewModels/Shell/CatalogLoad.h"

#include <QObject>
#include <QSet>

#include <optional>

namespace pellworth {

// The state of one identify-a-piece window: what the user sees of a loose piece, and the catalog
// parts that match it. Queries run off the main thread; only the newest one publishes.
class IdentifyPieceViewModel : public QObject {
  Q_OBJECT

 public:
  // At most this many matching parts are read and shown, counted or read by their sizes.
  static constexpr int kGridThreshold = 100;

  explicit IdentifyPieceViewModel(CatalogSource catalog = sharedCatalogSource(), QObject* parent = nullptr);

  const QSet<ColorGroup>& selectedColorGroups() const { return selectedColorGroups_; }
  const std::optional<ShapeFamily>& selectedShape() const { return selectedShape_; }
  const QList<qint64>& dimensionAxes() const { return dimensionAxes_; }

  // The form writes these directly and calls refresh() when the value changed.
  IdentifyTriState transparent() const { return transparent_; }
  void setTransparent(IdentifyTriState value);
  IdentifyTriState technic() const { return technic_; }
  void setTechnic(IdentifyTriState value);
  IdentifyTriState curved() const { return curved_; }
  void setCurved(IdentifyTriState value);
  IdentifyTriState sloped() const { return sloped_; }
  void setSloped(IdentifyTriState value);
  IdentifyTriState studsOnTop() const { return studsOnTop_; }
  void setStudsOnTop(IdentifyTriState value);
  IdentifyTriState studsOnSide() const { return studsOnSide_; }
  void setStudsOnSide(IdentifyTriState value);
  IdentifyTriState studsOnBottom() const { return studsOnBottom_; }
  void setStudsOnBottom(IdentifyTriState value);
  const QString& nameSearchTerm() const { return nameSearchTerm_; }
  void setNameSearchTerm(const QString& text);
  // The measures must be exactly the entered ones rather than among the piece's.
  bool dimensionExactAxisCount() const { return dimensionExactAxisCount_; }
  void setDimensionExactAxisCount(bool exact);

  bool isLoading() const { return results_.isLoading(); }
  // None while no criterion is set.
  const std::optional<int>& candidateCount() const { return results_.count(); }
  // More match than candidateCount, which is the most a query reads.
  bool moreThanCandidateCount() const { return results_.moreThanCount(); }
  const QList<IdentifyPieceResult>& candidates() const { return results_.candidates(); }

  bool hasActiveCriteria() const;
  void toggleColorGroup(ColorGroup group);
  // Drops measures the shape has no axis for, and answers the shape itself already gives.
  void selectShape(std::optional<ShapeFamily> shape);
  // Keeps the values above 0, in order.
  void setDimensionAxes(const QList<qint64>& axes);
  // Clears every criterion and the results, and drops the running query.
  void reset();
  void refresh();
  IdentifyPieceCriteria makeCriteria() const;

 signals:
  void criteriaChanged();
  void candidateCountChanged();
  void candidatesChanged();
  void loadingChanged();

 private:
  using Results = IdentifyQueryResults<IdentifyPieceResult>;
  void setAnswer(IdentifyTriState& answer, IdentifyTriState value);
  static Results::Found runQuery(const RebrickableCatalog& catalog, const IdentifyPieceCriteria& criteria,
                                 const CancellationToken& token);

  QSet<ColorGroup> selectedColorGroups_;
  IdentifyTriState transparent_ = IdentifyTriState::dontKnow;
  std::optional<ShapeFamily> selectedShape_;
  IdentifyTriState technic_ = IdentifyTriState::dontKnow;
  IdentifyTriState curved_ = IdentifyTriState::dontKnow;
  IdentifyTriState sloped_ = IdentifyTriState::dontKnow;
  IdentifyTriState studsOnTop_ = IdentifyTriState::dontKnow;
  IdentifyTriState studsOnSide_ = IdentifyTriState::dontKnow;
  IdentifyTriState studsOnBottom_ = IdentifyTriState::dontKnow;
  QString nameSearchTerm_;
  QList<qint64> dimensionAxes_;
  bool dimensionExactAxisCount_ = false;
  Results results_;
};

}  // namespace pellworth
