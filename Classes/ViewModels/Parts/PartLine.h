#pragma once

#include <QString>

#include <optional>

namespace pellworth {

// One part line of an inventory: a line of a copy's checklist or of a parts tab, as its list row
// or grid cell shows it. The quantity is 32 bits, as the stored owned
// counts and the parts-list text are.
struct PartLine {
  QString id;
  QString partNum;
  QString partName;
  int colorID = 0;
  QString colorName;
  QString colorHex;
  bool isTransparent = false;
  QString category;
  qint32 quantity = 0;
  bool isSpare = false;  // a parts tab's spare line
  std::optional<QString> imgURL;
  std::optional<QString> minifigName;  // a checklist line from a minifigure's inventory
  // Sort keys set by the load: positions in the name, colour-name and part-number orders.
  int nameRank = 0;
  int colorNameRank = 0;
  int partNumRank = 0;
  qsizetype position = 0;  // a parts tab's line: where it stands among all its rows
};

}  // namespace pellworth
