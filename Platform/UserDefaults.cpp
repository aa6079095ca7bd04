#include "UserDefaults.h"

#include "ApplicationIdentity.h"
#include "Concurrency/LazyShared.h"
#include "Concurrency/ServiceThreads.h"
#include "Log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>
#include <QThread>
#include <QThreadPool>

#include <condition_variable>
#include <mutex>
#include <utility>

namespace pellworth {

namespace {

// Every value is written as {"type": tag, "value": payload}. Integers and doubles travel as text
// so no digit is lost to JSON's doubles.
std::optional<QJsonValue> encode(const QVariant& value);

QJsonObject tagged(const char* type, const QJsonValue& payload) {
  return QJsonObject{{QStringLiteral("type"), QLatin1String(type)}, {QStringLiteral("value"), payload}};
}

std::optional<QJsonValue> encodeList(const QVariantList& list) {
  QJsonArray array;
  for (const QVariant& item : list) {
    const auto encoded = encode(item);
    if (!encoded) return std::nullopt;
    array.append(*encoded);
  }
  return tagged("list", array);
}

std::optional<QJsonValue> encodeMap(const QVariantMap& map) {
  QJsonObject object;
  for (auto it = map.begin(); it != map.end(); ++it) {
    const auto encoded = encode(it.value());
    if (!encoded) return std::nullopt;
    object.insert(it.key(), *encoded);
  }
  return tagged("map", object);
}

std::optional<QJsonValue> encode(const QVariant& value) {
  const QMetaType type = value.metaType();
  if (type == QMetaType::fromType<bool>()) return tagged("bool", value.toBool());
  if (const auto integer = detail::integerValue(value)) return tagged("int", QString::number(*integer));
  if (type == QMetaType::fromType<double>() || type == QMetaType::fromType<float>()) {
    return tagged("double", QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest));
  }
  if (type == QMetaType::fromType<QString>()) return tagged("string", value.toString());
  if (type == QMetaType::fromType<QStringList>())
    return tagged("stringList", QJsonArray::fromStringList(value.toStringList()));
  if (type == QMetaType::fromType<QDateTime>())
    return tagged("date", value.toDateTime().toUTC().toString(Qt::ISODateWithMs));
  if (type == QMetaType::fromType<QByteArray>())
    return tagged("data", QString::fromLatin1(value.toByteArray().toBase64()));
  if (type == QMetaType::fromType<Decimal>()) return tagged("decimal", value.value<Decimal>().toString());
  if (type == QMetaType::fromType<QVariantMap>()) return encodeMap(value.toMap());
  if (type == QMetaType::fromType<QVariantList>()) return encodeList(value.toList());
  return std::nullopt;
}

QVariant decode(const QJsonValue& json) {
  const QJsonObject object = json.toObject();
  const QString type = object.value(QStringLiteral("type")).toString();
  const QJsonValue payload = object.value(QStringLiteral("value"));
  if (type == u"bool") return payload.toBool();
  if (type == u"int") {
    bool ok = false;
    const qint64 integer = payload.toString().toLongLong(&ok);
    return ok ? QVariant(integer) : QVariant();
  }
  if (type == u"double") {
    bool ok = false;
    const double number = payload.toString().toDouble(&ok);
    return ok ? QVariant(number) : QVariant();
  }
  if (type == u"string") return payload.toString();
  if (type == u"stringList") return payload.toVariant().toStringList();
  if (type == u"date") return QDateTime::fromString(payload.toString(), Qt::ISODateWithMs);
  if (type == u"data") return QByteArray::fromBase64(payload.toString().toLatin1());
  if (type == u"decimal") {
    const auto decimal = Decimal::fromString(payload.toString());
    return decimal ? QVariant::fromValue(*decimal) : QVariant();
  }
  if (type == u"map") {
    QVariantMap map;
    const QJsonObject entries = payload.toObject();
    for (auto it = entries.begin(); it != entries.end(); ++it) map.insert(it.key(), decode(it.value()));
    return map;
  }
  if (type == u"list") {
    QVariantList list;
    for (const QJsonValue& item : payload.toArray()) list.append(decode(item));
    return list;
  }
  return {};
}

// The values of the file at `path`: none when it is missing or empty. An unreadable file is kept
// beside it (".unreadable") and reads as none, so later writes start afresh instead of failing.
QVariantMap readFile(const QString& path) {
  QVariantMap map;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return map;
  const QByteArray bytes = file.readAll();
  if (bytes.trimmed().isEmpty()) return map;
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
  if (!document.isObject()) {
    const QString keptAs = path + QStringLiteral(".unreadable");
    QFile::remove(keptAs);
    QFile::copy(path, keptAs);
    qCWarning(logCategory("general")) << "Unreadable settings file, starting afresh; kept as" << keptAs
                                      << error.errorString();
    return map;
  }
  const QJsonObject root = document.object();
  for (auto it = root.begin(); it != root.end(); ++it) {
    const QVariant value = decode(it.value());
    if (value.isValid()) map.insert(it.key(), value);
  }
  return map;
}

bool writeFile(const QString& path, const QVariantMap& map) {
  QJsonObject root;
  for (auto it = map.begin(); it != map.end(); ++it) {
    if (const auto encoded = encode(it.value())) root.insert(it.key(), *encoded);
  }
  QDir().mkpath(QFileInfo(path).absolutePath());
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  file.write(QJsonDocument(root).toJson(QJsonDocument::Indented));
  return file.commit();
}

// What tells a file changed by someone else from the one last read or written.
struct FileStamp {
  QDateTime modified;
  qint64 size = -1;
  bool operator==(const FileStamp&) const = default;
};

FileStamp stampOf(const QString& path) {
  const QFileInfo info(path);
  return info.exists() ? FileStamp{info.lastModified(), info.size()} : FileStamp{};
}

// Changes (an invalid value: removed) applied over `map`.
void applyChanges(QVariantMap& map, const QVariantMap& changes) {
  for (auto it = changes.begin(); it != changes.end(); ++it) {
    if (it.value().isValid()) {
      map.insert(it.key(), it.value());
    } else {
      map.remove(it.key());
    }
  }
}

std::mutex standardMutex;
QString standardFilePath;

}  // namespace

