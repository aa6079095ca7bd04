#include "UserDefaults.h"

#include "ApplicationIdentity.h"
#include "Log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QStandardPaths>
#include <QThread>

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

bool readJson(QIODevice& device, QSettings::SettingsMap& map) {
  const QByteArray bytes = device.readAll();
  if (bytes.trimmed().isEmpty()) return true;
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
  if (!document.isObject()) {
    // Keep the unreadable file beside the new one instead of refusing every later write.
    const auto* file = qobject_cast<QFile*>(&device);
    const QString keptAs = file ? file->fileName() + QStringLiteral(".unreadable") : QString();
    if (!keptAs.isEmpty()) {
      QFile::remove(keptAs);
      QFile::copy(file->fileName(), keptAs);
    }
    qCWarning(logCategory("general")) << "Unreadable settings file, starting afresh; kept as" << keptAs
                                      << error.errorString();
    return true;
  }
  const QJsonObject root = document.object();
  for (auto it = root.begin(); it != root.end(); ++it) {
    const QVariant value = decode(it.value());
    if (value.isValid()) map.insert(it.key(), value);
  }
  return true;
}

bool writeJson(QIODevice& device, const QSettings::SettingsMap& map) {
  QJsonObject root;
  for (auto it = map.begin(); it != map.end(); ++it) {
    if (const auto encoded = encode(it.value())) root.insert(it.key(), *encoded);
  }
  return device.write(QJsonDocument(root).toJson(QJsonDocument::Indented)) >= 0;
}

QSettings::Format jsonFormat() {
  static const QSettings::Format format = QSettings::registerFormat(QStringLiteral("json"), readJson, writeJson);
  return format;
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

// QSettings writes changes from its own thread's event loop; taking the store's lock there
// keeps that write from racing a change made on another thread.
class TypedSettings : public QSettings {
 public:
  TypedSettings(const QString& path, std::mutex& mutex) : QSettings(path, jsonFormat()), mutex_(mutex) {}

 protected:
  bool event(QEvent* event) override {
    std::lock_guard lock(mutex_);
    return QSettings::event(event);
  }

 private:
  std::mutex& mutex_;
};

UserDefaults::UserDefaults(const QString& filePath, QObject* parent)
    : QObject(parent), settings_(std::make_unique<TypedSettings>(filePath, mutex_)) {
  if (auto* app = QCoreApplication::instance(); app && settings_->thread() != app->thread()) {
    settings_->moveToThread(app->thread());
  }
}

UserDefaults::~UserDefaults() {
  std::lock_guard lock(mutex_);
  settings_->sync();
}

UserDefaults& UserDefaults::standard() {
  static UserDefaults* instance = [] {
    std::lock_guard lock(standardMutex);
    QString path = standardFilePath;
    if (path.isEmpty()) {
      path = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u'/' + bundleIdentifier() +
             QStringLiteral("/UserDefaults.json");
    }
    auto* defaults = new UserDefaults(path);
    // The instance lives for the whole process; write what is pending when the application ends.
    if (auto* app = QCoreApplication::instance()) {
      defaults->moveToThread(app->thread());
      QObject::connect(app, &QCoreApplication::aboutToQuit, defaults, &UserDefaults::sync);
    }
    return defaults;
  }();
  return *instance;
}

void UserDefaults::setStandardFilePath(const QString& filePath) {
  std::lock_guard lock(standardMutex);
  standardFilePath = filePath;
}

QString UserDefaults::filePath() const {
  std::lock_guard lock(mutex_);
  return settings_->fileName();
}

void UserDefaults::registerDefaults(const QVariantMap& defaults) {
  std::lock_guard lock(mutex_);
  for (auto it = defaults.begin(); it != defaults.end(); ++it) defaults_.insert(it.key(), it.value());
}

QVariant UserDefaults::value(const QString& key) const {
  std::lock_guard lock(mutex_);
  const QVariant stored = settings_->value(key);
  return stored.isValid() ? stored : defaults_.value(key);
}

bool UserDefaults::contains(const QString& key) const {
  std::lock_guard lock(mutex_);
  return settings_->contains(key);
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
    std::lock_guard lock(mutex_);
    const QVariant previous = settings_->value(key);
    if (previous.isValid() && previous == canonical) return;
    settings_->setValue(key, canonical);
  }
  emit valueChanged(key);
}

void UserDefaults::remove(const QString& key) {
  {
    std::lock_guard lock(mutex_);
    if (!settings_->contains(key)) return;
    settings_->remove(key);
  }
  emit valueChanged(key);
}

QStringList UserDefaults::keys() const {
  std::lock_guard lock(mutex_);
  return settings_->allKeys();
}

void UserDefaults::sync() {
  std::lock_guard lock(mutex_);
  settings_->sync();
}

}  // namespace pellworth
