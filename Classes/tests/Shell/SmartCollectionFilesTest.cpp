/*
 * Checks that smart collections pass between the store and files without doubles, clashing names
 * or silent failures. The tests fill a store through the fixture, write a file with the codec or
 * exportToFile, and read it with prepareImport or readFile. Those two return a variant holding
 * either the result or a message in a QString, while commitImport and exportToFile return
 * something empty on success, hence the EXPECT_FALSE around them. The preview is worked out first
 * and then handed to commitImport, so counts and stored rows are checked apart.
 */
#include "Localization.h"
#include "SmartCollections/FilterCondition.h"
#include "SmartCollections/SmartCollectionName.h"
#include "ViewModels/Shell/ShellStore.h"
#include "ViewModels/Shell/SmartCollectionFiles.h"
#include "support/CollectionStoreFixture.h"
#include "support/StoreReadFailure.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace pellworth;
namespace Files = SmartCollectionFiles;
namespace Codec = SmartCollectionCodec;

namespace {

// The values go in by position, so their order has to match the fields of CollectionTransfer. A
// test that needs another icon or display mode sets it on the result.
Codec::CollectionTransfer transfer(const QString& name, const QString& domain, const QList<FilterCondition>& rules) {
  return {name, domain, QStringLiteral("folder"), true, rules, QStringLiteral("list"), QStringLiteral("name"), true};
}

class SmartCollectionFilesTest : public testing::Test {
 protected:
  QString writeFile(const QList<Codec::CollectionTransfer>& transfers) {
    return writeBytes(Codec::encode(transfers, false));
  }
  // The counter gives each call its own path, so a test can write several files before reading
  // them. The QFile closes, and so flushes, on return. EXPECT_TRUE is used because ASSERT_TRUE
  // needs a function returning void.
  QString writeBytes(const QByteArray& bytes) {
    const QString path = dir_.filePath(QStringLiteral("file%1.tolvancollection").arg(++files_));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
  }
  void storeCollection(const QString& name, const QString& domain, const QList<FilterCondition>& rules, int order) {
    store_.smartCollection(name, domain, order, QString::fromUtf8(FilterCondition::encodeList(rules)));
    store_.view().save();
  }

