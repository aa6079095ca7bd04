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

// How far a checklist is counted, by one rule that the checklist window, the copy rows and the
// "parts in progress" place share: a line is complete when its count reaches its quantity, and
// counts at most its quantity toward the owned pieces.
struct ChecklistCompletion {
  int completeLines = 0;
  int lines = 0;
  qint64 owned = 0;
  qint64 required = 0;
  void addLine(qint64 lineOwned, qint64 quantity);
  bool isEmpty() const { return lines == 0; }
  bool isComplete() const { return lines > 0 && completeLines == lines; }
  // Started but not finished.
  bool isPartial() const { return owned > 0 && owned < required; }
  // Owned over required pieces, at most 1; 0 without required pieces.
  double fraction() const;
};
// A copy's checklist over the catalog's `lines`, every line counting, counted or not. Until the
// lines are known (none given, or a set the catalog does not list) nothing is counted: the lines
// the copy's entries name are not its checklist. A copy without entries has no progress.
ChecklistCompletion checklistCompletion(const BrickSet& copy, const ChecklistLines* lines);

}  // namespace pellworth
