/*
 * Rates the API usage and polls it in a chain: each answer updates the state, emits changed and
 * starts the timer for the next poll, until stop() breaks the chain.
 */
#include "ViewModels/Shell/APIUsageFooterModel.h"

#include <algorithm>

namespace pellworth {

APIUsage::Level APIUsage::level() const {
  if (limit <= 0) return Level::normal;
  const double ratio = double(used) / double(limit);
  if (ratio < 0.75) return Level::normal;
  if (ratio < 0.9) return Level::warning;
  return Level::critical;
}

double APIUsage::fraction() const { return limit > 0 ? std::min(double(used) / double(limit), 1.0) : 0.0; }

APIUsageFooterModel::APIUsageFooterModel(ProbeFinder findProbe, QObject* parent)
    : QObject(parent), findProbe_(std::move(findProbe)) {
  // Single shot, because the next wait starts only once an answer is in; a slow probe never piles
  // up polls.
  timer_.setSingleShot(true);
  connect(&timer_, &QTimer::timeout, this, &APIUsageFooterModel::poll);
}

void APIUsageFooterModel::start() {
  if (probe_) return;
  probe_ = findProbe_ ? findProbe_() : nullptr;
  if (probe_) poll();
}

void APIUsageFooterModel::stop() {
  timer_.stop();
  // Without this, an answer still on its way would be applied after the stop.
  request_.supersede();
  probe_.reset();
}

void APIUsageFooterModel::poll() {
  struct Answer {
    APIUsage usage;
    bool hasCredentials = false;
  };
  request_.run(
      [probe = probe_] {
        return Answer{probe->usage(), !probe->credentialStatus().has_value()};
      },
      [this](Answer answer) {
        snapshot_ = answer.usage;
        hasCredentials_ = answer.hasCredentials;
        emit changed();
        // The wait is chosen anew after each answer.
        if (probe_) timer_.start(hasCredentials_ ? kActivePollIntervalMs : kWaitingPollIntervalMs);
      });
}

}  // namespace pellworth
