// Times every search of the application over a full-size catalog, each query as its window runs
// it on a worker: the parts catalog, the part picker, identify a piece (its name field), the set
// list, the minifigure catalog, the theme suggestions and identify a set (a part named in it).
// For each search and query: the rows found, the first row (for parts, the next two parts' numbers
// beside it) and the median time; for each search the 95th percentile of its queries' times.
//
//   search_benchmark <rebrickable.sqlite> [runs]

#include "AutocompleteTextField.h"
#include "BenchmarkSupport.h"
#include "Identify/IdentifyPieceCriteria.h"
#include "Services/Rebrickable/RebrickableCatalog.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

using namespace pellworth;
using namespace pellworth::benchmark;

namespace {

// Numbers, names, sizes in every spelling, words in any order, and text that is no search.
const char* const kQueries[] = {
    "3001",
    "  3001 ",
    "3023",
    "3069b",
    "3001a",
    "300121",
    "10179",
    "6399",
    "421",
    "75192-1",
    "fig-000001",
    "2015",
    "1999",
    "brick",
    "technic",
    "plate",
    "technic pin",
    "technic beam 7",
    "axle 3",
    "round brick 1x1",
    "tile 2x2",
    "brick 2x4",
    "plate 1x2",
    "hinge",
    "door",
    "wheel",
    "pin friction",
    "plate with clip",
    "beam 7",
    "millennium falcon",
    "batman",
    "batman 2019",
    "city",
    " city",
    "Friends",
    "police station",
    "king's castle",
    "Mr. Gold",
    "2 x 4 brick",
    "brick 2 x 4",
    "Brick 2x4",
    "brick 2×4",
    "2x4",
    "brick 2 4",
    "Plate 1x2",
    "plate 1 x 2",
    "slope 45 2 x 2",
    "slope 2x2",
    "tile 2 x 2",
    "1 x 1 round",
    "brick 2 x 4 x 1",
    "plate 2x1",
    "plate 6x1",
    "brick 4x2",
    "wedge plate 2x3",
    "plates 1x4",
    "bricks 1x1",
    "brick 2x4'",
    "kings castle",
    "king castle",
    "castle 1984",
    "1984",
    "3004",
    "3622",
    "3070b",
    "3626cpr0001",
    "970c01",
    "300426",
    "4211388",
    "\"",
    "%",
    "_",
    "*",
    "brick\" OR \"plate",
    "NEAR(brick plate)",
    "'; DROP TABLE parts; --",
    "乐高 积木",
    "🧱",
};

// What one search gives back for one query. For the two identify searches `count` comes from a
// separate count call, so it can exceed the rows fetched; for the others it is the size of the
// returned list. `first` is empty when nothing was found.
struct Answer {
  qsizetype count = 0;
  QString first;
};

// The first row's number and name, then the numbers of the next two parts (a part listed once
// per colour counts once).
template <typename Rows>
QString firstParts(const Rows& rows) {
  // Rows for 3001, 3001, 3002, 3003 give the number and name of 3001, then 3002 and 3003: the
  // repeated number is skipped, and the loop stops at the third distinct one.
  QStringList numbers;
  QString first;
  for (const auto& row : rows) {
    if (numbers.contains(row.partNum)) continue;
    if (numbers.isEmpty()) first = row.partNum + u' ' + row.name;
    numbers.append(row.partNum);
    if (numbers.size() == 3) break;
  }
  if (numbers.isEmpty()) return {};
  // Only the leading number and name are cut to 40 characters, so a long name cannot push the
  // other two numbers out of the label.
  return first.left(40) +
         (numbers.size() > 1 ? QStringLiteral(" · ") + numbers.mid(1).join(QStringLiteral(" · ")) : QString());
}

// A named search behind one signature, so that `main` can run them all in the same loop. Whatever
// `run` does is timed, the making of the first-row label included.
struct Search {
  const char* name;
  std::function<Answer(const RebrickableCatalog&, const QString&)> run;
};

// The theme search keeps a reference to `themes`, not a copy, so the list passed in must outlive
// the returned searches.
QList<Search> searches(const QList<AutocompleteTextField::Suggestion>& themes) {
  return {
      {"parts catalog",
       [](const RebrickableCatalog& c, const QString& q) {
         const auto rows = c.browseParts(q, std::nullopt, {}, 1001);
         return Answer{rows.size(), firstParts(rows)};
       }},
      {"part picker",
       [](const RebrickableCatalog& c, const QString& q) {
         const auto rows = c.searchParts(q, 101);
         return Answer{rows.size(), firstParts(rows)};
       }},
      {"identify a piece",
       [](const RebrickableCatalog& c, const QString& q) {
         IdentifyPieceCriteria criteria;
         criteria.nameSearchTerm = q;
         const int count = c.identifyPieceCount(criteria);
         // Rows are fetched only after a count above zero: a query that finds nothing is timed for
         // one call, any other for both.
         const auto rows = count > 0 ? c.identifyPieces(criteria, 100) : QList<IdentifyPieceResult>();
         return Answer{count, firstParts(rows)};
       }},
      {"set list",
       [](const RebrickableCatalog& c, const QString& q) {
         const auto rows = c.searchSets(q, 1000);
         return Answer{rows.size(), rows.isEmpty() ? QString() : rows[0].setNum + u' ' + rows[0].name};
       }},
      {"minifigure catalog",
       [](const RebrickableCatalog& c, const QString& q) {
         const auto rows = c.searchMinifigs(q, 500);
         return Answer{rows.size(), rows.isEmpty() ? QString() : rows[0].figNum + u' ' + rows[0].name};
       }},
      {"theme suggestions",
       [&themes](const RebrickableCatalog&, const QString& q) {
         // Filters the list already in memory; the catalog argument is not used, so this time
         // holds no catalog read.
         const auto rows = AutocompleteTextField::filteredSuggestions(themes, q);
         return Answer{rows.size(), rows.isEmpty() ? QString() : rows[0].id};
       }},
      {"identify a set",
       [](const RebrickableCatalog& c, const QString& q) {
         using Filter = RebrickableCatalog::IdentifyPartFilter;
         RebrickableCatalog::IdentifyCriteria criteria;
         // The query becomes the single part filter of the criteria, of the `searchTerm` kind.
         criteria.partFilters = {Filter({Filter::KindCase::searchTerm, q}, q, {})};
         const int count = c.identifySetCount(criteria);
         const auto rows = count > 0 ? c.identifySets(criteria, 100) : QList<RebrickableCatalog::CatalogSetResult>();
         return Answer{count, rows.isEmpty() ? QString() : rows[0].setNum + u' ' + rows[0].name};
       }},
  };
}

// The nearest-rank percentile: one of the measured times, never a value between two. For 30 times,
// 0.95 × 30 = 28.5 rounds up to rank 29, index 28, the second slowest. The list is taken by value,
// so sorting leaves the caller's order alone. It must hold at least one time.
double percentile95(QList<double> times) {
  std::sort(times.begin(), times.end());
  const qsizetype rank = qsizetype(std::ceil(0.95 * double(times.size()))) - 1;
  return times[std::clamp<qsizetype>(rank, 0, times.size() - 1)];
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  // Declared after `app`, so it is destroyed first, while the application object still exists.
  const PoolsDrainedAtExit poolsDrained;
  if (argc < 2) {
    std::fprintf(stderr, "usage: search_benchmark <rebrickable.sqlite> [runs]\n");
    return 2;
  }
  // `atoi` gives 0 for text that is no number, and `max` raises that and negative values to 1, so
  // each query has at least one timed run.
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  const auto catalog = std::make_shared<RebrickableCatalog>(QString::fromLocal8Bit(argv[1]));

  // Lives in `main` until the end because the theme search refers to it during the loop below.
  QList<AutocompleteTextField::Suggestion> themes;
  QElapsedTimer themeTimer;
  themeTimer.start();
  // The path serves as the id, which is what the theme search prints as its first row. A theme
  // whose path is just its name gets no third value, as that would repeat the name.
  for (const auto& [name, path] : catalog->themePathsWithSets())
    themes.append({path, name, path == name ? std::nullopt : std::optional<QString>(path)});
  std::printf("theme suggestions read in %.1f ms (once per editor)\n\n", milliseconds(themeTimer));

  for (const Search& search : searches(themes)) {
    std::printf("%s\n%-28s %7s %9s  %s\n", search.name, "query", "count", "ms", "first row");
    QList<double> times;
    for (const char* text : kQueries) {
      const QString query = QString::fromUtf8(text);
      Answer answer = search.run(*catalog, query);  // warms the page cache
      // The timed runs overwrite `answer`, so the printed row comes from the last of them.
      const double ms = median(runs, [&] { answer = search.run(*catalog, query); });
      times.append(ms);
      // The quotes make leading and trailing spaces visible, which tells "  3001 " from "3001" in
      // the output.
      std::printf("%-28s %7lld %9.1f  %s\n", (u'"' + query + u'"').toUtf8().constData(),
                  static_cast<long long>(answer.count), ms, answer.first.left(70).toUtf8().constData());
      tableRow(QStringLiteral("%1 \"%2\"").arg(QString::fromUtf8(search.name), query), ms);
    }
    // Taken over one median per query, not over single runs, so a lone slow run hardly moves it.
    const double p95 = percentile95(times);
    std::printf("%s: 95th percentile %.1f ms, slowest %.1f ms over %lld queries\n\n", search.name, p95,
                *std::max_element(times.begin(), times.end()), static_cast<long long>(times.size()));
    tableRow(QStringLiteral("%1, 95th percentile").arg(QString::fromUtf8(search.name)), p95);
  }
  return 0;
}
