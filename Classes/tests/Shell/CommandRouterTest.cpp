#include "ViewModels/Shell/CommandRouter.h"

#include <gtest/gtest.h>
#include <QSignalSpy>

#include <memory>

using pellworth::CommandRouter;
namespace Key = pellworth::FocusedValueKey;

namespace {

TEST(CommandRouter, CommandsSeeOnlyTheFocusedScenesValuesAndActOnIt) {
  CommandRouter router;
  QObject first;
  QObject second;
  QObject tool;  // a window that publishes nothing
  int firstExports = 0;
  int secondExports = 0;
  router.publish(&first, Key::exportInventory, [&] { ++firstExports; });
  router.publish(&second, Key::exportInventory, [&] { ++secondExports; });

  EXPECT_FALSE(router.isAvailable(Key::exportInventory));
  EXPECT_FALSE(router.perform(Key::exportInventory));

  router.setFocusedScene(&second);
  EXPECT_TRUE(router.isAvailable(Key::exportInventory));
  EXPECT_FALSE(router.isAvailable(Key::importInventory));
  EXPECT_TRUE(router.perform(Key::exportInventory));
  EXPECT_EQ(secondExports, 1);
  EXPECT_EQ(firstExports, 0);

  router.setFocusedScene(&tool);
  EXPECT_FALSE(router.isAvailable(Key::exportInventory));
  EXPECT_FALSE(router.perform(Key::exportInventory));
  EXPECT_EQ(secondExports, 1);
}

TEST(CommandRouter, AvailabilityChangesAreAnnouncedAndADestroyedSceneOffersNothing) {
  CommandRouter router;
  auto scene = std::make_unique<QObject>();
  QSignalSpy changes(&router, &CommandRouter::availabilityChanged);

  router.publish(scene.get(), Key::importInventory, [] {});
  router.setFocusedScene(scene.get());
  EXPECT_EQ(changes.count(), 1);
  router.publish(scene.get(), Key::exportSmartCollection, [] {});
  EXPECT_EQ(changes.count(), 2);
  router.unpublish(scene.get(), Key::exportSmartCollection);
  EXPECT_EQ(changes.count(), 3);
  EXPECT_FALSE(router.isAvailable(Key::exportSmartCollection));

  scene.reset();
  EXPECT_GE(changes.count(), 4);
  EXPECT_EQ(router.focusedScene(), nullptr);
  EXPECT_FALSE(router.isAvailable(Key::importInventory));
}

TEST(CommandRouter, AnActionMayUnpublishItselfWhileRunning) {
  CommandRouter router;
  QObject scene;
  int runs = 0;
  router.publish(&scene, Key::importSmartCollection, [&] {
    ++runs;
    router.unpublish(&scene, Key::importSmartCollection);
  });
  router.setFocusedScene(&scene);
  EXPECT_TRUE(router.perform(Key::importSmartCollection));
  EXPECT_FALSE(router.perform(Key::importSmartCollection));
  EXPECT_EQ(runs, 1);
}

}  // namespace
