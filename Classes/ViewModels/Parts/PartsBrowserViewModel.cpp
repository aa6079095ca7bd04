/*
 * Holds the catalog rows of one load and derives from them the rows to show and the colour and
 * category chips still on offer. A change of text, rows or filters stores its input first, then
 * runs recomputeFiltered, and emits changed last, so a listener reads lists that match the inputs.
 * loadResults either clears the rows or starts a query, whose callback in loadSearchResults notes
 * which text the rows answer before it recomputes. That note decides whether the text filters the
 * rows in memory a second time.
 */
#include "ViewModels/Parts/PartsBrowserViewModel.h"
#include "Model/AppSettingsKeys.h"
#include "Model/CanonicalText.h"
#include "PartSearchText.h"
#include "UserDefaults.h"
#include "ViewModels/Shell/ChangeTracking.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace pellworth {

namespace {

using Row = PartsBrowserViewModel::CatalogBrowsePartResult;

// The leading hexadecimal digits (after blanks and an optional "0x"); unreadable text reads as 0.
quint32 leadingHexValue(const QString& text) {
  // Reading stops at the first character that is no hex digit, so "12xyz" gives 0x12 and empty
  // text gives 0. Digits are shifted in from the right; past eight of them the earliest fall out
  // of the 32 bits.
  QStringView rest = QStringView(text).trimmed();
  if (rest.startsWith(u"0x", Qt::CaseInsensitive)) rest = rest.mid(2);
  quint32 value = 0;
  for (QChar c : rest) {
    const int digit = QStringLiteral("0123456789abcdef").indexOf(c.toLower());
    if (digit < 0) break;
    value = (value << 4) | quint32(digit);
  }
  return value;
}

// (neutral, hue, lightness): neutral colours (HSL saturation under 0.08) sort after all others.
std::tuple<bool, double, double> colorSortKey(const QString& hexCode) {
  // The low 24 bits are read as red, green and blue. FF0000 gives lightness 0.5 and hue 0, so its
  // key is (false, 0, 0.5).
  const quint32 value = leadingHexValue(hexCode);
  const double r = ((value >> 16) & 255) / 255.0, g = ((value >> 8) & 255) / 255.0, b = (value & 255) / 255.0;
  const double max = std::max({r, g, b}), min = std::min({r, g, b});
  const double lightness = (max + min) / 2;
  const double d = max - min;
  // The test for d == 0 must come first: black and white have lightness 0 and 1, where the divisor
  // of the saturation is zero.
  if (d == 0 || d / (1 - std::abs(2 * lightness - 1)) < 0.08) return {true, 0.0, lightness};
  double h = 0;
  if (max == r)
    h = std::fmod((g - b) / d, 6.0);
  else if (max == g)
    h = (b - r) / d + 2;
  else
    h = (r - g) / d + 4;
  double hue = h * 60;
  // std::fmod keeps the sign of its first operand, so a red with more blue than green comes out
  // negative: FF0080 gives about -30 and becomes about 330, next to the purples.
  if (hue < 0) hue += 360;
  return {false, hue, lightness};
}

// 6 to 8 numeric characters name an element id, which the catalog query resolves itself.
bool looksLikeElementID(const QString& trimmed) {
  // A text such as "3001" is too short for this and is matched against the rows as words; "300121"
  // is not.
  if (trimmed.size() < 6 || trimmed.size() > 8) return false;
  return std::all_of(trimmed.begin(), trimmed.end(), [](QChar c) { return c.isDigit(); });
}

bool matchesText(const Row& row, const QList<PartSearchText::Word>& words) {
  return PartSearchText::allWordsIn(words, {row.name, row.partNum, row.colorName, row.categoryName});
}

}  // namespace

// Keys are worked out once per colour instead of in each comparison. In the tuple false sorts
// before true, which puts the neutral colours last.
void PartsBrowserViewModel::sortAvailableColors(QList<ColorInfo>& colors) {
  QList<std::pair<std::tuple<bool, double, double>, ColorInfo>> keyed;
  keyed.reserve(colors.size());
  for (const ColorInfo& color : colors) keyed.append({colorSortKey(color.hexCode), color});
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (qsizetype i = 0; i < keyed.size(); ++i) colors[i] = keyed[i].second;
}

