/*
 * Checks which folder holds the application's data and how the identifier names the log
 * categories. resolve runs on temporary base folders filled per case; url runs on the real
 * location for generic data, where its test removes the folder and puts back an empty one.
 */
#include "AppBundle.h"
#include "AppLogger.h"
#include "AppSupportDirectory.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include "QtPrinters.h"

#include <gtest/gtest.h>

using pellworth::AppSupportDirectory;

namespace {

// An empty list in presentAfter or absentAfter checks nothing, so a case names just the folders
// that matter to it.
struct FolderCase {
  const char* name;
  QStringList existing;  // folders present before the call
  std::optional<QString> identifier;
  const char* expected;
  QStringList presentAfter;  // folders that must exist afterwards
  QStringList absentAfter;
};

TEST(AppSupportDirectory, PrefersTheIdentifierFolderThenTheLegacyOneThenCreates) {
  const std::optional<QString> id = QStringLiteral("app.tolvan.Pellworth");
  const FolderCase cases[] = {
      {"both present", {"app.tolvan.Pellworth", "Pellworth"}, id, "app.tolvan.Pellworth", {}, {}},
      {"legacy only", {"Pellworth"}, id, "Pellworth", {"Pellworth"}, {"app.tolvan.Pellworth"}},
      {"neither", {}, id, "app.tolvan.Pellworth", {"app.tolvan.Pellworth"}, {"Pellworth"}},
      {"no identifier", {}, std::nullopt, "Pellworth", {"Pellworth"}, {}},
      {"empty identifier", {}, QString(), "Pellworth", {"Pellworth"}, {}},
  };
  for (const auto& c : cases) {
    // A new base for each case keeps folders made by one call from deciding the next; it is
    // deleted at the end of the round.
    QTemporaryDir base;
    for (const QString& folder : c.existing) QDir(base.path()).mkpath(folder);
    EXPECT_EQ(AppSupportDirectory::resolve(base.path(), c.identifier), base.filePath(c.expected)) << c.name;
    for (const QString& folder : c.presentAfter) EXPECT_TRUE(QFileInfo(base.filePath(folder)).isDir()) << c.name;
    for (const QString& folder : c.absentAfter) EXPECT_FALSE(QFileInfo::exists(base.filePath(folder))) << c.name;
  }
}

TEST(AppSupportDirectory, AFileAtThePrimaryPathStillWins) {
  QTemporaryDir base;
  // A plain file takes the identifier's name while the legacy folder exists. The file's path is
  // still expected, so what counts is that something exists there, not that it is a folder.
  QFile file(base.filePath("app.tolvan.Pellworth"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  QDir(base.path()).mkpath("Pellworth");
  EXPECT_EQ(AppSupportDirectory::resolve(base.path(), QStringLiteral("app.tolvan.Pellworth")),
            base.filePath("app.tolvan.Pellworth"));
}

TEST(AppSupportDirectory, IsUnderTheDataHomeAndComputedOnce) {
  const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  const QString folder = AppSupportDirectory::url();
  EXPECT_EQ(folder, dataHome + "/app.tolvan.Pellworth");
  EXPECT_TRUE(QFileInfo(folder).isDir());
  // With the folder gone, a second resolve would create it again, as the "neither" case shows. Its
  // absence after the next call therefore proves that the answer was remembered.
  ASSERT_TRUE(QDir(folder).removeRecursively());
  EXPECT_EQ(AppSupportDirectory::url(), folder);
  EXPECT_FALSE(QFileInfo::exists(folder));  // not recreated by asking again
  // Later callers in this process get the remembered path, so the folder has to exist again for
  // them.
  QDir().mkpath(folder);
}

TEST(AppBundle, IdentifierNamesTheLogCategories) {
  EXPECT_EQ(pellworth::AppBundle::identifier(), "app.tolvan.Pellworth");
  // categoryName returns a C string; EXPECT_EQ would compare addresses instead of characters.
  EXPECT_STREQ(pellworth::AppLogger::persistence().categoryName(), "app.tolvan.Pellworth.persistence");
  EXPECT_STREQ(pellworth::AppLogger::networking().categoryName(), "app.tolvan.Pellworth.networking");
  EXPECT_STREQ(pellworth::AppLogger::sync().categoryName(), "app.tolvan.Pellworth.sync");
  EXPECT_STREQ(pellworth::AppLogger::cache().categoryName(), "app.tolvan.Pellworth.cache");
  EXPECT_STREQ(pellworth::AppLogger::general().categoryName(), "app.tolvan.Pellworth.general");
}

}  // namespace
