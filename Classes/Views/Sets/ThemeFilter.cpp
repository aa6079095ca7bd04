/*
 * Filters the themes by the words and the year in a search text, then orders the hits by how well
 * their names match. Each theme gets a rank from 0 to 3 and a stable sort puts the lowest first.
 */
#include "Views/Sets/ThemeFilter.h"

#include <algorithm>

namespace pellworth {

namespace {

std::optional<int> yearWord(const QString& word) {
  if (word.size() != 4 || !(word.startsWith(QLatin1String("19")) || word.startsWith(QLatin1String("20"))))
    return std::nullopt;
  bool ok = false;
  const int year = word.toInt(&ok, 10);
  // A word such as "19x9" passes the prefix test but is no number, so it is searched for as text.
  return ok ? std::optional<int>(year) : std::nullopt;
}

}  // namespace

QList<RebrickableCatalog::FlatThemeResult> filterThemes(const QList<RebrickableCatalog::FlatThemeResult>& themes,
                                                        const QString& searchText) {
  if (searchText.trimmed().isEmpty()) return themes;
  std::optional<int> year;
  QStringList words;
  for (const QString& word : searchText.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    if (const std::optional<int> value = yearWord(word)) {
      year = value;
    } else {
      words.append(word.toLower());
    }
  }
  // Whole names first (a top-level theme before sub-themes of that name), then names that start
  // with the words; each group keeps the given order.
  const QString phrase = words.join(QLatin1Char(' '));
  const auto rank = [&](const RebrickableCatalog::FlatThemeResult& theme) {
    const QString name = theme.name.toLower();
    // With only a year in the search every hit ranks 3, which keeps the given order.
    if (phrase.isEmpty()) return 3;
    if (name == phrase) return theme.path == theme.name ? 0 : 1;
    return name.startsWith(phrase) ? 2 : 3;
  };
  QList<std::pair<int, RebrickableCatalog::FlatThemeResult>> ranked;
  for (const auto& theme : themes) {
    // For "space 1985", a theme of 1978 to 1990 passes here, one starting in 1986 does not.
    if (year && (theme.minYear > *year || *year > theme.maxYear)) continue;
    const QString path = theme.path.toLower();
    if (std::all_of(words.cbegin(), words.cend(), [&](const QString& word) { return path.contains(word); }))
      ranked.append({rank(theme), theme});
  }
  // Compares ranks alone; stability keeps the given order within a rank.
  std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  QList<RebrickableCatalog::FlatThemeResult> kept;
  kept.reserve(ranked.size());
  for (auto& entry : ranked) kept.append(std::move(entry.second));
  return kept;
}

}  // namespace pellworth
