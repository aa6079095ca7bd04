/*
 * Checks the catalog build from the first request to the swap of the live file: the states it
 * reports, the settings it writes, and what survives a failed, cancelled or killed run. A typical
 * test starts a local dump server, points the origin setting at it, starts a build and waits until
 * a Recorder has seen it end. Tests of failed and cancelled runs first build a good catalog, take
 * a LiveCatalog snapshot and compare it afterwards. The settings, the support folder and the
 * shared catalog are common to the whole process, so the fixture clears them before and after a
 * test, and its tests cannot run side by side in one profile.
 */
#include "CatalogDumpServer.h"

#include "AppSupportDirectory.h"
#include "Model/AppSettingsKeys.h"
#include "NotificationCenter.h"
#include "ParameterNames.h"
#include "QtPrinters.h"
#include "RebrickableDownloader.h"
#include "RebrickableKitSettingsKeys.h"
#include "Services/CatalogBuildPipeline.h"
#include "Services/CatalogDatabaseService.h"
#include "Services/Rebrickable/RebrickableCatalog.h"
#include "TestEnvironment.h"
#include "TestPaths.h"
#include "TimeBounds.h"
#include "UserDefaults.h"
#include "support/ClosedPictureHost.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <sys/resource.h>

#include <atomic>
#include <csignal>
#include <iomanip>
#include <mutex>
#include <thread>

namespace pellworth {

using State = CatalogDatabaseService::State;

// Has to stay outside the unnamed namespace below: googletest finds PrintTo by argument-dependent
// lookup in the namespace of State, and that lookup does not see into an unnamed namespace.
void PrintTo(const State& state, std::ostream* os) {
  switch (state.kind()) {
    case State::Kind::idle: *os << "idle"; return;
    case State::Kind::completed: *os << "completed"; return;
    case State::Kind::failed: *os << "failed(" << state.message().toStdString() << ")"; return;
    // Seventeen digits tell any two doubles apart. With the default six, 0.95 and 0.9 + 0.05 would
    // both print as 0.95 in a failed comparison, although they are different values.
    case State::Kind::working:
      *os << "working(" << state.status().toStdString() << ", " << std::setprecision(17) << state.progress() << ")";
      return;
  }
}

namespace {

using test::CatalogDump;
using test::CatalogDumpServer;
namespace Pipeline = CatalogBuildPipeline;

// The settings that resetCatalog() removes between tests. A new setting written by a build or an
// update check belongs here too, or its value leaks into the next test. The origin is not in the
// list, so a test that contacts a server sets its own.
const QStringList kCatalogKeys{AppSettingsKeys::kCatalogLastModifiedHeader, AppSettingsKeys::kCatalogLastBuildDate,
                               AppSettingsKeys::kCatalogLastUpdateCheck, AppSettingsKeys::kCatalogNewlyAddedSetNumbers,
                               AppSettingsKeys::kCatalogNewlyAddedDetectionDate};

UserDefaults& defaults() { return UserDefaults::standard(); }
// Taken from the same support folder that main() uses, so these are the paths of the profile the
// test process runs in.
Pipeline::Files files() { return {AppSupportDirectory::url()}; }

// Gives an empty array when the file cannot be opened. Two missing files therefore compare as
// equal, which is why LiveCatalog also checks that a catalog is open and answers.
QByteArray fileHash(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Returns -1 when there is no shared catalog, which keeps that case apart from a catalog with 0
// sets. The local pointer keeps the catalog alive during the query even if a build replaces the
// shared one meanwhile, and the reader thread in the swap test depends on this.
int sharedSetCount() {
  const auto catalog = RebrickableCatalog::shared();
  return catalog ? catalog->setCount() : -1;
}

// The live catalog as a run found it: a run that fails or is cancelled must leave all of it.
struct LiveCatalog {
  // The values are listed in the order of the fields below, which aggregate initialisation
  // requires. Call it after the first build, since expectUnchanged() wants an open catalog with
  // the 4 sets of the small dump.
  static LiveCatalog now() {
    return {fileHash(files().liveFile()), defaults().value(AppSettingsKeys::kCatalogLastBuildDate),
            defaults().value(AppSettingsKeys::kCatalogLastModifiedHeader), RebrickableCatalog::shared()};
  }
  void expectUnchanged() const {
    EXPECT_EQ(fileHash(files().liveFile()), file);
    EXPECT_EQ(defaults().value(AppSettingsKeys::kCatalogLastBuildDate), lastBuildDate);
    EXPECT_EQ(defaults().value(AppSettingsKeys::kCatalogLastModifiedHeader), lastModified);
    // Compares the two pointers, not the contents: even reopening the same unchanged file would
    // count as a replacement.
    EXPECT_EQ(RebrickableCatalog::shared(), open) << "the open catalog was replaced";
    // Guards the call on the next line. A failure here leaves this helper but not the test that
    // called it.
    ASSERT_TRUE(open);
    EXPECT_EQ(open->setCount(), 4) << "the old catalog no longer answers";
  }

  QByteArray file;
  QVariant lastBuildDate;
  QVariant lastModified;
  // Holding the old catalog also keeps its address in use, so a newly opened one cannot appear at
  // the same address and pass for it.
  std::shared_ptr<RebrickableCatalog> open;
};

// Every state the service goes through and every "did update" notification.
class Recorder : public QObject {
 public:
  // Reads the state from the service at the moment of the signal and keeps a copy, so short-lived
  // states are not lost between two polls. The service must outlive the recorder; tests declare
  // the service first, which destroys it last.
  explicit Recorder(CatalogDatabaseService& service) : service_(service) {
    connect(&service, &CatalogDatabaseService::stateChanged, this, [this] { states.append(service_.state()); });
    NotificationCenter::defaultCenter().addObserver(CatalogDatabaseService::kDidUpdateNotification, this,
                                                    [this](const QVariantMap&) { ++notifications; });
  }

  // Idle, completed and failed all count as an end, idle being how a cancelled build finishes.
  // Before the first report the list is empty and the answer is false. States of an earlier run
  // would make it true at once, so build() clears them.
  bool ended() const { return !states.isEmpty() && !states.last().isWorking(); }
  // A state that is not working gives a null string instead of being left out, so positions match
  // those in `states`. A run that fails at its first check reads as "Checking for updates..."
  // followed by a null string.
  QStringList statuses() const {
    QStringList out;
    for (const State& state : states) out.append(state.isWorking() ? state.status() : QString());
    return out;
  }

  QList<State> states;
  // Counts over the recorder's whole life. build() does not reset it, so a test with two
  // successful builds expects 1 and then 2.
  int notifications = 0;

 private:
  CatalogDatabaseService& service_;
};

// The parameterised failure and update-check suites and the validation suite derive from this
// fixture, and so get the same profile check and clean-up.
class CatalogDatabaseServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // These tests write settings and catalog files; never into a real profile.
    ASSERT_TRUE(defaults().filePath().startsWith(test::temporaryProfileRoot() + '/'))
        << defaults().filePath().toStdString();
    // The added slash makes this a test for being inside the root. Without it, a sibling folder
    // whose name merely begins with the root's name would pass.
    ASSERT_TRUE(files().folder.startsWith(test::temporaryProfileRoot() + '/'));
    // Set after both checks have passed, so TearDown() knows that it may delete files.
    inTemporaryProfile_ = true;
    resetCatalog();
  }
  void TearDown() override {
    // googletest runs TearDown() even after a fatal failure in SetUp(). Without this return, a run
    // started in a real profile would have its catalog and settings deleted here.
    if (!inTemporaryProfile_) return;
    resetCatalog();
    test::useClosedPictureHost();
  }

