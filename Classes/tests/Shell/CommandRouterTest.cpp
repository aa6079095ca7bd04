/*
 * Exercises a router that maps a scene object and a key to an action, and offers menu commands
 * only the actions of the focused scene. Scenes publish and unpublish actions, the focus selects
 * whose actions count, and perform reports whether one ran. Plain QObjects serve as scenes, since
 * the router needs only their identity and their destruction.
 */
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
  router.publish(&first, Key::kExportInventory, [&] { ++firstExports; });
  router.publish(&second, Key::kExportInventory, [&] { ++secondExports; });

  // Both scenes have published by now, but without a focused scene no action is offered.
  EXPECT_FALSE(router.isAvailable(Key::kExportInventory));
  EXPECT_FALSE(router.perform(Key::kExportInventory));

  router.setFocusedScene(&second);
  EXPECT_TRUE(router.isAvailable(Key::kExportInventory));
  EXPECT_FALSE(router.isAvailable(Key::kImportInventory));
  EXPECT_TRUE(router.perform(Key::kExportInventory));
  EXPECT_EQ(secondExports, 1);
  EXPECT_EQ(firstExports, 0);

  router.setFocusedScene(&tool);
  EXPECT_FALSE(router.isAvailable(Key::kExportInventory));
  EXPECT_FALSE(router.perform(Key::kExportInventory));
  EXPECT_EQ(secondExports, 1);
}

TEST(CommandRouter, AvailabilityChangesAreAnnouncedAndADestroyedSceneOffersNothing) {
  CommandRouter router;
  auto scene = std::make_unique<QObject>();
  QSignalSpy changes(&router, &CommandRouter::availabilityChanged);

  router.publish(scene.get(), Key::kImportInventory, [] {});
  router.setFocusedScene(scene.get());
  // Publishing for a scene that is not focused announces nothing, so the single signal comes from
  // the focus change.
  EXPECT_EQ(changes.count(), 1);
  router.publish(scene.get(), Key::kExportSmartCollection, [] {});
  EXPECT_EQ(changes.count(), 2);
  router.unpublish(scene.get(), Key::kExportSmartCollection);
  EXPECT_EQ(changes.count(), 3);
  EXPECT_FALSE(router.isAvailable(Key::kExportSmartCollection));

  scene.reset();
  // A lower bound, because the destruction may be announced more than once.
  EXPECT_GE(changes.count(), 4);
  EXPECT_EQ(router.focusedScene(), nullptr);
  EXPECT_FALSE(router.isAvailable(Key::kImportInventory));
}

TEST(CommandRouter, AnActionMayUnpublishItselfWhileRunning) {
  CommandRouter router;
  QObject scene;
  int runs = 0;
  // The action removes its own entry while its body is still running, so perform must not depend
  // on that entry afterwards. The first call still reports true, the second finds nothing.
  router.publish(&scene, Key::kImportSmartCollection, [&] {
    ++runs;
    router.unpublish(&scene, Key::kImportSmartCollection);
  });
  router.setFocusedScene(&scene);
  EXPECT_TRUE(router.perform(Key::kImportSmartCollection));
  EXPECT_FALSE(router.perform(Key::kImportSmartCollection));
  EXPECT_EQ(runs, 1);
}

}  // namespace
