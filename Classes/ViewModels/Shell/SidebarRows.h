#pragma once

#include "ViewModels/Shell/SidebarItem.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace pellworth {

// The live counts of the two collection sections.
struct SidebarCounts {
  int allSets = 0;  // distinct set numbers of the untrashed copies
  int favorites = 0;
  int wishlist = 0;
  int trash = 0;        // trashed copies
  int allMinifigs = 0;  // figures, each one counted: three of one kind are three
  int looseMinifigs = 0;
  int minifigFavorites = 0;
  int minifigWishlist = 0;
  bool operator==(const SidebarCounts&) const = default;
};

struct SidebarTheme {
  int id = 0;
  QString name;
  QList<SidebarTheme> children;
};
bool operator==(const SidebarTheme& a, const SidebarTheme& b);
bool operator==(const QList<SidebarTheme>& a, const QList<SidebarTheme>& b);

struct SidebarCategory {
  int id = 0;
  QString name;
  bool operator==(const SidebarCategory&) const = default;
};

struct SidebarSmartCollection {
  QUuid id;
  QString name;  // empty when the record has none
  QString iconName;
  bool operator==(const SidebarSmartCollection&) const = default;
};

// Everything the sidebar draws.
struct SidebarContent {
  SidebarCounts counts;
  int newlyAddedCount = 0;
  QList<SidebarTheme> themes;
  QList<SidebarCategory> categories;
  QList<SidebarSmartCollection> smartCollections;
};

// One row of the sidebar list.
struct SidebarRow {
  enum class Type { section, item, newSmartCollection };
  Type type = Type::item;
  QString title;
  QString iconName;
  std::optional<SidebarItem> item;
  std::optional<int> badge;  // an integer badge is hidden at 0 unless badgeShownAtZero
  bool badgeShownAtZero = false;
  QString expansionKey;  // the user-defaults key of an expandable group's state
  QList<SidebarRow> children;
};

// The four sections in their order: my collection, my minifigures, the catalog with its three
// groups, the smart collections followed by the new-collection row.
QList<SidebarRow> buildSidebarSections(const SidebarContent& content);

}  // namespace pellworth
