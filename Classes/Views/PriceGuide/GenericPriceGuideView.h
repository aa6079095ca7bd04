#pragma once

#include "Views/PriceGuide/PriceGuideServices.h"

#include <QGroupBox>

#include <memory>

class QVBoxLayout;

namespace pellworth {

class CachedPriceGuide;
class CatalogSet;

// The card of a price service other than BrickLink: one line per stored guide (label, range
// around the average, number sold), then the growth rates and forecasts of one guide. Without
// guides it offers the load button; a running load, a failed load (with its message) and a
// load that stored nothing for this service each show as such.
class GenericPriceGuideView : public QGroupBox {
  Q_OBJECT

 public:
  // The service's guides by condition, then guide type.
  static QList<std::shared_ptr<CachedPriceGuide>> guides(const CatalogSet& set, const QString& providerID);
  // The guide whose growth rates and forecasts are shown: the first new one that has any, else
  // the first that has any.
  static std::shared_ptr<CachedPriceGuide> detailGuide(const QList<std::shared_ptr<CachedPriceGuide>>& guides);
  static QString typeLabel(const CachedPriceGuide& guide);

  GenericPriceGuideView(std::shared_ptr<CatalogSet> set, QString providerID, QString providerDisplayName,
                        PriceGuideServices services, QWidget* parent = nullptr);

  void load();
  bool isLoadingInitial() const;
  QString statusText() const { return status_; }

 private:
  void rebuild();
  // Follows the service's load of this set, which may have started or ended while no card showed it.
  void loadChanged(const QString& key);
  QWidget* guideLine(const CachedPriceGuide& guide);
  QWidget* detailSection(const CachedPriceGuide& guide);

  const std::shared_ptr<CatalogSet> set_;
  const QString providerID_;
  const QString providerDisplayName_;
  const PriceGuideServices services_;
  QString status_;
  bool offersSettings_ = false;  // the load's failure is mended in Settings
  QVBoxLayout* content_ = nullptr;
  QWidget* body_ = nullptr;
};

}  // namespace pellworth
