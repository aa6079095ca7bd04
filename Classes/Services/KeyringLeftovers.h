#pragma once

#include <QString>
#include <QStringList>

namespace pellworth {

class UserDefaults;

// The accounts of secrets that could not be removed from the keyring (it refused, or did not
// answer, as when quitting cuts every keyring wait short), noted per keyring service in the user
// defaults so that a later start removes them: no secret stays in the keyring without a record
// naming it. Account names only, never a value. Thread-safe.
class KeyringLeftovers {
 public:
  KeyringLeftovers(UserDefaults& defaults, QString service);

  void note(const QString& account);
  // The account's item was removed, or written again for a record that names it.
  void forget(const QString& account);
  QStringList accounts() const;

 private:
  UserDefaults& defaults_;
  const QString service_;
};

}  // namespace pellworth
