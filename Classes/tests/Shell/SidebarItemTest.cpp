/*
 * Pins down the text ids of sidebar items, how they are read back, and what makes two items equal.
 * An id holds only a kind and, for some kinds, a number or a UUID; the name is not in it and comes
 * from the lookup callbacks when fromID() reads the id. The same id can therefore give an item
 * with a name or with an empty one, depending on what the lookup knows. fixtureLookup() supplies a
 * few known names for the tests to read against.
 */
#include "Localization.h"
#include "ViewModels/Shell/SidebarItem.h"

#include <gtest/gtest.h>
#include <QSet>

using pellworth::SidebarItem;
using pellworth::SidebarItemLookup;
using Kind = SidebarItem::Kind;

namespace {

// Knows one theme, one part category and one smart collection, and gives nullopt for the rest. If
// `asked` is given, each theme number is recorded before it is compared, so a test can see whether
// fromID() got as far as the lookup. The pointer is captured, so the list must outlive the lookup.
SidebarItemLookup fixtureLookup(QList<int>* asked = nullptr) {
  SidebarItemLookup lookup;
  lookup.themeName = [asked](int id) -> std::optional<QString> {
    if (asked) asked->append(id);
    if (id == 158) return QStringLiteral("Star Wars");
    return std::nullopt;
  };
  lookup.partCategoryName = [](int id) -> std::optional<QString> {
    if (id == 11) return QStringLiteral("Bricks");
    return std::nullopt;
  };
  lookup.smartCollectionName = [](const QUuid& id) -> std::optional<QString> {
    // Compares UUID values and not text, so upper and lower case make no difference.
    if (id == QUuid::fromString(QStringLiteral("1b4e28ba-2fa1-11d2-883f-0016d3cca427")))
      return QStringLiteral("Castles");
    return std::nullopt;
  };
  return lookup;
}

TEST(SidebarItem, EveryCaseWithoutPayloadRoundTripsThroughItsPersistedID) {
  // The ids are spelled out and not derived from the enumerators, so that a change to a persisted
  // string fails here.
  const QList<std::pair<Kind, const char*>> cases{{Kind::allSets, "all_sets"},
                                                  {Kind::favorites, "favorites"},
                                                  {Kind::wishlist, "wishlist"},
                                                  {Kind::recentlyAdded, "recently_added"},
                                                  {Kind::unknownAcquisition, "unknown_acquisition"},
                                                  {Kind::unknownCondition, "unknown_condition"},
                                                  {Kind::retired, "retired"},
                                                  {Kind::noPricing, "no_pricing"},
                                                  {Kind::outdatedPricing, "outdated_pricing"},
                                                  {Kind::partsInProgress, "parts_in_progress"},
                                                  {Kind::trash, "trash"},
                                                  {Kind::inventory, "inventory"},
                                                  {Kind::allMinifigs, "all_minifigs"},
                                                  {Kind::externalMinifigs, "external_minifigs"},
                                                  {Kind::minifigFavorites, "minifig_favorites"},
                                                  {Kind::minifigWishlist, "minifig_wishlist"},
                                                  {Kind::catalogAll, "catalog_all"},
                                                  {Kind::catalogRecentlyAdded, "catalog_recently_added"},
                                                  {Kind::catalogMinifigs, "catalog_minifigs"},
                                                  {Kind::catalogParts, "catalog_parts"},
                                                  {Kind::catalogAllThemes, "catalog_all_themes"}};
  QSet<QString> ids;
  for (const auto& [kind, id] : cases) {
    const SidebarItem item(kind);
    EXPECT_EQ(item.id(), QLatin1String(id));
    // fromID() gives an optional; an empty one is unequal to the item, so a failed read shows as a
    // failed check and nothing is dereferenced.
    EXPECT_EQ(SidebarItem::fromID(item.id(), fixtureLookup()), item) << id;
    ids.insert(item.id());
  }
  // Two kinds with the same id would make the set smaller than the table. The number has to grow
  // with the table.
  EXPECT_EQ(ids.size(), 21);
}

TEST(SidebarItem, PayloadItemsTakeTheirNamesFromTheLookup) {
  struct Case {
    const char* id;
    SidebarItem expected;
  };
  const QUuid castles = QUuid::fromString(QStringLiteral("1B4E28BA-2FA1-11D2-883F-0016D3CCA427"));
  // A number or UUID the lookup does not know still gives an item, only with an empty name: 7, -3
  // and 2147483647 are read although just 158 is a known theme. A sign is accepted, and the last
  // value is the largest a signed 32-bit int holds.
  for (const Case& c :
       {Case{"catalog_theme_158", SidebarItem::catalogTheme(158, QStringLiteral("Star Wars"))},
        Case{"catalog_minifig_theme_158", SidebarItem::catalogMinifigTheme(158, QStringLiteral("Star Wars"))},
        Case{"catalog_part_category_11", SidebarItem::catalogPartCategory(11, QStringLiteral("Bricks"))},
        Case{"catalog_theme_+7", SidebarItem::catalogTheme(7, QString())},
        Case{"catalog_theme_-3", SidebarItem::catalogTheme(-3, QString())},
        Case{"catalog_theme_2147483647", SidebarItem::catalogTheme(2147483647, QString())},
        Case{"smart_1b4e28ba-2fa1-11d2-883f-0016d3cca427",
             SidebarItem::smartCollection(castles, QStringLiteral("Castles"))},
        Case{"smart_00000000-0000-0000-0000-000000000001",
             SidebarItem::smartCollection(QUuid::fromString(QStringLiteral("00000000-0000-0000-0000-000000000001")),
                                          {})}}) {
    const auto item = SidebarItem::fromID(QString::fromLatin1(c.id), fixtureLookup());
    ASSERT_TRUE(item) << c.id;
    EXPECT_EQ(*item, c.expected) << c.id;
  }
  // Reading is more lenient than writing: "+7" is written back as "7" and a lower-case UUID in
  // upper case. Two texts can thus stand for one item, so compare items and not the texts.
  EXPECT_EQ(SidebarItem::fromID(QStringLiteral("catalog_theme_+7"), fixtureLookup())->id(),
            QStringLiteral("catalog_theme_7"));
  EXPECT_EQ(SidebarItem::fromID(QStringLiteral("smart_1b4e28ba-2fa1-11d2-883f-0016d3cca427"), fixtureLookup())->id(),
            QStringLiteral("smart_1B4E28BA-2FA1-11D2-883F-0016D3CCA427"));
}

TEST(SidebarItem, MalformedOrOutOfRangeIDsGiveNothing) {
  QList<int> asked;
  // Ids are matched exactly: case counts, spaces are not trimmed, and all that follows a prefix
  // must be the number. A UUID needs its dashes and must have no braces, although
  // QUuid::fromString() by itself reads braces. 2147483648 and -2147483649 lie one past either end
  // of the 32-bit range, and the last number does not fit into 64 bits either.
  for (const char* id :
       {"", "All_sets", " all_sets", "all_sets ", "catalog_theme_", "catalog_part_category_", "catalog_minifig_theme_",
        "smart_", "catalog_theme_abc", "catalog_theme_12a", "catalog_theme_ 12", "catalog_theme_1.5",
        "smart_not-a-uuid", "smart_{1b4e28ba-2fa1-11d2-883f-0016d3cca427}", "smart_1b4e28ba2fa111d2883f0016d3cca427",
        "unknown",
        // Beyond 32 bits: must not be cut to another theme (4294967454 would wrap to 158).
        "catalog_theme_4294967454", "catalog_theme_2147483648", "catalog_part_category_-2147483649",
        "catalog_theme_99999999999999999999"}) {
    EXPECT_FALSE(SidebarItem::fromID(QString::fromLatin1(id), fixtureLookup(&asked))) << id;
  }
  // No theme number reached the lookup, so the bad ones were refused while being read and not
  // merely found to be unknown.
  EXPECT_TRUE(asked.isEmpty());
}

TEST(SidebarItem, EqualityComparesNamesAndKinds) {
  // The name counts in the comparison, so an item read while its name was unknown differs from the
  // named item for the same theme.
  EXPECT_NE(SidebarItem::catalogTheme(158, QString()), SidebarItem::catalogTheme(158, QStringLiteral("Star Wars")));
  EXPECT_NE(SidebarItem::catalogTheme(158, QStringLiteral("A")),
            SidebarItem::catalogMinifigTheme(158, QStringLiteral("A")));
  EXPECT_NE(SidebarItem(Kind::favorites), SidebarItem(Kind::minifigFavorites));
  // The two favorites share a title and are still different items, so a title cannot serve to
  // identify one.
  EXPECT_EQ(SidebarItem(Kind::favorites).title(), SidebarItem(Kind::minifigFavorites).title());
  // Equal items must hash alike, or a QSet or QHash would not find them again.
  EXPECT_EQ(qHash(SidebarItem::catalogTheme(5, QStringLiteral("x"))),
            qHash(SidebarItem::catalogTheme(5, QStringLiteral("x"))));
  EXPECT_EQ(SidebarItem::catalogTheme(5, QStringLiteral("Castle")).title(), QStringLiteral("Castle"));
  EXPECT_EQ(SidebarItem(Kind::allSets).title(), pellworth::localized(QStringLiteral("sidebar.allSets")));
}

}  // namespace
