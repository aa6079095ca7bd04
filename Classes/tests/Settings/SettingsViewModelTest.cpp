/*
 * Checks SettingsViewModel against a real image cache and a fake catalog, both inside a temporary
 * folder. The model reaches its surroundings through the functions of an Environment, and the
 * fixture's versions log exports and resets in calls_, so their order can be read back. Results
 * arrive through exportFinished and resetFinished, whose first argument is an error text that is
 * empty on success. Tests that replace a function do so on the Environment before the model is
 * built from it.
 */
#include "Images/ImageCacheService.h"
#include "Localization.h"
#include "Model/AppSettingsKeys.h"
#include "ObjectStore/ObjectStoreError.h"
#include "ScopedDefaultLocale.h"
#include "TimeBounds.h"
#include "UserDefaults.h"
#include "ViewModels/Settings/SettingsViewModel.h"
#include "support/FakeCatalogDatabaseService.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace pellworth;
using Check = SettingsViewModel::UpdateCheck;

namespace {

// Creates the parent folders too, so a test can write into cache folders that do not exist yet.
// Only the size matters to the tests, not the content.
void writeBytes(const QString& path, qint64 size) {
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(QByteArray(size, 'x'));
}

class SettingsViewModelTest : public testing::Test {
 protected:
  // Comes before the catalog, which is built from its path.
  QTemporaryDir profile_;
  test::FakeCatalogDatabaseService catalog_{profile_.path()};
  std::unique_ptr<ImageCacheService> images_;
  // There is no lock, so tests that expect entries read the list after a finished signal has
  // arrived.
  QStringList calls_;  // "csv <with minifigures>", "reset"
  // Makes the reset throw after it has been logged.
  bool resetFails_ = false;