  // Declared before store_ and so destroyed after it: a test may put the store's own database in
  // this folder, which then outlives the container.
  QTemporaryDir dir_;
  int files_ = 0;
  test::CollectionStoreFixture store_;
  const QList<FilterCondition> oldSets_{FilterCondition::year(FilterOperator::lessThan, 2000)};
  const QList<FilterCondition> bigSets_{FilterCondition::pieceCount(FilterOperator::greaterThan, 1000)};
};

TEST_F(SmartCollectionFilesTest, APreviewTellsNewCollectionsFromStoredOnesAndTheImportFollowsThem) {
  storeCollection(QStringLiteral("Vintage"), QStringLiteral("allSets"), oldSets_, 0);
  storeCollection(QStringLiteral("No domain"), QString(), bigSets_, 1);
  // Same domain and rules as a stored one under another name: a duplicate. The other two are new,
  // also the ones whose rules match the stored collection that has no domain ("myCollection").
  auto duplicate = transfer(QStringLiteral("Old sets"), QStringLiteral("allSets"), oldSets_);
  // Look and name play no part in the comparison: with these set too, the collection must still
  // count as a duplicate.
  duplicate.icon = QStringLiteral("star");
  duplicate.displayMode = QStringLiteral("grid");
  // The two named Big are equal to each other yet both count as new, because duplicates are looked
  // for in the store and not among the collections of the file.
  const QString path = writeFile({duplicate, transfer(QStringLiteral("Big"), QStringLiteral("allSets"), bigSets_),
                                  transfer(QStringLiteral("Big"), QStringLiteral("allSets"), bigSets_)});

  const auto prepared = Files::prepareImport(store_.view(), path);
  // The streamed get<QString> runs only if the assertion fails, when the variant holds the
  // message. Evaluated on success it would throw, as the variant then holds a preview.
  ASSERT_TRUE(std::holds_alternative<Files::ImportPreview>(prepared)) << std::get<QString>(prepared).toStdString();
  const auto& preview = std::get<Files::ImportPreview>(prepared);
  EXPECT_EQ(preview.toImport, 2);
  EXPECT_EQ(preview.duplicates, 1);
  EXPECT_EQ(preview.existingCount, 2);
  EXPECT_EQ(Files::previewText(preview.toImport, preview.duplicates).count(QLatin1Char('\n')), 1);

  EXPECT_FALSE(Files::commitImport(store_.view(), preview));
  const QList<ObjectPtr> stored = ShellStore::smartCollectionsInOrder(store_.view());
  ASSERT_EQ(stored.size(), 4);
  // New rows are numbered on from the stored 0 and 1, so they follow at 2 and 3.
  EXPECT_EQ(stored[2]->value(QStringLiteral("sortOrder")).toInt(), 2);
  EXPECT_EQ(stored[3]->value(QStringLiteral("sortOrder")).toInt(), 3);
  EXPECT_EQ(Files::transferFrom(*stored[3]).conditions.size(), 1);
  EXPECT_EQ(Files::resultText(2, 1), localizedFormat(QStringLiteral("smartCollection.import.imported %lld"), {2}) +
                                         QStringLiteral(", ") +
                                         localizedFormat(QStringLiteral("smartCollection.import.skipped %lld"), {1}));
  EXPECT_EQ(Files::resultText(0, 0), localized(QStringLiteral("import.result.noChanges")));
  EXPECT_EQ(Files::previewText(0, 0), localized(QStringLiteral("import.result.noChanges")));
}

// Stored collections that cannot be read are not "none stored": every one would come in again.
TEST_F(SmartCollectionFilesTest, APreviewWhoseStoredCollectionsCannotBeReadIsRefused) {
  const QString storePath = dir_.filePath(QStringLiteral("Pellworth.sqlite"));
  store_.container = std::make_unique<PersistentContainer>(QStringLiteral("Pellworth"), collectionModel(), storePath);
  storeCollection(QStringLiteral("Vintage"), QStringLiteral("allSets"), oldSets_, 0);
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(storePath.toUtf8().constData(), &raw), SQLITE_OK);
  // This connection is closed before the import reads, so the failure has to be left in the
  // database file, where the view's own connection meets it. That is why the test needs a store
  // with a known path.
  test::failReads(raw, QStringLiteral("SmartCollection"));
  sqlite3_close(raw);

  // The collection matches the stored one. Were the failed read taken for an empty store, the
  // preview would offer 1 to import instead of finding 1 duplicate.
  const auto prepared = Files::prepareImport(
      store_.view(), writeFile({transfer(QStringLiteral("Vintage"), QStringLiteral("allSets"), oldSets_)}));
  EXPECT_TRUE(std::holds_alternative<QString>(prepared));
}

TEST_F(SmartCollectionFilesTest, FilesThatCannotBeImportedSayWhy) {
  QByteArray newer = Codec::encode({transfer(QStringLiteral("x"), QStringLiteral("allSets"), {})}, false);
  // The replacement relies on the encoder writing no space after the colon. If the text were not
  // found, the file would stay importable and the assertion in the loop would fail.
  newer.replace("\"version\":1", "\"version\":7");
  for (const QString& path :
       {dir_.filePath(QStringLiteral("missing.tolvancollection")), writeBytes("not json at all"), writeBytes(newer)}) {
    const auto prepared = Files::prepareImport(store_.view(), path);
    ASSERT_TRUE(std::holds_alternative<QString>(prepared)) << path.toStdString();
    EXPECT_FALSE(std::get<QString>(prepared).isEmpty());
  }
}

