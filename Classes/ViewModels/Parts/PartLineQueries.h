#pragma once

#include "Model/CanonicalText.h"
#include "StoredEnum.h"
#include "ViewModels/Parts/PartLine.h"

#include <QCollator>
#include <QHash>
#include <QList>
#include <QLocale>
#include <QSet>
#include <QString>

#include <algorithm>
#include <functional>
#include <numeric>
#include <type_traits>
#include <utility>

namespace pellworth {

// One colour offered by the colour chips of a parts list.
struct PartColorInfo {
  int colorID = 0;
  QString name;
  QString hexCode;
  bool isTransparent = false;
  friend bool operator==(const PartColorInfo&, const PartColorInfo&) = default;
};

// How the lines of a parts list are grouped into sections.
enum class PartGrouping { none, color, category };

template <>
struct EnumTraits<PartGrouping> {
  using E = PartGrouping;
  static constexpr std::array<EnumCase<E>, 3> kCases{{
      {E::none, u"None", u"none"},
      {E::color, u"Color", u"color"},
      {E::category, u"Category", u"category"},
  }};
};

// The filters, facets and orders of part lines that the checklist and the parts tab share.
namespace PartLines {

inline bool isAscii(const QString& text) {
  return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 128; });
}

// Whether `text` lower-cased contains `loweredNeedle`. Between ASCII texts a case-insensitive
// search is the same test and makes no lower-cased copy, which a search over thousands of rows
// on every keystroke would otherwise pay.
inline bool containsLowered(const QString& text, const QString& loweredNeedle, bool asciiNeedle) {
  if (asciiNeedle && isAscii(text)) return text.contains(loweredNeedle, Qt::CaseInsensitive);
  return text.toLower().contains(loweredNeedle);
}

// Whether a row holds `loweredNeedle` (already lower-cased, used as typed) in its name, part
// number, colour name or category, each lower-cased.
inline bool matchesSearch(const PartLine& row, const QString& loweredNeedle) {
  const bool ascii = isAscii(loweredNeedle);
  return containsLowered(row.partName, loweredNeedle, ascii) || containsLowered(row.partNum, loweredNeedle, ascii) ||
         containsLowered(row.colorName, loweredNeedle, ascii) || containsLowered(row.category, loweredNeedle, ascii);
}

inline bool plainLess(const QString& a, const QString& b) { return compareCanonically(a, b) < 0; }

// The colours present among `rows` (narrowed to `categories` when that is not empty), one per
// colour id from its first row, by name in plain text order; equal names keep their first-seen order.
inline QList<PartColorInfo> colorFacet(const QList<PartLine>& rows, const QSet<QString>& categories) {
  QList<PartColorInfo> colors;
  QSet<int> seen;
  for (const auto& row : rows) {
    if (!categories.isEmpty() && !categories.contains(row.category)) continue;
    if (seen.contains(row.colorID)) continue;
    seen.insert(row.colorID);
    colors.append({row.colorID, row.colorName, row.colorHex, row.isTransparent});
  }
  std::stable_sort(colors.begin(), colors.end(),
                   [](const PartColorInfo& a, const PartColorInfo& b) { return plainLess(a.name, b.name); });
  return colors;
}

// The categories present among `rows` (narrowed to `colors` when that is not empty), each once,
// in plain text order.
inline QStringList categoryFacet(const QList<PartLine>& rows, const QSet<int>& colors) {
  QStringList categories;
  QSet<QString> seen;
  for (const auto& row : rows) {
    if (!colors.isEmpty() && !colors.contains(row.colorID)) continue;
    if (seen.contains(row.category)) continue;
    seen.insert(row.category);
    categories.append(row.category);
  }
  std::stable_sort(categories.begin(), categories.end(), plainLess);
  return categories;
}

// Keeps in `selection` only what `offered` holds.
template <typename T>
QSet<T> intersected(QSet<T> selection, const QSet<T>& offered) {
  selection.intersect(offered);
  return selection;
}

inline QSet<int> colorIDs(const QList<PartColorInfo>& colors) {
  QSet<int> ids;
  for (const auto& color : colors) ids.insert(color.colorID);
  return ids;
}

// The colour and category chips' selections of a parts list.
struct Selections {
  QSet<int> colors;
  QSet<QString> categories;
  friend bool operator==(const Selections&, const Selections&) = default;
};

// Whether a row passes the selections (an empty one passes every row).
inline bool isSelected(const PartLine& row, const Selections& selections) {
  return (selections.colors.isEmpty() || selections.colors.contains(row.colorID)) &&
         (selections.categories.isEmpty() || selections.categories.contains(row.category));
}

// The selections after a click or long press on a chip. The other selection keeps only what the
// changed one still offers among `rows`; the changed one is kept as chosen.
inline Selections prunedCategories(const QList<PartLine>& rows, Selections selections) {
  const QStringList offered = categoryFacet(rows, selections.colors);
  selections.categories = intersected(selections.categories, QSet<QString>(offered.cbegin(), offered.cend()));
  return selections;
}
inline Selections prunedColors(const QList<PartLine>& rows, Selections selections) {
  selections.colors = intersected(selections.colors, colorIDs(colorFacet(rows, selections.categories)));
  return selections;
}
inline Selections toggledColor(const QList<PartLine>& rows, Selections selections, int colorID) {
  if (!selections.colors.remove(colorID)) selections.colors.insert(colorID);
  return prunedCategories(rows, std::move(selections));
}
inline Selections onlyColor(const QList<PartLine>& rows, Selections selections, int colorID) {
  selections.colors = {colorID};
  return prunedCategories(rows, std::move(selections));
}
inline Selections toggledCategory(const QList<PartLine>& rows, Selections selections, const QString& category) {
  if (!selections.categories.remove(category)) selections.categories.insert(category);
  return prunedColors(rows, std::move(selections));
}
inline Selections onlyCategory(const QList<PartLine>& rows, Selections selections, const QString& category) {
  selections.categories = {category};
  return prunedColors(rows, std::move(selections));
}

