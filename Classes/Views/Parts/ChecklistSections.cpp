#include "Views/Parts/ChecklistSections.h"

#include "Localization.h"

namespace pellworth {

using ChecklistItem = PartsChecklistViewModel::ChecklistItem;
using GroupMode = PartsChecklistViewModel::GroupMode;

PartLine partLine(const ChecklistItem& item) {
  return {item.id,        item.partNum,  item.partName,      item.colorID,
          item.colorName, item.colorHex, item.isTransparent, item.category,
          item.quantity,  item.imgURL,   item.minifigName};
}

QList<PartLineSection> checklistSections(const QList<ChecklistItem>& visible, GroupMode groupBy,
                                         PartLinesView::Form form) {
  if (groupBy == GroupMode::none) {
    PartLineSection all;
    if (form == PartLinesView::Form::list) {
      all.header = PartLineSection::Header::title;
      all.title = localizedFormat(QStringLiteral("detail.parts.partsCount.%lld"), {qint64(visible.size())});
    }
    for (const auto& item : visible) all.lines.append(partLine(item));
    return {all};
  }
  // Groups in order of first occurrence, lines in visible order; then the groups are ordered.
  QList<PartLineSection> groups;
  QHash<QString, qsizetype> byKey;
  for (const auto& item : visible) {
    const QString key = groupBy == GroupMode::color ? QString::number(item.colorID) : item.category;
    auto found = byKey.constFind(key);
    if (found == byKey.cend()) {
      PartLineSection section;
      if (groupBy == GroupMode::color) {
        section.header = PartLineSection::Header::color;
        section.title = item.colorName;
        section.colorHex = item.colorHex;
        section.isTransparent = item.isTransparent;
      } else {
        section.header = PartLineSection::Header::title;
        section.title = item.category;
      }
      found = byKey.insert(key, groups.size());
      groups.append(section);
    }
    groups[*found].lines.append(partLine(item));
  }
  std::stable_sort(groups.begin(), groups.end(), [](const PartLineSection& a, const PartLineSection& b) {
    return PartLines::plainLess(a.title, b.title);
  });
  return groups;
}

}  // namespace pellworth
