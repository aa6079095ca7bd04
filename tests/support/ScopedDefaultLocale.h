#pragma once

#include <QLocale>

namespace pellworth::test {

// Makes `locale` the default for its lifetime, then puts back the default it found (not the
// system's: the test program or an enclosing test may have set another).
class ScopedDefaultLocale {
 public:
  explicit ScopedDefaultLocale(const QLocale& locale) { QLocale::setDefault(locale); }
  ScopedDefaultLocale(const ScopedDefaultLocale&) = delete;
  ScopedDefaultLocale& operator=(const ScopedDefaultLocale&) = delete;
  ~ScopedDefaultLocale() { QLocale::setDefault(previous_); }

 private:
  QLocale previous_;  // constructed before the body sets the new default
};

}  // namespace pellworth::test
