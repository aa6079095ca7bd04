#include "CurrencyFormatter.h"
#include "Model/BrickSet.h"
#include "ObjectStore/PredicateEvaluator.h"
#include "PriceGuideTestSupport.h"
#include "UserDefaults.h"
#include "ViewModels/Sets/CollectionSetListModel.h"
#include "ViewModels/Sets/SetListViewModel.h"
#include "Views/PriceGuide/BrickLinkPriceGuideView.h"
#include "Views/PriceGuide/GenericPriceGuideView.h"

#include <QLabel>
#include <QTemporaryDir>

namespace pellworth::test {
namespace {

using Kind = SidebarItem::Kind;

QString shownText(const QWidget& card) {
  QStringList texts;
  for (const QLabel* label : card.findChildren<QLabel*>()) texts.append(label->text());
  return texts.join(u'\n');
}

// One rule for a stored guide's price wherever it is read: the card, the Value cell, the No
// Pricing and Outdated Pricing lists, in the store's SQL and in memory (for changes not saved).
// A guide of no sales and no listings, as a service sends it, is no price in every one of them.
TEST_F(PriceGuideTest, AGuideWithoutSalesIsNoPriceInEveryPlaceThatReadsIt) {
  QTemporaryDir dir;
  UserDefaults defaults(dir.filePath(QStringLiteral("UserDefaults.json")));
  SetListViewModel list([] { return std::shared_ptr<RebrickableCatalog>(); }, defaults, &view());
  auto copy = view().insert<BrickSet>();
  copy->setCatalogSet(set_.get());
  copy->setOverallCondition(QStringLiteral("new"));
  view().save();

  struct Case {
    const char* label;
    bool stored;  // false: no guide at all
    std::optional<const char*> average;
    qint32 sold, listed;
    bool priced;
  };
  const Case cases[] = {
      {"no guide", false, std::nullopt, 0, 0, false},         {"no average", true, std::nullopt, 0, 0, false},
      {"the zeros of no sales", true, "0.0000", 0, 0, false}, {"a zero that sold", true, "0", 3, 0, true},
      {"a zero with listings", true, "0", 0, 2, true},        {"an average", true, "12.50", 0, 0, true},
  };
  const QDateTime now = now_.addDays(40);
  for (const char* provider : {"bricklink", "brickeconomy"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(provider) + " / " + c.label);
      for (const auto& old : set_->cachedPriceGuides()) view().deleteObject(old.get());
      if (c.stored) {
        auto row = guide(QString::fromLatin1(provider), QStringLiteral("new"), QStringLiteral("sold"));
        if (c.average) {  // every price the same, as a service sends for no sales
          row->setAvgPrice(dec(*c.average));
          row->setMinPrice(dec(*c.average));
          row->setMaxPrice(dec(*c.average));
        }
        row->setQuantitySold(c.sold);
        row->setTotalQuantity(c.listed);
        row->setCurrency(QStringLiteral("USD"));
        row->setLastFetchDate(now_);  // over a week before `now`
      }

      // Pending in the context: the lists read it in memory.
      const auto inMemory = [&](Kind kind) {
        return PredicateEvaluator(view()).evaluate(list.collectionFetchRequest(SidebarItem(kind), now).predicate,
                                                   *copy);
      };
      EXPECT_EQ(inMemory(Kind::noPricing), !c.priced);
      EXPECT_EQ(inMemory(Kind::outdatedPricing), c.priced);

      view().save();
      const auto listed = [&](Kind kind) {
        return !CollectionSetListModel::read(view(), list.collectionFetchRequest(SidebarItem(kind), now), false)
                    .rows.isEmpty();
      };
      EXPECT_EQ(listed(Kind::noPricing), !c.priced);
      EXPECT_EQ(listed(Kind::outdatedPricing), c.priced);
      const auto rows =
          CollectionSetListModel::read(view(), list.collectionFetchRequest(SidebarItem(Kind::allSets), now), false)
              .rows;
      ASSERT_EQ(rows.size(), 1);
      EXPECT_EQ(rows[0].price.has_value(), c.priced);

      PriceGuideServices cards = services();
      const QString card = QLatin1String(provider) == QLatin1String("bricklink")
                               ? shownText(BrickLinkPriceGuideView(set_, cards))
                               : shownText(GenericPriceGuideView(set_, QString::fromLatin1(provider),
                                                                 QStringLiteral("BrickEconomy"), cards));
      if (c.average && c.priced) {
        EXPECT_TRUE(card.contains(CurrencyFormatter::format(dec(*c.average), QStringLiteral("USD"))))
            << card.toStdString();
      } else {
        EXPECT_FALSE(card.contains(QStringLiteral("$0.00"))) << card.toStdString();
      }
    }
  }
}

}  // namespace
}  // namespace pellworth::test
