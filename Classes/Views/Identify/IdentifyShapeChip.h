#pragma once

#include "Views/Identify/IdentifySelectionChip.h"

#include <QIcon>

namespace pellworth {

// A shape of the identify-a-piece form: a selection chip with the shape's symbol before its name,
// filling its grid cell, the name on the leading side.
class IdentifyShapeChip : public IdentifySelectionChip {
  Q_OBJECT

 public:
  IdentifyShapeChip(const QString& text, const QIcon& icon, QWidget* parent = nullptr);

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace pellworth
