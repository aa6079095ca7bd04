#pragma once

#include <QString>

#include <stdexcept>

namespace pellworth {

// Every failure of the object store: a store that cannot be opened or migrated, a save that
// does not commit, a predicate that does not parse or names an unknown key path.
class ObjectStoreError : public std::runtime_error {
 public:
  enum class Code {
    InvalidModel,
    InvalidPredicate,
    UnknownKeyPath,
    StoreOpen,
    Migration,
    Save,
    Database,
    UnknownObject,     // an id that names no object (unknown, or deleted)
    InvalidOperation,  // a value of the wrong kind, a relationship across contexts
  };

  ObjectStoreError(Code code, const QString& message)
      : std::runtime_error(message.toStdString()), code_(code), message_(message) {}

  Code code() const { return code_; }
  const QString& message() const { return message_; }

 private:
  Code code_;
  QString message_;
};

}  // namespace pellworth
