#pragma once

#include <QWidget>

namespace pellworth {

class FilterDomain;

// The first screen of a new smart collection: the domains as tiles, grouped into the user's
// collection and the catalog. A tile reports its domain; Cancel (or Escape) asks to close.
class DomainSelectorView : public QWidget {
  Q_OBJECT

 public:
  explicit DomainSelectorView(QWidget* parent = nullptr);

 signals:
  void domainSelected(const pellworth::FilterDomain* domain);
  void cancelRequested();
};

}  // namespace pellworth
