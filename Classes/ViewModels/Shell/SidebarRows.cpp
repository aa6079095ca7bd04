/*
 * Builds the sidebar's tree of rows from a content value, as four sections in a fixed order: the
 * collection, its minifigures, the catalog and the smart collections. Small helpers make one kind
 * of row each, and the sections are put together from them, with nested children for themes and
 * part categories. The result depends only on the content passed in and the localised texts, and
 * nothing is kept between calls. The comparisons of theme trees are defined here as well.
 */
#include "ViewModels/Shell/SidebarRows.h"

#include "AppSymbol.h"
#include "Localization.h"
#include "Model/AppSettingsKeys.h"

namespace pellworth {

namespace {

using Kind = SidebarItem::Kind;

SidebarRow section(const QString& titleKey, QList<SidebarRow> rows) {
  SidebarRow row;
  row.type = SidebarRow::Type::section;
  row.title = localized(titleKey);
  row.children = std::move(rows);
  return row;
}

SidebarRow itemRow(const SidebarItem& item, const QString& iconName, std::optional<int> badge = std::nullopt) {
  SidebarRow row;
  row.title = item.title();
  row.iconName = iconName;
  row.item = item;
  row.badge = badge;
  return row;
}

// Calls itself for the children, so the rows nest as deeply as the themes do. The flag is passed
// down unchanged: a whole tree leads either to minifigure themes or to set themes.
QList<SidebarRow> themeRows(const QList<SidebarTheme>& themes, bool minifigures) {
  QList<SidebarRow> rows;
  for (const SidebarTheme& theme : themes) {
    const SidebarItem item = minifigures ? SidebarItem::catalogMinifigTheme(theme.id, theme.name)
                                         : SidebarItem::catalogTheme(theme.id, theme.name);
    SidebarRow row = itemRow(item, QStringLiteral("folder"));
    row.children = themeRows(theme.children, minifigures);
    rows.append(row);
  }
  return rows;
}

SidebarRow group(const SidebarItem& item, const QString& iconName, const QString& expansionKey,
                 QList<SidebarRow> children) {
  SidebarRow row = itemRow(item, iconName);
  row.expansionKey = expansionKey;
  row.children = std::move(children);
  return row;
}

QList<SidebarRow> catalogRows(const SidebarContent& content) {
  QList<SidebarRow> rows;
  // With nothing newly added the row is left out altogether, not shown with a zero.
  if (content.newlyAddedCount > 0) {
    rows.append(itemRow(Kind::catalogRecentlyAdded, QStringLiteral("clock"), content.newlyAddedCount));
  }
  rows.append(group(Kind::catalogAll, iconName(SectionIcon::catalogSets), AppSettingsKeys::kSidebarCatalogSetsExpanded,
                    themeRows(content.themes, false)));
  // The same themes are used a second time, now as minifigure items. Theme 158 thus appears twice,
  // with the distinct ids "catalog_theme_158" and "catalog_minifig_theme_158".
  rows.append(group(Kind::catalogMinifigs, iconName(SectionIcon::minifigures),
                    AppSettingsKeys::kSidebarCatalogMinifigsExpanded, themeRows(content.themes, true)));
  QList<SidebarRow> categories;
  for (const SidebarCategory& category : content.categories) {
    categories.append(
        itemRow(SidebarItem::catalogPartCategory(category.id, category.name), QStringLiteral("ic.brick")));
  }
  rows.append(group(Kind::catalogParts, iconName(SectionIcon::parts), AppSettingsKeys::kSidebarCatalogPartsExpanded,
                    categories));
  rows.append(itemRow(Kind::catalogAllThemes, QStringLiteral("folder.badge.gearshape")));
  return rows;
}

QList<SidebarRow> smartCollectionRows(const QList<SidebarSmartCollection>& collections) {
  QList<SidebarRow> rows;
  for (const SidebarSmartCollection& collection : collections) {
    // A collection without an id gets no row, as its item could neither be told from another such
    // one nor lead back to its record.
    if (collection.id.isNull()) continue;
    SidebarRow row = itemRow(SidebarItem::smartCollection(collection.id, collection.name), collection.iconName);
    // Only the displayed title is replaced. The item keeps its empty name, so the localised
    // default does not become part of its identity.
    if (collection.name.isEmpty()) row.title = localized(QStringLiteral("smartCollection.defaultName"));
    rows.append(row);
  }
  // Added after the loop, so the row for creating a collection comes last and is there even when
  // no collection exists.
  SidebarRow add;
  add.type = SidebarRow::Type::newSmartCollection;
  add.title = localized(QStringLiteral("sidebar.smartCollection.new"));
  add.iconName = QStringLiteral("plus.circle");
  rows.append(add);
  return rows;
}

}  // namespace

// Covers the whole subtree: a renamed or reordered theme at a deeper level makes its ancestors
// unequal too.
bool operator==(const SidebarTheme& a, const SidebarTheme& b) {
  return a.id == b.id && a.name == b.name && a.children == b.children;
}

bool operator==(const QList<SidebarTheme>& a, const QList<SidebarTheme>& b) {
  // Passing both end iterators makes std::equal compare the lengths as well: a list of two themes
  // differs from one of three that starts with the same two.
  return std::equal(a.cbegin(), a.cend(), b.cbegin(), b.cend(),
                    [](const SidebarTheme& x, const SidebarTheme& y) { return x == y; });
}

QList<SidebarRow> buildSidebarSections(const SidebarContent& content) {
  const SidebarCounts& counts = content.counts;
  SidebarRow allSets = itemRow(Kind::allSets, iconName(SectionIcon::collectionSets), counts.allSets);
  // Set for this row alone, so an empty collection still shows its 0 here; the other rows keep the
  // default of the flag.
  allSets.badgeShownAtZero = true;
  return {
      section(QStringLiteral("sidebar.myCollection"),
              {allSets, itemRow(Kind::favorites, QStringLiteral("star"), counts.favorites),
               itemRow(Kind::wishlist, QStringLiteral("heart"), counts.wishlist),
               itemRow(Kind::trash, QStringLiteral("trash"), counts.trash)}),
      section(QStringLiteral("sidebar.myMinifigures"),
              {itemRow(Kind::allMinifigs, iconName(SectionIcon::minifigures), counts.allMinifigs),
               itemRow(Kind::externalMinifigs, QStringLiteral("ic.minifig"), counts.looseMinifigs),
               itemRow(Kind::minifigFavorites, QStringLiteral("star"), counts.minifigFavorites),
               itemRow(Kind::minifigWishlist, QStringLiteral("heart"), counts.minifigWishlist)}),
      section(QStringLiteral("sidebar.catalog"), catalogRows(content)),
      section(QStringLiteral("sidebar.smartCollections"), smartCollectionRows(content.smartCollections)),
  };
}

}  // namespace pellworth
