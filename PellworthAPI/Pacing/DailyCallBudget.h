#pragma once

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

namespace pellworth {

class UserDefaults;

// Counts a service's calls per UTC day in the user defaults under
// "DailyCallBudget.<identifier>.<yyyy-MM-dd>" and refuses calls once the day's limit is
// spent. Counts older than six days are pruned whenever a count is stored.
class DailyCallBudget {
 public:
  struct Snapshot {
    qint64 used = 0;
    qint64 limit = 0;
    QString day;

    qint64 remaining() const;
    double fractionUsed() const;
    bool operator==(const Snapshot&) const = default;
  };

  using Clock = std::function<QDateTime()>;

  DailyCallBudget(QString identifier, qint64 dailyLimit, UserDefaults* defaults = nullptr, Clock clock = {});

  // Counts one call without any check.
  void record();
  // Counts one call when today's count is below the limit.
  bool tryConsume();
  // Counts `count` calls when they fit under the limit, or under `cap` when that is smaller.
  // A negative count is refused.
  bool tryConsumeUpTo(qint64 count, std::optional<qint64> cap = std::nullopt);

  qint64 usedToday() const;
  qint64 remaining() const;
  bool hasBudget() const;
  qint64 limit() const { return dailyLimit_; }
  const QString& identifier() const { return identifier_; }
  Snapshot snapshot() const;

  // Removes this budget's keys of days other than `today` and the six days before it.
  void prune(const QString& today);

  // "yyyy-MM-dd" of the date in UTC.
  static QString dayString(const QDateTime& date);

 private:
  QString today() const;
  QString key(const QString& day) const;
  qint64 storedCount(const QString& day) const;
  void store(const QString& day, qint64 count);

  const QString identifier_;
  const qint64 dailyLimit_;
  UserDefaults& defaults_;
  const Clock clock_;
};

}  // namespace pellworth
