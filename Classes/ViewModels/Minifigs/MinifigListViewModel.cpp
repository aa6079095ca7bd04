/*
 * Keeps the state of the minifigure catalog list and fills it by search or by theme. A search or
 * theme request first settles the mode flags, then builds a query that runs on the catalog and
 * returns a whole listing: rows, first years, matched set and cut-off limit. The listing is
 * applied in one step, so observers get a single signal for it. Listings and plain row loads go
 * through the same request slot, so starting either supersedes the other.
 */
#include "ViewModels/Minifigs/MinifigListViewModel.h"
#include "Model/AppSettingsKeys.h"
#include "SetNumberNormalizer.h"
#include "UserDefaults.h"
#include "ViewModels/Shell/ChangeTracking.h"

#include <QRegularExpression>

namespace pellworth {
namespace {

std::optional<int> yearWord(const QString& word) {
  // Length is tested first, so "01999" is not taken for 1999 although it would parse to that
  // number.
  if (word.size() != 4) return std::nullopt;
  bool ok = false;
  const int value = word.toInt(&ok, 10);
  // Both bounds count as years: "1949" and "2100" pass, while "3001" stays a search word, so such
  // a part-like number can still be searched for.
  if (!ok || value < MinifigListViewModel::kFirstYearWordMin || value > MinifigListViewModel::kFirstYearWordMax)
    return std::nullopt;
  return value;
}

}  // namespace

MinifigListViewModel::SearchTerms MinifigListViewModel::parseSearchTerms(const QString& text) {
  SearchTerms terms;
  QStringList words;
  for (const QString& word : text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
    if (const std::optional<int> year = yearWord(word)) {
      // The first year wins and later ones are dropped from the query too: "castle 1999 2001"
      // gives the query "castle" and the year 1999.
      if (!terms.year) terms.year = year;
    } else {
      words.append(word);
    }
  }
  terms.query = words.join(QLatin1Char(' '));
  return terms;
}

MinifigListViewModel::MinifigListViewModel(CatalogSource catalog, UserDefaults& defaults, QObject* parent)
    : QObject(parent), catalog_(std::move(catalog)), defaults_(defaults) {
  isGridView_ = defaults_.get<bool>(AppSettingsKeys::kMinifigCatalogIsGridView).value_or(true);
}

void MinifigListViewModel::setSearchText(const QString& text) {
  if (assignIfChanged(searchText_, text)) emit changed();
}

void MinifigListViewModel::setSmartCollection(bool value) {
  bool changedAny = assignIfChanged(isSmartCollection_, value);
  // The limit and the set name belong to a search or theme listing, so they go when a smart
  // collection takes over. Leaving the mode does not touch them; the next listing replaces them.
  if (value) changedAny |= assignIfChanged(catalogMoreThan_, std::optional<int>());
  if (value) changedAny |= assignIfChanged(matchedSetName_, std::optional<QString>());
  if (changedAny) emit changed();
}

void MinifigListViewModel::setLoadingCatalog(bool loading) {
  if (assignIfChanged(isLoadingCatalog_, loading)) emit changed();
}

void MinifigListViewModel::setCatalogResults(const QList<CatalogMinifigResult>& rows) {
  if (assignIfChanged(catalogResults_, rows)) emit changed();
}

void MinifigListViewModel::setGridView(bool grid) {
  // Written before the comparison, so the choice is stored even when it equals the default the
  // constructor fell back to.
  defaults_.set(AppSettingsKeys::kMinifigCatalogIsGridView, grid);
  if (assignIfChanged(isGridView_, grid)) emit changed();
}

void MinifigListViewModel::setOwnedMinifigNums(const QSet<QString>& figNums) {
  if (assignIfChanged(ownedMinifigNums_, figNums)) emit changed();
}

void MinifigListViewModel::setMatchedSetName(const std::optional<QString>& name) {
  if (assignIfChanged(matchedSetName_, name)) emit changed();
}

bool MinifigListViewModel::hasActiveQuery() const {
  return isSmartCollection_ || browsingThemeID_ || !searchText_.trimmed().isEmpty();
}

void MinifigListViewModel::loadCatalogResults(
    std::function<QList<CatalogMinifigResult>(const RebrickableCatalog&)> query) {
  loadCatalogRows<CatalogMinifigResult>(
      catalogLoad_, catalog_, std::move(query), [this](QList<CatalogMinifigResult> rows) { setCatalogResults(rows); },
      [this](bool loading) { setLoadingCatalog(loading); },
      [this](std::optional<QString> failure) {
        if (assignIfChanged(catalogLoadFailure_, failure)) emit changed();
      });
}

void MinifigListViewModel::cancelCatalogLoad() {
  // A superseded load no longer reports back, so the loading flag has to be cleared here.
  catalogLoad_.supersede();
  setLoadingCatalog(false);
}

void MinifigListViewModel::search() {
  setSmartCollection(false);
  if (assignIfChanged(browsingThemeID_, std::optional<int>())) emit changed();
  if (!hasActiveQuery()) {
    // Cancelling comes before clearing; otherwise a load still running could refill the list after
    // the text was emptied.
    cancelCatalogLoad();
    setCatalogResults({});
    setMatchedSetName(std::nullopt);
    if (assignIfChanged(catalogMoreThan_, std::optional<int>())) emit changed();
    return;
  }
  // The text and its terms are captured by value, so the query reads nothing from the view model
  // while the user goes on typing.
  loadListing([text = searchText_, terms = parseSearchTerms(searchText_)](const RebrickableCatalog& catalog) {
    return searchListing(catalog, text, terms);
  });
}

void MinifigListViewModel::searchForEditedText() {
  if (isSmartCollection_) return;
  if (browsingThemeID_ && searchText_.isEmpty()) return;
  search();
}

void MinifigListViewModel::browseTheme(int themeID) {
  setSmartCollection(false);
  if (assignIfChanged(browsingThemeID_, std::optional<int>(themeID))) emit changed();
  loadListing([themeID](const RebrickableCatalog& catalog) {
    Listing listing;
    // One row more than the limit is requested: 1001 rows are cut to 1000 and set the "more than"
    // mark, while exactly 1000 are shown without it.
    listing.figures = catalog.minifigsInTheme(themeID, kThemeLimit + 1);
    if (listing.figures.size() > kThemeLimit) {
      listing.figures.resize(kThemeLimit);
      listing.moreThan = kThemeLimit;
    }
    listing.firstYears = firstYears(catalog, listing.figures);
    return listing;
  });
}

MinifigListViewModel::Listing MinifigListViewModel::searchListing(const RebrickableCatalog& catalog,
                                                                  const QString& text, const SearchTerms& terms) {
  Listing listing;
  // Only the whole text is tried as a set number, and a text of years alone names years.
  const bool yearsAlone = terms.year && terms.query.isEmpty();
  // Text such as "1999" skips the set lookup and goes to the figure search with an empty query and
  // that year.
  if (const auto set = yearsAlone ? std::nullopt : catalog.setByNumber(SetNumberNormalizer::normalize(text))) {
    for (const auto& detail : catalog.setMinifigDetails(set->setNum))
      listing.figures.append({detail.figNum, detail.name, detail.numParts, detail.imgURL});
    listing.setName = set->name;
  } else {
    // One past the limit tells a cut list from one that ends there.
    listing.figures = catalog.searchMinifigs(terms.query, kSearchLimit + 1, terms.year);
    if (listing.figures.size() > kSearchLimit) {
      listing.figures.resize(kSearchLimit);
      listing.moreThan = kSearchLimit;
    }
  }
  listing.firstYears = firstYears(catalog, listing.figures);
  // The figure search already received the year, but the figures of a set come unfiltered, so only
  // that branch is narrowed here. The set name stays even if no figure is left.
  if (terms.year && listing.setName) {
    // Figures without a known first year cannot match a year.
    QList<CatalogMinifigResult> kept;
    for (const auto& figure : std::as_const(listing.figures))
      if (listing.firstYears.value(figure.figNum, 0) == *terms.year) kept.append(figure);
    listing.figures = std::move(kept);
  }
  return listing;
}

QHash<QString, int> MinifigListViewModel::firstYears(const RebrickableCatalog& catalog,
                                                     const QList<CatalogMinifigResult>& figures) {
  QHash<QString, int> years;
  // A figure without a known year gets no entry, so readers of the cache must allow for a missing
  // key.
  for (const auto& figure : figures)
    if (const std::optional<int> year = catalog.minifigFirstYear(figure.figNum)) years.insert(figure.figNum, *year);
  return years;
}

void MinifigListViewModel::loadListing(std::function<Listing(const RebrickableCatalog&)> query) {
  setLoadingCatalog(true);
  catalogLoad_.run(
      [catalog = catalog_ ? catalog_() : nullptr, query = std::move(query)]() -> std::optional<Listing> {
        if (!catalog) return std::nullopt;
        return query(*catalog);
      },
      [this](std::optional<Listing> listing) {
        // Without a catalog there is no listing and the former rows stay. Rows are applied before
        // the flag is cleared, so observers never see loading finished with the old rows still in
        // place.
        if (listing) applyListing(std::move(*listing));
        setLoadingCatalog(false);
      });
}

void MinifigListViewModel::applyListing(Listing listing) {
  // All four values are assigned before the signal, so an observer cannot pair new rows with the
  // years or limit of the former listing.
  bool changedAny = assignIfChanged(yearCache_, listing.firstYears);
  changedAny |= assignIfChanged(catalogResults_, listing.figures);
  changedAny |= assignIfChanged(matchedSetName_, listing.setName);
  changedAny |= assignIfChanged(catalogMoreThan_, listing.moreThan);
  if (changedAny) emit changed();
}

}  // namespace pellworth
