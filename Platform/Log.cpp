#include "Log.h"

#include "ApplicationIdentity.h"

#include <QByteArray>
#include <QHash>

#include <mutex>

namespace pellworth {

const QLoggingCategory& logCategory(const char* category) {
  // Categories are never destroyed: Qt keeps their names by pointer and messages may still be
  // logged while static objects are torn down.
  struct Entry {
    QByteArray name;
    QLoggingCategory* category = nullptr;
  };
  static std::mutex mutex;
  static auto* entries = new QHash<QByteArray, Entry*>();

  const QByteArray key(category);
  std::lock_guard lock(mutex);
  Entry*& entry = (*entries)[key];
  if (!entry) {
    entry = new Entry{bundleIdentifier().toUtf8() + '.' + key, nullptr};
    entry->category = new QLoggingCategory(entry->name.constData(), QtInfoMsg);
  }
  return *entry->category;
}

}  // namespace pellworth
