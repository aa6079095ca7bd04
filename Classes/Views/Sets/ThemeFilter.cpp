#include "Views/Sets/ThemeFilter.h"

namespace pellworth {

namespace {

std::optional<int> yearWord(const QString& word) {
  if (word.size() != 4 || !(word.startsWith(QLatin1String("19")) || word.startsWith(QLatin1String("20"))))
    return std::nullopt;
  bool ok = false;
  const int year = word.toInt(&ok, 10);
  return ok ? std::optional<int>(year) : std::nullopt;
}

}  // namespace

QList<RebrickableCatalog::FlatThemeResult> filterThemes(const QList<RebrickableCatalog::FlatThemeResult>& themes,
                                                        const QString& searchText) {
  if (searchText.isEmpty()) return themes;
  std::optional<int> year;
  QStringList words;
  for (const QString& word : searchText.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    if (const std::optional<int> value = yearWord(word)) {
      year = value;
    } else {
      words.append(word.toLower());
    }
  }
  QList<RebrickableCatalog::FlatThemeResult> kept;
  for (const auto& theme : themes) {
    if (year && (theme.minYear > *year || *year > theme.maxYear)) continue;
    const QString path = theme.path.toLower();
    if (std::all_of(words.cbegin(), words.cend(), [&](const QString& word) { return path.contains(word); }))
      kept.append(theme);
  }
  return kept;
}

}  // namespace pellworth
