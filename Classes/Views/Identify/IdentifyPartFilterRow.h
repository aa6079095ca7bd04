#pragma once

#include "Services/Rebrickable/RebrickableCatalog.h"

#include <QFrame>

class QLabel;
class QToolButton;

namespace pellworth {

class IdentifyQuantityStepper;

// One part or minifigure filter of the identify-a-set form: the kind's icon, the name, a second
// line saying what the filter looks for (with the part's colour groups), the least quantity and
// a remove button. The row only announces the user's requests; the form's model acts on them.
class IdentifyPartFilterRow : public QFrame {
  Q_OBJECT

 public:
  using IdentifyPartFilter = RebrickableCatalog::IdentifyPartFilter;

  explicit IdentifyPartFilterRow(const IdentifyPartFilter& filter, QWidget* parent = nullptr);

  const IdentifyPartFilter& filter() const { return filter_; }
  // Shows a new least quantity of the same filter.
  void setMinQuantity(int minQuantity);

  // The start of the second line: the part number, or the text naming the kind.
  static QString subtitle(const IdentifyPartFilter& filter);
  // The colour groups shown after the subtitle, by raw value; none for minifigure filters.
  static QList<ColorGroup> shownColorGroups(const IdentifyPartFilter& filter);
  // Whether the kind is tinted in the accent colour (searches) rather than the secondary one.
  static bool isAccentTinted(const IdentifyPartFilter& filter);

  IdentifyQuantityStepper* stepper() const { return stepper_; }
  QToolButton* removeButton() const { return remove_; }
  QLabel* nameLabel() const { return name_; }
  QLabel* subtitleLabel() const { return subtitle_; }

 signals:
  void quantityRequested(int quantity, const IdentifyPartFilter& filter);
  void removeRequested(const IdentifyPartFilter& filter);

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QColor tint() const;
  void elideName();

  IdentifyPartFilter filter_;
  QLabel* name_;
  QLabel* subtitle_;
  IdentifyQuantityStepper* stepper_;
  QToolButton* remove_;
};

}  // namespace pellworth
