/*
 * Translates navigation targets to and from the text ids that are stored between launches, and
 * gives them their titles. Kinds without payload come from one table that holds both id and title
 * key; the four payload kinds build their id from a prefix and a number or UUID, and carry their
 * own name. Reading an id back tries the table first, then the catalog prefixes, then the smart
 * collection prefix. Names are not part of an id, so they are asked for again through the lookup.
 */
#include "ViewModels/Shell/SidebarItem.h"

#include "Localization.h"

#include <QRegularExpression>

#include <array>
#include <limits>

namespace pellworth {

namespace {

struct PlainCase {
  SidebarItem::Kind kind;
  const char* id;
  const char* titleKey;
};

using K = SidebarItem::Kind;
// Holds each kind that hasPayload() denies: 21 here and 4 with payload make up the 25 of the enum.
// id() and title() use the table entry without a null test, so a new kind without payload needs a
// row and a matching array size. Changing an id string makes ids stored under the old one
// unreadable.
constexpr std::array<PlainCase, 21> kPlainCases{{
    {K::allSets, "all_sets", "sidebar.allSets"},
    {K::favorites, "favorites", "sidebar.favorites"},
    {K::wishlist, "wishlist", "sidebar.wishlist"},
    {K::recentlyAdded, "recently_added", "sidebar.recentlyAdded"},
    {K::unknownAcquisition, "unknown_acquisition", "sidebar.unknownAcquisition"},
    {K::unknownCondition, "unknown_condition", "sidebar.unknownCondition"},
    {K::retired, "retired", "sidebar.retired"},
    {K::noPricing, "no_pricing", "sidebar.noPricing"},
    {K::outdatedPricing, "outdated_pricing", "sidebar.outdatedPricing"},
    {K::partsInProgress, "parts_in_progress", "sidebar.partsInProgress"},
    {K::trash, "trash", "sidebar.trash"},
    {K::inventory, "inventory", "sidebar.inventory"},
    {K::allMinifigs, "all_minifigs", "sidebar.minifig.all"},
    {K::externalMinifigs, "external_minifigs", "sidebar.minifig.loose"},
    {K::minifigFavorites, "minifig_favorites", "sidebar.favorites"},
    {K::minifigWishlist, "minifig_wishlist", "sidebar.wishlist"},
    {K::catalogAll, "catalog_all", "sidebar.catalog.allSets"},
    {K::catalogRecentlyAdded, "catalog_recently_added", "sidebar.catalog.recentlyAdded"},
    {K::catalogMinifigs, "catalog_minifigs", "sidebar.catalog.minifigs"},
    {K::catalogParts, "catalog_parts", "sidebar.catalog.parts"},
    {K::catalogAllThemes, "catalog_all_themes", "sidebar.catalog.allThemes"},
}};

const PlainCase* plainCase(SidebarItem::Kind kind) {
  for (const PlainCase& c : kPlainCases) {
    if (c.kind == kind) return &c;
  }
  return nullptr;
}

const QString kPartCategoryPrefix = QStringLiteral("catalog_part_category_");
const QString kMinifigThemePrefix = QStringLiteral("catalog_minifig_theme_");
const QString kThemePrefix = QStringLiteral("catalog_theme_");
const QString kSmartPrefix = QStringLiteral("smart_");

// A base-10 integer with an optional sign, digits only, within 64 bits.
std::optional<qint64> parseInteger(QStringView text) {
  // The pattern comes first because toLongLong alone would also accept leading spaces. A number
  // too long for 64 bits passes the pattern and is then refused through ok.
  static const QRegularExpression pattern(QStringLiteral("^[+-]?[0-9]+$"));
  if (!pattern.match(text).hasMatch()) return std::nullopt;
  bool ok = false;
  const qint64 value = text.toLongLong(&ok);
  return ok ? std::optional<qint64>(value) : std::nullopt;
}

std::optional<QUuid> parseUuid(QStringView text) {
  // QUuid::fromString answers malformed text with a null UUID instead of an error, so the shape is
  // checked beforehand: 8-4-4-4-12 hex digits in either case, without braces.
  static const QRegularExpression pattern(QStringLiteral("^[0-9A-Fa-f]{8}(-[0-9A-Fa-f]{4}){3}-[0-9A-Fa-f]{12}$"));
  if (!pattern.match(text).hasMatch()) return std::nullopt;
  return QUuid::fromString(text);
}

// Keeps the later narrowing to int lossless: 4294967454 would otherwise turn into 158 and name a
// different theme.
bool fitsCatalogID(qint64 id) {
  return id >= std::numeric_limits<qint32>::min() && id <= std::numeric_limits<qint32>::max();
}

QString nameOf(const std::function<std::optional<QString>(int)>& lookup, qint64 id) {
  // Calling an empty std::function throws, hence the test; a missing lookup and an unknown id both
  // give the empty name.
  return lookup ? lookup(int(id)).value_or(QString()) : QString();
}

}  // namespace

bool SidebarItem::hasPayload() const {
  return kind_ == Kind::catalogPartCategory || kind_ == Kind::catalogMinifigTheme || kind_ == Kind::catalogTheme ||
         kind_ == Kind::smartCollection;
}

QString SidebarItem::id() const {
  switch (kind_) {
    case Kind::catalogPartCategory: return kPartCategoryPrefix + QString::number(catalogID_);
    case Kind::catalogMinifigTheme: return kMinifigThemePrefix + QString::number(catalogID_);
    case Kind::catalogTheme: return kThemePrefix + QString::number(catalogID_);
    case Kind::smartCollection: return kSmartPrefix + smartCollectionID_.toString(QUuid::WithoutBraces).toUpper();
    default: return QString::fromLatin1(plainCase(kind_)->id);
  }
}

QString SidebarItem::title() const {
  if (hasPayload()) return name_;
  return localized(QString::fromLatin1(plainCase(kind_)->titleKey));
}

bool SidebarItem::isCatalogItem() const {
  switch (kind_) {
    case Kind::catalogAll:
    case Kind::catalogRecentlyAdded:
    case Kind::catalogMinifigs:
    case Kind::catalogParts:
    case Kind::catalogAllThemes:
    case Kind::catalogPartCategory:
    case Kind::catalogMinifigTheme:
    case Kind::catalogTheme: return true;
    default: return false;
  }
}

std::optional<SidebarItem> SidebarItem::fromID(const QString& text, const SidebarItemLookup& lookup) {
  for (const PlainCase& c : kPlainCases) {
    if (text == QLatin1String(c.id)) return SidebarItem(c.kind);
  }
  struct Prefixed {
    const QString& prefix;
    Kind kind;
    const std::function<std::optional<QString>(int)>& names;
  };
  // No prefix in this list begins another, so at most one entry matches. For "catalog_theme_158"
  // the third one does, "158" is parsed, and the name comes from themeName(158).
  for (const Prefixed& p : {Prefixed{kPartCategoryPrefix, Kind::catalogPartCategory, lookup.partCategoryName},
                            Prefixed{kMinifigThemePrefix, Kind::catalogMinifigTheme, lookup.themeName},
                            Prefixed{kThemePrefix, Kind::catalogTheme, lookup.themeName}}) {
    if (!text.startsWith(p.prefix)) continue;
    const auto id = parseInteger(QStringView(text).mid(p.prefix.size()));
    // A known prefix with a bad number ends the search here. A sign or leading zeros are accepted,
    // so "catalog_theme_+158" gives an item whose id() is "catalog_theme_158".
    if (!id || !fitsCatalogID(*id)) return std::nullopt;
    // An id whose name cannot be found still gives an item, with an empty name. Equality compares
    // names too, so that item differs from one with the same id and its name filled in.
    return SidebarItem(p.kind, *id, {}, nameOf(p.names, *id));
  }
  if (text.startsWith(kSmartPrefix)) {
    const auto uuid = parseUuid(QStringView(text).mid(kSmartPrefix.size()));
    if (!uuid) return std::nullopt;
    const QString name = lookup.smartCollectionName ? lookup.smartCollectionName(*uuid).value_or(QString()) : QString();
    return smartCollection(*uuid, name);
  }
  return std::nullopt;
}

}  // namespace pellworth
