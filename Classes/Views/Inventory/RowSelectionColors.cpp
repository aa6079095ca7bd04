/*
 * Switches a row's labels, capsules and badges between their normal and selected colours, using
 * label colours that capture must have saved before apply is called.
 */
#include "Views/Inventory/RowSelectionColors.h"

#include "ConditionBadge.h"
#include "Views/Inventory/CapsuleLabel.h"

#include <QLabel>

namespace pellworth {

// Call it while the row is unselected, or the highlight colour would be saved as the normal one.
void RowSelectionColors::capture(QWidget* row) {
  texts_.clear();
  for (QLabel* label : row->findChildren<QLabel*>()) {
    if (qobject_cast<CapsuleLabel*>(label) == nullptr)
      texts_.append({label, label->palette().color(QPalette::WindowText)});
  }
}

void RowSelectionColors::apply(QWidget* row, bool selected) const {
  for (const auto& [label, colour] : texts_) {
    // Inside a list's viewport a label draws with the text role, elsewhere with the window text.
    QPalette palette = label->palette();
    // apply leaves the HighlightedText role alone, so repeated calls give the same result.
    const QColor shown = selected ? palette.color(QPalette::HighlightedText) : colour;
    palette.setColor(QPalette::WindowText, shown);
    palette.setColor(QPalette::Text, shown);
    label->setPalette(palette);
  }
  for (CapsuleLabel* capsule : row->findChildren<CapsuleLabel*>()) capsule->setOnSelection(selected);
  const auto background = selected ? ConditionBadge::Background::selection : ConditionBadge::Background::plain;
  for (ConditionBadge* badge : row->findChildren<ConditionBadge*>()) badge->setBackground(background);
}

}  // namespace pellworth
