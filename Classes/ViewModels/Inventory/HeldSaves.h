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
  };
  // One edit's save: it finds its object and writes the values the edit changed. It holds what
  // it writes, never its editor, which may close before it runs.
  using Save = std::function<Written()>;

  static HeldSaves& of(ManagedObjectContext& context);

  // Runs `save` now; refused as busy, it is held (in place of one that `owner` held for the same
  // target) and `waiting` is true.
  struct Outcome {
    Written written;
    bool waiting = false;
  };
  Outcome run(quintptr owner, const ObjectID& target, const Save& save);
  bool isHeld(quintptr owner, const ObjectID& target) const;
  bool isHolding(quintptr owner) const;

 signals:
  // A held save was tried again and is no longer held: stored, gone, or refused for good.
  void ended(quintptr owner, const pellworth::ObjectID& target, const pellworth::HeldSaves::Written& written);

 private:
  explicit HeldSaves(ManagedObjectContext& context);
  Written attempt(const Save& save);
  void retry();

  struct Held {
    quintptr owner;
    ObjectID target;
    Save save;
  };
  ManagedObjectContext& context_;
  QList<Held> held_;
};

}  // namespace pellworth
