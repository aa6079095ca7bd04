/*
 * Splits the visible checklist lines into one section, or one per colour or category, each holding
 * positions in `items` and not the lines themselves, so the sections fit only that list in that
 * order.
 */
#include "Views/Parts/ChecklistSections.h"

#include "Views/Parts/PartLineCounts.h"

namespace pellworth {

using GroupMode = PartsChecklistViewModel::GroupMode;

QList<PartLineSection> checklistSections(const QList<PartLine>& items, const QList<qsizetype>& visible,
                                         GroupMode groupBy, PartLinesView::Form form) {
  if (groupBy == GroupMode::none) {
    // Without grouping there is one section even when nothing is visible. Only the list form gives
    // it a title, the line count.
    PartLineSection all;
    if (form == PartLinesView::Form::list) {
      all.header = PartLineSection::Header::title;
      all.title = PartLineCounts::lines(visible.size());
    }
    all.lines = visible;
    return {all};
  }
  const bool byColour = groupBy == GroupMode::color;
  const auto title = [&](qsizetype at) -> const QString& { return byColour ? items[at].colorName : items[at].category; };
  // Colours are grouped by id: two colours of one name are two groups.
  const auto groups = byColour ? PartLines::groupedPositions(
                                     visible, [&](qsizetype at) { return items[at].colorID; }, title)
                               : PartLines::groupedPositions(visible, title, title);
  QList<PartLineSection> sections;
  sections.reserve(groups.size());
  for (const auto& [name, lines] : groups) {
    PartLineSection section;
    section.header = byColour ? PartLineSection::Header::color : PartLineSection::Header::title;
    section.title = name;
    if (byColour) {
      // The lines of a group share a colour id, so the first one supplies the swatch for all. This
      // relies on groupedPositions returning no empty group.
      section.colorHex = items[lines.first()].colorHex;
      section.isTransparent = items[lines.first()].isTransparent;
    }
    section.lines = lines;
    sections.append(std::move(section));
  }
  return sections;
}

}  // namespace pellworth
