/*
 * Turns the parent links of the themes table into paths, lists of descendants, a tree and a flat
 * list with set counts and years. The tree and the lists of paths read all themes once and link
 * them in memory, while themeLine and themeAndDescendantIDs query the catalog step by step. Each
 * walk remembers the ids it has met, because a cycle in the stored links would otherwise never
 * end. A failed read does not throw here but shows up as missing themes or figures.
 */
#include "Services/Rebrickable/RebrickableCatalog.h"
#include "Services/Rebrickable/RebrickableCatalogQuery.h"

#include "CatalogQueryTables.h"

#include <QCollator>
#include <algorithm>

namespace pellworth {
namespace {

using ThemeResult = RebrickableCatalog::CatalogThemeResult;

// The tree keeps this order: roots and children are appended as they are read, so siblings come
// out sorted by name.
const QString kAllThemesByName = QStringLiteral("SELECT id, name, parent_id FROM themes ORDER BY name");
const QString kPathSeparator = QStringLiteral(" > ");

ThemeResult readThemeRow(const CatalogStatement& row) { return {row.integer(0), row.text(1), row.optionalInteger(2)}; }

// The names from the root down to `theme`, joined with " > ". The walk stops at a
// missing parent, and at a parent already on the path should the parent links
// ever form a cycle.
QString themePath(const ThemeResult& theme, const QHash<int, ThemeResult>& byID) {
  // For "Ferry" under "Harbour" under "City", the list grows from the front and gives "City >
  // Harbour > Ferry". The theme's own id is in seen from the start, so a theme that is its own
  // parent ends the walk at once.
  QStringList names{theme.name};
  QSet<int> seen{theme.id};
  std::optional<int> parent = theme.parentID;
  while (parent && !seen.contains(*parent)) {
    const auto found = byID.constFind(*parent);
    if (found == byID.constEnd()) break;
    seen.insert(*parent);
    names.prepend(found->name);
    parent = found->parentID;
  }
  return names.join(kPathSeparator);
}

// Opening a collator costs more than the rest of the query; each thread keeps one.
QCollator& pathCollator() {
  // The setup runs once in each thread, on its first call, and takes the default locale of that
  // moment. Keeping one per thread also means that no collator is shared between threads.
  thread_local QCollator collator = [] {
    QCollator made;
    made.setCaseSensitivity(Qt::CaseInsensitive);
    return made;
  }();
  return collator;
}

// Comparing the UTF-16 units directly would order some characters differently. U+1F600 begins with
// the unit D83D and would sort before U+FF01, although its code point is higher.
bool codePointLess(const QString& a, const QString& b) {
  const QList<uint> left = a.toUcs4();
  const QList<uint> right = b.toUcs4();
  return std::lexicographical_compare(left.begin(), left.end(), right.begin(), right.end());
}

}  // namespace

std::optional<RebrickableCatalog::CatalogThemeResult> RebrickableCatalog::theme(int themeID) const {
  return queryFirst<CatalogThemeResult>(QStringLiteral("SELECT id, name, parent_id FROM themes WHERE id = ?"),
                                        {themeID}, readThemeRow);
}

// Walks up the parents; a parent met twice ends the walk, so a cycle in the catalog cannot
// hold it forever.
RebrickableCatalog::ThemeLine RebrickableCatalog::themeLine(int themeID) const {
  // For an unknown theme id, the name stays unset and the path is empty.
  ThemeLine line;
  QStringList names;
  QSet<int> visited;
  std::optional<int> next = themeID;
  while (next && !visited.contains(*next)) {
    visited.insert(*next);
    const auto found = theme(*next);
    if (!found) break;
    // The first theme found is the one asked for, so the name is set in the first round and its
    // ancestors only add to the path.
    if (!line.name) line.name = found->name;
    names.prepend(found->name);
    next = found->parentID;
  }
  line.path = names.join(QStringLiteral(" > "));
  return line;
}

// Works level by level, with one statement for each level rather than for each theme. If 1 has the
// children 2 and 3, and 2 has the child 4, the frontier goes {1}, {2,3}, {4}, then empty. The
// given id stands first in the result even if the catalog has no such theme.
QList<int> RebrickableCatalog::themeAndDescendantIDs(int themeID) const {
  QList<int> result{themeID};
  QSet<int> seen{themeID};
  QList<int> frontier{themeID};
  while (!frontier.isEmpty()) {
    const QList<int> children = queryRows<int>(
        QStringLiteral("SELECT id FROM themes WHERE parent_id IN (") + placeholders(frontier.size()) + QLatin1Char(')'),
        variantList(frontier), [](const CatalogStatement& row) { return row.integer(0); });
    frontier.clear();
    for (int child : children) {
      if (seen.contains(child)) continue;  // a parent cycle would never end
      seen.insert(child);
      result.append(child);
      frontier.append(child);
    }
  }
  return result;
}

std::optional<RebrickableCatalog::ThemeNode> RebrickableCatalog::buildThemeNode(
    const CatalogThemeResult& theme, const QHash<int, QList<CatalogThemeResult>>& children, const QSet<int>& withSets,
    QSet<int>& visiting) const {
  // visiting holds the ids between the root and this theme, so meeting one again means a cycle,
  // and that branch is cut.
  if (visiting.contains(theme.id)) return std::nullopt;
  visiting.insert(theme.id);
  ThemeNode node{theme.id, theme.name, {}};
  for (const CatalogThemeResult& child : children.value(theme.id)) {
    if (std::optional<ThemeNode> childNode = buildThemeNode(child, children, withSets, visiting))
      node.children.append(std::move(*childNode));
  }
  // The id is taken out again once its children are done. Otherwise the set would hold themes
  // already finished instead of just the current path.
  visiting.remove(theme.id);
  // This test comes after the children because they have been pruned by then: a theme without sets
  // of its own stays if some descendant has any.
  if (node.children.isEmpty() && !withSets.contains(theme.id)) return std::nullopt;
  return node;
}

QList<RebrickableCatalog::ThemeNode> RebrickableCatalog::themeTree() const {
  const QList<CatalogThemeResult> themes = queryRows<CatalogThemeResult>(kAllThemesByName, {}, readThemeRow);
  const QList<int> themeIDs = queryRows<int>(QStringLiteral("SELECT DISTINCT theme_id FROM sets"), {},
                                             [](const CatalogStatement& row) { return row.integer(0); });
  const QSet<int> withSets(themeIDs.begin(), themeIDs.end());

  QList<CatalogThemeResult> roots;
  QHash<int, QList<CatalogThemeResult>> children;
  for (const CatalogThemeResult& theme : themes) {
    // Only themes without a parent become roots. The tree is built downward from them, so a theme
    // whose parents never lead to a root does not appear in it.
    if (theme.parentID) {
      children[*theme.parentID].append(theme);
    } else {
      roots.append(theme);
    }
  }
  QList<ThemeNode> tree;
  QSet<int> visiting;
  for (const CatalogThemeResult& root : roots) {
    if (std::optional<ThemeNode> node = buildThemeNode(root, children, withSets, visiting))
      tree.append(std::move(*node));
  }
  return tree;
}

QList<RebrickableCatalog::FlatThemeResult> RebrickableCatalog::flatThemes() const {
  const QList<CatalogThemeResult> themes = queryRows<CatalogThemeResult>(kAllThemesByName, {}, readThemeRow);
  QHash<int, CatalogThemeResult> byID;
  for (const CatalogThemeResult& theme : themes) byID.insert(theme.id, theme);

  struct ThemeStats {
    int count = 0;
    int minYear = 0;
    int maxYear = 0;
  };
  // Both sources are read by position, so each statement must give the theme id, the set count,
  // the first year and the last year in that order.
  const auto readStats = [this](const QString& sql) {
    QHash<int, ThemeStats> read;
    for (const auto& [themeID, themeStats] :
         queryRows<std::pair<int, ThemeStats>>(sql, {}, [](const CatalogStatement& row) {
           return std::pair{row.integer(0), ThemeStats{row.integer(1), row.integer(2), row.integer(3)}};
         })) {
      read.insert(themeID, themeStats);
    }
    return read;
  };
  // A catalog built before its stored years kept to the plausible range is read from the sets.
  const auto outOfRange = [](const ThemeStats& s) {
    return s.minYear < CatalogQueryTables::kFirstPlausibleYear || s.maxYear > CatalogQueryTables::kLastPlausibleYear;
  };
  QHash<int, ThemeStats> stats;
  if (usesFastPaths())
    stats = readStats(QStringLiteral("SELECT theme_id, set_count, min_year, max_year FROM catalog_theme_stats"));
  // One theme with years out of range is enough to read everything again. The new result replaces
  // the whole hash, so stored and computed figures are never mixed.
  if (!usesFastPaths() || std::any_of(stats.cbegin(), stats.cend(), outOfRange))
    stats = readStats(QStringLiteral("SELECT theme_id, COUNT(*), ") + CatalogQueryTables::plausibleYearBounds() +
                      QStringLiteral(" FROM sets GROUP BY theme_id"));

  QList<FlatThemeResult> flat;
  for (const CatalogThemeResult& theme : themes) {
    const auto found = stats.constFind(theme.id);
    // A theme with no figures has no sets directly in it and is left out of the list. It stays in
    // byID, so its name still appears in the paths of its descendants.
    if (found == stats.constEnd()) continue;
    flat.append({theme.id, theme.name, themePath(theme, byID), found->count, found->minYear, found->maxYear});
  }
  // Paths that differ only in case compare as equal, and the stable sort then keeps them in the
  // order of the name query.
  std::stable_sort(flat.begin(), flat.end(), [](const FlatThemeResult& a, const FlatThemeResult& b) {
    return pathCollator().compare(a.path, b.path) < 0;
  });
  return flat;
}

QList<std::pair<QString, QString>> RebrickableCatalog::themePathsWithSets() const {
  // All themes are read at once and the paths walked in memory: the same answer
  // as looking each theme and ancestor up on its own, without a statement each.
  const QList<int> themeIDs = queryRows<int>(QStringLiteral("SELECT DISTINCT s.theme_id FROM sets s"), {},
                                             [](const CatalogStatement& row) { return row.integer(0); });
  QHash<int, CatalogThemeResult> byID;
  for (const CatalogThemeResult& theme :
       queryRows<CatalogThemeResult>(QStringLiteral("SELECT id, name, parent_id FROM themes"), {}, readThemeRow))
    byID.insert(theme.id, theme);

  QList<std::pair<QString, QString>> paths;
  for (int themeID : themeIDs) {
    const auto found = byID.constFind(themeID);
    // A set may carry a theme id that has no row in themes. There is no name or path to show for
    // it, so it is skipped.
    if (found == byID.constEnd()) continue;
    paths.append({found->name, themePath(*found, byID)});
  }
  // Sorting by code point makes the order independent of the locale, unlike the collated order of
  // flatThemes.
  std::stable_sort(paths.begin(), paths.end(),
                   [](const auto& a, const auto& b) { return codePointLess(a.second, b.second); });
  return paths;
}

QList<RebrickableCatalog::CatalogSetResult> RebrickableCatalog::setsInTheme(int themeID, const QString& search,
                                                                            int limit) const {
  // The list holds at least themeID itself, so the search never gets an empty theme list.
  return searchSetsWithin(themeAndDescendantIDs(themeID), search, limit);
}

}  // namespace pellworth
