#pragma once

#include <QHash>
#include <QString>

#include <memory>
#include <optional>

namespace pellworth {

class BrickSet;
class PartInventoryEntry;
class RebrickableCatalog;

// The lines of a copy's parts checklist, by line key, with the quantity each needs: the set's own
// non-spare parts ("3001-4") and the parts of its minifigures times their count in the set
// ("fig-000001:3001-4"), as the catalog lists them. The checklist window, the copy rows and the
// "parts in progress" place all count completeness over these lines, so they agree.
using ChecklistLines = QHash<QString, qint32>;
ChecklistLines checklistLines(const RebrickableCatalog& catalog, const QString& setNumber);

// The key of the line an entry counts for: its own key (a minifigure's part) or its set line's
// part and colour; none for an entry that lost its line.
std::optional<QString> entryLineKey(const PartInventoryEntry& entry);

// How far a copy's checklist is counted, by one rule: a line is complete when its count reaches
// its quantity, and counts at most its quantity toward the owned pieces. With the catalog's lines
// every line of the checklist counts, counted or not; without them (no catalog, a set it does not
// list) the lines the copy's entries name, each needing its stored set line's quantity (a
// minifigure's line, whose quantity only the catalog knows, and an entry that lost its line never
// complete). A copy without entries has no progress.
struct ChecklistCompletion {
  int completeLines = 0;
  int lines = 0;
  qint64 owned = 0;
  qint64 required = 0;
  bool isEmpty() const { return lines == 0; }
  bool isComplete() const { return lines > 0 && completeLines == lines; }
  // Started but not finished.
  bool isPartial() const { return owned > 0 && owned < required; }
};
ChecklistCompletion checklistCompletion(const BrickSet& copy, const ChecklistLines* lines);

}  // namespace pellworth