TEST_F(SmartCollectionFilesTest, FilesPastTheSizeLimitAreRefusedWithTheLimitNamed) {
  QByteArray padded = Codec::encode({transfer(QStringLiteral("x"), QStringLiteral("allSets"), {})}, false);
  // Brings the file to exactly one byte over the limit: an encoding of n bytes gets kMaxFileBytes
  // + 1 - n spaces.
  padded.append(QByteArray(Files::kMaxFileBytes + 1 - padded.size(), ' '));
  const auto refused = Files::readFile(writeBytes(padded));
  ASSERT_TRUE(std::holds_alternative<QString>(refused));
  // Shifting by 20 bits divides by 1,048,576, so the message names the limit in mebibytes.
  EXPECT_EQ(std::get<QString>(refused),
            localizedFormat(QStringLiteral("smartCollection.import.tooLarge %lld"), {Files::kMaxFileBytes >> 20}));

  padded.chop(1);  // JSON may end in white space: at the limit the file is read
  const auto read = Files::readFile(writeBytes(padded));
  ASSERT_TRUE((std::holds_alternative<QList<Codec::CollectionTransfer>>(read)));
  EXPECT_EQ(std::get<QList<Codec::CollectionTransfer>>(read).size(), 1);
}

// Names from a file are taken as the editor takes a typed one, and the sidebar never shows two
// rows of one name: a name the store or an earlier collection of the file holds gets a number,
// and one beyond the limit is cut to it (the number still fitting).
TEST_F(SmartCollectionFilesTest, ImportedNamesAreCutToTheLimitAndNeverOnesAlreadyTaken) {
  storeCollection(QStringLiteral("Castles"), QStringLiteral("allSets"), oldSets_, 0);
  const QString longName(100000, QLatin1Char('x'));
  const QString limitName(SmartCollectionName::kMaxLength, QLatin1Char('y'));
  // The order matters, since a name is checked against the store and the cases before it: the
  // first Castles meets the stored one and becomes Castles 2, the second finds both taken and
  // becomes Castles 3. Blanks at the ends are trimmed before the check, so the plain Trains gets a
  // number. The last name gives up two characters for the space and the digit and stays at
  // kMaxLength.
  const struct {
    QString inFile;
    QString stored;
  } cases[] = {
      {QStringLiteral("Castles"), QStringLiteral("Castles 2")},
      {QStringLiteral("Castles"), QStringLiteral("Castles 3")},
      {QStringLiteral(" \tTrains\t "), QStringLiteral("Trains")},
      {QStringLiteral("Trains"), QStringLiteral("Trains 2")},
      {longName, longName.first(SmartCollectionName::kMaxLength)},
      {limitName, limitName},
      {limitName, limitName.first(SmartCollectionName::kMaxLength - 2) + QStringLiteral(" 2")},
  };
  QList<Codec::CollectionTransfer> transfers;
  // These rules differ from the stored collection's, so none of the seven is skipped as a
  // duplicate.
  for (const auto& c : cases) transfers.append(transfer(c.inFile, QStringLiteral("allSets"), bigSets_));
  const auto prepared = Files::prepareImport(store_.view(), writeFile(transfers));
  ASSERT_TRUE(std::holds_alternative<Files::ImportPreview>(prepared)) << std::get<QString>(prepared).toStdString();
  EXPECT_FALSE(Files::commitImport(store_.view(), std::get<Files::ImportPreview>(prepared)));

  const QList<ObjectPtr> stored = ShellStore::smartCollectionsInOrder(store_.view());
  ASSERT_EQ(stored.size(), qsizetype(std::size(cases)) + 1);
  // Row 0 is the collection stored beforehand, so case i is found at i + 1.
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(ShellStore::text(*stored[qsizetype(i) + 1], QStringLiteral("name")), cases[i].stored) << i;
}

