#pragma once

#include "ObjectStore/ObjectID.h"

#include <QObject>

#include <functional>
#include <optional>

namespace pellworth {

class ManagedObjectContext;

// The copy editors' saves that the store refused as busy (another context's long transaction,
// such as a collection import): each is tried again as soon as no long transaction is open,
// also after its editor has closed, until it is stored or fails for another reason. One per
// view context, which owns it. Main thread only.
class HeldSaves : public QObject {
  Q_OBJECT

 public:
  struct Written {
    bool done = false;  // false without an error: the object is gone, nothing was written
    std::optional<QString> error;
    bool busy = false;  // the error is the store's refusal while another change held it

    // The object was found and written.
    static Written stored() { return {true, std::nullopt, false}; }
  };
  // One edit's save: it finds its object and writes the values the edit changed, throwing the
  // store's error (ObjectStoreError) when the write is refused. It holds what it writes, never
  // its editor, which may close before it runs.
  using Save = std::function<Written()>;
  // Who asked for a save: a number of its own (newInstanceId), never reused, so an editor made
  // after another closed is never told the other's outcome.
  using Owner = quint64;

  static HeldSaves& of(ManagedObjectContext& context);

  // Runs `save` now; refused as busy, it is held (in place of one that `owner` held for the same
  // target) and `waiting` is true.
  struct Outcome {
    Written written;
    bool waiting = false;
  };
  Outcome run(Owner owner, const ObjectID& target, const Save& save);
  bool isHeld(Owner owner, const ObjectID& target) const;

 signals:
  // A held save was tried again and is no longer held: stored, gone, or refused for good.
  void ended(quint64 owner, const pellworth::ObjectID& target, const pellworth::HeldSaves::Written& written);

 private:
  explicit HeldSaves(ManagedObjectContext& context);
  Written attempt(const Save& save);
  void retry();

  struct Held {
    Owner owner;
    ObjectID target;
    Save save;
  };
  ManagedObjectContext& context_;
  QList<Held> held_;
};

}  // namespace pellworth
