#include "Views/Parts/ChecklistSections.h"

#include "Localization.h"

namespace pellworth {

using ChecklistItem = PartsChecklistViewModel::ChecklistItem;
using GroupMode = PartsChecklistViewModel::GroupMode;

namespace {

PartLine partLine(const ChecklistItem& item) {
  return {item.id,        item.partNum,  item.partName,      item.colorID,
          item.colorName, item.colorHex, item.isTransparent, item.category,
          item.quantity,  item.imgURL,   item.minifigName};
}

}  // namespace

QList<PartLine> partLines(const QList<ChecklistItem>& items) {
  QList<PartLine> lines;
  lines.reserve(items.size());
  for (const auto& item : items) lines.append(partLine(item));
  return lines;
}

QList<PartLineSection> checklistSections(const QList<ChecklistItem>& items, const QList<qsizetype>& visible,
                                         GroupMode groupBy, PartLinesView::Form form) {
  if (groupBy == GroupMode::none) {
    PartLineSection all;
    if (form == PartLinesView::Form::list) {
      all.header = PartLineSection::Header::title;
      all.title = localizedFormat(QStringLiteral("detail.parts.partsCount.%lld"), {qint64(visible.size())});
    }
    all.lines = visible;
    return {all};
  }
  // Groups in order of first occurrence, lines in visible order; then the groups are ordered.
  QList<PartLineSection> groups;
  QHash<int, qsizetype> byColor;
  QHash<QString, qsizetype> byCategory;
  for (const qsizetype at : visible) {
    const ChecklistItem& item = items[at];
    const bool byColour = groupBy == GroupMode::color;
    qsizetype group = byColour ? byColor.value(item.colorID, -1) : byCategory.value(item.category, -1);
    if (group < 0) {
      group = groups.size();
      if (byColour) {
        byColor.insert(item.colorID, group);
      } else {
        byCategory.insert(item.category, group);
      }
      PartLineSection section;
      if (byColour) {
        section.header = PartLineSection::Header::color;
        section.title = item.colorName;
        section.colorHex = item.colorHex;
        section.isTransparent = item.isTransparent;
      } else {
        section.header = PartLineSection::Header::title;
        section.title = item.category;
      }
      groups.append(section);
    }
    groups[group].lines.append(at);
  }
  std::stable_sort(groups.begin(), groups.end(), [](const PartLineSection& a, const PartLineSection& b) {
    return PartLines::plainLess(a.title, b.title);
  });
  return groups;
}

}  // namespace pellworth