namespace detail {
std::optional<qint64> integerValue(const QVariant& value) {
  switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Long: return value.toLongLong();
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
      const qulonglong unsignedValue = value.toULongLong();
      if (unsignedValue > qulonglong(std::numeric_limits<qint64>::max())) return std::nullopt;
      return qint64(unsignedValue);
    }
    default: return std::nullopt;
  }
}
}  // namespace detail

// The values and their file, shared with the workers that write it. `mutex` guards every field
// and is never held while the file is read or written: a writer works on a copy of the values,
// and `writing` lets one writer at a time at the file.
struct UserDefaults::Store {
  explicit Store(QString filePath) : path(std::move(filePath)) {}

  // Writes the changes made so far, first taking in the file's values when someone else changed
  // it since this store last read or wrote it (the changes win). Waits for a write in progress.
  void write() {
    std::unique_lock lock(mutex);
    written.wait(lock, [this] { return !writing; });
    writing = true;
    const QVariantMap changes = std::exchange(pending, {});
    QVariantMap snapshot = values;
    const FileStamp known = stamp;
    lock.unlock();

    // Stamped before reading: a file changed while it was read shows as changed at the next write.
    const FileStamp seen = stampOf(path);
    const bool changedElsewhere = seen != known;
    if (changedElsewhere) {
      snapshot = readFile(path);
      applyChanges(snapshot, changes);
    }
    const bool saved = changes.isEmpty() || writeFile(path, snapshot);
    if (!saved) qCWarning(logCategory("general")) << "Settings not written to" << path;
    const FileStamp now = changes.isEmpty() || !saved ? seen : stampOf(path);

    lock.lock();
    if (changedElsewhere) {
      values = snapshot;
      applyChanges(values, pending);  // made while the file was read
    }
    if (!saved) {
      QVariantMap unwritten = changes;
      for (auto it = pending.begin(); it != pending.end(); ++it) unwritten.insert(it.key(), it.value());
      pending = unwritten;
    }
    stamp = now;
    writing = false;
    written.notify_all();
  }

