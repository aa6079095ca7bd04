/*
 * Keeps a tally of calls per UTC day in the user defaults and decides from it whether more calls
 * fit. The counting methods hold the process-wide lock across reading, checking and storing, and
 * each store also prunes old days. The const queries read without that lock, so their answer may
 * be outdated when the caller acts on it; a caller that needs check and count as one step uses the
 * tryConsume methods.
 */
#include "Pacing/DailyCallBudget.h"

#include "PellworthAPISettingsKeys.h"
#include "UserDefaults.h"

#include <QLocale>
#include <QSet>
#include <QTimeZone>

#include <limits>
#include <mutex>

namespace pellworth {

namespace {

// Every budget of the process counts under one lock, so two budgets of the same
// identifier never lose each other's calls.
std::mutex& countingMutex() {
  static std::mutex mutex;
  return mutex;
}

qint64 saturatingIncrement(qint64 value) { return value == std::numeric_limits<qint64>::max() ? value : value + 1; }

// The larger of 0 and limit − used, without overflow.
qint64 remainingOf(qint64 limit, qint64 used) {
  qint64 difference = 0;
  // The difference overflows upwards only when used is negative, which leaves the largest value;
  // otherwise it falls below the range and nothing remains.
  if (__builtin_sub_overflow(limit, used, &difference)) return used < 0 ? std::numeric_limits<qint64>::max() : 0;
  return std::max<qint64>(0, difference);
}

}  // namespace

qint64 DailyCallBudget::Snapshot::remaining() const { return remainingOf(limit, used); }

double DailyCallBudget::Snapshot::fractionUsed() const {
  // A limit of zero or less gives 0.0 instead of a division by zero.
  if (limit <= 0) return 0.0;
  // Unchecked recording can pass the limit, so 12 calls of 10 still give 1.0.
  return std::min(1.0, static_cast<double>(used) / static_cast<double>(limit));
}

// The defaults are held by reference, so a passed object must outlive the budget.
DailyCallBudget::DailyCallBudget(QString identifier, qint64 dailyLimit, UserDefaults* defaults, Clock clock)
    : identifier_(std::move(identifier)),
      dailyLimit_(dailyLimit),
      defaults_(defaults ? *defaults : UserDefaults::standard()),
      clock_(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTimeUtc(); })) {}

// The C locale keeps the digits the same under every user language, so the keys stay comparable.
QString DailyCallBudget::dayString(const QDateTime& date) {
  return QLocale::c().toString(date.toUTC().date(), QStringLiteral("yyyy-MM-dd"));
}

QString DailyCallBudget::today() const { return dayString(clock_()); }

QString DailyCallBudget::key(const QString& day) const {
  return PellworthAPISettingsKeys::kDailyCallBudgetPrefix + identifier_ + '.' + day;
}

qint64 DailyCallBudget::storedCount(const QString& day) const {
  const QVariant value = defaults_.value(key(day));
  bool ok = false;
  const qint64 count = value.toLongLong(&ok);
  // A missing or non-numeric entry counts as no calls.
  return ok ? count : 0;
}

void DailyCallBudget::store(const QString& day, qint64 count) {
  defaults_.set(key(day), count);
  prune(day);
}

void DailyCallBudget::record() {
  std::lock_guard lock(countingMutex());
  const QString day = today();
  store(day, saturatingIncrement(storedCount(day)));
}

bool DailyCallBudget::tryConsume() {
  std::lock_guard lock(countingMutex());
  const QString day = today();
  const qint64 used = storedCount(day);
  if (used >= dailyLimit_) return false;
  // The check above keeps used below the limit, so adding 1 cannot overflow.
  store(day, used + 1);
  return true;
}

bool DailyCallBudget::tryConsumeUpTo(qint64 count, std::optional<qint64> cap) {
  // A negative count would lower the day's count and so raise what is left of the limit.
  if (count < 0) return false;
  std::lock_guard lock(countingMutex());
  const QString day = today();
  // A cap can only lower the limit. With limit 100, cap 80 and 75 used, a count of 5 is taken,
  // while 6 is refused whole and nothing is stored.
  const qint64 limit = cap && *cap < dailyLimit_ ? *cap : dailyLimit_;
  qint64 total = 0;
  if (__builtin_add_overflow(storedCount(day), count, &total) || total > limit) return false;
  store(day, total);
  return true;
}

qint64 DailyCallBudget::usedToday() const { return storedCount(today()); }

qint64 DailyCallBudget::remaining() const { return remainingOf(dailyLimit_, usedToday()); }

bool DailyCallBudget::hasBudget() const { return usedToday() < dailyLimit_; }

DailyCallBudget::Snapshot DailyCallBudget::snapshot() const { return Snapshot{usedToday(), dailyLimit_, today()}; }

void DailyCallBudget::prune(const QString& today) {
  QSet<QString> keep{today};
  const QDate date = QDate::fromString(today, QStringLiteral("yyyy-MM-dd"));
  if (date.isValid()) {
    // For 2024-05-10 this keeps 2024-05-04 onwards and lets 2024-05-03 go.
    for (int back = 1; back <= 6; ++back) keep.insert(dayString(QDateTime(date.addDays(-back), QTime(0, 0), Qt::UTC)));
  }
  const QString prefix = PellworthAPISettingsKeys::kDailyCallBudgetPrefix + identifier_ + '.';
  for (const QString& stored : defaults_.keys()) {
    if (stored.startsWith(prefix) && !keep.contains(stored.mid(prefix.size()))) defaults_.remove(stored);
  }
}

}  // namespace pellworth
