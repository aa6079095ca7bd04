#pragma once

#include "ObjectStore/ObjectID.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <optional>

namespace pellworth {

// The self-saving of a copy editor: an edit schedules one save 300 ms after the last edit, bound
// to the object the edit was made on, so loading another object, closing the editor or quitting
// first writes the pending edit there. An edit back to the stored values cancels the save. Main
// thread only.
class PendingSave : public QObject {
  Q_OBJECT

 public:
  static constexpr int kDelayMs = 300;
  struct Written {
    bool done = false;  // false without an error: the object is gone, nothing was written
    std::optional<QString> error;
  };
  // Writes the form into the object and saves it; never throws (it runs from the timer).
  using Write = std::function<Written(const ObjectID& target)>;

  PendingSave(Write write, QObject* parent);

  // The editor shows `current` now, whose stored values give `storedKey`; nothing is pending.
  void loaded(const std::optional<ObjectID>& current, const QString& storedKey);
  // The form's values changed to `key`.
  void edited(const QString& key);
  bool isPending() const { return timer_.isActive(); }
  // Runs a pending save now.
  void flush();

 signals:
  void saved();
  void saveFailed(const QString& message);

 private:
  void save();

  Write write_;
  std::optional<ObjectID> current_;
  std::optional<ObjectID> target_;
  QString storedKey_;
  QString key_;
  QTimer timer_;
};

}  // namespace pellworth