  // Each call replaces images_, and the functions look it up when they run, so one call per test
  // is enough. They capture the fixture, which therefore has to outlive the model.
  SettingsViewModel::Environment environment() {
    ImageCacheConfiguration configuration;
    configuration.applicationFolder = profile_.path();
    images_ = std::make_unique<ImageCacheService>(configuration);
    SettingsViewModel::Environment environment;
    environment.catalogService = &catalog_;
    environment.imageCacheUsage = [this] { return images_->diskUsage(); };
    environment.clearImageCache = [this] { images_->clearAll(); };
    environment.resetCollection = [this] {
      calls_.append(QStringLiteral("reset"));
      if (resetFails_) throw ObjectStoreError(ObjectStoreError::Code::Save, QStringLiteral("disk full"));
    };
    environment.collectionCSV = [this](bool minifigures) {
      calls_.append(QStringLiteral("csv %1").arg(minifigures));
      return QStringLiteral("set_number,name\n10497-1,Galaxy Explorer");
    };
    return environment;
  }
};

TEST_F(SettingsViewModelTest, ImageCacheSizeIsCalculatingUntilMeasuredAndCountsOnlyTheImageFolders) {
  SettingsViewModel model(environment());
  EXPECT_EQ(model.imageCacheSize(), QStringLiteral("Calculating..."));
  writeBytes(images_->diskCacheFolder() + "/a", 1'500'000);
  // The file in a subfolder shows that the measuring goes down the tree. The counted files add up
  // to 1'500'000 + 500'000 + 250'000 = 2'250'000 bytes; with the failure records it would be
  // 11'250'000.
  writeBytes(images_->thumbnailFolder() + "/nested/b", 500'000);
  writeBytes(images_->backgroundFreeFolder() + "/c", 250'000);
  writeBytes(images_->negativeCacheFolder() + "/d", 9'000'000);  // failure records are not counted
  model.refreshImageCacheSize();
  ASSERT_TRUE(test::waitFor([&] { return model.imageCacheSize() != "Calculating..."; }));
  EXPECT_EQ(model.imageCacheSize(), SettingsViewModel::formatByteCount(2'250'000));

  model.clearImageCache();
  ASSERT_TRUE(test::waitFor([&] { return model.imageCacheSize() == SettingsViewModel::formatByteCount(0); }));
  // Clearing takes the files but leaves the folders for later downloads.
  EXPECT_TRUE(QDir(images_->diskCacheFolder()).isEmpty());
  EXPECT_TRUE(QDir(images_->thumbnailFolder()).exists());
}

TEST(SettingsByteCount, UsesMegabytesAndGigabytesInDecimalUnits) {
  // The decimal separator depends on the default locale, so it is pinned while the texts are made.
  const test::ScopedDefaultLocale c(QLocale::c());
  const QStringList texts{SettingsViewModel::formatByteCount(0), SettingsViewModel::formatByteCount(2'250'000),
                          SettingsViewModel::formatByteCount(450'000'000),
                          SettingsViewModel::formatByteCount(1'234'000'000)};
  // Precision falls as megabytes grow: 2'250'000 bytes are 2.25 MB and show as 2.3, while
  // 450'000'000 show without a decimal. Gigabytes get two, so 1.234 becomes 1.23.
  EXPECT_EQ(texts, (QStringList{"0.0 MB", "2.3 MB", "450 MB", "1.23 GB"}));
}

TEST_F(SettingsViewModelTest, DatabaseRowShowsMissingSizeOrSizeAndDate) {
  SettingsViewModel model(environment());
  EXPECT_EQ(model.databaseText(), localized("settings.cache.notDownloaded"));
  writeBytes(catalog_.catalogPath(), 3'000'000);
  // The build date lives in the shared defaults, where another test may have left one; without a
  // date the row is the bare size.
  UserDefaults::standard().remove(AppSettingsKeys::kCatalogLastBuildDate);
  EXPECT_EQ(model.databaseText(), SettingsViewModel::formatByteCount(3'000'000));
  catalog_.setLastBuildDate(QDateTime(QDate(2026, 2, 26), QTime(8, 0)));
  EXPECT_TRUE(model.databaseText().startsWith(SettingsViewModel::formatByteCount(3'000'000)));
  // The date's wording is left open, so the check is that something follows the size.
  EXPECT_NE(model.databaseText(), SettingsViewModel::formatByteCount(3'000'000));
}

TEST_F(SettingsViewModelTest, AFailedUpdateCheckIsShownAsAFailureNotAsUpToDate) {
  SettingsViewModel model(environment());
  // std::nullopt is a check that got no answer. Treating it like false would tell the user that
  // the catalog is up to date. One model goes through all three, so each answer also has to
  // replace the one before.
  const std::pair<std::optional<bool>, Check> cases[] = {
      {false, Check::upToDate}, {true, Check::updateAvailable}, {std::nullopt, Check::failed}};
  for (const auto& [answer, expected] : cases) {
    catalog_.updateAvailable = answer;
    model.checkForUpdates();
    EXPECT_EQ(model.updateCheck(), expected);
  }
}

TEST_F(SettingsViewModelTest, CancelStopsTheRunningBuildAndClearsTheTask) {
  SettingsViewModel model(environment());
  // The test keeps its own reference, so the task can still be asked for its flag after the
  // service has let go of it.
  auto task = std::make_shared<CatalogBuildTask>();
  catalog_.setCurrentTask(task);
  model.cancelBuild();
  EXPECT_TRUE(task->isCancelled());
  EXPECT_EQ(catalog_.currentTask(), nullptr);
}

TEST_F(SettingsViewModelTest, ExportWritesTheFileWithoutMinifigures) {
  SettingsViewModel model(environment());
  QSignalSpy finished(&model, &SettingsViewModel::exportFinished);
  const QString path = profile_.filePath("export.csv");
  model.exportData(path);
  ASSERT_TRUE(finished.wait());
  EXPECT_EQ(finished.first().first().toString(), QString());
  // The 0 is the minifigures flag as text; a plain export passes false where exportThenReset()
  // passes true.
  EXPECT_EQ(calls_, QStringList{"csv 0"});
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), QByteArray("set_number,name\n10497-1,Galaxy Explorer"));
}

TEST_F(SettingsViewModelTest, ExportFirstWritesMinifiguresTooThenResets) {
  SettingsViewModel model(environment());
  QSignalSpy reset(&model, &SettingsViewModel::resetFinished);
  model.exportThenReset(profile_.filePath("before-reset.csv"));
  ASSERT_TRUE(reset.wait());
  // The order is the point: the collection has to be read before the reset empties it.
  EXPECT_EQ(calls_, (QStringList{"csv 1", "reset"}));
  EXPECT_TRUE(QFile::exists(profile_.filePath("before-reset.csv")));
  EXPECT_EQ(reset.first().first().toString(), QString());
}

TEST_F(SettingsViewModelTest, AFailedExportStopsTheReset) {
  SettingsViewModel model(environment());
  QSignalSpy exported(&model, &SettingsViewModel::exportFinished);
  QSignalSpy reset(&model, &SettingsViewModel::resetFinished);
  // No folder can be made under a regular file, so opening blocker/export.csv fails on any
  // platform.
  writeBytes(profile_.filePath("blocker"), 1);  // a file where the export's folder should be
  model.exportThenReset(profile_.filePath("blocker/export.csv"));
  ASSERT_TRUE(exported.wait());
  EXPECT_FALSE(exported.first().first().toString().isEmpty());
  // No signal says that a reset will not come, so the event loop gets 50 ms to deliver one.
  QTest::qWait(50);
  EXPECT_EQ(reset.count(), 0);
  EXPECT_FALSE(calls_.contains("reset"));
}

TEST_F(SettingsViewModelTest, ACollectionThatCannotBeReadIsNeitherWrittenNorReset) {
  auto unreadable = environment();
  // Throws in place of the logging version, as a locked database would.
  unreadable.collectionCSV = [](bool) -> QString {
    throw ObjectStoreError(ObjectStoreError::Code::Database, QStringLiteral("database is locked"));
  };
  SettingsViewModel model(unreadable);
  QSignalSpy exported(&model, &SettingsViewModel::exportFinished);
  const QString path = profile_.filePath("unreadable.csv");
  model.exportThenReset(path);
  ASSERT_TRUE(exported.wait());
  EXPECT_EQ(exported.first().first().toString(), QStringLiteral("database is locked"));
  // The file is not even created, so a failed read leaves no empty export behind.
  EXPECT_FALSE(QFile::exists(path));
  QTest::qWait(50);
  EXPECT_FALSE(calls_.contains("reset"));
}

TEST_F(SettingsViewModelTest, AFailedResetIsReported) {
  resetFails_ = true;
  SettingsViewModel model(environment());
  QSignalSpy reset(&model, &SettingsViewModel::resetFinished);
  model.resetCollection();
  ASSERT_TRUE(reset.wait());
  // The text of the exception reaches the signal unchanged.
  EXPECT_EQ(reset.first().first().toString(), QStringLiteral("disk full"));
}

TEST_F(SettingsViewModelTest, WithoutAnExporterExportIsUnavailable) {
  auto without = environment();
  // An empty function is how an Environment says that it has no exporter.
  without.collectionCSV = {};
  SettingsViewModel model(without);
  EXPECT_FALSE(model.canExport());
  QSignalSpy exported(&model, &SettingsViewModel::exportFinished);
  model.exportThenReset(profile_.filePath("x.csv"));
  // Checked without waiting: the failure is signalled before exportThenReset() returns.
  ASSERT_EQ(exported.count(), 1);
  EXPECT_FALSE(calls_.contains("reset"));
}

}  // namespace
