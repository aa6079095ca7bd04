#pragma once

#include "Concurrency/BackgroundWork.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

namespace pellworth {

// Today's calls of a price service against its daily limit.
struct APIUsage {
  qint64 used = 0;
  qint64 limit = 0;
  bool operator==(const APIUsage&) const = default;

  enum class Level { normal, warning, critical };
  // normal below 75 % of the limit (and for a limit of 0 or less), warning below 90 %, critical
  // from 90 % on, over the limit included.
  Level level() const;
  // used / limit, at most 1; 0 for a limit of 0 or less.
  double fraction() const;
};

// What the footer asks of the BrickLink service; both calls may block and run off the main thread.
class APIUsageProbe {
 public:
  virtual ~APIUsageProbe() = default;
  virtual APIUsage usage() = 0;
  // None when the credentials load, else why they do not.
  virtual std::optional<QString> credentialStatus() = 0;
};

// The state of the API usage footer: polls the BrickLink budget every 30 seconds while its
// credentials are usable and every 3 seconds while they are not. Visible only with usable
// credentials and a first answer.
class APIUsageFooterModel : public QObject {
  Q_OBJECT

 public:
  using ProbeFinder = std::function<std::shared_ptr<APIUsageProbe>()>;

  explicit APIUsageFooterModel(ProbeFinder findProbe, QObject* parent = nullptr);

  static constexpr int kActivePollIntervalMs = 30000;
  static constexpr int kWaitingPollIntervalMs = 3000;

  // Looks the service up once and starts polling; without a BrickLink service nothing happens.
  void start();
  void stop();

  const std::optional<APIUsage>& snapshot() const { return snapshot_; }
  bool hasCredentials() const { return hasCredentials_; }
  bool isVisible() const { return hasCredentials_ && snapshot_.has_value(); }
  bool isPolling() const { return probe_ != nullptr; }

 signals:
  void changed();

 private:
  void poll();

  ProbeFinder findProbe_;
  std::shared_ptr<APIUsageProbe> probe_;
  RequestSlot request_{this};
  QTimer timer_;
  std::optional<APIUsage> snapshot_;
  bool hasCredentials_ = false;
};

}  // namespace pellworth
