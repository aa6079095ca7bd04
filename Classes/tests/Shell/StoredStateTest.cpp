/*
 * Exercises typed values, per-window values and the list of open windows, which all work over one
 * UserDefaults store kept in a temporary directory. The fixture gives each test its own store, so
 * nothing carries over between tests. Values are written through one object and read back through
 * another, either over the same store or over a second store opened on the same path.
 */
#include "ViewModels/Shell/StoredState.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>

using pellworth::AppStorage;
using pellworth::SceneRegistry;
using pellworth::SceneStorage;
using pellworth::UserDefaults;

namespace {

class StoredStateTest : public testing::Test {
 protected:
  QTemporaryDir dir_;
  // Must stay below dir_: members are initialised in declaration order and this path is taken from
  // dir_. Destruction runs in reverse, so the store goes before its directory is removed.
  UserDefaults defaults_{dir_.filePath(QStringLiteral("UserDefaults.json"))};
};

TEST_F(StoredStateTest, AppStorageFallsBackToItsDefaultForMissingOrMistypedValues) {
  AppStorage<bool> expanded(QStringLiteral("sidebar.catalog.partsExpanded"), false, defaults_);
  EXPECT_FALSE(expanded.value());
  // Puts a string under the bool's key. The key now exists with the wrong type, and the read must
  // still give the default false, not turn "yes" into true.
  defaults_.set(expanded.key(), QStringLiteral("yes"));
  EXPECT_FALSE(expanded.value());
  expanded.set(true);
  EXPECT_TRUE(expanded.value());
  EXPECT_TRUE(defaults_.get<bool>(QStringLiteral("sidebar.catalog.partsExpanded")).value());
}

TEST_F(StoredStateTest, SceneValuesAreKeptPerWindowAndSurviveReopeningTheStore) {
  const QString path = defaults_.filePath();
  {
    SceneStorage first(QStringLiteral("A"), defaults_);
    SceneStorage second(QStringLiteral("B"), defaults_);
    first.set(QStringLiteral("sidebar.selectedItem"), QStringLiteral("trash"));
    second.set(QStringLiteral("sidebar.selectedItem"), QStringLiteral("catalog_parts"));
    // The second store is opened while the first is still alive, so the values have to reach the
    // file here and not wait for the first store's destruction.
    defaults_.sync();
  }
  UserDefaults reopened(path);
  EXPECT_EQ(SceneStorage(QStringLiteral("A"), reopened).get<QString>(QStringLiteral("sidebar.selectedItem"), {}),
            QStringLiteral("trash"));
  EXPECT_EQ(SceneStorage(QStringLiteral("B"), reopened).get<QString>(QStringLiteral("sidebar.selectedItem"), {}),
            QStringLiteral("catalog_parts"));
  // Nothing was written for "C", so it gets the fallback passed in and neither of the other
  // windows' values.
  EXPECT_EQ(SceneStorage(QStringLiteral("C"), reopened)
                .get<QString>(QStringLiteral("sidebar.selectedItem"), QStringLiteral("all_sets")),
            QStringLiteral("all_sets"));
}

TEST_F(StoredStateTest, DiscardingAClosedWindowForgetsOnlyItsOwnState) {
  SceneRegistry registry(QStringLiteral("windows.main"), defaults_);
  const QString first = registry.addScene();
  const QString second = registry.addScene();
  EXPECT_EQ(registry.openScenes(), (QStringList{first, second}));

  SceneStorage(first, defaults_).set(QStringLiteral("geometry"), QByteArray("g1"));
  SceneStorage(second, defaults_).set(QStringLiteral("geometry"), QByteArray("g2"));
  // Written straight to the store and not through a window, so discarding a window must leave it
  // in place.
  defaults_.set(QStringLiteral("sidebar.lastSelectedItem"), QStringLiteral("trash"));

  registry.discardScene(first);
  EXPECT_EQ(registry.openScenes(), QStringList{second});
  EXPECT_FALSE(SceneStorage(first, defaults_).value(QStringLiteral("geometry")).isValid());
  EXPECT_EQ(SceneStorage(second, defaults_).value(QStringLiteral("geometry")).toByteArray(), QByteArray("g2"));
  EXPECT_TRUE(defaults_.contains(QStringLiteral("sidebar.lastSelectedItem")));

  // The second window is still listed, so reopening it must not enter it twice.
  registry.reopenScene(second);
  EXPECT_EQ(registry.openScenes(), QStringList{second});
}

}  // namespace
