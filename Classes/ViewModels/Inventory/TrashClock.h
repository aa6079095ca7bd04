#pragma once

#include <QDateTime>
#include <QObject>
#include <QTimer>

#include <functional>

namespace pellworth {

// The one moment the trash's "Trashed … ago" texts are told from, for the list and the page
// beside it alike: each read of the time of its own ("13 sec. ago" in the list a second after
// "12 sec. ago" on the page) would let them disagree. While anything follows it, it moves on
// every second and tells its followers, which tell their texts again. Main thread only.
class TrashClock : public QObject {
  Q_OBJECT

 public:
  static TrashClock& shared();

  QDateTime now() const;
  // Calls `tell` on every tick for as long as `receiver` lives.
  void follow(QObject* receiver, std::function<void()> tell);

 signals:
  void ticked();

 private:
  TrashClock();
  void tick();

  QTimer timer_;
  QDateTime now_;
  int followers_ = 0;
};

}  // namespace pellworth
