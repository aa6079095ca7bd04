#include "Views/PriceGuide/PriceLoads.h"

#include "Concurrency/BackgroundWork.h"
#include "Concurrency/ServiceThreads.h"
#include "Pacing/RateLimiter.h"

#include <QPointer>

namespace pellworth {

namespace {
// The pacing between one service's requests of one load (BrickLink's 1.5 s) goes unsaid.
constexpr qint64 kShownPacingWait = 3000;
}  // namespace

PriceLoads& PriceLoads::shared() {
  static PriceLoads* loads = new PriceLoads;  // lives as long as the process: loads outlive pages
  return *loads;
}

QString PriceLoads::keyOf(const ObjectID& set, const QString& kind) { return set.uriText() + u' ' + kind; }

bool PriceLoads::isRunning(const ObjectID& set, const QString& kind) const {
  return running_.contains(keyOf(set, kind));
}

std::optional<qint64> PriceLoads::pacingWait(const ObjectID& set, const QString& kind) const {
  const auto found = pacingWaits_.constFind(keyOf(set, kind));
  return found == pacingWaits_.constEnd() ? std::nullopt : std::optional(*found);
}

std::optional<PriceLoads::Outcome> PriceLoads::lastOutcome(const ObjectID& set, const QString& kind) const {
  const auto found = outcomes_.constFind(keyOf(set, kind));
  return found == outcomes_.constEnd() ? std::nullopt : std::optional(*found);
}

bool PriceLoads::start(const ObjectID& set, const QString& kind, std::function<Outcome()> work) {
  const QString key = keyOf(set, kind);
  if (running_.contains(key)) return false;
  running_.insert(key);
  outcomes_.remove(key);
  emit changed(key);
  // Pacing waits happen on the worker that runs `work`; they are told here as they begin and end.
  const auto told = [self = QPointer<PriceLoads>(this), key](qint64 milliseconds) {
    postToMainThread(self, [self, key, milliseconds] {
      if (!self->running_.contains(key)) return;
      if (milliseconds >= kShownPacingWait) {
        self->pacingWaits_.insert(key, milliseconds);
      } else if (!self->pacingWaits_.remove(key)) {
        return;
      }
      emit self->changed(key);
    });
  };
  runInBackground(
      networkLane(NetworkLane::prices), this,
      [work = std::move(work), told] {
        const RateLimiter::WaitNotice notice(told);
        return work();
      },
      [this, key](const Outcome& outcome) {
    running_.remove(key);
    pacingWaits_.remove(key);
    outcomes_.insert(key, outcome);
    emit changed(key);
  });
  return true;
}

}  // namespace pellworth
