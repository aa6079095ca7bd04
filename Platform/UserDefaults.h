#pragma once

#include "Decimal.h"

#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <limits>
#include <memory>
#include <optional>
#include <type_traits>

namespace pellworth {

// The one settings store: a JSON file (a type tag per value, so a value reads back with the type
// it was written with) plus registered defaults. Thread-safe. Values are read and changed in
// memory; a worker writes the changes to the file soon after, so no thread that changes a value
// waits for the disk.
// Supported value types: bool, int/qint64, double, QString, QStringList, QDateTime,
// QByteArray, QVariantMap, QVariantList (of supported values) and Decimal.
class UserDefaults : public QObject {
  Q_OBJECT

 public:
  // A store over `filePath` (created with its folder on the first write).
  explicit UserDefaults(const QString& filePath, QObject* parent = nullptr);
  ~UserDefaults() override;

  // The application's store. Its file is the one given to setStandardFilePath before the
  // first call (the application sets "<application folder>/UserDefaults.json" at start);
  // without that, "<XDG data folder>/<bundle id>/UserDefaults.json".
  static UserDefaults& standard();
  static void setStandardFilePath(const QString& filePath);

  QString filePath() const;

  // Values returned for keys that hold no stored value. Later registrations win per key.
  void registerDefaults(const QVariantMap& defaults);

  // The stored value, else the registered default, else an invalid QVariant.
  QVariant value(const QString& key) const;
  // Whether a value is stored (registered defaults do not count).
  bool contains(const QString& key) const;

  // value(key) when it holds a T, else nullopt (missing, or stored with another type). Integers
  // read as double too; an integer read as int that does not fit gives nullopt.
  template <typename T>
  std::optional<T> get(const QString& key) const;

  // Stores `value`; an invalid QVariant removes the key. A value of an unsupported type is not
  // stored (a warning is logged).
  void set(const QString& key, const QVariant& value);
  void remove(const QString& key);
  QStringList keys() const;

  // Writes pending changes to the file now (a worker writes them soon after a change anyway), and
  // takes in the file's values when another program changed it.
  void sync();

 signals:
  void valueChanged(const QString& key);

 private:
  struct Store;

  void scheduleWrite();

  std::shared_ptr<Store> store_;
};

namespace detail {
std::optional<qint64> integerValue(const QVariant& value);
template <typename T>
std::optional<T> exactValue(const QVariant& value) {
  if (value.metaType() != QMetaType::fromType<T>()) return std::nullopt;
  return value.value<T>();
}
}  // namespace detail

template <typename T>
std::optional<T> UserDefaults::get(const QString& key) const {
  const QVariant stored = value(key);
  if constexpr (std::is_same_v<T, qint64>) {
    return detail::integerValue(stored);
  } else if constexpr (std::is_same_v<T, int>) {
    const auto wide = detail::integerValue(stored);
    if (!wide || *wide < std::numeric_limits<int>::min() || *wide > std::numeric_limits<int>::max()) {
      return std::nullopt;
    }
    return int(*wide);
  } else if constexpr (std::is_same_v<T, double>) {
    if (stored.metaType() == QMetaType::fromType<double>()) return stored.toDouble();
    if (const auto integer = detail::integerValue(stored)) return double(*integer);
    return std::nullopt;
  } else if constexpr (std::is_same_v<T, QStringList>) {
    if (stored.metaType() == QMetaType::fromType<QVariantList>()) {
      QStringList list;
      for (const QVariant& item : stored.toList()) {
        if (item.metaType() != QMetaType::fromType<QString>()) return std::nullopt;
        list.append(item.toString());
      }
      return list;
    }
    return detail::exactValue<QStringList>(stored);
  } else {
    return detail::exactValue<T>(stored);
  }
}

}  // namespace pellworth
