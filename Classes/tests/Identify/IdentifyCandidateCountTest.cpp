#include "CatalogTestSupport.h"
#include "TimeBounds.h"
#include "ViewModels/Identify/IdentifyPieceViewModel.h"
#include "ViewModels/Identify/IdentifySetViewModel.h"
#include "Views/Identify/IdentifyCandidatesSection.h"
#include "Views/Identify/IdentifyPieceView.h"
#include "Views/Identify/IdentifyView.h"

#include <functional>

using namespace pellworth;
using namespace pellworth::test;

namespace {

// What the window's header says once its query has answered, and what the end of its grid says.
template <typename Model, typename View>
QStringList shownCount(const CatalogSource& catalog, const std::function<void(Model&)>& ask,
                   IdentifyCandidatesSection* (View::*section)() const) {
  Model model(catalog);
  View view(&model);
  ask(model);
  model.refresh();
  EXPECT_TRUE(waitFor([&] { return !model.isLoading(); }, 5000)) << "the query never published";
  return {(view.*section)()->countText(), (view.*section)()->cutText()};
}

// A count the windows show is a count: where a query stops at its limit, the header says that
// more match than it read; a statement that counts says how many match, however many. Both lists
// stop at one limit, and the end of a cut list says how many more match and how to narrow them.
TEST(IdentifyCandidateCount, ACountAtAQueryLimitSaysThatMoreMatch) {
  CatalogFixture fixture(CatalogFixture::Options{.fullText = false, .queryTables = false});
  QStringList parts, sets;
  for (int i = 0; i < 250; ++i) parts << QStringLiteral("('g%1', 'Gadget 2 x 4', 11, 'Plastic')").arg(i);
  for (int i = 0; i < 100; ++i) parts << QStringLiteral("('w%1', 'Widget 7 x 9', 11, 'Plastic')").arg(i);
  for (int i = 0; i < 250; ++i)
    sets << QStringLiteral("('9%1-1', 'Bulk %1', 1980, 1, 10, NULL)").arg(i, 3, 10, QChar('0'));
  fixture.execute(QStringLiteral("INSERT INTO parts VALUES ") + parts.join(',') + ';');
  fixture.execute(QStringLiteral("INSERT INTO sets VALUES ") + sets.join(',') + ';');
  const auto catalog = fixture.open();
  const CatalogSource source = [catalog] { return catalog; };

  const auto piece = [&](std::function<void(IdentifyPieceViewModel&)> ask) {
    return shownCount<IdentifyPieceViewModel, IdentifyPieceView>(source, ask, &IdentifyPieceView::candidates);
  };
  const struct {
    const char* place;
    std::function<QStringList()> shown;
    QStringList expected;
  } cases[] = {
      {"a piece by sizes, read up to its limit", [&] { return piece([](auto& m) {
                                                         m.setDimensionAxes({2, 4});
                                                       }); },
       {QStringLiteral("More than 100 found"),
        QStringLiteral("More not shown. Answer more of the questions above to narrow them down.")}},
      {"a piece by sizes, as many as the limit", [&] { return piece([](auto& m) {
                                                         m.setDimensionAxes({7, 9});
                                                       }); },
       {QStringLiteral("100 found"), QString()}},
      {"a piece by name, counted", [&] { return piece([](auto& m) { m.setNameSearchTerm("gadget"); }); },
       {QStringLiteral("250 found"),
        QStringLiteral("150 more not shown. Answer more of the questions above to narrow them down.")}},
      {"a set, counted",
       [&] {
         return shownCount<IdentifySetViewModel, IdentifyView>(
             source,
             [](auto& m) {
               m.setMinYear(1980);
               m.setMaxYear(1980);
             },
             &IdentifyView::candidatesSection);
       },
       {QStringLiteral("250 found"),
        QStringLiteral(
            "150 more not shown. Add a colour, a part, a year or another detail to narrow the search.")}},
  };
  for (const auto& c : cases) EXPECT_EQ(c.shown(), c.expected) << c.place;
}

}  // namespace
