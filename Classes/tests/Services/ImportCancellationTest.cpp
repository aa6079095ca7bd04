/*
 * Cancels a CSV import from inside its own stage callback, once for each listed stage, and
 * compares what the store holds at that moment with what it holds after the import has thrown. The
 * stage table feeds a parameterised test, and each instance works on a new store in a temporary
 * folder. A second part resumes imports and runs the figure sync, to see that copies already
 * committed still get their figures. The cancellation is set through static calls and not on one
 * import, so each test has to lift it again.
 */
#include "CatalogError.h"
#include "CatalogFixture.h"
#include "Model/BrickSet.h"
#include "Model/CatalogSet.h"
#include "Model/CatalogSetPart.h"
#include "Model/MinifigCollectionItem.h"
#include "Model/PartInventoryEntry.h"
#include "Model/PersistenceController.h"
#include "Model/WishlistItem.h"
#include "ParameterNames.h"
#include "Services/CSVExportImportService.h"
#include "Services/MinifigSync.h"
#include "UserDefaults.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>

using namespace pellworth;

namespace {

// Copies of the police station (two figures each, so their figures take more than one of the
// sync's batches) with owned counts of a set the store lacks, a wish and a loose figure.
constexpr int kCopies = 2600;
// Has to agree with the fixture's catalog for 6000-1: the last check expects 2600 * 2 = 5200 set
// figures.
constexpr int kFiguresPerCopy = 2;

// Each copy row carries one parts_owned entry, so a committed file gives 2600 copies and 2600
// counts. The two closing rows add one wish and one loose figure.
QByteArray collectionFile() {
  QByteArray file = "id,set_number,parts_owned,entry_type\n";
  for (int copy = 0; copy < kCopies; ++copy) file += "copy-" + QByteArray::number(copy) + ",6000-1,5x3001/4,owned\n";
  file += ",6001-1,,wishlist\nfig-000002,fig-000002,,minifig\n";
  return file;
}

struct StageCase {
  const char* name;
  ImportStage stage;
  bool copiesCommittedBefore;  // the stage comes after the file's commit
};

// GoogleTest finds this by argument-dependent lookup and prints the stage's name instead of the
// struct's bytes.
void PrintTo(const StageCase& stage, std::ostream* out) { *out << stage.name; }

// `committing` still has false: the stage is reported before the commit, so a quit there must
// leave the store empty.
const StageCase kStages[] = {
    {"reading", ImportStage::reading, false},
    {"lookUps", ImportStage::lookUps, false},
    {"inventories", ImportStage::inventories, false},
    {"rows", ImportStage::rows, false},
    {"counts", ImportStage::counts, false},
    {"committing", ImportStage::committing, false},
    {"figureCounts", ImportStage::figureCounts, true},
    {"figures", ImportStage::figures, true},
};

// What the store holds, by entity.
struct Holdings {
  // The zero defaults make `Holdings{}` stand for an empty store, which the test compares against.
  int copies = 0, sets = 0, lines = 0, counts = 0, wishes = 0, looseFigures = 0, setFigures = 0;
  bool operator==(const Holdings&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Holdings& h) {
  return out << "{copies " << h.copies << ", sets " << h.sets << ", lines " << h.lines << ", counts " << h.counts
             << ", wishes " << h.wishes << ", loose figures " << h.looseFigures << ", set figures " << h.setFigures
             << "}";
}

class ImportCancellationTest : public testing::TestWithParam<StageCase> {
 protected:
  // Runs even when a failed ASSERT leaves the test body early, so the next instance does not start
  // with imports cancelled.
  ~ImportCancellationTest() override { CSVExportImportService::resumeImports(); }

  // Counts through a new context on each call, so the importing context's unsaved objects do not
  // show up as stored.
  Holdings holdings() {
    const auto context = persistence_.newBackgroundContext();
    const auto count = [&](const QString& entity, const QString& format = {}) {
      return context->count(FetchRequest(entity, format.isEmpty() ? Predicate() : Predicate::fromFormat(format)));
    };
    // Aggregate initialisation: the order must follow the fields of Holdings.
    return {count(BrickSet::entityName()),
            count(CatalogSet::entityName()),
            count(CatalogSetPart::entityName()),
            count(PartInventoryEntry::entityName()),
            count(WishlistItem::entityName()),
            count(MinifigCollectionItem::entityName(), QStringLiteral("sourceBrickSet == nil")),
            count(MinifigCollectionItem::entityName(), QStringLiteral("sourceBrickSet != nil"))};
  }

  test::CatalogFixture catalogFile_;
  QTemporaryDir folder_;
  UserDefaults defaults_{folder_.filePath(QStringLiteral("defaults.json"))};
  PersistenceController persistence_{folder_.filePath(QStringLiteral("Pellworth.sqlite"))};
  MinifigSyncEnvironment environment_{catalogFile_.open(), &defaults_, {}};
};

// A quit that lands at any step of the import: the import ends there as cancelled, nothing is
// committed after it, and what was committed before (the copies, at the figures' steps) is
// completed by the next start's sync.
TEST_P(ImportCancellationTest, AQuitAtEveryStepEndsTheImportThereAndCommitsNothingAfterIt) {
  const StageCase& stage = GetParam();
  QList<ImportStage> reachedAfterTheQuit;
  bool quit = false;
  std::optional<Holdings> atTheQuit;
  MinifigSyncEnvironment environment = environment_;
  // The `quit` check comes first, so even a repeat of the same stage counts as going on. The
  // snapshot is taken before the cancellation, which makes it the state that must not change.
  environment.stageReached = [&](ImportStage reached) {
    if (quit) {
      reachedAfterTheQuit.append(reached);
      return;
    }
    if (reached != stage.stage) return;
    atTheQuit = holdings();
    quit = true;
    CSVExportImportService::cancelImports();
  };
  const auto context = persistence_.newBackgroundContext();
  EXPECT_THROW(CSVExportImportService::importCSV(collectionFile(), *context, environment), CancelledError);
  ASSERT_TRUE(atTheQuit) << "the step was never reached";
  EXPECT_TRUE(reachedAfterTheQuit.isEmpty()) << "the import went on to " << reachedAfterTheQuit.size() << " more steps";
  EXPECT_EQ(holdings(), *atTheQuit) << "committed after the quit";

  const Holdings afterTheQuit = holdings();
  if (stage.copiesCommittedBefore) {
    EXPECT_EQ(afterTheQuit.copies, kCopies);
    EXPECT_EQ(afterTheQuit.counts, kCopies);
    EXPECT_EQ(afterTheQuit.wishes, 1);
    EXPECT_EQ(afterTheQuit.looseFigures, 1);
    EXPECT_EQ(afterTheQuit.setFigures, 0);
  } else {
    EXPECT_EQ(afterTheQuit, Holdings{}) << "nothing of the file is kept";
  }

  // The next start.
  CSVExportImportService::resumeImports();
  // Uses the fixture's environment, not the local copy, so the cancelling callback is not called
  // again.
  syncCollectionMinifigsInOwnContext(persistence_, environment_);
  EXPECT_EQ(holdings().setFigures, stage.copiesCommittedBefore ? kCopies * kFiguresPerCopy : 0);
}

INSTANTIATE_TEST_SUITE_P(EveryStep, ImportCancellationTest, testing::ValuesIn(kStages), test::NamedCase());

}  // namespace
