#pragma once

#include "Services/Rebrickable/RebrickableCatalog.h"

namespace pellworth {

// The theme browser's search: words split at spaces; a four-digit word beginning with 19 or 20
// is a year the theme's years must span (the last such word counts), every other word must be
// in the lower-cased path. Themes named by the words whole come first (a top-level one before
// sub-themes of that name), then those whose names start with them, each group in the order of
// `themes`; a blank text keeps every theme.
QList<RebrickableCatalog::FlatThemeResult> filterThemes(const QList<RebrickableCatalog::FlatThemeResult>& themes,
                                                        const QString& searchText);

}  // namespace pellworth