TEST_F(SmartCollectionFilesTest, ExportedCollectionsComeBackIntoAnotherStore) {
  storeCollection(QStringLiteral("Vintage"), QStringLiteral("allSets"), oldSets_, 0);
  storeCollection(QStringLiteral("Big"), QStringLiteral("myCollection"), bigSets_, 1);
  const QString path = dir_.filePath(QStringLiteral("export.tolvancollection"));
  EXPECT_FALSE(Files::exportToFile(ShellStore::smartCollectionsInOrder(store_.view()), path));

  test::CollectionStoreFixture other;
  const auto prepared = Files::prepareImport(other.view(), path);
  ASSERT_TRUE(std::holds_alternative<Files::ImportPreview>(prepared));
  EXPECT_EQ(std::get<Files::ImportPreview>(prepared).toImport, 2);
  EXPECT_EQ(std::get<Files::ImportPreview>(prepared).transfers[0].name, QStringLiteral("Vintage"));

  // A write that fails reports it.
  const auto failed = Files::exportToFile(ShellStore::smartCollectionsInOrder(store_.view()),
                                          dir_.filePath(QStringLiteral("no/such/folder/x.tolvancollection")));
  ASSERT_TRUE(failed);
  EXPECT_FALSE(failed->isEmpty());
}

// The file is what the store holds, so re-importing it adds nothing: a collection stored
// without a domain or rules is compared as the export wrote it.
TEST_F(SmartCollectionFilesTest, AnExportReimportedIntoItsStoreIsAllDuplicatesAndCompact) {
  // Sorted first, so it opens the exported file, where the check of the first bytes finds it.
  store_.smartCollection(QStringLiteral("Bare"), QString(), 0);
  storeCollection(QStringLiteral("No domain"), QString(), bigSets_, 1);
  storeCollection(QStringLiteral("Vintage"), QStringLiteral("allSets"), oldSets_, 2);
  store_.view().save();
  const QList<ObjectPtr> stored = ShellStore::smartCollectionsInOrder(store_.view());
  const QString path = dir_.filePath(QStringLiteral("export.tolvancollection"));
  EXPECT_FALSE(Files::exportToFile(stored, path));

  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  EXPECT_FALSE(bytes.contains('\n'));
  // The empty domain is written as myCollection and the missing rules as an empty list.
  EXPECT_TRUE(bytes.startsWith(R"({"collections":[{"conditions":[],"displayMode":"list","domain":"myCollection",)"))
      << bytes.left(120).toStdString();

  const auto prepared = Files::prepareImport(store_.view(), path);
  ASSERT_TRUE(std::holds_alternative<Files::ImportPreview>(prepared));
  EXPECT_EQ(std::get<Files::ImportPreview>(prepared).toImport, 0);
  EXPECT_EQ(std::get<Files::ImportPreview>(prepared).duplicates, 3);
}

// Written without rules, a damaged collection would come back as one that matches everything.
TEST_F(SmartCollectionFilesTest, CollectionsWhoseRulesCannotBeReadAreLeftOutOfTheExportByName) {
  storeCollection(QStringLiteral("Vintage"), QStringLiteral("allSets"), oldSets_, 0);
  // Text cut off in the middle of a string, so it cannot be parsed as a list of rules.
  store_.smartCollection(QStringLiteral("Damaged"), QStringLiteral("allSets"), 1, QStringLiteral("[{\"broken"));
  store_.view().save();
  const QList<ObjectPtr> stored = ShellStore::smartCollectionsInOrder(store_.view());
  EXPECT_EQ(Files::unreadableCollectionNames(stored), QStringList{QStringLiteral("Damaged")});
  EXPECT_TRUE(Files::leftOutText({QStringLiteral("Damaged")}).contains(QStringLiteral("Damaged")));

  const QString path = dir_.filePath(QStringLiteral("export.tolvancollection"));
  // Leaving a collection out does not make the export fail, so a caller has to ask
  // unreadableCollectionNames to learn what is missing.
  EXPECT_FALSE(Files::exportToFile(stored, path));
  test::CollectionStoreFixture other;
  const auto prepared = Files::prepareImport(other.view(), path);
  ASSERT_TRUE(std::holds_alternative<Files::ImportPreview>(prepared));
  const auto& transfers = std::get<Files::ImportPreview>(prepared).transfers;
  ASSERT_EQ(transfers.size(), 1);
  EXPECT_EQ(transfers[0].name, QStringLiteral("Vintage"));
}

}  // namespace
