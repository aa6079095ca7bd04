#include "CSV/CSVText.h"
#include "CatalogFixture.h"
#include "Model/AppSettingsKeys.h"
#include "Model/BrickSet.h"
#include "Model/CatalogColor.h"
#include "Model/CatalogPart.h"
#include "Model/CatalogSet.h"
#include "Model/CatalogSetPart.h"
#include "Model/MinifigCollectionItem.h"
#include "Model/PartInventoryEntry.h"
#include "Model/PersistenceController.h"
#include "Model/WishlistItem.h"
#include "ObjectStore/ObjectStoreError.h"
#include "Services/CSVExportImportService.h"
#include "Services/MinifigSync.h"
#include "SmartCollections/FilterDomains.h"
#include "SmartCollections/FilterQueryEngine.h"
#include "UserDefaults.h"
#include "ViewModels/Inventory/InventoryForm.h"
#include "ViewModels/Inventory/InventoryRowContent.h"
#include "Views/CollectionFiles/CollectionFileCommands.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUuid>

using namespace pellworth;

namespace {

using Mode = CSVExportOptions::PartsListMode;
using Result = CSVExportImportService::ImportResult;

const QString kHeader =
    "id,set_number,set_name,year,theme,piece_count,date_added,is_favorite,notes,acquisition_type,acquisition_date,"
    "acquisition_source,price_paid,price_currency,overall_condition,box_condition,instructions_condition,built_status,"
    "sticker_status,completeness,is_disposed,disposal_type,disposal_date,disposal_price,disposal_currency,"
    "disposal_notes,entry_type";

template <typename T>
std::shared_ptr<T> firstOf(ManagedObjectContext& context, const QString& format, const QVariant& argument) {
  return context.fetch<T>(FetchRequest(T::entityName(), Predicate::fromFormat(format, {argument})))[0];
}

// One exported line's fields, read as the import reads them.
QStringList fieldsOf(const QString& line) {
  QStringList fields;
  CSVText::forEachRecord(QByteArrayView(line.toUtf8()), [&](QStringList&& record) { fields = std::move(record); });
  return fields;
}

QDateTime utc(int y, int m, int d, int h = 0, int min = 0) { return QDateTime(QDate(y, m, d), QTime(h, min), Qt::UTC); }

// One collection store file with the fixture catalog; each test may open a second profile.
struct Profile {
  QTemporaryDir folder;
  UserDefaults defaults{folder.filePath(QStringLiteral("defaults.json"))};
  PersistenceController persistence{folder.filePath(QStringLiteral("Pellworth.sqlite"))};
  std::shared_ptr<ManagedObjectContext> context = persistence.newBackgroundContext();

  Result import(const QByteArray& text, const std::shared_ptr<RebrickableCatalog>& catalog) {
    const auto importContext = persistence.newBackgroundContext();
    return CSVExportImportService::importCSV(text, *importContext,
                                             {catalog, &defaults, [] { return utc(2026, 1, 2, 3, 4); }});
  }
  template <typename T>
  QList<std::shared_ptr<T>> all(const QString& format = {}, const QVariantList& arguments = {},
                                QList<SortDescriptor> sort = {}) {
    context = persistence.newBackgroundContext();
    return context->fetch<T>(
        FetchRequest(T::entityName(), format.isEmpty() ? Predicate() : Predicate::fromFormat(format, arguments), sort));
  }
  QString exportText(const CSVExportOptions& options) {
    const auto copies = all<BrickSet>("isTrashed == NO", {},
                                      {SortDescriptor(QStringLiteral("catalogSet.setNumber"), true),
                                       SortDescriptor(QStringLiteral("dateAdded"), true)});
    const auto reader = context;
    const auto wishes = reader->fetch<WishlistItem>(FetchRequest(WishlistItem::entityName()));
    const auto figures = reader->fetch<MinifigCollectionItem>(FetchRequest(MinifigCollectionItem::entityName()));
    return CSVExportImportService::exportCSV(copies, wishes, figures, options);
  }
};

class CollectionCSVTest : public testing::Test {
 protected:
  // An export of fillCollection's records as a profile that imported it holds them: the set and
  // the wish with the catalog's facts, which the fixture's differ from.
  static QString withTheCatalogsFacts(QString text) {
    text.replace(QString::fromUtf8("Police Station — Ünïcode,2015,Town,"), "Police Station,2015,Police,");
    text.replace(",6001-1,Harbor Patrol,,,50,", ",6001-1,Harbor Patrol,2015,Harbor,50,");
    return text;
  }
  // The owned counts of the copy by "part/colour", " spare" after a spare line's.
  QMap<QString, int> countsOf(const QString& reference) {
    QMap<QString, int> counts;
    for (const auto& entry : source_.all<PartInventoryEntry>("brickSet.referenceID == %@", {reference})) {
      const auto line = entry->catalogSetPart();
      const QString key = QStringLiteral("%1/%2%3")
                              .arg(*line->catalogPart()->partNumber())
                              .arg(line->catalogColor()->colorID())
                              .arg(line->isSpare() ? " spare" : "");
      EXPECT_FALSE(counts.contains(key)) << "a second count of " << key.toStdString();
      counts.insert(key, entry->quantityOwned());
    }
    return counts;
  }

  test::CatalogFixture catalogFile_;
  std::shared_ptr<RebrickableCatalog> catalog_ = catalogFile_.open();
  Profile source_;
  ManagedObjectContext& context_ = *source_.context;

  std::shared_ptr<CatalogSetPart> line(CatalogSet& set, const QString& part, const QString& name, int color,
                                       int quantity, bool spare = false) {
    auto partRecord = context_.insert<CatalogPart>();
    partRecord->setPartNumber(part);
    partRecord->setName(name);
    auto colorRecord = context_.insert<CatalogColor>();
    colorRecord->setColorID(color);
    auto line = context_.insert<CatalogSetPart>();
    line->setCatalogSet(&set);
    line->setCatalogPart(partRecord.get());
    line->setCatalogColor(colorRecord.get());
    line->setQuantity(quantity);
    line->setIsSpare(spare);
    return line;
  }
  void owned(BrickSet& copy, const std::shared_ptr<CatalogSetPart>& line, int count) {
    auto entry = context_.insert<PartInventoryEntry>();
    entry->setBrickSet(&copy);
    entry->setCatalogSetPart(line.get());
    entry->setQuantityOwned(count);
  }

