/*
 * Tables of inputs and expected results for the functions that decide what the shell's columns
 * show. The content column depends on the sidebar item and, for a smart collection, on its domain.
 * The detail column depends on the sidebar item and on flags for what is selected. These tests
 * call the functions directly, with no model or view, so a new sidebar kind or domain can be
 * covered by adding a row.
 */
#include "ViewModels/Shell/ColumnRouting.h"

#include <gtest/gtest.h>
#include <QList>

using namespace pellworth;
using Kind = SidebarItem::Kind;

namespace {

TEST(ContentColumn, RoutesEachSelectionToItsPlace) {
  struct Case {
    std::optional<SidebarItem> item;
    std::optional<QString> domain;
    ContentPlace place;
  };
  const SidebarItem smart = SidebarItem::smartCollection(QUuid::createUuid(), QStringLiteral("S"));
  // The domain matters only in the smart collection rows. There a missing domain, an unknown one
  // such as "nonsense" and the two set domains lead to the same smart set list, while the
  // minifigure and parts domains have places of their own.
  const QList<Case> cases{
      {std::nullopt, std::nullopt, ContentPlace::setList},
      {SidebarItem(Kind::inventory), std::nullopt, ContentPlace::inventoryFilters},
      {SidebarItem(Kind::trash), std::nullopt, ContentPlace::trashList},
      {SidebarItem(Kind::favorites), std::nullopt, ContentPlace::favoritesSetList},
      {SidebarItem(Kind::wishlist), std::nullopt, ContentPlace::wishlist},
      {SidebarItem(Kind::catalogAllThemes), std::nullopt, ContentPlace::themeBrowser},
      {SidebarItem(Kind::catalogParts), std::nullopt, ContentPlace::partsCatalog},
      {SidebarItem::catalogPartCategory(3, QString()), std::nullopt, ContentPlace::partsCatalog},
      {SidebarItem(Kind::catalogMinifigs), std::nullopt, ContentPlace::minifigCatalog},
      {SidebarItem::catalogMinifigTheme(3, QStringLiteral("x")), std::nullopt, ContentPlace::minifigCatalog},
      {SidebarItem(Kind::externalMinifigs), std::nullopt, ContentPlace::minifigCollection},
      {SidebarItem(Kind::minifigWishlist), std::nullopt, ContentPlace::minifigCollection},
      {SidebarItem(Kind::allSets), std::nullopt, ContentPlace::setList},
      {SidebarItem(Kind::retired), std::nullopt, ContentPlace::setList},
      {SidebarItem(Kind::catalogAll), std::nullopt, ContentPlace::setList},
      {SidebarItem::catalogTheme(158, QStringLiteral("Star Wars")), std::nullopt, ContentPlace::setList},
      {smart, std::nullopt, ContentPlace::smartSetList},
      {smart, QStringLiteral("myCollection"), ContentPlace::smartSetList},
      {smart, QStringLiteral("allSets"), ContentPlace::smartSetList},
      {smart, QStringLiteral("nonsense"), ContentPlace::smartSetList},
      {smart, QStringLiteral("myMinifigures"), ContentPlace::smartMinifigCollection},
      {smart, QStringLiteral("myParts"), ContentPlace::smartPartsSetList},
      {smart, QStringLiteral("allMinifigures"), ContentPlace::smartMinifigCatalog},
      {smart, QStringLiteral("allParts"), ContentPlace::smartPartsCatalog},
  };
  for (const Case& c : cases) {
    // A mismatch prints the item's id and the domain, which identify the failing row.
    EXPECT_EQ(contentPlaceFor(c.item, c.domain), c.place) << (c.item ? c.item->id().toStdString() : "none") << " "
                                                          << c.domain.value_or(QStringLiteral("-")).toStdString();
  }
}

TEST(DetailColumn, TheSidebarPlacesWinThenTheOwnedCopyThenTheOthersInOrder) {
  struct Case {
    std::optional<SidebarItem> item;
    DetailSelections selections;
    DetailPlace place;
  };
  // The flags are positional. As the rows below show, the first stands for an owned copy, the
  // second for a catalog set, the third for a catalog part and the fourth for a minifigure; the
  // fifth counts in the trash.
  const DetailSelections all{true, true, true, true, false};
  // Earlier flags win over later ones: with the second, third and fourth set, the catalog set is
  // shown. The inventory ignores the flags altogether, and the trash looks only at the first and
  // fifth, so a selected catalog set leaves its placeholder showing.
  const QList<Case> cases{
      {SidebarItem(Kind::inventory), all, DetailPlace::inventorySpreadsheet},
      {SidebarItem(Kind::trash), {true, false, false, false, false}, DetailPlace::trashDetail},
      {SidebarItem(Kind::trash), {false, false, false, false, true}, DetailPlace::trashDetail},
      {SidebarItem(Kind::trash), {false, true, false, false, false}, DetailPlace::trashPlaceholder},
      {SidebarItem(Kind::allSets), all, DetailPlace::ownedCopy},
      {SidebarItem(Kind::catalogAll), {false, true, true, true, false}, DetailPlace::catalogSet},
      {std::nullopt, {false, false, true, true, false}, DetailPlace::catalogPart},
      {SidebarItem(Kind::allMinifigs), {false, false, false, true, false}, DetailPlace::minifig},
      {SidebarItem(Kind::allMinifigs), {}, DetailPlace::placeholder},
  };
  for (const Case& c : cases) EXPECT_EQ(detailPlaceFor(c.item, c.selections), c.place);
}

TEST(DetailColumn, PlaceholdersFitTheSidebarItem) {
  // The ids and empty names are arbitrary, because the placeholder is chosen by the kind of item.
  EXPECT_EQ(detailPlaceholderFor(SidebarItem::catalogPartCategory(1, {})).titleKey,
            QStringLiteral("partsBrowser.placeholder.title"));
  EXPECT_EQ(detailPlaceholderFor(SidebarItem::catalogTheme(1, {})).titleKey,
            QStringLiteral("detail.placeholder.title"));
  EXPECT_EQ(detailPlaceholderFor(SidebarItem(Kind::catalogAllThemes)).titleKey,
            QStringLiteral("detail.placeholder.selectTheme"));
  EXPECT_EQ(detailPlaceholderFor(SidebarItem(Kind::catalogMinifigTheme)).titleKey,
            QStringLiteral("minifig.placeholder.title"));
  EXPECT_EQ(detailPlaceholderFor(SidebarItem(Kind::trash)).iconName, QStringLiteral("trash"));
  // No sidebar item gives the same title as a catalog theme.
  EXPECT_EQ(detailPlaceholderFor(std::nullopt).titleKey, QStringLiteral("detail.placeholder.title"));
}

}  // namespace