PartsBrowserViewModel::PartsBrowserViewModel(CatalogSource catalog, UserDefaults& defaults, QObject* parent)
    : QObject(parent), catalog_(std::move(catalog)), defaults_(defaults) {
  isTableView_ = defaults_.get<bool>(AppSettingsKeys::kPartsBrowserIsTableView).value_or(false);
}

// Stores the flag without recomputing: the shown rows follow it at the next recompute, which a new
// text, filter or load brings.
void PartsBrowserViewModel::setSmartCollection(bool value) {
  if (assignIfChanged(isSmartCollection_, value)) emit changed();
}

void PartsBrowserViewModel::setCurrentCategoryID(const std::optional<int>& categoryID) {
  if (assignIfChanged(currentCategoryID_, categoryID)) emit changed();
}

void PartsBrowserViewModel::setSearchText(const QString& text) {
  const bool changedText = assignIfChanged(searchText_, text);
  // Runs even for an unchanged text, because the result also depends on the smart collection flag
  // and on rowsText_.
  recomputeFiltered();
  if (changedText) emit changed();
}

void PartsBrowserViewModel::setLoading(bool loading) {
  if (assignIfChanged(isLoading_, loading)) emit changed();
}

void PartsBrowserViewModel::setTableView(bool table) {
  const bool changedView = assignIfChanged(isTableView_, table);
  defaults_.set(AppSettingsKeys::kPartsBrowserIsTableView, table);
  if (changedView) emit changed();
}

void PartsBrowserViewModel::setSelectedPart(const std::optional<CatalogBrowsePartResult>& part) {
  if (assignIfChanged(selectedPart_, part)) emit selectedPartChanged();
}

// Leaves rowsText_ as it is, so a caller that replaces the rows for another reason has to reset it
// beforehand, as loadResults does.
void PartsBrowserViewModel::setCatalogResults(const QList<CatalogBrowsePartResult>& rows) {
  const bool changedRows = assignIfChanged(catalogResults_, rows);
  recomputeFiltered();
  if (changedRows) emit changed();
}

void PartsBrowserViewModel::setSelectedColors(const QSet<int>& colors) {
  selectedColors_ = colors;
  recomputeFiltered();
  emit changed();
}

void PartsBrowserViewModel::setSelectedCategories(const QSet<QString>& categories) {
  selectedCategories_ = categories;
  recomputeFiltered();
  emit changed();
}

// Each call recomputes and emits, so a listener is told twice and at the first signal still sees
// the colours chosen.
void PartsBrowserViewModel::clearFilters() {
  setSelectedCategories({});
  setSelectedColors({});
}

void PartsBrowserViewModel::toggleColor(int colorID) {
  QSet<int> colors = selectedColors_;
  if (!colors.remove(colorID)) colors.insert(colorID);
  // Must precede keepOfferedCategories, which reads the availableCategories_ that this call has
  // just narrowed to the new colours.
  setSelectedColors(colors);
  if (!selectedCategories_.isEmpty()) keepOfferedCategories();
}

void PartsBrowserViewModel::selectOnlyColor(int colorID) {
  setSelectedColors({colorID});
  keepOfferedCategories();
}

void PartsBrowserViewModel::toggleCategory(const QString& category) {
  QSet<QString> categories = selectedCategories_;
  if (!categories.remove(category)) categories.insert(category);
  setSelectedCategories(categories);
}

// Works because availableCategories_ depends on the chosen colours and not on the chosen
// categories; otherwise the selection would narrow its own offer.
void PartsBrowserViewModel::keepOfferedCategories() {
  QSet<QString> kept;
  for (const QString& name : availableCategories_)
    if (selectedCategories_.contains(name)) kept.insert(name);
  setSelectedCategories(kept);
}

