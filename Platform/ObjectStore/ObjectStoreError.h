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

  enum class Cause {
    other,
    busy,  // another change held the store: the same write may be tried again once it has ended
  };

  ObjectStoreError(Code code, const QString& message, Cause cause = Cause::other)
      : std::runtime_error(message.toStdString()), code_(code), message_(message), cause_(cause) {}

  Code code() const { return code_; }
  const QString& message() const { return message_; }
  Cause cause() const { return cause_; }
  bool isBusy() const { return cause_ == Cause::busy; }

  // The same failure told as part of a larger step: `code`, and the message after `context`
  // ("The changes could not be saved: …"); the cause stays.
  ObjectStoreError within(Code code, const QString& context) const {
    return ObjectStoreError(code, QStringLiteral("%1: %2").arg(context, message_), cause_);
  }

 private:
  Code code_;
  QString message_;
  Cause cause_;
};

}  // namespace pellworth
