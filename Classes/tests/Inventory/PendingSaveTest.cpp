#include "InventoryFixture.h"
#include "ObjectStore/ObjectStoreError.h"
#include "ViewModels/Inventory/PendingSave.h"
#include "support/EditorHarness.h"
#include "TimeBounds.h"

#include <gtest/gtest.h>
#include <QSignalSpy>

#include <cstddef>
#include <new>

using namespace pellworth;

namespace {

// A save that writes `notes` to the copy, as a copy editor's does.
PendingSave::MakeSave writingNotes(ManagedObjectContext& context, const QString& notes) {
  return [&context, notes](const ObjectID& target) -> HeldSaves::Save {
    return [&context, target, notes] {
      const auto copy = std::dynamic_pointer_cast<BrickSet>(context.objectIfExists(target));
      if (!copy) return HeldSaves::Written{};
      copy->setNotes(notes);
      context.save();
      return HeldSaves::Written::stored();
    };
  };
}

}  // namespace

// An editor closed while its save waits for the store is followed by another made at the very same
// address: the new one is not taken for the old, neither waiting for the old save nor told how it
// ended.
TEST(PendingSave, AnEditorAtAClosedOnesAddressIsNotToldItsOutcome) {
  test::InventoryFixture store;
  const auto copy = store.copy(store.set(QStringLiteral("6000-1")));
  store.save();
  alignas(PendingSave) std::byte place[sizeof(PendingSave)];

  test::LongTransaction import(store.persistence);
  auto* first = new (place) PendingSave(store.view, writingNotes(store.view, QStringLiteral("typed")), nullptr);
  first->loaded(copy->objectID());
  first->edited(true);
  first->flush();
  ASSERT_TRUE(first->isWaiting()) << "refused as busy, the save is held";
  first->~PendingSave();

  auto* second = new (place) PendingSave(store.view, writingNotes(store.view, QStringLiteral("other")), nullptr);
  ASSERT_EQ(static_cast<void*>(second), static_cast<void*>(place));
  second->loaded(copy->objectID());
  EXPECT_FALSE(second->isWaiting()) << "the closed editor's held save is not the new one's";
  QSignalSpy saved(second, &PendingSave::saved);
  QSignalSpy failed(second, &PendingSave::saveFailed);
  import.end();
  ASSERT_TRUE(test::waitFor([&] { return store.stored(copy->objectID())->notes() == std::optional<QString>(QStringLiteral("typed")); }, 5000))
      << "the held save is written once the import has ended";
  EXPECT_EQ(saved.count(), 0);
  EXPECT_EQ(failed.count(), 0);
  second->~PendingSave();
}

// Only the store's own refusal while another change holds it makes a save wait: a refusal of
// another kind is told at once, whatever its words.
TEST(PendingSave, ARefusalIsHeldByItsKindNotByItsWords) {
  test::InventoryFixture store;
  const auto copy = store.copy(store.set(QStringLiteral("6000-1")));
  store.save();
  const QString busyWords = QStringLiteral("the collection is busy with another change. Try again when it has finished.");
  struct Case {
    const char* name;
    ObjectStoreError::Cause cause;
    bool waits;
  };
  for (const Case& c : {Case{"busy", ObjectStoreError::Cause::busy, true},
                        Case{"another failure in the same words", ObjectStoreError::Cause::other, false}}) {
    SCOPED_TRACE(c.name);
    const PendingSave::MakeSave refused = [cause = c.cause, busyWords](const ObjectID&) -> HeldSaves::Save {
      return [cause, busyWords]() -> HeldSaves::Written {
        throw ObjectStoreError(ObjectStoreError::Code::Save,
                               QStringLiteral("The changes could not be saved: ") + busyWords, cause);
      };
    };
    PendingSave save(store.view, refused, nullptr);
    QSignalSpy failed(&save, &PendingSave::saveFailed);
    save.loaded(copy->objectID());
    save.edited(true);
    save.flush();
    EXPECT_EQ(save.isWaiting(), c.waits);
    EXPECT_EQ(failed.count(), c.waits ? 0 : 1);
  }
}
