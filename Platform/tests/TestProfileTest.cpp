/*
 * Checks that the home, data and configuration folders all lie under the temporary profile, so
 * that tests do not touch the user's own files.
 */
#include "PlatformInfo.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>
#include <QStandardPaths>

TEST(TestProfile, FoldersPointIntoTheTemporaryProfile) {
  const QString root = pellworth::test::temporaryProfileRoot();
  // Every string starts with an empty one, so an empty root would make the checks below pass
  // without proving anything.
  ASSERT_FALSE(root.isEmpty());
  EXPECT_TRUE(qEnvironmentVariable("HOME").startsWith(root));
  EXPECT_TRUE(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation).startsWith(root));
  EXPECT_TRUE(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation).startsWith(root));
  EXPECT_STREQ(pellworth::platform::platformName(), "linux");
}