void PartsBrowserViewModel::recomputeFiltered() {
  const QString trimmed = searchText_.trimmed();
  // Rows the catalog found for this very text are all kept: its matching is the one that counts.
  const bool rowsAnswerText = !isSmartCollection_ && rowsText_ && *rowsText_ == trimmed;
  // Text filters in memory when it is not blank, is no element id and did not itself fetch the
  // rows. After a load for "brick", typing "brick 2" filters the held rows by words until the next
  // load answers the longer text.
  const bool filterText = !trimmed.isEmpty() && !looksLikeElementID(trimmed) && !rowsAnswerText;
  const QList<PartSearchText::Word> words = PartSearchText::words(trimmed);
  QList<CatalogBrowsePartResult> filtered;
  QList<ColorInfo> colors;
  QSet<int> seenColors;
  QSet<QString> categories;
  for (const CatalogBrowsePartResult& row : catalogResults_) {
    const bool colorChosen = selectedColors_.isEmpty() || selectedColors_.contains(row.colorID);
    const bool categoryChosen = selectedCategories_.isEmpty() || selectedCategories_.contains(row.categoryName);
    // Each facet is narrowed by the other kind of filter only, never by the text.
    if (categoryChosen && !seenColors.contains(row.colorID)) {
      seenColors.insert(row.colorID);
      colors.append({row.colorID, row.colorName, row.colorHex, row.isTransparent});
    }
    if (colorChosen) categories.insert(row.categoryName);
    if (colorChosen && categoryChosen && (!filterText || matchesText(row, words))) filtered.append(row);
  }
  sortAvailableColors(colors);
  QStringList categoryList(categories.begin(), categories.end());
  std::sort(categoryList.begin(), categoryList.end(),
            [](const QString& a, const QString& b) { return compareCanonically(a, b) < 0; });
  filteredItems_ = std::move(filtered);
  availableColors_ = std::move(colors);
  availableCategories_ = std::move(categoryList);
}

void PartsBrowserViewModel::loadCatalogResults(
    std::function<QList<CatalogBrowsePartResult>(const RebrickableCatalog&)> query) {
  loadSearchResults(std::move(query), std::nullopt, std::nullopt);
}

void PartsBrowserViewModel::loadSearchResults(
    std::function<QList<CatalogBrowsePartResult>(const RebrickableCatalog&)> query, std::optional<QString> text,
    std::optional<int> limit) {
  loadCatalogRows<CatalogBrowsePartResult>(
      catalogLoad_, catalog_, std::move(query),
      [this, text, limit](QList<CatalogBrowsePartResult> rows) {
        // With a limit of 1000 the query asks for 1001 rows: 1001 found means cut and trimmed to
        // 1000, while exactly 1000 is a complete list.
        const bool cut = limit && rows.size() > *limit;
        if (cut) rows.resize(*limit);
        // Set before recomputeFiltered, which compares it with the current search text. If the
        // user has typed on since the query began, the two differ and the rows are filtered by the
        // newer text.
        rowsText_ = text;
        const bool cutChanged = assignIfChanged(isCut_, cut);
        const bool rowsChanged = assignIfChanged(catalogResults_, rows);
        recomputeFiltered();
        if (cutChanged || rowsChanged) emit changed();
      },
      [this](bool loading) { setLoading(loading); },
      [this](std::optional<QString> failure) {
        if (assignIfChanged(catalogLoadFailure_, failure)) emit changed();
      });
}

void PartsBrowserViewModel::cancelCatalogLoad() {
  catalogLoad_.supersede();
  setLoading(false);
}

void PartsBrowserViewModel::loadResults() {
  const QString text = searchText_.trimmed();
  const std::optional<int> category = currentCategoryID_;
  if (!category && text.isEmpty()) {
    // The running load is superseded first, so that its rows do not refill the list cleared here.
    // The other fields are reset before setCatalogResults because that call recomputes and may
    // emit.
    cancelCatalogLoad();
    rowsText_.reset();
    isCut_ = false;
    setCatalogResults({});
    return;
  }
  // One row past the limit tells a list that was cut from one that ends there.
  loadSearchResults(
      [text, category](const RebrickableCatalog& catalog) {
        return catalog.browseParts(text, category, {}, kBrowseLimit + 1);
      },
      text, kBrowseLimit);
}

}  // namespace pellworth