  // Works on a clean profile too: removing a file, folder or setting that does not exist changes
  // nothing.
  static void resetCatalog() {
    // Dropped before the file goes, so that the shared catalog does not keep answering from a file
    // that is no longer there.
    RebrickableCatalog::resetShared();
    QFile::remove(files().liveFile());
    QFile::remove(files().buildingFile());
    QDir(files().tableFolder()).removeRecursively();
    for (const QString& key : kCatalogKeys) defaults().remove(key);
  }

  // Call this before the build or check starts. The value stays set until the next call, so a test
  // can move to another server by calling it again.
  static void useOrigin(const QString& origin) { defaults().set(RebrickableKitSettingsKeys::kCatalogOrigin, origin); }

  // Starts a build and waits until it has ended.
  static State build(CatalogDatabaseService& service, Recorder& recorder) {
    // A second build on the same recorder would otherwise seem finished at once, because the last
    // state of the first build is still in the list.
    recorder.states.clear();
    service.startBuild();
    const bool ended = test::waitFor([&] { return recorder.ended(); }, 30'000);
    // A fatal assertion is not allowed in a function that returns a value. On a timeout the state
    // returned is still a working one, so the caller's comparison fails as well.
    EXPECT_TRUE(ended) << "the build did not end";
    return service.state();
  }

  // A finished first build from the small dump, for the tests that need an old catalog.
  void buildFirstCatalog(CatalogDumpServer& server) {
    // Uses a service of its own, which is gone on return. The service under test then starts idle
    // and knows the first build just through the settings and the live file, as after a restart of
    // the app.
    useOrigin(server.origin());
    CatalogDatabaseService service(files().folder);
    Recorder recorder(service);
    ASSERT_EQ(build(service, recorder), State::completed());
  }

  bool inTemporaryProfile_ = false;

  // Looks at the two things a run makes for itself, the unfinished database and the folder of
  // unpacked tables. The live file is not its concern.
  static void expectNoLeftovers() {
    EXPECT_FALSE(QFile::exists(files().buildingFile()));
    EXPECT_FALSE(QFileInfo::exists(files().tableFolder()));
  }
};

// Builds the states a download phase should report, one at the start of each table and one at the
// end. With twelve tables the third starts at 2 / 12 * 0.5, about 0.083.
QList<State> expectedDownloadStates() {
  QList<State> states;
  const QStringList& names = RebrickableDownloader::allFiles();
  for (int done = 0; done < names.size(); ++done)
    states.append(State::working("Downloading " + names[done] + ".csv...", double(done) / 12.0 * 0.5));
  // After the last table the progress reaches 12 / 12 * 0.5 = 0.5, while the status still names
  // that table. This makes 13 states for 12 tables.
  states.append(State::working("Downloading inventory_minifigs.csv...", 0.5));
  return states;
}

TEST_F(CatalogDatabaseServiceTest, FirstBuildReportsEveryStepAndLeavesOnlyTheNewCatalog) {
  CatalogDumpServer server(CatalogDump::small());
  useOrigin(server.origin());
  CatalogDatabaseService service(files().folder);
  Recorder recorder(service);
  EXPECT_FALSE(service.catalogExists());
  EXPECT_EQ(service.catalogFileSize(), std::nullopt);
  EXPECT_EQ(service.lastBuildDate(), std::nullopt);
  // The second taken off leaves room for a stored date that has lost its fraction of a second.
  const QDateTime before = QDateTime::currentDateTime().addSecs(-1);

  EXPECT_EQ(build(service, recorder), State::completed());

  // Downloads fill the first half, the import the next 0.4, then the fixed steps.
  const QList<State> states = recorder.states;
  // Twelve tables give 13 download and 13 import states, and five more follow, 31 together. The
  // assertion is fatal because the slices below rely on these positions.
  ASSERT_EQ(states.size(), 13 + 13 + 5);
  EXPECT_EQ(states.mid(0, 13), expectedDownloadStates());
  const QList<State> imports = states.mid(13, 13);
  QStringList importStatuses;
  for (const State& state : imports) importStatuses.append(state.status());
  QStringList expectedImports;
  for (const QString& name : RebrickableDownloader::allFiles()) expectedImports.append("Importing " + name + "...");
  // The closing import report names no table, so it makes the thirteenth state after the twelve
  // named ones.
  expectedImports.append("Importing data...");
  EXPECT_EQ(importStatuses, expectedImports);
  EXPECT_EQ(imports.first().progress(), 0.5);
  EXPECT_EQ(imports.last().progress(), 0.9);
  // Equal neighbours are allowed here, since two reports may carry the same progress under
  // different statuses. What must not happen is a step back.
  for (qsizetype i = 1; i < imports.size(); ++i) EXPECT_LE(imports[i - 1].progress(), imports[i].progress());
  // Position 26 is the first after the 13 + 13 states above. The second value is written as a sum
  // because states are compared exactly and 0.9 + 0.05 is not the same double as 0.95.
  EXPECT_EQ(states.mid(26),
            (QList<State>{State::working("Creating indexes...", 0.9), State::working("Optimizing...", 0.9 + 0.05),
                          State::working("Finalizing...", 0.95), State::working("Done", 1.0), State::completed()}));
  for (qsizetype i = 1; i < states.size(); ++i) EXPECT_NE(states[i - 1], states[i]) << "a repeated state was signalled";

  // No check before the downloads of a first build; the Last-Modified value is asked for after.
  const QStringList requests = server.requests();
  EXPECT_EQ(requests.filter("HEAD").size(), 1);
  EXPECT_TRUE(requests.last().startsWith("HEAD"));
  // One request for each table: nothing was fetched twice.
  EXPECT_EQ(requests.filter("GET").size(), 12);

  // This is what the dump server sends as long as a test does not set another value.
  EXPECT_EQ(defaults().get<QString>(AppSettingsKeys::kCatalogLastModifiedHeader),
            QString("Thu, 26 Feb 2026 08:00:00 GMT"));
  const std::optional<QDateTime> built = service.lastBuildDate();
  ASSERT_TRUE(built.has_value());
  EXPECT_GE(*built, before);
  // A finished build also counts as an update check, so both settings hold the same time.
  EXPECT_EQ(defaults().get<QDateTime>(AppSettingsKeys::kCatalogLastUpdateCheck), built);
  // With no earlier catalog to compare against, a first build cannot call a set new, and it leaves
  // both settings absent instead of storing an empty list.
  EXPECT_FALSE(defaults().contains(AppSettingsKeys::kCatalogNewlyAddedSetNumbers));
  EXPECT_FALSE(defaults().contains(AppSettingsKeys::kCatalogNewlyAddedDetectionDate));

  EXPECT_TRUE(service.catalogExists());
  EXPECT_EQ(service.catalogFileSize(), QFileInfo(files().liveFile()).size());
  expectNoLeftovers();
  EXPECT_EQ(sharedSetCount(), 4);
  EXPECT_EQ(recorder.notifications, 1);
}

TEST_F(CatalogDatabaseServiceTest, RebuildChecksFirstAndRecordsTheNewSetsOfThisYear) {
  CatalogDumpServer server(CatalogDump::small());
  buildFirstCatalog(server);

  // Both added sets are new to the catalog, but just one carries the current year. That shows the
  // year decides what enters the list, not the mere absence from the old file.
  CatalogDump bigger = CatalogDump::small();
  bigger.addSet("2000-1", "Harbour", CatalogDump::currentYear());
  bigger.addSet("2001-1", "Old Mill", 1980);
  server.serve(bigger);
  server.setLastModified("Fri, 27 Mar 2026 08:00:00 GMT");
  // A new service finds the earlier build through the settings and files, and therefore begins
  // with an update check.
  CatalogDatabaseService service(files().folder);
  Recorder recorder(service);

  EXPECT_EQ(build(service, recorder), State::completed());

  EXPECT_EQ(recorder.states.first(), State::working("Checking for updates...", 0.0));
  EXPECT_EQ(recorder.states.at(1), State::working("Downloading themes.csv...", 0.0));
  // The 4 sets of the small dump and the 2 added ones.
  EXPECT_EQ(sharedSetCount(), 6);
  EXPECT_EQ(defaults().get<QStringList>(AppSettingsKeys::kCatalogNewlyAddedSetNumbers), QStringList{"2000-1"});
  const std::optional<QDateTime> detected = defaults().get<QDateTime>(AppSettingsKeys::kCatalogNewlyAddedDetectionDate);
  ASSERT_TRUE(detected.has_value());
  EXPECT_EQ(defaults().get<QString>(AppSettingsKeys::kCatalogLastModifiedHeader),
            QString("Fri, 27 Mar 2026 08:00:00 GMT"));
  EXPECT_EQ(recorder.notifications, 1);

  // Unchanged tables are still downloaded and built when asked, and add nothing to the list.
  const qsizetype requestsBefore = server.requests().size();
  // The server still publishes the same data, so this run finds its update check unchanged and
  // must go on regardless.
  EXPECT_EQ(build(service, recorder), State::completed());
  EXPECT_EQ(server.requests().mid(requestsBefore).filter("GET").size(), 12);
  EXPECT_EQ(defaults().get<QStringList>(AppSettingsKeys::kCatalogNewlyAddedSetNumbers), QStringList{"2000-1"});
  // The date belongs to the last time new sets were found. A rebuild that finds none must not move
  // it, or old entries would look freshly detected.
  EXPECT_EQ(defaults().get<QDateTime>(AppSettingsKeys::kCatalogNewlyAddedDetectionDate), detected);
  EXPECT_EQ(recorder.notifications, 2);
}

TEST_F(CatalogDatabaseServiceTest, NewSetsOfEarlierYearsOnlyStoreAnEmptyListAndAFreshDate) {
  CatalogDumpServer server(CatalogDump::small());
  buildFirstCatalog(server);
  // Stands for a list left by an earlier rebuild. It is set after the first build, so that the
  // rebuild under test is the one that meets it.
  defaults().set(AppSettingsKeys::kCatalogNewlyAddedSetNumbers, QStringList{"1000-1"});
  CatalogDump older = CatalogDump::small();
  older.addSet("2001-1", "Old Mill", 1980);
  server.serve(older);
  // From here the server sends no Last-Modified value, unlike during the first build, which stored
  // one.
  server.setLastModified(std::nullopt);
  CatalogDatabaseService service(files().folder);
  Recorder recorder(service);

  EXPECT_EQ(build(service, recorder), State::completed());

  // The new set is from 1980, so the result is an empty list, and the earlier entry is replaced,
  // not kept. An absent setting would fail here, because a missing value is not equal to an empty
  // list. Compare the rebuild test above, where a run without any new set leaves the list alone.
  EXPECT_EQ(defaults().get<QStringList>(AppSettingsKeys::kCatalogNewlyAddedSetNumbers), QStringList());
  EXPECT_TRUE(defaults().get<QDateTime>(AppSettingsKeys::kCatalogNewlyAddedDetectionDate).has_value());
  // The server sent no Last-Modified value this time.
  EXPECT_FALSE(defaults().contains(AppSettingsKeys::kCatalogLastModifiedHeader));
}

TEST_F(CatalogDatabaseServiceTest, BuildsFromALocalFolder) {
  QTemporaryDir local;
  // A folder used as the origin needs this layout below it, with one gzip file per table.
  const QString downloads = local.filePath("media/downloads");
  ASSERT_TRUE(QDir().mkpath(downloads));
  const CatalogDump dump = CatalogDump::small();
  for (auto it = dump.tables.begin(); it != dump.tables.end(); ++it) {
    QFile file(downloads + '/' + it.key() + ".csv.gz");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file object ends with the loop pass, which flushes and closes the table before the build
    // reads it.
    file.write(test::gzip(it.value()));
  }
  // The origin setting takes a URL, so the folder is given as a file URL and not as a bare path.
  useOrigin(QUrl::fromLocalFile(local.path()).toString());
  CatalogDatabaseService service(files().folder);
  Recorder recorder(service);

  EXPECT_EQ(build(service, recorder), State::completed());

  EXPECT_EQ(sharedSetCount(), 4);
  // No server names a date here, so the test asks just for a value to be present and leaves open
  // which one.
  EXPECT_TRUE(defaults().get<QString>(AppSettingsKeys::kCatalogLastModifiedHeader).has_value());
}

// One way to spoil a rebuild. breakServer runs after the first catalog is complete, and message is
// the full text the failed state must carry, so changing a message in the build means changing it
// here.
struct FailureCase {
  const char* name;
  std::function<void(CatalogDumpServer&)> breakServer;
  QString message;
};
// Makes googletest show the case's name in its output instead of the raw bytes of the struct.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class CatalogBuildFailureTest : public CatalogDatabaseServiceTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(CatalogBuildFailureTest, KeepsTheOldCatalogAndItsKeys) {
  CatalogDumpServer server(CatalogDump::small());
  // The first build has to come before the server is spoiled, since it needs the good tables and
  // provides the catalog that must survive.
  buildFirstCatalog(server);
  const LiveCatalog before = LiveCatalog::now();
  GetParam().breakServer(server);
  // Differs from the value the first build stored. If a failing run wrote the new one too early,
  // expectUnchanged() would notice.
  server.setLastModified("Fri, 27 Mar 2026 08:00:00 GMT");
  CatalogDatabaseService service(files().folder);
  Recorder recorder(service);

