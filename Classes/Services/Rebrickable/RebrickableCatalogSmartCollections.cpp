#include "Services/Rebrickable/RebrickableCatalog.h"
#include "Services/Rebrickable/RebrickableCatalogQuery.h"

namespace pellworth {
namespace {

RebrickableCatalog::SubSetResult readSubSetRow(const CatalogStatement& row) { return {row.text(0), row.integer(1)}; }

}  // namespace

std::optional<RebrickableCatalog::PartReference> RebrickableCatalog::resolveElementID(const QString& text) const {
  if (!isElementNumber(text)) return std::nullopt;
  const std::optional<ElementLookup> element = elementLookup(text.trimmed());
  if (!element) return std::nullopt;
  return PartReference{element->partNum, element->colorID};
}

QList<RebrickableCatalog::SubSetResult> RebrickableCatalog::subSets(const QString& setNum) const {
  const QString sql = QStringLiteral(
      "SELECT isub.set_num, isub.quantity\n"
      "FROM inventory_sets isub\n"
      "JOIN inventories i ON isub.inventory_id = i.id\n"
      "WHERE i.set_num = ?\n"
      "AND i.version = (SELECT MAX(i2.version) FROM inventories i2 WHERE i2.set_num = ?)");
  return queryRows<SubSetResult>(sql, {setNum, setNum}, readSubSetRow);
}

QList<RebrickableCatalog::SubSetResult> RebrickableCatalog::parentSets(const QString& setNum) const {
  const QString sql = QStringLiteral(
      "SELECT DISTINCT i.set_num, isub.quantity\n"
      "FROM inventory_sets isub\n"
      "JOIN inventories i ON isub.inventory_id = i.id\n"
      "WHERE isub.set_num = ?");
  return queryRows<SubSetResult>(sql, {setNum}, readSubSetRow);
}

}  // namespace pellworth
