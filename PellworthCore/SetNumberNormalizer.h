#pragma once

#include <QString>
#include <QStringView>

namespace pellworth {

// Set numbers in the catalog carry a variant suffix ("10030-1"); "-1" is the default variant.
// Every operation first trims white space and line breaks from both ends.
struct SetNumberNormalizer {
  SetNumberNormalizer() = delete;

  // The catalog form: "-1" is appended when the number has no "-" at all.
  static QString normalize(QStringView setNumber);
  // The number before its first "-" ("1-2-3" -> "1").
  static QString baseNumber(QStringView setNumber);
  // The screen form: a final "-1" is dropped ("10030-1" -> "10030"; "10030-11" stays).
  static QString displayNumber(QStringView setNumber);
};

}  // namespace pellworth