  EXPECT_EQ(build(service, recorder), State::failed(GetParam().message));

  before.expectUnchanged();
  expectNoLeftovers();
  EXPECT_EQ(recorder.notifications, 0);

  // A retry starts a new build from the beginning.
  CatalogDumpServer healthy(CatalogDump::small());
  // The same service object goes on, so this also shows that a failure does not leave it counted
  // as still running.
  useOrigin(healthy.origin());
  EXPECT_EQ(build(service, recorder), State::completed());
}

// The small dump with one table's text replaced.
std::function<void(CatalogDumpServer&)> servingTable(const char* table, QByteArray text) {
  // Captures the table's name as a pointer, so pass a string literal, which lives as long as the
  // program. The text is captured as a value.
  return [table, text](CatalogDumpServer& server) {
    CatalogDump dump = CatalogDump::small();
    dump.tables[QString::fromLatin1(table)] = text;
    server.serve(dump);
  };
}

// The numbers in the messages follow from the data. The small dump has 4 sets, so adding 11 lines
// of x gives 11 bad rows of 15, and a table with a single set is 1 against 4. The block of zeros
// is 3 << 20 = 3145728 bytes without a line break, well past the 1048576 bytes allowed for a row.
// UpdateCheckRefused spoils the sets table because the update check asks for that one, so it fails
// before the downloads begin.
INSTANTIATE_TEST_SUITE_P(
    Paths, CatalogBuildFailureTest,
    ::testing::Values(
        FailureCase{"MissingTable", [](CatalogDumpServer& s) { s.failTable("inventory_parts", 404); },
                    "Downloading inventory_parts failed: the server answered with error 404."},
        FailureCase{"CutOffTable", [](CatalogDumpServer& s) { s.cutTable("colors"); },
                    "Downloading colors failed: the connection closed before the end of the file."},
        FailureCase{"CorruptGzip", [](CatalogDumpServer& s) { s.corruptTable("parts"); },
                    "Unpacking parts failed: the file is damaged or incomplete."},
        FailureCase{"TableNotText", servingTable("colors", "id,name,rgb,is_trans\n1,\xff\xfe,000000,f\n"),
                    "Importing colors failed: could not read colors.csv: the file is not UTF-8 text."},
        // Every table must give rows under its own header before the new file may replace the old; a
        // catalog without sets says so as the check of a built file does.
        FailureCase{"SetsWithOnlyTheHeader", servingTable("sets", "set_num,name,year,theme_id,num_parts,img_url\n"),
                    "The catalog database was built but contains no sets. The downloaded data may be corrupt. Try "
                    "rebuilding from Settings."},
        // A table cut short or misread must not replace the one in use.
        FailureCase{"SetsFarShorterThanTheCatalogInUse",
                    servingTable("sets", "set_num,name,year,theme_id,num_parts,img_url\n900-1,Town House,2001,1,300,\n"),
                    "Importing sets failed: could not read sets.csv: it holds far fewer rows of the sets table (1) "
                    "than the catalog in use (4)."},
        FailureCase{"SetsMostlyUnreadable",
                    servingTable("sets", CatalogDump::small().tables.value("sets") + QByteArray("x,x,x,x,x,x\n").repeated(11)),
                    "Importing sets failed: could not read sets.csv: 11 of its 15 rows are not rows of the sets table."},
        FailureCase{"ColorsOfZeroBytes", servingTable("colors", QByteArray(3 << 20, '\0')),
                    "Importing colors failed: could not read colors.csv: a row is longer than 1048576 bytes."},
        FailureCase{"ColorsWithRowsThatAreNoColours", servingTable("colors", "id,name,rgb,is_trans\nx,Red,C91A09,f\n"),
                    "Importing colors failed: could not read colors.csv: it holds no rows of the colors table."},
        FailureCase{"ThemesUnderTheHeaderOfColors", servingTable("themes", "id,name,rgb,is_trans\n1,Technic,,f\n"),
                    "Importing themes failed: could not read themes.csv: its first line is not the header of the "
                    "themes table."},
        FailureCase{"EmptyInventoryMinifigs", servingTable("inventory_minifigs", ""),
                    "Importing inventory_minifigs failed: could not read inventory_minifigs.csv: the file is empty."},
        FailureCase{"UpdateCheckRefused", [](CatalogDumpServer& s) { s.failTable("sets", 503); },
                    "Checking for catalog updates failed: the server answered with error 503."}),
    test::NamedCase());

TEST_F(CatalogDatabaseServiceTest, NoNetworkFailsAtTheFirstCheckBeforeAnyDownload) {
  CatalogDumpServer server(CatalogDump::small());
  buildFirstCatalog(server);
  QString closedOrigin;
  {
    // This server is destroyed at the end of the block, which leaves an origin where nobody
    // listens any more.
    CatalogDumpServer gone(CatalogDump::small());
    closedOrigin = gone.origin();
  }
  useOrigin(closedOrigin);
  CatalogDatabaseService service(files().folder);
  Recorder recorder(service);

  const State end = build(service, recorder);

  EXPECT_EQ(end.kind(), State::Kind::failed);
  // The text comes from the network layer and may differ between systems, so the test asks just
  // that there is one.
  EXPECT_FALSE(end.message().isEmpty());
  // The two entries prove that the run stopped at the check: one working state, then the failed
  // one as a null string. No download was reported.
  EXPECT_EQ(recorder.statuses(), (QStringList{"Checking for updates...", QString()}));
  EXPECT_EQ(sharedSetCount(), 4);
  expectNoLeftovers();
}

TEST_F(CatalogDatabaseServiceTest, CancellingDuringTheDownloadsKeepsTheOldCatalog) {
  CatalogDumpServer server(CatalogDump::small());
  buildFirstCatalog(server);
  const LiveCatalog before = LiveCatalog::now();
  // Holding back this table's answer keeps the build inside the downloads, so the cancellation
  // cannot come too late.
  server.holdTable("parts");
  const qsizetype requestsBefore = server.requests().size();
  CatalogDatabaseService service(files().folder);
  Recorder recorder(service);

  service.startBuild();
  ASSERT_TRUE(test::waitFor([&] { return service.state().status() == "Downloading parts.csv..."; }, 10'000));
  service.currentTask()->cancel();
  // Dropping the handle right after cancelling must not matter: the build still has to stop and
  // report its end.
  service.setCurrentTask(nullptr);
  EXPECT_TRUE(service.state().isWorking()) << "the state changes only when the build stops";
  ASSERT_TRUE(test::waitFor([&] { return recorder.ended(); }, 10'000));

  // Cancelling ends in idle, not in a failed state with a message.
  EXPECT_EQ(service.state(), State::idle());
  before.expectUnchanged();
  expectNoLeftovers();
  EXPECT_EQ(recorder.notifications, 0);
  // The list is cut at requestsBefore because the first build asked for this table too. Minifigs
  // come after the held table, so a request for them would mean that the loop went on.
  EXPECT_TRUE(server.requests().mid(requestsBefore).filter("GET minifigs").isEmpty())
      << "downloads went on after the cancellation";
}

TEST_F(CatalogDatabaseServiceTest, CancellingDuringTheDatabaseBuildKeepsTheOldCatalog) {
  CatalogDumpServer server(CatalogDump::small());
  buildFirstCatalog(server);
  const LiveCatalog before = LiveCatalog::now();
  CatalogDatabaseService service(files().folder);
  Recorder recorder(service);

  // Cancel as the import is reported: a small dump imports too fast for polling to catch it.
  bool cancelled = false;
  QObject::connect(&service, &CatalogDatabaseService::stateChanged, &recorder,
                   [&](const CatalogDatabaseService::State& state) {
                     // Acts on the first import report. The flag keeps the later ones from
                     // cancelling again.
                     if (cancelled || !state.isWorking() || !state.status().startsWith("Importing")) return;
                     cancelled = true;
                     // Runs inside the signal, so the cancellation is in place before the
                     // service's report returns.
                     service.currentTask()->cancel();
                   });
  service.startBuild();
  ASSERT_TRUE(test::waitFor([&] { return recorder.ended(); }, 10'000));
  // Had the handler not run, the checks below would say nothing about cancelling, so the test
  // stops here.
  ASSERT_TRUE(cancelled);

  // Whether the builder stops early or the run stops before the swap, the new file never goes live.
  EXPECT_EQ(service.state(), State::idle());
  // This status is reported before the swap, so its absence shows that the run ended short of it.
  EXPECT_FALSE(recorder.statuses().contains("Finalizing..."));
  before.expectUnchanged();
  expectNoLeftovers();
  EXPECT_EQ(recorder.notifications, 0);
}

// A small download that unpacks to `size` bytes of zeros: one gzip member repeated, which a
// gzip reader takes as one stream.
QByteArray gzipBomb(qint64 size) {
  // Just one block of 16 MB is compressed, and the result is then repeated. This avoids
  // compressing gigabytes for a test.
  constexpr qint64 kMember = qint64(16) << 20;
  const QByteArray member = test::gzip(QByteArray(kMember, '\0'));
  QByteArray bomb;
  // Rounds up to whole blocks. For 4400000000 bytes it adds 263 of them, which unpack to
  // 4412407808 bytes, so the result is at least as large as asked.
  for (qint64 unpacked = 0; unpacked < size; unpacked += kMember) bomb += member;
  return bomb;
}

// The small dump, but the colours table unpacks to `colorsSize` bytes.
CatalogDumpServer::Source withColorsBomb(qint64 colorsSize) {
  // The compressed table is made once, when the source is created, and the returned function hands
  // out that same array for later requests. The other tables are compressed on request.
  const CatalogDump dump = CatalogDump::small();
  return [bomb = gzipBomb(colorsSize), dump](const QString& table) -> std::optional<QByteArray> {
    if (table == QLatin1String("colors")) return bomb;
    return test::gzip(dump.tables.value(table));
  };
}

TEST_F(CatalogDatabaseServiceTest, CancellingWhileATableDecompressesStopsAtOnceAndEndsCancelled) {
  CatalogDumpServer server(CatalogDump::small());
  buildFirstCatalog(server);
  const LiveCatalog before = LiveCatalog::now();
  // Far above the size at which a table is refused. If the cancellation were noticed late, the run
  // would end as too large, and the check for idle below would tell the difference. The first
  // factor is a qint64 because the product does not fit into 32 bits.
  CatalogDumpServer bombs(withColorsBomb(qint64(4400) * 1000 * 1000));
  useOrigin(bombs.origin());
  CatalogDatabaseService service(files().folder);
  Recorder recorder(service);

  service.startBuild();
  const QString unpacked = QDir(files().tableFolder()).filePath(QStringLiteral("colors.csv"));
  // Bytes in the unpacked file are the sign that decompression has started. Each poll makes a new
  // QFileInfo, since an existing one may keep an old size.
  ASSERT_TRUE(test::waitFor([&] { return QFileInfo(unpacked).size() > 0; }, 10'000)) << "no decompression began";
  // Unpacking has no status of its own; it belongs to the download step of its table.
  EXPECT_EQ(service.state().status(), "Downloading colors.csv...");
  QElapsedTimer clock;
  clock.start();
  service.currentTask()->cancel();
  // Waits much longer than the bound below, so a slow stop is reported as too slow and not as a
  // missing end.
  ASSERT_TRUE(test::waitFor([&] { return recorder.ended(); }, 10'000));

  EXPECT_LT(clock.elapsed(), test::timeBound(1000));
  EXPECT_EQ(service.state(), State::idle()) << "a cancelled build ends as cancelled, not as failed";
  before.expectUnchanged();
  expectNoLeftovers();
  EXPECT_EQ(recorder.notifications, 0);
}

TEST_F(CatalogDatabaseServiceTest, ATableThatUnpacksFarBeyondAnyRealOneFailsAsTooLarge) {
  CatalogDumpServer server(CatalogDump::small());
  buildFirstCatalog(server);
  const LiveCatalog before = LiveCatalog::now();
  // One byte over the limit is asked for, and rounding up to whole blocks may add more, so the
  // table is certain to exceed it.
  CatalogDumpServer bombs(withColorsBomb(RebrickableDownloader::kMaxTableBytes + 1));
  useOrigin(bombs.origin());
  CatalogDatabaseService service(files().folder);
  Recorder recorder(service);

  EXPECT_EQ(build(service, recorder),
            State::failed("Unpacking colors failed: the table unpacks to more than 1024 MB."));
  before.expectUnchanged();
  expectNoLeftovers();
}

TEST_F(CatalogDatabaseServiceTest, ReadersKeepWorkingWhileTheNewCatalogIsSwappedIn) {
  CatalogDumpServer server(CatalogDump::small());
  buildFirstCatalog(server);
  // Held through the swap, to see afterwards whether an old reader still works.
  const std::shared_ptr<RebrickableCatalog> old = RebrickableCatalog::shared();
  CatalogDump bigger = CatalogDump::small();
  bigger.addSet("2000-1", "Harbour", CatalogDump::currentYear());
  bigger.addSet("2001-1", "Old Mill", 1980);
  server.serve(bigger);
  CatalogDatabaseService service(files().folder);
  Recorder recorder(service);

  // A reader on another thread asks the shared catalog over and over, across the swap.
  std::atomic<bool> stop = false;
  std::atomic<int> reads = 0;
  std::mutex mutex;
  QList<int> unexpected;
  // Until the join below, the test uses non-fatal checks. A fatal one would return while the
  // thread is still joinable, and destroying such a thread ends the process.
  std::thread reader([&] {
    while (!stop) {
      const int count = sharedSetCount();
      ++reads;
      // 4 is the old catalog and 6 the new one. Anything else is wrong, including the -1 that
      // stands for no catalog, so there must be no gap between the two.
      if (count != 4 && count != 6) {
        std::lock_guard lock(mutex);
        unexpected.append(count);
      }
    }
  });
  const State end = build(service, recorder);
  const int readsAtTheEnd = reads;
  // Asks for more than ten further reads after the build has ended, so the new catalog is read
  // from the other thread as well.
  EXPECT_TRUE(test::waitFor([&] { return reads > readsAtTheEnd + 10; }, 2'000));  // reads after the swap too
  stop = true;
  reader.join();

  EXPECT_EQ(end, State::completed());
  EXPECT_EQ(unexpected, QList<int>()) << "a reader saw no catalog or a partly built one";
  EXPECT_GT(reads, 0);
  EXPECT_EQ(sharedSetCount(), 6);
  // Whoever still holds the old catalog finishes on the file it opened.
  EXPECT_EQ(old->setCount(), 4);
  // The first number is in the old catalog and the second was added by the rebuild. Finding one of
  // the two shows that this reader still sees the old file and has not slipped over to the new
  // one.
  EXPECT_EQ(old->setsByNumbers({"900-1", "2000-1"}).size(), 1);
}

// The new file's set count as a reader opening it now finds it; -1 when it does not open.
int liveFileSetCount() {
  // Opens the file afresh instead of asking the shared catalog, so it shows what is on disk at
  // this moment.
  try {
    return RebrickableCatalog(files().liveFile()).setCount();
  } catch (const RebrickableCatalog::OpenError&) {
    return -1;
  }
}

// Replacing a catalog costs the main thread nothing: while it is held at the "Finalizing..."
// report, the new file is swapped in and the shared catalog reopened on it.
TEST_F(CatalogDatabaseServiceTest, TheSwapAndTheReopenRunOffTheMainThread) {
  CatalogDumpServer server(CatalogDump::small());
  buildFirstCatalog(server);
  CatalogDump bigger = CatalogDump::small();
  bigger.addSet("2000-1", "Harbour", CatalogDump::currentYear());
  server.serve(bigger);
  CatalogDatabaseService service(files().folder);
  Recorder recorder(service);
  bool swappedWhileHeld = false;
  QObject::connect(&service, &CatalogDatabaseService::stateChanged, &recorder, [&](const State& state) {
    // From here the handler keeps the main thread busy inside the signal, so its event loop cannot
    // run. A swap that needed that loop could not happen while this waits.
    if (!state.isWorking() || state.status() != CatalogDatabaseService::kFinalizingStatus) return;
    QElapsedTimer held;
    held.start();
    // Gives up after ten seconds. If the swap does wait for the main thread, the test then fails
    // instead of hanging.
    while (!swappedWhileHeld && held.elapsed() < 10'000) {
      const auto shared = RebrickableCatalog::shared();
      // 5 is the 4 sets of the small dump and the added one. Both the file and the shared catalog
      // must show it, since a swapped file with the old catalog still shared would be half the
      // work.
      swappedWhileHeld = liveFileSetCount() == 5 && shared && shared->setCount() == 5;
      if (!swappedWhileHeld) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  });

  EXPECT_EQ(build(service, recorder), State::completed());
  EXPECT_TRUE(swappedWhileHeld) << "the swap waited for the main thread";
  EXPECT_EQ(sharedSetCount(), 5);
  EXPECT_EQ(recorder.notifications, 1);
}

// Files written past the limit fail as on a full disk (the process's limit; lifted again at the
// end of the scope).
class FileSizeLimit {
 public:
  // Set the signal first, then the limit. In the other order, a write between the two could still
  // end the process.
  explicit FileSizeLimit(rlim_t bytes) {
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);  // the write fails instead of ending the process
    getrlimit(RLIMIT_FSIZE, &old_);
    rlimit limit = old_;
    // Lowers just the soft limit. The hard limit stays as it was, which is what lets the
    // destructor raise the soft one again without special rights.
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    // Lifts the limit before the signal handler comes back, so no write can meet the limit with
    // the default handler in place.
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, oldHandler_);
  }

 private:
  rlimit old_{};
  void (*oldHandler_)(int) = nullptr;
};

TEST_F(CatalogDatabaseServiceTest, AFullDiskFailsTheBuildAndKeepsTheOldCatalog) {
  CatalogDumpServer server(CatalogDump::small());
  buildFirstCatalog(server);
  const LiveCatalog before = LiveCatalog::now();
  // The rebuild makes a database of about this size. If it were smaller than the limit, the build
  // would succeed and the test would prove nothing.
  ASSERT_GT(QFileInfo(files().liveFile()).size(), 64 * 1024) << "the limit must stop the database build";
  CatalogDatabaseService service(files().folder);
  Recorder recorder(service);

  State end = State::idle();
  {
    // Lives for the build alone. The checks after the block run with the normal limit again.
    const FileSizeLimit diskFull(64 * 1024);  // the downloaded tables fit; the new database does not
    end = build(service, recorder);
  }

  ASSERT_EQ(end.kind(), State::Kind::failed);
  // Looks for one word, because the rest of the text depends on how the failed write is reported.
  EXPECT_TRUE(end.message().contains("disk")) << end.message().toStdString();
  before.expectUnchanged();
  expectNoLeftovers();
  EXPECT_EQ(recorder.notifications, 0);
}

TEST_F(CatalogDatabaseServiceTest, AFolderThatCannotBeMadeFailsWithItsPathAndKeepsTheOldCatalog) {
  CatalogDumpServer server(CatalogDump::small());
  buildFirstCatalog(server);
  const LiveCatalog before = LiveCatalog::now();
  // A folder cannot be created where a file already has the name, which gives a failure that does
  // not depend on access rights.
  QFile blocker(files().tableFolder());  // a file where the downloads folder goes
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  CatalogDatabaseService service(files().folder);
  Recorder recorder(service);

  EXPECT_EQ(build(service, recorder),
            State::failed("Downloading the catalog failed: could not create the folder " + files().tableFolder() + "."));

  before.expectUnchanged();
  // expectNoLeftovers() does not fit here, because it would find the blocking file at the folder's
  // path.
  EXPECT_FALSE(QFile::exists(files().buildingFile()));
  EXPECT_EQ(recorder.notifications, 0);
  // resetCatalog() clears this path as a folder, which leaves a plain file in place, so the test
  // removes its own.
  QFile::remove(files().tableFolder());
}

TEST_F(CatalogDatabaseServiceTest, OnlyOneBuildRunsAndAnUpdateCheckLeavesItsStateAlone) {
  CatalogDumpServer server(CatalogDump::small());
  useOrigin(server.origin());
  // Keeps the first build running for as long as the test needs, until release() is called.
  server.holdTable("minifigs");
  CatalogDatabaseService service(files().folder);
  Recorder recorder(service);
  QSignalSpy taskChanges(&service, &CatalogDatabaseService::currentTaskChanged);

  service.startBuild();
  const std::shared_ptr<CatalogBuildTask> first = service.currentTask();
  service.startBuild();  // before the first report, while the state still reads idle
  // The same pointer means that the second call started nothing and replaced nothing.
  EXPECT_EQ(service.currentTask(), first);
  ASSERT_TRUE(test::waitFor([&] { return service.state().status() == "Downloading minifigs.csv..."; }, 10'000));

  service.setCurrentTask(nullptr);  // a caller may drop the handle; the build still counts as running
  service.startBuild();
  // A call that is refused must not put a handle back either.
  EXPECT_FALSE(service.currentTask());
  std::optional<bool> answer;
  // A failed check would answer with no value. Turning that into false gives `answer` a value in
  // that case too, so the wait below ends whatever the check finds.
  service.checkForUpdates([&](std::optional<bool> hasUpdates) { answer = hasUpdates.value_or(false); });
  EXPECT_EQ(service.state().status(), "Downloading minifigs.csv...");
  ASSERT_TRUE(test::waitFor([&] { return answer.has_value(); }, 10'000));
  // Looked at again after the answer, because an update check outside a build sets the state to
  // idle when it ends. Here that would hide the running build.
  EXPECT_EQ(service.state().status(), "Downloading minifigs.csv...");

  server.release();
  ASSERT_TRUE(test::waitFor([&] { return recorder.ended(); }, 30'000));
  EXPECT_EQ(service.state(), State::completed());
  EXPECT_EQ(recorder.statuses().filter("Checking").size(), 0);
  // A second build would have fetched the table again, so one request shows that the two extra
  // calls had no effect. The update check asks with HEAD and is not counted.
  EXPECT_EQ(server.requests().filter("GET sets").size(), 1);
  EXPECT_EQ(recorder.notifications, 1);
  // The refused calls add nothing, and neither does the end of the build, since the handle was
  // already null by then.
  EXPECT_EQ(taskChanges.count(), 2);  // the one start and the caller's clearing

  // Once it has ended, a new build may start.
  service.startBuild();
  EXPECT_TRUE(service.currentTask());
  EXPECT_NE(service.currentTask(), first);
  // The last state still reads completed from the first build when this wait begins. The second
  // notification is what shows that the new build has ended.
  ASSERT_TRUE(test::waitFor(
      [&] { return recorder.states.last() == State::completed() && recorder.notifications == 2; }, 30'000));
}

TEST_F(CatalogDatabaseServiceTest, SettingTheSameTaskNotifiesNobody) {
  CatalogDatabaseService service(files().folder);
  QSignalSpy taskChanges(&service, &CatalogDatabaseService::currentTaskChanged);
  const auto task = std::make_shared<CatalogBuildTask>();
  service.setCurrentTask(task);
  service.setCurrentTask(task);
  service.setCurrentTask(nullptr);
  service.setCurrentTask(nullptr);
  // Four calls make two changes: from null to the task, and back to null.
  EXPECT_EQ(taskChanges.count(), 2);
}

// One comparison of the stored value with the published one. An empty `stored` leaves the setting
// absent, and an empty `published` makes the server send no value.
struct CheckCase {
  const char* name;
  std::optional<QString> stored;
  std::optional<QByteArray> published;
  bool expected;
};
void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

class CatalogUpdateCheckTest : public CatalogDatabaseServiceTest, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(CatalogUpdateCheckTest, AnswersFromTheLastModifiedValue) {
  CatalogDumpServer server(CatalogDump::small());
  server.setLastModified(GetParam().published);
  useOrigin(server.origin());
  if (GetParam().stored) defaults().set(AppSettingsKeys::kCatalogLastModifiedHeader, *GetParam().stored);
  CatalogDatabaseService service(files().folder);
  Recorder recorder(service);
  std::optional<bool> answer;

  service.checkForUpdates([&](std::optional<bool> hasUpdates) { answer = hasUpdates.value_or(false); });
  ASSERT_TRUE(test::waitFor([&] { return answer.has_value(); }, 10'000));

  EXPECT_EQ(answer, GetParam().expected);
  // Without a build running, the check shows itself as working and then returns to idle. Completed
  // stays reserved for builds.
  EXPECT_EQ(recorder.states, (QList<State>{State::working("Checking for updates...", 0.0), State::idle()}));
  // The answer comes from a single HEAD request, so a check downloads no table.
  EXPECT_EQ(server.requests(), QStringList{"HEAD sets"});
  EXPECT_FALSE(QFileInfo::exists(files().tableFolder()));
}

// Just one case answers no: both values are there and equal. A value missing on either side counts
// as an update, so a doubt leads to an offer to rebuild and not to silence.
INSTANTIATE_TEST_SUITE_P(
    Values, CatalogUpdateCheckTest,
    ::testing::Values(CheckCase{"NothingStored", std::nullopt, "Thu, 26 Feb 2026 08:00:00 GMT", true},
                      CheckCase{"Unchanged", "Thu, 26 Feb 2026 08:00:00 GMT", "Thu, 26 Feb 2026 08:00:00 GMT", false},
                      CheckCase{"Changed", "Thu, 26 Feb 2026 08:00:00 GMT", "Fri, 27 Mar 2026 08:00:00 GMT", true},
                      CheckCase{"NoneSent", "Thu, 26 Feb 2026 08:00:00 GMT", std::nullopt, true}),
    test::NamedCase());

TEST_F(CatalogDatabaseServiceTest, FailedUpdateCheckAnswersNothingAndReturnsToIdle) {
  CatalogDumpServer server(CatalogDump::small());
  server.failTable("sets", 500);
  useOrigin(server.origin());
  CatalogDatabaseService service(files().folder);
  Recorder recorder(service);
  // The outer optional tells whether the callback has run, the inner one holds what it said. A
  // single optional could not tell a check without an answer from one that has not finished.
  std::optional<std::optional<bool>> answer;

  service.checkForUpdates([&](std::optional<bool> hasUpdates) { answer = hasUpdates; });
  ASSERT_TRUE(test::waitFor([&] { return answer.has_value(); }, 10'000));

  EXPECT_EQ(*answer, std::nullopt);
  EXPECT_EQ(service.state(), State::idle());
}

TEST_F(CatalogDatabaseServiceTest, PruningKeepsThisYearsSetsInCatalogOrder) {
  CatalogDumpServer server(CatalogDump::small());
  buildFirstCatalog(server);
  CatalogDatabaseService service(files().folder);
  // Counts writes to any setting, so writes meant as preparation have to be cleared before the
  // call under test.
  QSignalSpy writes(&defaults(), &UserDefaults::valueChanged);

  // The order differs from the catalog's on purpose. gone-1 is not in the catalog at all and 900-1
  // is not a set of this year, so two of the four have to go.
  defaults().set(AppSettingsKeys::kCatalogNewlyAddedSetNumbers, QStringList{"900-1", "1000-1", "gone-1", "1001-1"});
  writes.clear();
  service.pruneNewlyAddedSets();
  EXPECT_EQ(defaults().get<QStringList>(AppSettingsKeys::kCatalogNewlyAddedSetNumbers),
            (QStringList{"1001-1", "1000-1"}));  // newest first, then by name
  // The pruned list is stored in one write, not once per removed number.
  EXPECT_EQ(writes.count(), 1);

  writes.clear();
  service.pruneNewlyAddedSets();
  EXPECT_EQ(writes.count(), 0) << "a current list is not written again";

  // Without a catalog the list stays as it is.
  defaults().set(AppSettingsKeys::kCatalogNewlyAddedSetNumbers, QStringList{"900-1"});
  RebrickableCatalog::resetShared();
  QFile::remove(files().liveFile());
  service.pruneNewlyAddedSets();
  // 900-1 was pruned above while a catalog was there. That it stays now shows that the list is
  // left alone when the years cannot be looked up.
  EXPECT_EQ(defaults().get<QStringList>(AppSettingsKeys::kCatalogNewlyAddedSetNumbers), QStringList{"900-1"});
}

TEST_F(CatalogDatabaseServiceTest, DatesAreRemovedWhenSetToNone) {
  CatalogDatabaseService service(files().folder);
  const QDateTime when = QDateTime::fromString("2026-02-26T08:00:00Z", Qt::ISODate);
  service.setLastBuildDate(when);
  EXPECT_EQ(service.lastBuildDate(), when);
  service.setLastBuildDate(std::nullopt);
  // None removes the setting itself instead of storing an empty value under it.
  EXPECT_FALSE(defaults().contains(AppSettingsKeys::kCatalogLastBuildDate));
  // A stored value that is no date must read as none, so a damaged setting looks like a catalog
  // that was not built yet.
  defaults().set(AppSettingsKeys::kCatalogLastBuildDate, QString("yesterday"));
  EXPECT_EQ(service.lastBuildDate(), std::nullopt);

  service.setNewlyAddedDetectionDate(when);
  EXPECT_EQ(defaults().get<QDateTime>(AppSettingsKeys::kCatalogNewlyAddedDetectionDate), when);
  service.setNewlyAddedDetectionDate(std::nullopt);
  EXPECT_FALSE(defaults().contains(AppSettingsKeys::kCatalogNewlyAddedDetectionDate));
}

// A built file is checked before it can replace the live catalog.
class BuiltCatalogValidationTest : public CatalogDatabaseServiceTest {
 protected:
  // A copy of a good catalog with one statement run on it.
  QString alteredCopy(const char* sql) {
    // Every call reuses this path, so a copy is good until the next call. The old one has to be
    // removed first because QFile::copy() does not overwrite.
    const QString path = dir_.filePath("copy.sqlite");
    QFile::remove(path);
    EXPECT_TRUE(QFile::copy(files().liveFile(), path));
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
    // Closed before the path is returned, so the check under test opens a file that nothing else
    // is still writing.
    sqlite3_close(db);
    return path;
  }
  QTemporaryDir dir_;
};

TEST_F(BuiltCatalogValidationTest, RefusesFilesReadersCouldNotUse) {
  CatalogDumpServer server(CatalogDump::small());
  buildFirstCatalog(server);
  using Error = CatalogDatabaseService::BuildError;
  // Turns the outcome into a value that can be compared: none when the file is accepted, otherwise
  // the kind of error. Exceptions of other types pass through and fail the test.
  const auto errorOf = [](const QString& path) -> std::optional<Error> {
    try {
      Pipeline::openBuiltCatalog(path);
      return std::nullopt;
    } catch (const Pipeline::CatalogBuildError& error) {
      return error.error();
    }
  };
  const QString garbage = dir_.filePath("garbage.sqlite");
  QFile file(garbage);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // Long enough to hold a database header, but filled with bytes that are not one.
  file.write(QByteArray(8192, 'x'));
  file.close();

  // The unaltered file is tried first. If the check refused good files as well, the refusals below
  // would mean nothing.
  EXPECT_EQ(errorOf(files().liveFile()), std::nullopt);
  EXPECT_EQ(errorOf(garbage), Error::databaseNotLoadable);
  EXPECT_EQ(errorOf(dir_.filePath("missing.sqlite")), Error::databaseNotLoadable);
  // Tables and rows are intact in this copy; the version number alone makes it unusable.
  EXPECT_EQ(errorOf(alteredCopy("PRAGMA user_version = 3")), Error::databaseNotLoadable);
  EXPECT_EQ(errorOf(alteredCopy("DELETE FROM sets")), Error::emptyDatabase);
  // A missing table gives the same error as one without rows: the file itself opens, but there are
  // no sets in it.
  EXPECT_EQ(errorOf(alteredCopy("DROP TABLE sets")), Error::emptyDatabase);
}

// What a build killed with SIGKILL leaves: the unfinished file and the unpacked tables. The next
// start removes them and nothing else.
TEST(CatalogBuildLeftovers, AreRemovedAtStartAndTheLiveCatalogStays) {
  // Uses a folder of its own and not the fixture, since the clean-up is a static function that is
  // told where to work.
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const Pipeline::Files run{folder.path()};
  const auto write = [](const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // A failure here leaves the lambda and not the test; it is still recorded as a failure.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
  };
  write(run.liveFile(), "the live catalog");
  // The user's collection lies in the same folder as the catalog, which makes it the file a
  // careless clean-up would hurt most.
  write(folder.filePath(QStringLiteral("Pellworth.sqlite")), "the collection");
  write(run.buildingFile(), "half a catalog");
  ASSERT_TRUE(QDir().mkpath(run.tableFolder() + QStringLiteral("/nested")));
  write(run.tableFolder() + QStringLiteral("/sets.csv"), "set_num,name\n");
  // A file one level down, so removing just the files directly inside the folder would not be
  // enough.
  write(run.tableFolder() + QStringLiteral("/nested/x"), "x");
  const QByteArray liveHash = fileHash(run.liveFile());

  CatalogDatabaseService::removeLeftoversOfEarlierBuild(folder.path());
  EXPECT_FALSE(QFileInfo::exists(run.buildingFile()));
  EXPECT_FALSE(QFileInfo::exists(run.tableFolder()));
  EXPECT_EQ(fileHash(run.liveFile()), liveHash);
  EXPECT_EQ(fileHash(folder.filePath(QStringLiteral("Pellworth.sqlite"))),
            QCryptographicHash::hash("the collection", QCryptographicHash::Sha256));

  // Only one of the two left, or none: the same, and nothing else goes.
  write(run.buildingFile(), "half a catalog");
  CatalogDatabaseService::removeLeftoversOfEarlierBuild(folder.path());
  EXPECT_FALSE(QFileInfo::exists(run.buildingFile()));
  // Runs a second time with nothing left to remove, which is the usual case at start, since main()
  // makes this call at every launch that becomes the running copy.
  CatalogDatabaseService::removeLeftoversOfEarlierBuild(folder.path());
  // Lists the whole folder, so it would reveal a file too many as well as one too few.
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
            (QStringList{QStringLiteral("Pellworth.sqlite"), QStringLiteral("rebrickable.sqlite")}));
}

TEST(CatalogBuildPipelineStates, BuildPhasesMapToTheirStatusAndProgress) {
  using Phase = RebrickableDatabaseBuilder::BuildPhase;
  // Imports fill the stretch from 0.5 to 0.9, so a quarter done gives 0.5 + 0.25 * 0.4 = 0.6. A
  // finished import, as on the next line, gives 0.9.
  EXPECT_EQ(Pipeline::buildState(Phase::importing("parts", 0.25)), State::working("Importing parts...", 0.6));
  EXPECT_EQ(Pipeline::buildState(Phase::importing("", 1.0)), State::working("Importing data...", 0.9));
  EXPECT_EQ(Pipeline::buildState(Phase::vacuuming())->progress(), 0.9 + 0.05);
  EXPECT_NE(Pipeline::buildState(Phase::vacuuming())->progress(), 0.95) << "one step above the nearest double";
  // The builder's last phase has no state of its own here, so callers must be ready for an empty
  // result.
  EXPECT_EQ(Pipeline::buildState(Phase::complete(1'000'000, 2.5)), std::nullopt);
}

// The full-size published tables served over loopback; run by hand with
// --gtest_also_run_disabled_tests --gtest_filter='*RealCatalog*' (PELLWORTH_CATALOG_DIR names
// another folder of the twelve tables).
TEST_F(CatalogDatabaseServiceTest, DISABLED_RealCatalogEndToEnd) {
  const QString folder = qEnvironmentVariable("PELLWORTH_CATALOG_DIR",
                                              QStringLiteral(PELLWORTH_SHARED_DIR "/catalog/rebrickable-2026-02"));
  // Skips instead of failing, because these tables are too large to expect on every machine.
  if (!QFileInfo::exists(folder + "/sets.csv.gz")) GTEST_SKIP() << "no catalog tables in " << folder.toStdString();
  // Reads a table from disk when it is requested, so the twelve are not held in memory together.
  CatalogDumpServer server([folder](const QString& table) -> std::optional<QByteArray> {
    QFile file(QDir(folder).filePath(table + ".csv.gz"));
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return file.readAll();
  });
  useOrigin(server.origin());
  CatalogDatabaseService service(files().folder);
  Recorder recorder(service);
  QElapsedTimer clock;
  clock.start();
  recorder.states.clear();
  service.startBuild();
  // Allows 30 minutes. This is why the test starts the build itself: build() gives up after 30
  // seconds.
  ASSERT_TRUE(test::waitFor([&] { return recorder.ended(); }, 1'800'000));
  const double seconds = double(clock.elapsed()) / 1000.0;

  EXPECT_EQ(service.state(), State::completed());
  std::printf("end to end: %.1f s, %lld sets, file %lld bytes\n", seconds, qlonglong(sharedSetCount()),
              qlonglong(service.catalogFileSize().value_or(-1)));
}

}  // namespace
}  // namespace pellworth