  std::mutex mutex;
  std::condition_variable written;
  const QString path;
  QVariantMap values;
  QVariantMap pending;  // changes not handed to a writer yet (an invalid value: removed)
  QVariantMap defaults;
  FileStamp stamp;
  bool writing = false;
  bool writeScheduled = false;
};

UserDefaults::UserDefaults(const QString& filePath, QObject* parent)
    : QObject(parent), store_(std::make_shared<Store>(filePath)) {
  store_->values = readFile(filePath);
  store_->stamp = stampOf(filePath);
}

UserDefaults::~UserDefaults() { sync(); }

// The file is read outside any lock (LazyShared): a thread never waits for another's reading. Of
// two first callers each reads it and the first read is kept; the other, unchanged, writes nothing.
UserDefaults& UserDefaults::standard() {
  // Lives as long as the process: never destroyed.
  static auto* const shared = new LazyShared<UserDefaults>([] {
    QString path;
    {
      std::lock_guard lock(standardMutex);
      path = standardFilePath;
    }
    if (path.isEmpty()) {
      path = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u'/' + bundleIdentifier() +
             QStringLiteral("/UserDefaults.json");
    }
    auto defaults = std::make_shared<UserDefaults>(path);
    // The kept one lives for the whole process; it writes what is pending when the application ends.
    if (auto* app = QCoreApplication::instance()) {
      defaults->moveToThread(app->thread());
      QObject::connect(app, &QCoreApplication::aboutToQuit, defaults.get(), &UserDefaults::sync);
    }
    return defaults;
  });
  return *shared->get();
}

void UserDefaults::setStandardFilePath(const QString& filePath) {
  std::lock_guard lock(standardMutex);
  standardFilePath = filePath;
}

QString UserDefaults::filePath() const { return store_->path; }

void UserDefaults::registerDefaults(const QVariantMap& defaults) {
  std::lock_guard lock(store_->mutex);
  for (auto it = defaults.begin(); it != defaults.end(); ++it) store_->defaults.insert(it.key(), it.value());
}

QVariant UserDefaults::value(const QString& key) const {
  std::lock_guard lock(store_->mutex);
  const QVariant stored = store_->values.value(key);
  return stored.isValid() ? stored : store_->defaults.value(key);
}

bool UserDefaults::contains(const QString& key) const {
  std::lock_guard lock(store_->mutex);
  return store_->values.contains(key);
}

void UserDefaults::set(const QString& key, const QVariant& value) {
  if (!value.isValid()) {
    remove(key);
    return;
  }
  const auto encoded = encode(value);
  if (!encoded) {
    qCWarning(logCategory("general")) << "Setting" << key << "not stored: unsupported type" << value.metaType().name();
    return;
  }
  // Stored exactly as it will read back from the file (an int comes back as qint64).
  const QVariant canonical = decode(*encoded);
  {
    std::lock_guard lock(store_->mutex);
    const QVariant previous = store_->values.value(key);
    if (previous.isValid() && previous == canonical) return;
    store_->values.insert(key, canonical);
    store_->pending.insert(key, canonical);
    scheduleWrite();
  }
  emit valueChanged(key);
}

void UserDefaults::remove(const QString& key) {
  {
    std::lock_guard lock(store_->mutex);
    if (!store_->values.remove(key)) return;
    store_->pending.insert(key, QVariant());
    scheduleWrite();
  }
  emit valueChanged(key);
}

QStringList UserDefaults::keys() const {
  std::lock_guard lock(store_->mutex);
  return store_->values.keys();
}

// Called with the store's lock held. The file is written on a worker, so that a change never costs
// the thread that made it the file's writing and the disk's wait; changes made before that worker
// starts are written together.
void UserDefaults::scheduleWrite() {
  if (std::exchange(store_->writeScheduled, true)) return;
  startInBackground(backgroundPool(), [store = store_] {
    {
      std::lock_guard lock(store->mutex);
      store->writeScheduled = false;
    }
    store->write();
  });
}

void UserDefaults::sync() { store_->write(); }

}  // namespace pellworth
