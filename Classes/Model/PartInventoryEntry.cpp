/*
 * Links a checklist count to its owned copy and inventory line, and converts between the three
 * parts of a minifigure line and the one text key that stands for them. figureLineKey() and
 * figureLine() are inverses, so a change of form in one needs the same change in the other.
 */
#include "Model/PartInventoryEntry.h"

#include "Model/BrickSet.h"
#include "Model/CatalogSetPart.h"

namespace pellworth {

std::shared_ptr<BrickSet> PartInventoryEntry::brickSet() const {
  return relatedObject<BrickSet>(QStringLiteral("brickSet"));
}

void PartInventoryEntry::setBrickSet(const BrickSet* value) { setObject(QStringLiteral("brickSet"), value); }

std::shared_ptr<CatalogSetPart> PartInventoryEntry::catalogSetPart() const {
  return relatedObject<CatalogSetPart>(QStringLiteral("catalogSetPart"));
}

void PartInventoryEntry::setCatalogSetPart(const CatalogSetPart* value) {
  setObject(QStringLiteral("catalogSetPart"), value);
}

QString PartInventoryEntry::figureLineKey(QStringView figNum, QStringView partNum, int colorID) {
  QString key = figNum.toString();
  key += u':';
  key += partNum;
  key += u'-';
  key += QString::number(colorID);
  return key;
}

std::optional<PartInventoryEntry::FigureLine> PartInventoryEntry::figureLine(QStringView lineKey) {
  // The first colon ends the figure number and the last dash starts the colour, so dashes inside
  // either number are kept.
  const qsizetype colon = lineKey.indexOf(u':');
  qsizetype dash = lineKey.lastIndexOf(u'-');
  if (colon < 0 || dash <= colon) return std::nullopt;
  // In "fig-000001:78c12--1" the last dash is the minus sign, so the cut moves back by one: part
  // "78c12", colour text "-1".
  if (dash > colon + 1 && lineKey[dash - 1] == u'-') --dash;  // a negative colour
  bool ok = false;
  const int colorID = lineKey.sliced(dash + 1).toInt(&ok);
  const QStringView partNum = lineKey.sliced(colon + 1, dash - colon - 1);
  if (!ok || partNum.isEmpty()) return std::nullopt;
  return FigureLine{lineKey.first(colon).toString(), partNum.toString(), colorID};
}

}  // namespace pellworth