// Positions grouped by `keyOf` (a group per key, made where the key first occurs; positions keep
// their order inside it), the groups ordered by `titleOf` their first position in plain text
// order, equal titles in the order they were met. Each group: its title and its positions.
template <typename KeyOf, typename TitleOf>
QList<std::pair<QString, QList<qsizetype>>> groupedPositions(const QList<qsizetype>& positions, KeyOf keyOf,
                                                             TitleOf titleOf) {
  using Key = std::decay_t<decltype(keyOf(qsizetype()))>;
  QList<std::pair<QString, QList<qsizetype>>> groups;
  QHash<Key, qsizetype> byKey;
  for (const qsizetype at : positions) {
    auto found = byKey.constFind(keyOf(at));
    if (found == byKey.cend()) {
      found = byKey.insert(keyOf(at), groups.size());
      groups.append({titleOf(at), {}});
    }
    groups[*found].second.append(at);
  }
  std::stable_sort(groups.begin(), groups.end(), [](const auto& a, const auto& b) { return plainLess(a.first, b.first); });
  return groups;
}

// Ranks of texts so that sorting by rank equals sorting by `less`; texts that compare equal share
// a rank. Computed once per load, so the lists sort by integers afterwards.
template <typename Less>
QList<int> ranks(const QStringList& texts, Less less) {
  QList<int> order(texts.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return less(texts[a], texts[b]); });
  QList<int> rank(texts.size());
  int current = 0;
  for (qsizetype i = 0; i < order.size(); ++i) {
    if (i > 0 && less(texts[order[i - 1]], texts[order[i]])) ++current;
    rank[order[i]] = current;
  }
  return rank;
}

// Ranks in the current locale's order, ignoring case. Without a configured locale (C/POSIX, which
// Qt collates by code point, case first) the root collation.
inline QList<int> localizedRanks(const QStringList& texts) {
  QLocale locale;
  if (locale.language() == QLocale::C) locale = QLocale(QLocale::English);
  QCollator collator(locale);
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  QList<QCollatorSortKey> keys;
  keys.reserve(texts.size());
  for (const QString& text : texts) keys.append(collator.sortKey(text));
  QList<int> order(texts.size());
  std::iota(order.begin(), order.end(), 0);
  auto less = [&](int a, int b) { return keys[a].compare(keys[b]) < 0; };
  std::stable_sort(order.begin(), order.end(), less);
  QList<int> rank(texts.size());
  int current = 0;
  for (qsizetype i = 0; i < order.size(); ++i) {
    if (i > 0 && less(order[i - 1], order[i])) ++current;
    rank[order[i]] = current;
  }
  return rank;
}

inline QList<int> plainRanks(const QStringList& texts) { return ranks(texts, plainLess); }

// Sets the sort keys of rows (nameRank, colorNameRank, partNumRank) from their texts.
inline void assignSortRanks(QList<PartLine>& rows) {
  QStringList names, colorNames, partNums;
  for (const auto& row : rows) {
    names.append(row.partName);
    colorNames.append(row.colorName);
    partNums.append(row.partNum);
  }
  const QList<int> nameRanks = localizedRanks(names);
  const QList<int> colorRanks = localizedRanks(colorNames);
  const QList<int> partNumRanks = plainRanks(partNums);
  for (qsizetype i = 0; i < rows.size(); ++i) {
    rows[i].nameRank = nameRanks[i];
    rows[i].colorNameRank = colorRanks[i];
    rows[i].partNumRank = partNumRanks[i];
  }
}

// Stable sorts shared by both lists. `row` gives the row of each element: the element itself, or
// the row at a position when positions are sorted.
template <typename Rows, typename Row = std::identity>
void sortByName(Rows& rows, Row row = {}) {
  std::stable_sort(rows.begin(), rows.end(),
                   [&](const auto& a, const auto& b) { return row(a).nameRank < row(b).nameRank; });
}
template <typename Rows, typename Row = std::identity>
void sortByQuantity(Rows& rows, Row row = {}) {
  std::stable_sort(rows.begin(), rows.end(),
                   [&](const auto& a, const auto& b) { return row(a).quantity > row(b).quantity; });
}
template <typename Rows, typename Row = std::identity>
void sortByPartNumber(Rows& rows, Row row = {}) {
  std::stable_sort(rows.begin(), rows.end(),
                   [&](const auto& a, const auto& b) { return row(a).partNumRank < row(b).partNumRank; });
}
// Colour name in the locale's order; exactly equal colour names by part name.
template <typename Rows, typename Row = std::identity>
void sortByColorThenName(Rows& rows, Row row = {}) {
  std::stable_sort(rows.begin(), rows.end(), [&](const auto& a, const auto& b) {
    if (row(a).colorName != row(b).colorName) return row(a).colorNameRank < row(b).colorNameRank;
    return row(a).nameRank < row(b).nameRank;
  });
}

}  // namespace PartLines
}  // namespace pellworth
