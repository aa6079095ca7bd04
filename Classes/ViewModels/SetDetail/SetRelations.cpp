/*
 * Gathers what surrounds a set in the catalog: load() fills the theme path, the minifigures and
 * both set lists, turning the catalog's pairs of number and quantity into full set records.
 */
#include "ViewModels/SetDetail/SetRelations.h"

#include <QSet>

namespace pellworth {

namespace {

// The pairs whose set the catalog knows, in the query's order.
QList<SetRelations::RelatedSet> knownSets(const RebrickableCatalog& catalog,
                                          const QList<RebrickableCatalog::SubSetResult>& rows) {
  QList<SetRelations::RelatedSet> sets;
  for (const RebrickableCatalog::SubSetResult& row : rows) {
    // A number the catalog cannot resolve is dropped, so the list may be shorter than the query's
    // answer.
    if (std::optional<RebrickableCatalog::CatalogSetResult> info = catalog.setByNumber(row.setNum))
      sets.append({std::move(*info), row.quantity});
  }
  return sets;
}

}  // namespace

SetRelations SetRelations::load(const RebrickableCatalog* catalog, const QString& setNum, std::optional<int> themeID) {
  SetRelations relations;
  if (!catalog) return relations;
  if (themeID) relations.themePath = themePathOf(*catalog, *themeID);
  relations.minifigs = catalog->setMinifigDetails(setNum);
  relations.subSets = knownSets(*catalog, catalog->subSets(setNum));
  relations.parentSets = knownSets(*catalog, catalog->parentSets(setNum));
  return relations;
}

QString SetRelations::themePathOf(const RebrickableCatalog& catalog, int themeID) {
  QStringList names;
  QSet<int> seen;
  std::optional<int> next = themeID;
  while (next && !seen.contains(*next)) {
    seen.insert(*next);
    const std::optional<RebrickableCatalog::CatalogThemeResult> theme = catalog.theme(*next);
    // A missing ancestor ends the walk but keeps the names found below it; a missing first theme
    // gives an empty string, not none.
    if (!theme) break;
    // The walk climbs from child to root: "Harbor", then its parent "City", gives "City > Harbor".
    names.prepend(theme->name);
    next = theme->parentID;
  }
  return names.join(QStringLiteral(" > "));
}

}  // namespace pellworth