  // A police station copy with a checklist (one regular and one spare line of part 3001 in
  // red), a wish-listed set and a loose figure; plus records the export must leave out.
  void fillCollection(bool withSetlessCopy) {
    auto set = context_.insert<CatalogSet>();
    set->setSetNumber("6000-1");
    set->setName(QString::fromUtf8("Police Station — Ünïcode"));
    set->setYear(2015);
    set->setThemeName("Town");
    set->setPieceCount(100);
    const auto brick = line(*set, "3001", "Brick 2 x 4", 4, 12);
    auto spareColor = brick->catalogColor();
    auto spare = context_.insert<CatalogSetPart>();
    spare->setCatalogSet(set.get());
    spare->setCatalogPart(brick->catalogPart().get());
    spare->setCatalogColor(spareColor.get());
    spare->setQuantity(1);
    spare->setIsSpare(true);
    const auto slope = line(*set, "3039", "Slope 45 2 x 2", 1, 6);
    const auto small = line(*set, "3003", "Brick 2 x 2", 14, 2);

    auto copy = context_.insert<BrickSet>();
    copy->setCatalogSet(set.get());
    copy->setReferenceID("A-1");
    copy->setDateAdded(utc(2023, 11, 5, 9, 30));
    copy->setIsFavorite(true);
    copy->setNotes("Box \"mint\", sealed\nsecond line\nthird");
    copy->setAcquisitionType(AcquisitionType::purchased);
    copy->setAcquisitionDate(utc(2023, 1, 2));
    copy->setPricePaid(*Decimal::fromString(u"99.50"));
    copy->setPriceCurrency("EUR");
    copy->setOverallCondition(QStringLiteral("new"));
    copy->setBuiltStatus(QStringLiteral("built"));
    owned(*copy, brick, 10);
    owned(*copy, spare, 1);
    owned(*copy, slope, 6);
    owned(*copy, small, 0);

    auto trashed = context_.insert<BrickSet>();
    trashed->setCatalogSet(set.get());
    trashed->setIsTrashed(true);
    if (withSetlessCopy) {
      auto setless = context_.insert<BrickSet>();
      setless->setReferenceID("B-2");
      setless->setDateAdded(utc(2024, 2, 3, 4, 5));
      setless->setNotes("carriage\rreturn");
      setless->setIsDisposed(true);
      setless->setDisposalType(QStringLiteral("sold"));
      setless->setDisposalPrice(*Decimal::fromString(u"12"));
    }

    auto wish = context_.insert<WishlistItem>();
    wish->setSetNumber("6001-1");
    wish->setSetName("Harbor Patrol");
    wish->setPieceCount(50);
    wish->setDateAdded(utc(2024, 5, 6, 7, 8));
    wish->setNotes("not exported");

    auto figure = context_.insert<MinifigCollectionItem>();
    figure->setFigNum("fig-000002");
    figure->setName("Batman, \"Dark\"");
    figure->setNumParts(5);
    figure->setSourceType(QStringLiteral("external"));
    figure->setIsWishlisted(true);
    figure->setReferenceID("M-9");
    figure->setDateAdded(utc(2022, 3, 4, 5, 6));
    auto fromSet = context_.insert<MinifigCollectionItem>();
    fromSet->setFigNum("fig-000001");
    fromSet->setSourceType(QStringLiteral("set"));
    auto trashedFigure = context_.insert<MinifigCollectionItem>();
    trashedFigure->setFigNum("fig-000003");
    trashedFigure->setIsTrashed(true);
    context_.save();
  }
};

TEST_F(CollectionCSVTest, ExportWritesTheExactBytesOfEveryMode) {
  fillCollection(true);
  const QString copyRow =
      ",6000-1,Police Station — Ünïcode,2015,Town,100,2023-11-05T09:30:00Z,true,\"Box \"\"mint\"\", sealed\nsecond "
      "line\nthird\",purchased,2023-01-02T00:00:00Z,,99.5,EUR,new,,,built,,,false,,,,,,owned";
  const QString setlessRow = ",,,,,,2024-02-03T04:05:00Z,false,\"carriage\rreturn\",,,,,,,,,,,,true,sold,,12,,,owned";
  const QString wishRow = ",6001-1,Harbor Patrol,,,50,2024-05-06T07:08:00Z,,,,,,,,,,,,,,,,,,,,wishlist";
  const QString figureRow =
      "M-9,fig-000002,\"Batman, \"\"Dark\"\"\",,,5,2022-03-04T05:06:00Z,false,,,,,,,,,,,,,false,,,,,,minifig_wishlist";
  const auto expected = [&](const QString& idA, const QString& idB, const QStringList& cells) {
    const bool parts = !cells.isEmpty();
    const QString tail = parts ? "," : "";
    // The set-less copy has no set number, so it sorts first.
    return (parts ? kHeader + ",parts_owned" : kHeader) + "\n" + idB + setlessRow + (parts ? "," + cells[1] : "") +
           "\n" + idA + copyRow + (parts ? "," + cells[0] : "") + "\n" + wishRow + tail + "\n" + figureRow + tail;
  };
  const struct {
    CSVExportOptions options;
    QString text;
  } cases[] = {
      {{false, Mode::none}, expected("", "", {})},
      {{true, Mode::none}, expected("A-1", "B-2", {})},
      // Owned counts of the regular and the spare line are summed; single colours are implied.
      {{false, Mode::present}, expected("", "", {"11x3001 6x3039", ""})},
      {{false, Mode::missing}, expected("", "", {"!2x3001 !2x3003", ""})},
      {{false, Mode::combined}, expected("", "", {"10x3001 !2x3001 !2x3003 6x3039", ""})},
  };
  for (const auto& c : cases)
    EXPECT_EQ(source_.exportText(c.options).toUtf8(), c.text.toUtf8())
        << CSVExportOptions::rawValue(c.options.partsListMode).toStdString() << c.options.includeReferenceIDs;
}

TEST_F(CollectionCSVTest, AnExportImportedIntoAnEmptyProfileExportsTheSameBytes) {
  fillCollection(false);
  const CSVExportOptions options{true, Mode::present};
  const QString text = source_.exportText(options);
  Profile fresh;
  const Result result = fresh.import(text.toUtf8(), catalog_);
  EXPECT_EQ(result.created, 1);
  EXPECT_EQ(result.wishesCreated, 1);
  EXPECT_EQ(result.minifigsCreated, 1);
  EXPECT_TRUE(result.errors.isEmpty());
  EXPECT_TRUE(result.ignoredValues.isEmpty());
  EXPECT_TRUE(result.linesDatedNow.isEmpty());
  EXPECT_TRUE(result.notInCatalog.isEmpty());
  EXPECT_EQ(result.unplacedParts, 0);
  // The fixture's set is named and themed unlike the catalog's, and its wish lacks the catalog's
  // year and theme: the new profile holds the catalog's facts, as a set added there would.
  EXPECT_EQ(result.keptCatalogValues, (QList<Result::KeptCatalogValues>{{2, "6000-1", {"set_name", "theme"}}}));
  const QString expected = withTheCatalogsFacts(text);
  ASSERT_NE(expected, text);
  EXPECT_EQ(fresh.exportText(options), expected);
  // The store never saw the set: its inventory came from the catalog, so the counts have lines.
  EXPECT_EQ(fresh.all<CatalogSetPart>("catalogSet.setNumber == %@", {"6000-1"}).size(), 5);
  const auto copies = fresh.all<BrickSet>();
  ASSERT_EQ(copies.size(), 1);
  EXPECT_EQ(copies[0]->notes(), "Box \"mint\", sealed\nsecond line\nthird");

  // The same file with a byte-order mark, CR LF line ends and blank lines reads alike.
  Profile other;
  QString crlf = text;
  crlf.replace("\nthird", "\u2028third");  // a quoted break of another kind stays in the field
  const QByteArray bytes = "\xEF\xBB\xBF" + crlf.toUtf8().replace("\n", "\r\n\r\n");
  EXPECT_EQ(other.import(bytes, catalog_), result);
  EXPECT_EQ(other.all<BrickSet>()[0]->notes(), "Box \"mint\", sealed\r\n\r\nsecond line\u2028third");
  EXPECT_EQ(other.all<BrickSet>()[0]->referenceID(), "A-1");
}

TEST_F(CollectionCSVTest, RejectsFilesItCannotReadAndChangesNothing) {
  const struct {
    QByteArray text;
    CSVExportImportService::ImportError::Kind kind;
  } cases[] = {
      {"", CSVExportImportService::ImportError::Kind::emptyFile},
      {"\r\n\n", CSVExportImportService::ImportError::Kind::emptyFile},
      {"id, set_number\nA,6000-1", CSVExportImportService::ImportError::Kind::missingRequiredColumns},
      {"set_number\n6000-1 \xFF", CSVExportImportService::ImportError::Kind::notUTF8},
  };
  for (const auto& c : cases) {
    try {
      source_.import(c.text, catalog_);
      ADD_FAILURE() << c.text.toStdString();
    } catch (const CSVExportImportService::ImportError& error) {
      EXPECT_EQ(error.kind(), c.kind) << c.text.toStdString();
      EXPECT_FALSE(error.errorDescription().isEmpty());
    }
  }
  EXPECT_TRUE(source_.all<CatalogSet>().isEmpty());
}

TEST_F(CollectionCSVTest, BadRowsAreSkippedOrTheirValuesCountedAsIgnored) {
  const QByteArray text =
      "set_number,year,date_added,acquisition_type,is_favorite,price_paid,entry_type,piece_count\n"
      "\n"
      "6000-1,40000,2024-03-01,gift,true,1.5e1,,\n"               // line 2: year beyond 16 bits
      ",,,,,,\n"                                                  // line 3: no set number
      "6000-1,2015,05/11/2023,Gift,yes,12abc,Owned,x\n"           // line 4: four unreadable values
      "6001-1,1999,2024-03-01T10:00:00.5Z,,,,wishlist,\n"         // line 5: fractional seconds
      "fig-000001,,,,TRUE,,minifig,12\n"                          // line 6: an upper-case boolean
      "6002-1,1990,2024-03-01T10:00:00+02:00,purchased,1,3,,-5";  // line 7: all readable
  const Result result = source_.import(text, catalog_);
  using Ignored = Result::IgnoredValue;
  EXPECT_EQ(result.errors, QStringList{"Line 3: missing set_number"});
  EXPECT_EQ(result.ignoredValues, (QList<Ignored>{{4, "is_favorite"}, {4, "price_paid"}}));
  // The sets are the catalog's: a year or count that is not theirs is kept from the catalog.
  using Kept = Result::KeptCatalogValues;
  EXPECT_EQ(result.keptCatalogValues, (QList<Kept>{{2, "6000-1", {"year"}},
                                                   {4, "6000-1", {"piece_count"}},
                                                   {5, "6001-1", {"year"}},
                                                   {7, "6002-1", {"piece_count"}}}));
  EXPECT_EQ(result.linesDatedNow, (QList<int>{4, 5, 6}));
  EXPECT_TRUE(result.linesReadAsOwned.isEmpty()) << "Owned is the owned kind in another case";
  EXPECT_EQ(result.created, 3);
  EXPECT_EQ(result.wishesCreated, 1);
  EXPECT_EQ(result.minifigsCreated, 1);

  const auto copies = source_.all<BrickSet>({}, {}, {SortDescriptor(QStringLiteral("dateAdded"), true)});
  ASSERT_EQ(copies.size(), 3);
  const auto gifts = source_.all<BrickSet>("acquisitionType == %@", {"gift"}, {SortDescriptor("dateAdded", true)});
  ASSERT_EQ(gifts.size(), 2) << "Gift is stored as the case it names";
  const auto first = gifts[0];
  EXPECT_EQ(first->catalogSet()->year(), 2015) << "the catalog's year, not 40000";
  EXPECT_EQ(first->dateAdded(), QDate(2024, 3, 1).startOfDay(Qt::LocalTime).toUTC());
  EXPECT_EQ(first->pricePaid(), Decimal(15));
  const auto odd = gifts[1];
  EXPECT_FALSE(odd->isFavorite());
  EXPECT_EQ(odd->pricePaid(), std::nullopt);
  EXPECT_EQ(odd->dateAdded(), utc(2026, 1, 2, 3, 4)) << "an unreadable date gives a new copy the import's time";
  const auto last = source_.all<BrickSet>("catalogSet.setNumber == %@", {"6002-1"});
  ASSERT_EQ(last.size(), 1);
  EXPECT_EQ(last[0]->dateAdded(), utc(2024, 3, 1, 8));
  EXPECT_EQ(last[0]->catalogSet()->pieceCount(), 400) << "a count below 1 leaves the catalog's";
  EXPECT_EQ(source_.all<WishlistItem>()[0]->dateAdded(), utc(2026, 1, 2, 3, 4));
  EXPECT_TRUE(source_.all<MinifigCollectionItem>()[0]->isFavorite()) << "TRUE is true, as spreadsheets write it";
}

TEST_F(CollectionCSVTest, RowsMatchByReferenceAndSetAndLeaveMissingColumnsAlone) {
  fillCollection(false);
  const QByteArray text =
      "id,set_number,acquisition_source,is_trashed,trashed_date,entry_type\n"
      "A-1,6000-1,Market,1,2025-01-01T00:00:00Z,owned\n"
      "A-1,6000-1,Fair,1,,owned\n"            // the same copy again: still one copy
      "A-1,6000,Elsewhere,,,\n"               // another set number: a new copy
      "M-9,fig-000002,,,,minifig_wishlist\n"  // exists: adds nothing
      ",6001-1,,,,wishlist\n"                 // exists: adds nothing
      ",6001-1,,,,Wishlist\n"                 // capital W: a wish, held already
      ",6002-1,,,,swap\n";                    // no row kind: an owned copy, named
  const Result result = source_.import(text, catalog_);
  EXPECT_EQ(result.updated, 2);
  EXPECT_EQ(result.created, 2);
  EXPECT_EQ(result.linesReadAsOwned, QList<int>{8});
  EXPECT_EQ(result.notInCatalog, (QList<std::pair<int, QString>>{{4, "6000"}}));
  EXPECT_EQ(result.minifigsCreated, 0);

  const auto matched = source_.all<BrickSet>("referenceID == %@ AND catalogSet.setNumber == %@", {"A-1", "6000-1"});
  ASSERT_EQ(matched.size(), 1);
  EXPECT_EQ(matched[0]->acquisitionSource(), "Fair");
  EXPECT_TRUE(matched[0]->isTrashed());
  EXPECT_EQ(matched[0]->trashedDate(), utc(2025, 1, 1)) << "an empty trashed_date leaves the date";
  // Columns the file lacks keep their values.
  EXPECT_EQ(matched[0]->notes(), "Box \"mint\", sealed\nsecond line\nthird");
  EXPECT_EQ(matched[0]->pricePaid(), Decimal::fromString(u"99.5"));
  EXPECT_TRUE(matched[0]->isFavorite());
  EXPECT_EQ(source_.all<WishlistItem>().size(), 1);
  EXPECT_EQ(source_.all<MinifigCollectionItem>("figNum == %@ AND sourceBrickSet == nil", {"fig-000002"}).size(), 1);
}

TEST_F(CollectionCSVTest, PartsCountsFillTheRegularLineFirstAndUnplacedPartsAreCounted) {
  const QByteArray text =
      "id,set_number,parts_owned\n"
      "A,6000-1,13x3001 6x3039 2x3003/14 !4x3020/0 5xnewpart/4 fig-000001>973pr1 3x9999\n"
      "B,6000-1,3001 2x3039/71\n";
  const Result result = source_.import(text, catalog_);
  // 9999 occurs in no colour of the set and the figure part names none: neither can be placed.
  EXPECT_EQ(result.unplacedParts, 2);
  EXPECT_EQ(result.linesWithUnplacedParts, QList<int>{2});

  EXPECT_EQ(countsOf("A"),
            (QMap<QString, int>{{"3001/4", 12}, {"3001/4 spare", 1}, {"3039/1", 6}, {"3003/14", 2}, {"newpart/4", 5}}));
  EXPECT_EQ(countsOf("B"), (QMap<QString, int>{{"3001/4", 1}, {"3039/71", 2}}));
  // A part the inventory lacks got a line of its own, with no required quantity.
  const auto added = source_.all<CatalogSetPart>("catalogPart.partNumber == %@", {"newpart"});
  ASSERT_EQ(added.size(), 1);
  EXPECT_EQ(added[0]->quantity(), 0);
  EXPECT_EQ(source_.all<CatalogSetPart>("catalogSet.setNumber == %@", {"6000-1"}).size(), 7);

  // Present sums the two lines; missing compares each regular line with its own count.
  const auto copy = source_.all<BrickSet>("referenceID == %@", {"A"});
  EXPECT_EQ(CSVExportImportService::partsOwnedCell(*copy[0], Mode::present), "13x3001 2x3003 6x3039 5xnewpart/4")
      << "lines the import added imply no colour, so these keep theirs";
  EXPECT_EQ(CSVExportImportService::partsOwnedCell(*copy[0], Mode::missing), "!sticker1");
}

// A later row of the same copy, and a part given twice in one cell, change the count the run
// already made instead of adding a second one.
TEST_F(CollectionCSVTest, ACopyGivenTwiceKeepsOneCountPerLine) {
  const QByteArray text =
      "id,set_number,parts_owned\n"
      "A,6000-1,2x3001 5xnewpart/4 3039\n"
      "B,6000-1,3039\n"
      "A,6000-1,4x3001 7xnewpart/4 2x3003/14 3x3003/14\n";
  const Result result = source_.import(text, catalog_);
  EXPECT_EQ(result.created, 2);
  EXPECT_EQ(result.updated, 1);
  EXPECT_EQ(countsOf("A"), (QMap<QString, int>{{"3001/4", 4}, {"newpart/4", 7}, {"3039/1", 1}, {"3003/14", 3}}));
  EXPECT_EQ(countsOf("B"), (QMap<QString, int>{{"3039/1", 1}}));
  EXPECT_EQ(source_.all<CatalogSetPart>("catalogPart.partNumber == %@", {"newpart"}).size(), 1);

  // Importing the file again changes nothing.
  const Result again = source_.import(text, catalog_);
  EXPECT_EQ(again.created, 0);
  EXPECT_EQ(countsOf("A"), (QMap<QString, int>{{"3001/4", 4}, {"newpart/4", 7}, {"3039/1", 1}, {"3003/14", 3}}));
}

// An inch mark typed into a field is text; a quoted field left open refuses the whole file, since
// where the rows after it begin cannot be told, and the rows before it are not kept either.
TEST_F(CollectionCSVTest, AStrayQuoteStaysInItsFieldAndAnOpenQuotedFieldRefusesTheFile) {
  const Result result = source_.import(
      "set_number,set_name,notes\n10001-1,12\" tall figure,\"quoted, \"\"twice\"\"\"\n6000-1,,ok\n", catalog_);
  EXPECT_EQ(result.created, 2);
  const auto figure = source_.all<BrickSet>("catalogSet.setNumber == %@", {"10001-1"});
  ASSERT_EQ(figure.size(), 1);
  EXPECT_EQ(figure[0]->catalogSet()->name(), "12\" tall figure");
  EXPECT_EQ(figure[0]->notes(), "quoted, \"twice\"");
  EXPECT_EQ(source_.all<BrickSet>("catalogSet.setNumber == %@", {"6000-1"})[0]->notes(), "ok");

  Profile fresh;
  try {
    fresh.import("set_number,notes\n6001-1,fine\r\n\r\n6002-1,\"never closed\n6003-1,x\n", catalog_);
    ADD_FAILURE() << "an open quoted field was read";
  } catch (const CSVExportImportService::ImportError& error) {
    EXPECT_EQ(error.kind(), CSVExportImportService::ImportError::Kind::unclosedQuote);
    EXPECT_EQ(error.line(), 4);
    EXPECT_TRUE(error.errorDescription().contains("4")) << error.errorDescription().toStdString();
  }
  EXPECT_TRUE(fresh.all<BrickSet>().isEmpty());
  EXPECT_TRUE(fresh.all<CatalogSet>().isEmpty());
}

// A quote closed before its field ends (an inch mark typed at the field's start), a NUL
// character and a row with more fields than the header (a comma left unquoted in a value: every
// value after it would land one column on) leave what the fields hold unknowable: the file is
// refused naming the line, and nothing of it is stored, the rows before that line included.
TEST_F(CollectionCSVTest, TextAfterAClosingQuoteANulOrExtraFieldsRefuseTheFileNamingItsLine) {
  using Kind = CSVExportImportService::ImportError::Kind;
  const struct {
    QByteArray text;
    Kind kind;
    int line;
  } cases[] = {
      {"id,set_number,set_name,acquisition_source\nB,6000-1,ok,\nA,10001-1,\"Figure 12\" tall, red\",shop\n",
       Kind::textAfterQuote, 3},
      {"set_number,notes\n6000-1,\"a\"b\n", Kind::textAfterQuote, 2},
      {"set_number,notes\r\n6000-1,\"two\nlines\" \r\n", Kind::textAfterQuote, 3},
      {"set_number,notes\n6000-1,\"closed\"\"\"x\n", Kind::textAfterQuote, 2},
      {QByteArray("set_number,notes\n6000-1,ok\n6001-1,a\0b\n", 38), Kind::nulCharacter, 3},
      {QByteArray("set_number\0,notes\n", 18), Kind::nulCharacter, 1},
      {"id,set_number,notes,acquisition_source\nA,6000-1,boxed, sealed,shop\n", Kind::extraFields, 2},
      {"id,set_number,notes,acquisition_source\r\nB,6001-1,ok,shop\r\n\r\nA,6000-1,boxed, sealed,shop\r\n",
       Kind::extraFields, 3},
      {"set_number,notes\n6000-1,\"two\nlines\"\n6001-1,a,\n", Kind::extraFields, 3},
      {"set_number\n6000-1\n6001-1,\"\"\n", Kind::extraFields, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    try {
      source_.import(c.text, catalog_);
      ADD_FAILURE() << "read";
    } catch (const CSVExportImportService::ImportError& error) {
      EXPECT_EQ(error.kind(), c.kind);
      EXPECT_EQ(error.line(), c.line);
      EXPECT_TRUE(error.errorDescription().contains(QString::number(c.line))) << error.errorDescription().toStdString();
    }
    EXPECT_TRUE(source_.all<BrickSet>().isEmpty());
    EXPECT_TRUE(source_.all<CatalogSet>().isEmpty());
  }
  // A closed quote followed by a comma or a line break is what every writer makes; a row with
  // fewer fields than the header lacks only its last values.
  EXPECT_EQ(source_.import("set_number,notes,x\n\"6000-1\",\"a \"\"b\"\"\",\"\"\n", catalog_).created, 1);
  EXPECT_EQ(source_.import("id,set_number,notes,acquisition_source\nA,6001-1,\"boxed, sealed\"\n", catalog_).created,
            1);
  EXPECT_EQ(source_.all<BrickSet>("catalogSet.setNumber == %@", {"6001-1"})[0]->notes(), "boxed, sealed");
}

// A header that names a column twice gives two values for one column: which one a row means
// cannot be told, so the file is refused naming the column, and nothing of it is stored.
TEST_F(CollectionCSVTest, AHeaderNamingAColumnTwiceRefusesTheFileNamingTheColumn) {
  const struct {
    QByteArray text;
    QString column;
  } cases[] = {
      {"id,set_number,notes,notes\nA,6000-1,first,second\n", "notes"},
      {"set_number,id,set_number\n6000-1,A,6001-1\n", "set_number"},
      {"id,set_number,entry_type,notes,entry_type\nA,6000-1,owned,,wishlist\n", "entry_type"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    try {
      source_.import(c.text, catalog_);
      ADD_FAILURE() << "read";
    } catch (const CSVExportImportService::ImportError& error) {
      EXPECT_EQ(error.kind(), CSVExportImportService::ImportError::Kind::repeatedColumn);
      EXPECT_EQ(error.column(), c.column);
      EXPECT_TRUE(error.errorDescription().contains(c.column)) << error.errorDescription().toStdString();
    }
    EXPECT_TRUE(source_.all<BrickSet>().isEmpty());
    EXPECT_TRUE(source_.all<CatalogSet>().isEmpty());
  }
  // A value is found by its name as written, and a repeat is told by that same comparison: " notes"
  // and "Notes" are other columns, which no row is read from, and columns without a name are never read.
  EXPECT_EQ(source_.import("id,set_number,Notes,notes, notes,,\nA,6000-1,upper,kept,other,,\n", catalog_).created, 1);
  EXPECT_EQ(source_.all<BrickSet>()[0]->notes(), "kept");
}

// Colours are few: a count in a colour the catalog does not hold is a typing error and cannot
// be placed, so one cell naming thousands of colour ids adds no line to the set.
TEST_F(CollectionCSVTest, ACountInAColourTheCatalogLacksIsUnplaced) {
  QByteArray cell;
  for (int color = 1000; color < 21000; ++color) cell += "3001/" + QByteArray::number(color) + ' ';
  const Result result = source_.import("id,set_number,parts_owned\nA,6000-1," + cell + "2x3001/4 3039/5\n", catalog_);
  EXPECT_EQ(result.unplacedParts, 20001);
  EXPECT_EQ(result.linesWithUnplacedParts, QList<int>{2});
  EXPECT_EQ(countsOf("A"), (QMap<QString, int>{{"3001/4", 2}}));
  EXPECT_TRUE(source_.all<CatalogColor>("colorID == %@ OR colorID >= %@", {5, 1000}).isEmpty());
  EXPECT_TRUE(
      source_.all<CatalogSetPart>("catalogColor.colorID == %@ OR catalogColor.colorID >= %@", {5, 1000}).isEmpty());
}

// Files beyond what any collection holds are refused before they cost the store anything: above
// the size limit, with more rows, or with parts lists naming more parts.
TEST_F(CollectionCSVTest, FilesBeyondWhatACollectionHoldsAreRefused) {
  using Kind = CSVExportImportService::ImportError::Kind;
  QByteArray large = "set_number,notes\n6000-1,";
  large.append(CSVExportImportService::kMaxImportBytes + 1 - large.size(), 'n');
  QByteArray rows = "set_number\n";
  for (int i = 0; i <= CSVExportImportService::kMaxImportRows; ++i) rows += "6000-1\n";
  QByteArray parts = "id,set_number,parts_owned\nA,6000-1,";
  for (int i = 0; i <= CSVExportImportService::kMaxImportPartNumbers; ++i) parts += "p" + QByteArray::number(i) + ' ';
  const struct {
    const QByteArray& text;
    Kind kind;
  } cases[] = {{large, Kind::tooLarge}, {rows, Kind::tooManyRows}, {parts, Kind::tooManyParts}};
  for (const auto& c : cases) {
    try {
      source_.import(c.text, catalog_);
      ADD_FAILURE() << "refused kind " << int(c.kind);
    } catch (const CSVExportImportService::ImportError& error) {
      EXPECT_EQ(error.kind(), c.kind);
      EXPECT_FALSE(error.errorDescription().isEmpty());
    }
  }
  EXPECT_TRUE(source_.all<BrickSet>().isEmpty());
  EXPECT_TRUE(source_.all<CatalogPart>().isEmpty());
  // At the limit the file is read.
  large.chop(1);
  EXPECT_EQ(source_.import(large, catalog_).created, 1);
}

// Every token the import cannot place is counted and its line named, whatever kept it from a
// line: a number no count or colour holds, no part number, no colour the set knows, or a colour
// the catalog does not hold.
TEST_F(CollectionCSVTest, EveryTokenThatCannotBePlacedIsCounted) {
  catalogFile_.execute(QStringLiteral("INSERT INTO colors VALUES (-1, '[Unknown]', '0033B2', 0)"));
  const struct {
    const char* token;
    bool placed;
  } cases[] = {
      {"99999999999x3001/4", false},
      {"2147483648x3003/4", false},
      {"3001/-4", false},
      {"-3x3001/4", false},
      {"0x3001/4", false},
      {"3001/99999999999", false},
      {"/4", false},
      {"3x9999", false},
      {"fig-000001>973pr1", false},
      {"2x3001/4", true},
      {"3039", true},
      {"78c12/-1", true},
      {"!5x3003/14", true},  // a missing mark sets no count, and is no failure to place one
      {"2x3001/5", false},
      {"fig-000001>973pr1/5", false},
  };
  QByteArray text = "id,set_number,parts_owned\n";
  QList<int> unplacedLines;
  const qsizetype caseCount = qsizetype(std::size(cases));
  for (qsizetype i = 0; i < caseCount; ++i) {
    text += QStringLiteral("R%1,6000-1,%2\n").arg(i).arg(cases[i].token).toUtf8();
    if (!cases[i].placed) unplacedLines.append(int(i) + 2);
  }
  const Result result = source_.import(text, catalog_);
  EXPECT_EQ(result.unplacedParts, unplacedLines.size());
  EXPECT_EQ(result.linesWithUnplacedParts, unplacedLines);
  for (qsizetype i = 0; i < caseCount; ++i) {
    const auto counts = countsOf(QStringLiteral("R%1").arg(i));
    EXPECT_EQ(counts.isEmpty(), !cases[i].placed || cases[i].token[0] == '!') << cases[i].token;
  }
  EXPECT_EQ(countsOf("R11"), (QMap<QString, int>{{"78c12/-1", 1}}));
  EXPECT_TRUE(source_.all<CatalogPart>("partNumber == %@", {"-3x3001"}).isEmpty());
}

// The checklist keeps a figure part's count under the figure's own line key: the file carries it
// as the figure's token and puts it back there, apart from the set's line of the same part and
// colour.
TEST_F(CollectionCSVTest, FigurePartCountsComeBackOnTheFiguresLine) {
  fillCollection(false);
  // Every record this test relates comes from one context.
  const auto reader = source_.persistence.newBackgroundContext();
  ManagedObjectContext& context = *reader;
  const auto copy = firstOf<BrickSet>(context, "referenceID == %@", "A-1");
  // A line of the set in the figure part's colour, as an earlier import adds one.
  auto setLine = context.insert<CatalogSetPart>();
  setLine->setCatalogSet(copy->catalogSet().get());
  setLine->setCatalogPart(firstOf<CatalogPart>(context, "partNumber == %@", "3001").get());
  setLine->setCatalogColor(firstOf<CatalogColor>(context, "colorID == %@", 1).get());
  const auto figureCount = [&](const char* key, int count) {
    auto entry = context.insert<PartInventoryEntry>();
    entry->setBrickSet(copy.get());
    entry->setLineKey(QString::fromLatin1(key));
    entry->setQuantityOwned(count);
  };
  auto setCount = context.insert<PartInventoryEntry>();
  setCount->setBrickSet(copy.get());
  setCount->setCatalogSetPart(setLine.get());
  setCount->setQuantityOwned(4);
  figureCount("fig-000001:3001-1", 2);
  figureCount("fig-000001:973pr1-1", 1);
  figureCount("fig-000001:3024-4", 0);
  context.save();

  const CSVExportOptions options{true, Mode::present};
  const QString text = source_.exportText(options);
  EXPECT_TRUE(text.contains(",4x3001/1 11x3001 6x3039 2xfig-000001>3001/1 fig-000001>973pr1/1\n"))
      << text.toStdString();
  EXPECT_TRUE(source_.exportText({true, Mode::combined}).contains(" 6x3039 2xfig-000001>3001/1 fig-000001>973pr1/1\n"));
  EXPECT_FALSE(source_.exportText({true, Mode::missing}).contains("fig-000001"));

  Profile fresh;
  const Result result = fresh.import(text.toUtf8(), catalog_);
  EXPECT_EQ(result.unplacedParts, 0);
  QMap<QString, int> figureCounts;
  int setLineCount = -1;
  for (const auto& entry : fresh.all<PartInventoryEntry>("brickSet.referenceID == %@", {"A-1"})) {
    if (entry->lineKey()) {
      EXPECT_EQ(entry->catalogSetPart(), nullptr);
      figureCounts.insert(*entry->lineKey(), entry->quantityOwned());
      continue;
    }
    const auto line = entry->catalogSetPart();
    if (line->catalogPart()->partNumber() == "3001" && line->catalogColor()->colorID() == 1)
      setLineCount = entry->quantityOwned();
  }
  EXPECT_EQ(setLineCount, 4);
  EXPECT_EQ(figureCounts, (QMap<QString, int>{{"fig-000001:3001-1", 2}, {"fig-000001:973pr1-1", 1}}));
  EXPECT_EQ(fresh.exportText(options), withTheCatalogsFacts(text));

  // Importing it again changes the figure's count in place.
  QString changed = text;
  changed.replace("2xfig-000001>3001/1", "5xfig-000001>3001/1");
  EXPECT_EQ(fresh.import(changed.toUtf8(), catalog_).updated, 1);
  EXPECT_EQ(fresh.all<PartInventoryEntry>("lineKey == %@", {"fig-000001:3001-1"}).size(), 1);
  EXPECT_EQ(fresh.all<PartInventoryEntry>("lineKey == %@", {"fig-000001:3001-1"})[0]->quantityOwned(), 5);
}

// A file of more rows than one batch of the store's work: a copy named again after its batch was
// saved is found, a set's lines serve its rows wherever they stand, a row the store refuses late
// keeps nothing of the file, and other contexts hear of the rows and their figures as one change.
TEST_F(CollectionCSVTest, AFileOfManyBatchesMatchesAcrossThemAndIsAnnouncedOnce) {
  QByteArray text = "id,set_number,notes,parts_owned\nFIRST,6000-1,first,2x3001\n";
  for (int i = 0; i < 10200; ++i) text += ",6001-1,,\n";
  text += "FIRST,6000-1,again,5x3001\nLAST,6000-1,last,3039\n";

  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(source_.persistence.container().storePath().toUtf8().constData(), &raw), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(raw,
                         "CREATE TRIGGER refuse BEFORE INSERT ON \"BrickSet\" "
                         "WHEN NEW.notes = 'last' BEGIN SELECT RAISE(ABORT, 'refused'); END",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  EXPECT_THROW(source_.import(text, catalog_), ObjectStoreError);
  EXPECT_TRUE(source_.all<BrickSet>().isEmpty());
  EXPECT_TRUE(source_.all<CatalogSetPart>().isEmpty());
  ASSERT_EQ(sqlite3_exec(raw, "DROP TRIGGER refuse", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(raw);

  const auto observer = source_.persistence.newBackgroundContext();
  observer->setAutomaticallyMergesChanges(true);
  QSignalSpy changes(observer.get(), &ManagedObjectContext::objectsDidChange);
  const Result result = source_.import(text, catalog_);
  EXPECT_EQ(result.created, 10202);
  EXPECT_EQ(result.updated, 1);
  const auto first = source_.all<BrickSet>("referenceID == %@", {"FIRST"});
  ASSERT_EQ(first.size(), 1);
  EXPECT_EQ(first[0]->notes(), "again");
  EXPECT_EQ(countsOf("FIRST"), (QMap<QString, int>{{"3001/4", 5}}));
  EXPECT_EQ(countsOf("LAST"), (QMap<QString, int>{{"3039/1", 1}}));
  ASSERT_EQ(changes.count(), 1);
  const auto ids = changes[0].first().value<ObjectChanges>().inserted;
  const auto inserted = [&](const QString& entity) {
    return std::count_if(ids.begin(), ids.end(), [&](const ObjectID& id) { return id.entityName() == entity; });
  };
  EXPECT_EQ(inserted(BrickSet::entityName()), 10202);
  EXPECT_EQ(inserted(MinifigCollectionItem::entityName()), 10200 + 2 * 2) << "the copies' figures";
}

TEST_F(CollectionCSVTest, AFailedSaveKeepsNothingOfTheFile) {
  fillCollection(false);
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(source_.persistence.container().storePath().toUtf8().constData(), &raw), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(raw,
                         "CREATE TRIGGER refuse BEFORE INSERT ON \"CatalogSet\" "
                         "BEGIN SELECT RAISE(ABORT, 'refused'); END",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(raw);
  const auto entriesBefore = source_.all<PartInventoryEntry>().size();
  const auto linesBefore = source_.all<CatalogSetPart>().size();
  const QByteArray text =
      "id,set_number,notes,parts_owned,entry_type\n"
      "A-1,6000-1,changed,3x3003 2xnewpart/4,owned\n"
      ",7000-1,new,,owned\n"
      ",6005-1,,,wishlist\n";
  EXPECT_THROW(source_.import(text, catalog_), ObjectStoreError);
  EXPECT_EQ(source_.all<BrickSet>().size(), 2);
  EXPECT_EQ(source_.all<BrickSet>("referenceID == %@", {"A-1"})[0]->notes(),
            "Box \"mint\", sealed\nsecond line\nthird");
  EXPECT_EQ(source_.all<CatalogSet>().size(), 1);
  EXPECT_EQ(source_.all<WishlistItem>().size(), 1);
  // Counts and lines stored as rows inside the import went with it.
  EXPECT_EQ(source_.all<PartInventoryEntry>().size(), entriesBefore);
  EXPECT_EQ(source_.all<CatalogSetPart>().size(), linesBefore);
}

}  // namespace

// Every kind of cell a hand-made or re-saved file holds: what the store keeps, what the copy's
// row, its editor and the export then show, what the first edit of another field stores, and
// what the summary names.
TEST_F(CollectionCSVTest, EachCellIsStoredAsTheWindowsShowItOrLeftEmptyAndNamed) {
  using Cells = QList<std::pair<QString, QString>>;
  const struct Case {
    Cells cells;
    Cells stored;              // column: the stored text, empty for none
    QStringList ignored = {};  // columns the summary names for the row
  } cases[] = {
      {{{"overall_condition", "New"}}, {{"overall_condition", "new"}}},
      {{{"overall_condition", "NEW"}}, {{"overall_condition", "new"}}},
      {{{"overall_condition", "Used"}}, {{"overall_condition", "used"}}},
      {{{"overall_condition", "mint"}}, {{"overall_condition", ""}}, {"overall_condition"}},
      {{{"box_condition", "Sealed"}}, {{"box_condition", "sealed"}}},
      {{{"box_condition", "excellent"}}, {{"box_condition", ""}}, {"box_condition"}},
      {{{"instructions_condition", " poor "}}, {{"instructions_condition", "poor"}}},
      {{{"built_status", "partiallyBuilt"}}, {{"built_status", "partially_built"}}},
      {{{"built_status", "Partially Built"}}, {{"built_status", "partially_built"}}},
      {{{"built_status", "NEVER_BUILT"}}, {{"built_status", "never_built"}}},
      {{{"sticker_status", "noStickers"}}, {{"sticker_status", "no_stickers"}}},
      {{{"completeness", "Complete"}}, {{"completeness", "complete"}}},
      {{{"acquisition_type", "Purchased"}}, {{"acquisition_type", "purchased"}}},
      {{{"acquisition_type", "GWP"}}, {{"acquisition_type", "gwp"}}},
      {{{"acquisition_type", "swap"}}, {{"acquisition_type", ""}}, {"acquisition_type"}},
      // The labels the editor's pop-ups show, in any case and spacing.
      {{{"acquisition_type", "Gift with Purchase"}}, {{"acquisition_type", "gwp"}}},
      {{{"acquisition_type", "gift WITH purchase"}}, {{"acquisition_type", "gwp"}}},
      {{{"box_condition", "No Box"}}, {{"box_condition", "none"}}},
      {{{"box_condition", "NOBOX"}}, {{"box_condition", "none"}}},
      {{{"instructions_condition", "No Instructions"}}, {{"instructions_condition", "none"}}},
      {{{"instructions_condition", " no  instructions "}}, {{"instructions_condition", "none"}}},
      {{{"sticker_status", "Partially Applied"}}, {{"sticker_status", "partially_applied"}}},
      {{{"built_status", "never built"}}, {{"built_status", "never_built"}}},
      {{{"overall_condition", " U S E D "}}, {{"overall_condition", "used"}}},
      {{{"is_disposed", "true"}, {"disposal_type", "GIFTED"}}, {{"disposal_type", "gifted"}}},
      {{{"is_disposed", "true"}, {"disposal_type", "Sold"}}, {{"disposal_type", "sold"}}},
      {{{"price_paid", "12.5"}, {"price_currency", "eur"}}, {{"price_paid", "12.5"}, {"price_currency", "EUR"}}},
      {{{"price_paid", "0.005"}, {"price_currency", "usd"}},
       {{"price_paid", ""}, {"price_currency", "USD"}},
       {"price_paid"}},
      {{{"price_paid", "12.345"}, {"price_currency", "JPY"}},
       {{"price_paid", ""}, {"price_currency", "JPY"}},
       {"price_paid"}},
      {{{"price_paid", "-5"}, {"price_currency", "XYZ"}},
       {{"price_paid", ""}, {"price_currency", ""}},
       {"price_paid", "price_currency"}},
      {{{"price_paid", "10"}, {"price_currency", "€"}},
       {{"price_paid", ""}, {"price_currency", ""}},
       {"price_paid", "price_currency"}},
      {{{"price_paid", "10"}, {"price_currency", "US$"}},
       {{"price_paid", ""}, {"price_currency", ""}},
       {"price_paid", "price_currency"}},
      {{{"price_paid", "99999999999999999999"}, {"price_currency", "EUR"}},
       {{"price_paid", ""}, {"price_currency", "EUR"}},
       {"price_paid"}},
      // No price without a currency: the preferred one, as the editor takes a typed price.
      {{{"price_paid", "999999999.99"}}, {{"price_paid", "999999999.99"}, {"price_currency", "EUR"}}},
      {{{"price_paid", "12"}, {"price_currency", " "}}, {{"price_paid", "12"}, {"price_currency", "EUR"}}},
      {{{"is_disposed", "1"}, {"disposal_type", "sold"}, {"disposal_price", "3"}},
       {{"disposal_price", "3"}, {"disposal_currency", "EUR"}}},
      {{{"is_disposed", "1"}, {"disposal_type", "lost"}, {"disposal_price", "3.5"}, {"disposal_currency", "gbp"}},
       {{"disposal_price", "3.5"}, {"disposal_currency", "GBP"}}},
      {{{"is_favorite", "TRUE"}}, {{"is_favorite", "true"}}},
      {{{"is_favorite", "yes"}}, {{"is_favorite", "false"}}, {"is_favorite"}},
      {{{"notes", "  two blanks  "}}, {{"notes", "  two blanks  "}}},
      {{{"acquisition_date", "05/11/2023"}}, {{"acquisition_date", ""}}, {"acquisition_date"}},
  };

  QString file = kHeader;
  const QStringList columns = kHeader.split(',');
  for (qsizetype i = 0; i < qsizetype(std::size(cases)); ++i) {
    QStringList fields(columns.size());
    fields[0] = QStringLiteral("R%1").arg(i);
    fields[1] = "6000-1";
    for (const auto& [column, cell] : cases[i].cells)
      fields[columns.indexOf(column)] = cell.contains(',') ? '"' + cell + '"' : cell;
    fields[columns.indexOf("date_added")] = "2024-01-01T00:00:00Z";
    file += '\n' + fields.join(',');
  }
  source_.defaults.set(AppSettingsKeys::kPreferredCurrency, QStringLiteral("EUR"));
  const Result result = source_.import(file.toUtf8(), catalog_);
  QList<Result::IgnoredValue> ignored;
  for (qsizetype i = 0; i < qsizetype(std::size(cases)); ++i)
    for (const QString& column : cases[i].ignored) ignored.append({int(i) + 2, column});
  EXPECT_EQ(result.ignoredValues, ignored);
  EXPECT_EQ(result.created, int(std::size(cases)));
  EXPECT_TRUE(result.linesDatedNow.isEmpty());
  // Every line the summary speaks of can be read, not only the first five of a kind.
  QList<int> inEuro;
  for (qsizetype i = 0; i < qsizetype(std::size(cases)); ++i) {
    const bool priced = std::any_of(cases[i].stored.begin(), cases[i].stored.end(), [](const auto& cell) {
      return cell.first.endsWith("_currency") && cell.second == "EUR";
    });
    const bool givenCurrency = std::any_of(cases[i].cells.begin(), cases[i].cells.end(), [](const auto& cell) {
      return cell.first.endsWith("_currency") && !cell.second.trimmed().isEmpty();
    });
    if (priced && !givenCurrency) inEuro.append(int(i) + 2);
  }
  EXPECT_EQ(result.linesInPreferredCurrency, inEuro);
  const QString details = importDetailsText(result) + '\n';
  ASSERT_GT(ignored.size(), 5);
  for (qsizetype i = 0; i < qsizetype(std::size(cases)); ++i) {
    if (cases[i].ignored.isEmpty()) continue;
    EXPECT_TRUE(details.contains(QStringLiteral("Line %1: could not be read and was left empty: ").arg(i + 2) +
                                 cases[i].ignored.join(", ") + '\n'))
        << i + 2 << " " << details.toStdString();
  }
  for (int line : inEuro)
    EXPECT_TRUE(details.contains(QStringLiteral("Line %1: a price without a currency; stored in EUR").arg(line)))
        << line;

  const QString exported = source_.exportText({true, Mode::none});
  QHash<QString, QStringList> exportedRows;
  for (const QString& line : exported.split('\n').mid(1)) {
    const QStringList fields = fieldsOf(line);
    exportedRows.insert(fields[0], fields);
  }
  const QLocale locale(QLocale::English, QLocale::UnitedStates);
  for (qsizetype i = 0; i < qsizetype(std::size(cases)); ++i) {
    const QString id = QStringLiteral("R%1").arg(i);
    SCOPED_TRACE(id.toStdString() + " " + cases[i].cells[0].second.toStdString());
    const auto copies = source_.all<BrickSet>("referenceID == %@", {id});
    ASSERT_EQ(copies.size(), 1);
    BrickSet& copy = *copies[0];
    const InventoryRowContent row = inventoryRowContent(copy);
    const InventoryForm form = InventoryForm::load(copy, locale);
    for (const auto& [column, stored] : cases[i].stored) {
      // The export writes what is stored.
      EXPECT_EQ(exportedRows.value(id).value(columns.indexOf(column)), stored) << column.toStdString();
      // The row and the editor show the stored case.
      if (column == "overall_condition" && !stored.isEmpty()) {
        EXPECT_EQ(row.condition, fromRawValue<OverallCondition>(stored));
        EXPECT_EQ(FormValues::caseText(form.overallCondition), stored);
      }
      if (column == "built_status") {
        EXPECT_EQ(row.builtStatusName, displayName(*fromRawValue<BuiltStatus>(stored)));
        EXPECT_EQ(FormValues::caseText(form.builtStatus), stored);
      }
      if (column == "acquisition_type" && !stored.isEmpty()) {
        EXPECT_EQ(row.acquisitionName, displayName(*fromRawValue<AcquisitionType>(stored)));
      }
      if (column == "price_currency" && !stored.isEmpty()) {
        EXPECT_EQ(row.priceCurrency, stored);
        EXPECT_EQ(form.priceCurrency, stored) << "the editor shows the currency the row shows";
      }
      if (column == "price_paid" && !stored.isEmpty()) {
        EXPECT_EQ(row.pricePaid, Decimal::fromString(stored));
        EXPECT_EQ(FormValues::storedPrice(form.pricePaidText, locale), stored) << "the editor shows it whole";
      }
    }
    // The first edit of another field keeps every value the file gave.
    InventoryForm edited = form;
    edited.referenceID = id + "x";
    edited.write(copy, locale, {FormField::referenceID});
    const QStringList after =
        fieldsOf(CSVExportImportService::exportCSV({copies[0]}, {}, {}, {true, Mode::none}).split('\n')[1]);
    for (const auto& [column, stored] : cases[i].stored) {
      if (!stored.isEmpty()) {
        EXPECT_EQ(after[columns.indexOf(column)], stored) << column.toStdString();
      }
    }
  }
}

// Rows whose kind, number or values the import reads in its own way, and the summary that says so.
TEST_F(CollectionCSVTest, KindsNumbersAndThemesAreReadAsTheCatalogAndWindowsKeepThem) {
  fillCollection(false);  // holds the loose figure fig-000002, wish-listed
  const QByteArray text =
      "set_number,year,theme,piece_count,date_added,notes,entry_type\n"
      "6001-1,,,,2024-01-01,,Wishlist\n"                    // 2: a wish (held already)
      "6002-1,,,,2024-01-01,,WISHLIST\n"                    // 3: a wish, new
      "6005-1,0,,-1,2024-01-01,,owned\n"                    // 4: theme from the catalog; 0 and -1 keep its values
      "6003-1,-5,Castles,,2024-01-01,,\n"                   // 5: the catalog's theme and year are kept
      "99999-9,,,,2024-01-01,,\n"                           // 6: not in the catalog
      "10497,,,,,,owned\n"                                  // 7: not in the catalog, no date
      "99999-9,,,,2024-01-01,,trade\n"                      // 8: no row kind; the number named once
      "fig-000002,,,,2024-01-01,,minifig_wishlist\n"        // 9: matches the held figure
      "fig-000002,,,,2024-01-01, kept ,Minifig Wishlist\n"  // 10: a second copy
      "fig-999999,,,,2024-01-01,,minifig\n";                // 11: not in the catalog
  const Result result = source_.import(text, catalog_);
  EXPECT_EQ(result.created, 5);
  EXPECT_EQ(result.wishesCreated, 1);
  EXPECT_EQ(result.minifigsCreated, 2);
  EXPECT_TRUE(result.ignoredValues.isEmpty());
  EXPECT_EQ(result.keptCatalogValues,
            (QList<Result::KeptCatalogValues>{{4, "6005-1", {"piece_count"}}, {5, "6003-1", {"theme", "year"}}}));
  EXPECT_EQ(result.linesDatedNow, QList<int>{7});
  EXPECT_EQ(result.linesReadAsOwned, QList<int>{8});
  EXPECT_EQ(result.notInCatalog, (QList<std::pair<int, QString>>{{6, "99999-9"}, {7, "10497"}, {11, "fig-999999"}}));

  EXPECT_EQ(source_.all<WishlistItem>().size(), 2);
  const auto rocket = source_.all<CatalogSet>("setNumber == %@", {"6005-1"});
  ASSERT_EQ(rocket.size(), 1);
  EXPECT_EQ(rocket[0]->themeName(), "Rockets");
  EXPECT_EQ(rocket[0]->themeGroup(), "Empty Parent > Rockets");
  EXPECT_EQ(rocket[0]->year(), 2020);
  EXPECT_EQ(rocket[0]->pieceCount(), 300);
  const auto tower = source_.all<CatalogSet>("setNumber == %@", {"6003-1"});
  ASSERT_EQ(tower.size(), 1);
  EXPECT_EQ(tower[0]->themeName(), "castle");
  EXPECT_EQ(tower[0]->themeGroup(), "castle");
  EXPECT_EQ(tower[0]->year(), 2010);
  EXPECT_EQ(source_.all<BrickSet>("catalogSet.setNumber == %@", {"99999-9"}).size(), 2);
  const auto figures = source_.all<MinifigCollectionItem>("figNum == %@ AND sourceBrickSet == nil", {"fig-000002"});
  ASSERT_EQ(figures.size(), 2);
  EXPECT_EQ(source_.all<MinifigCollectionItem>("notes == %@", {" kept "}).size(), 1) << "notes keep their blanks";

  const QString summary = importSummaryText(result);
  for (const char* named :
       {"2 lines gave a set the catalog knows another name, theme, year or piece count; the sets kept the catalog's: "
        "6005-1 (line 4), 6003-1 (line 5).",
        "(line 7).", "imported as an owned copy (line 8).", "99999-9 (line 6), 10497 (line 7), fig-999999 (line 11)."})
    EXPECT_TRUE(summary.contains(QString::fromUtf8(named))) << summary.toStdString();
}

// The name, theme, year and piece count belong to the set every copy shares: the catalog's when it
// knows the set, whatever a file says; the file's, when they can be a set's, when it does not. The
// theme a rule reads is the theme the lists show.
TEST_F(CollectionCSVTest, ASetTheCatalogKnowsKeepsItsFactsAndAnUnknownSetTakesOnlyPossibleOnes) {
  // A copy added from the catalog, as the window adds it.
  auto police = context_.insert<CatalogSet>();
  police->setSetNumber("6000-1");
  police->setName("Police Station");
  police->setYear(2015);
  police->setPieceCount(100);
  police->setThemeName("Police");
  police->setThemeGroup("Town > Police");
  auto byHand = context_.insert<BrickSet>();
  byHand->setId(QUuid::createUuid());
  byHand->setReferenceID("H-1");
  byHand->setCatalogSet(police.get());
  byHand->setDateAdded(utc(2024, 1, 1));
  context_.save();

  const QByteArray text =
      "id,set_number,set_name,year,theme,piece_count,date_added,entry_type\n"
      "F-1,6000-1,Nonsense Name,3000,Nonsense Theme,5,2024-01-01,owned\n"  // 2: every fact differs
      "F-2,6002-1,King's Castle,-5,,400,2024-01-01,owned\n"                // 3: the year differs
      "F-3,6005-1,Rocket Base,0,Rockets,300,2024-01-01,owned\n"            // 4: the catalog's, 0 = not known
      "F-4,99999-8,Star Cruiser,3000,Police,0,2024-01-01,owned\n"          // 5: a theme the catalog knows
      "F-5,99999-7,Old Cruiser,1948,Star Wars,12,2024-01-01,owned\n"       // 6: a theme it does not know
      "F-6,99999-6,Next Cruiser,2027,star wars,-3,2024-01-01,owned\n";     // 7: next year is a year
  const Result result = source_.import(text, catalog_);
  using Kept = Result::KeptCatalogValues;
  EXPECT_EQ(result.keptCatalogValues,
            (QList<Kept>{{2, "6000-1", {"set_name", "theme", "year", "piece_count"}}, {3, "6002-1", {"year"}}}));
  EXPECT_EQ(result.ignoredValues, (QList<Result::IgnoredValue>{{5, "year"}, {6, "year"}, {7, "piece_count"}}));
  EXPECT_EQ(result.created, 6);
  EXPECT_EQ(result.setsOfCreated, 6);

  struct Facts {
    const char* number;
    const char* name;
    int year;
    const char* theme;
    const char* group;
    int pieces;
  };
  for (const Facts& f : {Facts{"6000-1", "Police Station", 2015, "Police", "Town > Police", 100},
                         Facts{"6002-1", "King's Castle", 1990, "Castle", "Castle", 400},
                         Facts{"6005-1", "Rocket Base", 2020, "Rockets", "Empty Parent > Rockets", 300},
                         Facts{"99999-8", "Star Cruiser", 0, "Police", "Town > Police", 0},
                         Facts{"99999-7", "Old Cruiser", 0, "Star Wars", "Star Wars", 12},
                         Facts{"99999-6", "Next Cruiser", 2027, "star wars", "star wars", 0}}) {
    SCOPED_TRACE(f.number);
    // Every copy of the set, the one added by hand included, reads the same.
    const auto copies = source_.all<BrickSet>("catalogSet.setNumber == %@", {QString::fromLatin1(f.number)});
    ASSERT_FALSE(copies.isEmpty());
    for (const auto& copy : copies) {
      const auto set = copy->catalogSet();
      EXPECT_EQ(set->name(), QString::fromLatin1(f.name));
      EXPECT_EQ(set->year(), f.year);
      EXPECT_EQ(set->themeName(), QString::fromLatin1(f.theme));
      EXPECT_EQ(set->themeGroup(), QString::fromLatin1(f.group));
      EXPECT_EQ(set->pieceCount(), f.pieces);
    }
  }
  EXPECT_EQ(source_.all<BrickSet>("catalogSet.setNumber == %@", {"6000-1"}).size(), 2);

  // A rule on the theme a list shows finds exactly the copies listed so.
  const auto referencesFound = [&](FilterOperator op, const QString& theme) {
    const MyCollectionDomain domain;
    const Predicate rule = FilterQueryEngine::buildPredicate(domain, {FilterCondition::theme(op, theme)});
    QStringList found;
    const auto reader = source_.persistence.newBackgroundContext();
    for (const auto& copy : reader->fetch<BrickSet>(FetchRequest(BrickSet::entityName(), rule)))
      found.append(copy->referenceID().value_or(QString()));
    found.sort();
    return found;
  };
  // A rule names a theme by its path, as the theme picker offers it.
  EXPECT_EQ(referencesFound(FilterOperator::equals, "Town > Police"), (QStringList{"F-1", "F-4", "H-1"}));
  EXPECT_EQ(referencesFound(FilterOperator::equals, "Town"), (QStringList{"F-1", "F-4", "H-1"}));
  EXPECT_EQ(referencesFound(FilterOperator::equals, "Star Wars"), (QStringList{"F-5", "F-6"}));
  EXPECT_EQ(referencesFound(FilterOperator::notEquals, "Star Wars"), (QStringList{"F-1", "F-2", "F-3", "F-4", "H-1"}));
  EXPECT_TRUE(referencesFound(FilterOperator::equals, "Nonsense Theme").isEmpty());

  const QString summary = importSummaryText(result);
  EXPECT_TRUE(summary.contains("6 copies of 6 sets added.")) << summary.toStdString();
  EXPECT_TRUE(summary.contains("kept the catalog's: 6000-1 (line 2), 6002-1 (line 3).")) << summary.toStdString();
  const QString details = importDetailsText(result);
  EXPECT_TRUE(details.contains("Line 2: kept the catalog's name, theme, year, piece count for 6000-1"))
      << details.toStdString();
  EXPECT_TRUE(details.contains("Line 3: kept the catalog's year for 6002-1")) << details.toStdString();
  EXPECT_TRUE(details.contains("Line 5: could not be read and was left empty: year")) << details.toStdString();
}

// A wish from a file holds what a wish added from the catalog holds; a figure row is one copy.
TEST_F(CollectionCSVTest, AWishFromAFileHoldsTheCatalogsFactsAndEveryCellItDoesNotTakeIsNamed) {
  const QByteArray text =
      "id,set_number,set_name,year,theme,piece_count,date_added,notes,price_paid,is_favorite,entry_type\n"
      ",6001-1,,,,,2024-01-01,,abc,,wishlist\n"                           // 2: facts from the catalog
      ",99999-5,Own Wish,3000,Space,7,2024-01-01, wait ,,yes,wishlist\n"  // 3: not in the catalog
      ",fig-000001,,,,,2024-01-01,,,,minifig\n"                           // 4: a loose figure
      ",fig-000001,,,,,2024-01-01,,,,minifig\n";                          // 5: and a second copy of it
  const Result result = source_.import(text, catalog_);
  EXPECT_EQ(result.created, 0);
  EXPECT_EQ(result.wishesCreated, 2);
  EXPECT_EQ(result.minifigsCreated, 2);
  EXPECT_EQ(result.ignoredValues, (QList<Result::IgnoredValue>{{2, "price_paid"}, {3, "year"}, {3, "is_favorite"}}));
  EXPECT_EQ(result.notInCatalog, (QList<std::pair<int, QString>>{{3, "99999-5"}}));

  const auto harbor = source_.all<WishlistItem>("setNumber == %@", {"6001-1"});
  ASSERT_EQ(harbor.size(), 1);
  EXPECT_EQ(harbor[0]->setName(), "Harbor Patrol");
  EXPECT_EQ(harbor[0]->year(), 2015);
  EXPECT_EQ(harbor[0]->themeName(), "Harbor");
  EXPECT_EQ(harbor[0]->pieceCount(), 50);
  const auto own = source_.all<WishlistItem>("setNumber == %@", {"99999-5"});
  ASSERT_EQ(own.size(), 1);
  EXPECT_EQ(own[0]->setName(), "Own Wish");
  EXPECT_EQ(own[0]->year(), 0);
  EXPECT_EQ(own[0]->themeName(), "Space");
  EXPECT_EQ(own[0]->pieceCount(), 7);
  EXPECT_EQ(own[0]->notes(), " wait ");
  const QString exported = source_.exportText({false, Mode::none});
  EXPECT_TRUE(exported.contains("\n,6001-1,Harbor Patrol,2015,Harbor,50,2024-")) << exported.toStdString();

  const auto figures = source_.all<MinifigCollectionItem>("figNum == %@", {"fig-000001"});
  ASSERT_EQ(figures.size(), 2);
  for (const auto& figure : figures) EXPECT_EQ(figure->quantity(), 1);
  EXPECT_TRUE(importSummaryText(result).startsWith("2 wishes added, 2 minifigures added."))
      << importSummaryText(result).toStdString();
}

TEST_F(CollectionCSVTest, ASemicolonSeparatedFileIsRefusedForItsSeparator) {
  try {
    source_.import("id;set_number;set_name\n;6000-1;Police Station", catalog_);
    ADD_FAILURE();
  } catch (const CSVExportImportService::ImportError& error) {
    EXPECT_EQ(error.kind(), CSVExportImportService::ImportError::Kind::semicolonSeparated);
    EXPECT_TRUE(error.errorDescription().contains("semicolons")) << error.errorDescription().toStdString();
  }
  EXPECT_TRUE(source_.all<CatalogSet>().isEmpty());
}

// A collection as the windows make it comes back whole from its file: each copy, each loose
// figure copy, every value and every blank.
TEST_F(CollectionCSVTest, ACollectionExportedImportedIntoAnEmptyProfileAndExportedAgainGivesTheSameText) {
  const auto set = [&](const QString& number, const QString& name, int year, const QString& theme, int pieces) {
    auto record = context_.insert<CatalogSet>();
    record->setSetNumber(number);
    record->setName(name);
    record->setYear(qint16(year));
    if (!theme.isEmpty()) record->setThemeName(theme);
    record->setPieceCount(pieces);
    return record;
  };
  const auto police = set("6000-1", "Police Station", 2015, "Police", 100);
  const auto unknown = set("99999-9", "", 0, "", 0);
  int minute = 0;
  const auto copy = [&](const std::shared_ptr<CatalogSet>& of) {
    auto record = context_.insert<BrickSet>();
    record->setId(QUuid::createUuid());
    record->setCatalogSet(of.get());
    record->setDateAdded(utc(2024, 1, 1, 0, minute++));
    return record;
  };
  auto first = copy(police);
  first->setNotes("  blanks at both ends  ");
  first->setAcquisitionType(AcquisitionType::gwp);
  first->setPricePaid(*Decimal::fromString(u"1200"));
  first->setPriceCurrency("JPY");
  first->setOverallCondition(rawValue(OverallCondition::new_));
  first->setBoxCondition(rawValue(BoxCondition::sealed));
  first->setInstructionsCondition(rawValue(InstructionsCondition::poor));
  first->setBuiltStatus(rawValue(BuiltStatus::partiallyBuilt));
  first->setStickerStatus(rawValue(StickerStatus::noStickers));
  first->setCompleteness(rawValue(SetCompleteness::incomplete));
  auto second = copy(police);  // a second copy alike, without a reference
  second->setIsDisposed(true);
  second->setDisposalType(rawValue(DisposalType::traded));
  second->setDisposalDate(utc(2025, 2, 3));
  second->setDisposalPrice(*Decimal::fromString(u"12.5"));
  second->setDisposalCurrency("EUR");
  second->setDisposalNotes(" swapped ");
  copy(unknown);
  for (int i = 0; i < 2; ++i) {  // two loose copies of one figure
    auto figure = context_.insert<MinifigCollectionItem>();
    figure->setFigNum("fig-000001");
    figure->setName("Police Officer");
    figure->setNumParts(4);
    figure->setSourceType(rawValue(MinifigSourceType::external));
    figure->setDateAdded(utc(2024, 3, 1, i));
    figure->setOverallCondition(rawValue(OverallCondition::used));
  }
  auto wish = context_.insert<WishlistItem>();  // as the window adds it from the catalog
  wish->setSetNumber("6001-1");
  wish->setSetName("Harbor Patrol");
  wish->setYear(2015);
  wish->setThemeName("Harbor");
  wish->setPieceCount(50);
  wish->setDateAdded(utc(2024, 5, 6));
  context_.save();

  const CSVExportOptions options{false, Mode::none};
  const QString text = source_.exportText(options);
  // The year and piece count the catalog does not know are empty cells, not "0".
  EXPECT_TRUE(text.contains(QStringLiteral("\n,99999-9,,,,,2024-"))) << text.toStdString();
  Profile fresh;
  const Result result = fresh.import(text.toUtf8(), catalog_);
  EXPECT_EQ(result.created, 3);
  EXPECT_EQ(result.setsOfCreated, 2);
  EXPECT_EQ(result.wishesCreated, 1);
  EXPECT_EQ(result.minifigsCreated, 2);
  EXPECT_TRUE(result.ignoredValues.isEmpty());
  EXPECT_TRUE(result.linesDatedNow.isEmpty());
  EXPECT_EQ(result.notInCatalog, (QList<std::pair<int, QString>>{{4, "99999-9"}}));
  EXPECT_EQ(fresh.exportText(options), text);
  EXPECT_EQ(fresh.all<MinifigCollectionItem>("sourceBrickSet == nil").size(), 2);
}
