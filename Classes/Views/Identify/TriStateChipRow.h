#pragma once

#include "Identify/IdentifyTriState.h"

#include <QWidget>

#include <functional>

namespace pellworth {

class IdentifySelectionChip;

// A yes/no question of an identify form: its caption and a "yes" and a "no" chip. The row shows
// the host's answer (`setValue`); clicking the chip of another answer asks for that answer, and
// clicking the chosen one asks for "don't know", which clears it.
class TriStateChipRow : public QWidget {
  Q_OBJECT

 public:
  TriStateChipRow(const QString& caption, std::function<void(IdentifyTriState)> choose, QWidget* parent = nullptr);

  void setValue(IdentifyTriState value);
  IdentifyTriState value() const { return value_; }
  IdentifySelectionChip* chip(IdentifyTriState answer) const;

 private:
  IdentifyTriState value_ = IdentifyTriState::dontKnow;
  IdentifySelectionChip* yes_;
  IdentifySelectionChip* no_;
};

}  // namespace pellworth
