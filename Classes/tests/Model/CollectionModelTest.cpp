/*
 * Tests the record classes of the collection model: the entity names, the relations, and values
 * derived from them such as display names, sorted lists, the preferred price guide and the rules
 * of a smart collection. Tests that need linked records first put the common collection into a
 * fresh context. They then change single fields and read the derived value again, so the order of
 * steps within a test matters. Apart from one reload by object ID, they work on objects not yet
 * saved.
 */
#include "CollectionFixture.h"

#include "Localization.h"
#include "Model/APICredentialRecord.h"
#include "Model/APICredentialTokenRecord.h"
#include "Model/CachedInstructionURL.h"
#include "Model/CollectionModel.h"
#include "Model/PersistenceController.h"

#include <gtest/gtest.h>

using namespace pellworth;
using namespace pellworth::test;

namespace {

TEST(CollectionModel, HasTheFourteenEntitiesUnderTheirStoredNames) {
  const ObjectModel model = collectionModel();
  QStringList names;
  for (const auto& entity : model.entities()) names.append(entity.name());
  // Compares the order as well as the names, so the model has to list its entities alphabetically.
  EXPECT_EQ(names,
            (QStringList{"APIAuditEntry", "APICredential", "APICredentialToken", "BrickSet", "CachedInstructionURL",
                         "CachedPriceGuide", "CatalogColor", "CatalogPart", "CatalogSet", "CatalogSetPart",
                         "MinifigCollectionItem", "PartInventoryEntry", "SmartCollection", "WishlistItem"}));
  PersistenceController controller(true);
  auto& context = controller.viewContext();
  // Inserts by stored name and checks the C++ type that comes back, since a failed cast gives
  // null. The two credential classes end in Record, while their stored names do not.
  EXPECT_NE(std::dynamic_pointer_cast<APICredentialRecord>(context.insertNewObject("APICredential")), nullptr);
  EXPECT_NE(std::dynamic_pointer_cast<APICredentialTokenRecord>(context.insertNewObject("APICredentialToken")),
            nullptr);
  EXPECT_NE(std::dynamic_pointer_cast<BrickSet>(context.insertNewObject("BrickSet")), nullptr);
}

class CollectionHelpers : public testing::Test {
 protected:
  // Declared before context_, which is a reference obtained from it: members are set up in this
  // order.
  PersistenceController controller_{true};
  ManagedObjectContext& context_ = controller_.viewContext();
};

TEST_F(CollectionHelpers, AssigningTheToOneSideFillsTheToManySide) {
  CollectionFixture f(context_);
  EXPECT_EQ(f.copies[0]->partInventoryEntries().size(), 2);
  EXPECT_EQ(f.falcon->catalogSetParts().size(), 2);
  // The café starts with one line, so the count of 2 must include this one before a save.
  auto line = context_.insert<CatalogSetPart>();
  line->setCatalogSet(f.cafe.get());
  EXPECT_EQ(f.cafe->catalogSetParts().size(), 2);
  EXPECT_EQ(f.copies[0]->minifigCollectionItems().size(), 1);
  context_.save();
  // Reads through a second context, so the count comes from the saved relation. It needs the save
  // before it.
  EXPECT_EQ(controller_.newBackgroundContext()->existingObject(f.cafe->objectID())->objects("catalogSetParts").size(),
            2);
}

TEST_F(CollectionHelpers, DisplayNameAndSetNumberComeFromTheCatalogSet) {
  CollectionFixture f(context_);
  EXPECT_EQ(f.copies[0]->displayName(), QString("Millennium Falcon"));
  EXPECT_EQ(f.copies[0]->setNumber(), QString("75192-1"));
  EXPECT_EQ(f.copies[3]->displayName(), std::nullopt);  // no catalog set
  EXPECT_EQ(f.copies[3]->setNumber(), std::nullopt);
  // Removes one source after the other: the name falls back to the set number, then to nothing.
  f.cafe->setName(std::nullopt);
  EXPECT_EQ(f.copies[1]->displayName(), QString("10182-1"));
  f.cafe->setSetNumber(std::nullopt);
  EXPECT_EQ(f.copies[1]->displayName(), std::nullopt);
}

TEST_F(CollectionHelpers, AcquisitionTypesAreStoredAsRawValues) {
  CollectionFixture f(context_);
  f.copies[0]->setAcquisitionType(AcquisitionType::gwp);
  f.figures[0]->setAcquisitionType(AcquisitionType::inherited);
  EXPECT_EQ(f.copies[0]->acquisitionType(), QString("gwp"));
  EXPECT_EQ(f.figures[0]->acquisitionType(), QString("inherited"));
}

TEST_F(CollectionHelpers, SortedSetPartsOrderByPartNameWithMissingNamesFirst) {
  CollectionFixture f(context_);
  auto nameless = context_.insert<CatalogPart>();
  for (const auto& part : {nameless, f.plate}) {
    auto line = context_.insert<CatalogSetPart>();
    line->setCatalogSet(f.falcon.get());
    line->setCatalogPart(part.get());
    // Distinct quantities tell the lines apart after sorting: 10 and 4 from the fixture, 99 and 7
    // from here.
    line->setQuantity(part == nameless ? 99 : 7);
  }
  context_.insert<CatalogSetPart>()->setCatalogSet(f.falcon.get());  // no part at all
  QList<int> quantities;
  for (const auto& line : f.falcon->sortedSetParts()) quantities.append(line->quantity());
  ASSERT_EQ(quantities.size(), 5);
  EXPECT_EQ(quantities[2], 10);  // "Brick 2 x 4" after the two empty names
  // Both lines name the same plate, so their order is a tie that the test leaves open.
  EXPECT_TRUE(QList<int>({4, 7}).contains(quantities[3]));
  EXPECT_TRUE(QList<int>({4, 7}).contains(quantities[4]));
}

TEST_F(CollectionHelpers, InstructionListDropsTheNoneMarkAndSortsByDescription) {
  CollectionFixture f(context_);
  auto booklet = [&](const std::optional<QString>& pdf, const std::optional<QString>& description) {
    auto b = context_.insert<CachedInstructionURL>();
    b->setCatalogSet(f.falcon.get());
    b->setPdfURL(pdf);
    b->setDescriptionText(description);
  };
  // Here none is a text in the URL field. It drops the record, while a booklet whose URL is
  // absent, like Book 1 below, stays in the list.
  booklet(QStringLiteral("none"), std::nullopt);
  EXPECT_TRUE(f.falcon->instructionList().isEmpty());
  booklet(QStringLiteral("https://example.invalid/2.pdf"), QStringLiteral("Book 2"));
  booklet(std::nullopt, QStringLiteral("Book 1"));
  booklet(QStringLiteral("https://example.invalid/0.pdf"), std::nullopt);
  QStringList order;
  for (const auto& b : f.falcon->instructionList()) order.append(b->descriptionText().value_or("-"));
  // The exact reverse of the order of insertion, so a list left in that order would fail. The dash
  // marks the missing description, which sorts first.
  EXPECT_EQ(order, (QStringList{"-", "Book 1", "Book 2"}));
}

TEST_F(CollectionHelpers, PreferredPriceGuidePrefersUsedSoldThenUsedThenNewest) {
  CollectionFixture f(context_);
  const QDateTime now = QDateTime::currentDateTimeUtc();
  auto guide = [&](const std::optional<QString>& condition, const std::optional<QString>& type,
                   std::optional<QDateTime> date) {
    auto g = context_.insert<CachedPriceGuide>();
    g->setCatalogSet(f.unowned.get());
    g->setConditionType(condition);
    g->setGuideType(type);
    g->setLastFetchDate(date);
    g->setAvgPrice(Decimal(25));
    return g;
  };
  EXPECT_EQ(f.unowned->preferredPriceGuide(), nullptr);
  const auto newOnly = guide(QStringLiteral("new"), QStringLiteral("sold"), now.addDays(-1));
  const auto undated = guide(QStringLiteral("new"), QStringLiteral("stock"), std::nullopt);
  // Both guides are for the new condition, so the date decides, and the one without a date loses.
  // Below, condition outranks date: a used guide one year old beats the new one of yesterday.
  EXPECT_EQ(f.unowned->preferredPriceGuide(), newOnly);
  const auto usedStock = guide(QStringLiteral("used"), QStringLiteral("stock"), now.addYears(-1));
  EXPECT_EQ(f.unowned->preferredPriceGuide(), usedStock);
  guide(QStringLiteral("used"), std::nullopt, now);  // no guide type: never the used/sold one
  const auto usedSold = guide(QStringLiteral("used"), QStringLiteral("sold"), now.addYears(-2));
  // The guide of two years ago beats the used one fetched now, because that one lacks the sold
  // type.
  EXPECT_EQ(f.unowned->preferredPriceGuide(), usedSold);
  Q_UNUSED(undated);

  // A newer guide without a price never wins: none stored, or the zeros of no sales and no listings.
  const struct {
    // A zero average alone does not settle it: 0 with 3 sold wins, 0 with none sold loses. An
    // average of 7 wins without a sale.
    std::optional<Decimal> average;
    qint32 sold;
    bool wins;
  } cases[] = {{std::nullopt, 0, false}, {Decimal(0), 0, false}, {Decimal(0), 3, true}, {Decimal(7), 0, true}};
  for (const auto& c : cases) {
    // As a used and sold guide dated now, it leads on condition, type and date, which leaves the
    // price as the deciding point.
    const auto newer = guide(QStringLiteral("used"), QStringLiteral("sold"), now);
    newer->setAvgPrice(c.average);
    newer->setQuantitySold(c.sold);
    EXPECT_EQ(f.unowned->preferredPriceGuide() == newer, c.wins) << c.sold;
    // Ten years back puts it behind usedSold, which is two years old; left at now, it could tie
    // with the next one.
    newer->setLastFetchDate(now.addYears(-10));  // out of the next case's way
  }
}

TEST_F(CollectionHelpers, SourceDisplayNameOfAFigure) {
  CollectionFixture f(context_);
  EXPECT_EQ(f.figures[0]->sourceDisplayName(), "Millennium Falcon");
  f.falcon->setName(std::nullopt);
  EXPECT_EQ(f.figures[0]->sourceDisplayName(), "75192-1");  // as stored, with its suffix
  // A figure without a linked copy uses its own set number, here trimmed and cut before the
  // suffix: " 75192-1 " becomes 75192. Without a number, as for m3, its source type is shown.
  f.figures[1]->setSourceSetNumber(QStringLiteral(" 75192-1 "));
  EXPECT_EQ(f.figures[1]->sourceDisplayName(), "75192");
  EXPECT_EQ(f.figures[2]->sourceDisplayName(), localized("enum.minifigSourceType.external"));
  f.figures[3]->setSourceBrickSet(f.copies[3].get());  // a copy without catalog set
  EXPECT_EQ(f.figures[3]->sourceDisplayName(), "");
}

TEST_F(CollectionHelpers, ConditionsReadUnreadableRulesAsNone) {
  auto collection = context_.insert<SmartCollection>();
  // Every one reads as no rules; only text holding something unreadable is told apart.
  const QList<std::pair<std::optional<QString>, bool>> stored = {
      {std::nullopt, false},       {QString(""), false},         {QString("[]"), false},
      {QString("not json"), true}, {QString("{\"a\":1}"), true}, {QString("[{\"bad\":true}]"), true}};
  for (const auto& [text, unreadable] : stored) {
    // The same record takes the texts in turn, so the flag must follow the current text. Valid
    // JSON of the wrong shape, such as {"a":1}, counts as unreadable too.
    collection->setConditionsJSON(text);
    EXPECT_TRUE(collection->conditions().isEmpty()) << text.value_or("(absent)").toStdString();
    EXPECT_EQ(collection->hasUnreadableConditions(), unreadable) << text.value_or("(absent)").toStdString();
  }
  // An empty list is written as [] and replaces the unreadable text left by the loop.
  collection->setConditions({});
  EXPECT_EQ(collection->conditionsJSON(), QString("[]"));
  const QList<FilterCondition> rules = {FilterCondition::year(FilterOperator::greaterThan, 2000),
                                        FilterCondition::isFavorite(true)};
  collection->setConditions(rules);
  EXPECT_EQ(collection->conditions(), rules);
}

TEST_F(CollectionHelpers, IconNameFallsBackToTheDomainThenTheGearFolder) {
  auto collection = context_.insert<SmartCollection>();
  EXPECT_EQ(collection->iconName(), "books.vertical");  // myCollection by default
  collection->setDomain(QStringLiteral("myMinifigures"));
  EXPECT_EQ(collection->iconName(), "ic.minifig");
  collection->setDomain(QStringLiteral("nothing"));
  EXPECT_EQ(collection->iconName(), "folder.badge.gearshape");
  // An empty icon counts as set and blocks the fallback, unlike an absent one.
  collection->setIcon(QStringLiteral(""));
  EXPECT_EQ(collection->iconName(), "");
}

TEST_F(CollectionHelpers, MakeFromTransferCopiesTheImportedCollection) {
  SmartCollectionCodec::CollectionTransfer transfer;
  transfer.name = QStringLiteral("Big sets");
  transfer.domain = QStringLiteral("myCollection");
  transfer.icon = QStringLiteral("star");
  transfer.matchAll = false;
  transfer.conditions = {FilterCondition::pieceCount(FilterOperator::greaterThan, 3000)};
  transfer.displayMode = QStringLiteral("grid");
  transfer.sortColumn = QStringLiteral("year");
  transfer.sortAscending = false;
  // The last argument becomes the sort order. One transfer is used twice to show that the ID is
  // made anew for the record and not taken from the import.
  const auto first = SmartCollection::makeFromTransfer(transfer, context_, 4);
  const auto second = SmartCollection::makeFromTransfer(transfer, context_, 5);
  EXPECT_NE(first->id(), second->id());
  EXPECT_TRUE(first->id().has_value());
  EXPECT_EQ(first->name(), QString("Big sets"));
  EXPECT_EQ(first->icon(), QString("star"));
  EXPECT_FALSE(first->matchAll());
  EXPECT_EQ(first->conditions(), transfer.conditions);
  EXPECT_EQ(first->displayMode(), QString("grid"));
  EXPECT_EQ(first->sortColumn(), QString("year"));
  EXPECT_FALSE(first->sortAscending());
  EXPECT_EQ(first->sortOrder(), 4);
  EXPECT_TRUE(first->dateCreated().has_value());
  // Equal stamps call for one reading of the clock for both fields; two readings could differ by a
  // millisecond.
  EXPECT_EQ(first->dateCreated(), first->dateModified());
  EXPECT_TRUE(first->isInserted());  // the caller saves
}

}  // namespace
