#pragma once

#include "Localization.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <array>
#include <optional>

namespace pellworth {

// One case of a string-backed enumeration: the stored raw text and the case name that forms its
// display key ("partially_built" is the raw value of the case partiallyBuilt).
template <typename E>
struct EnumCase {
  E value;
  const char16_t* rawValue;
  const char16_t* caseName;
};

// Specialised per enumeration with `static constexpr std::array kCases` (declaration order) and,
// for enumerations with display names, `static constexpr const char16_t* kTypeKey`.
template <typename E>
struct EnumTraits;

template <typename E>
concept StoredEnum = requires {
  EnumTraits<E>::kCases;
};

template <typename E>
concept DisplayedEnum = StoredEnum<E> && requires {
  EnumTraits<E>::kTypeKey;
};

template <StoredEnum E>
QList<E> allCases() {
  QList<E> cases;
  for (const auto& c : EnumTraits<E>::kCases) cases.append(c.value);
  return cases;
}

template <StoredEnum E>
QString rawValue(E value) {
  for (const auto& c : EnumTraits<E>::kCases) {
    if (c.value == value) return QString::fromUtf16(c.rawValue);
  }
  return {};
}

// The case whose raw value is exactly `text` (case-sensitive), else none.
template <StoredEnum E>
std::optional<E> fromRawValue(QStringView text) {
  for (const auto& c : EnumTraits<E>::kCases) {
    if (text == QStringView(c.rawValue)) return c.value;
  }
  return std::nullopt;
}

// `text` without letter case, spaces, "_" and "-": how names written by hand are compared.
inline QString foldedName(QStringView text) {
  QString letters;
  for (const QChar c : text)
    if (!c.isSpace() && c != u'_' && c != u'-') letters.append(c.toCaseFolded());
  return letters;
}

// "enum.<type>.<case name>", e.g. "enum.builtStatus.partiallyBuilt".
template <DisplayedEnum E>
QString displayNameKey(E value) {
  for (const auto& c : EnumTraits<E>::kCases) {
    if (c.value == value) {
      return QStringLiteral("enum.") + QString::fromUtf16(EnumTraits<E>::kTypeKey) + u'.' +
             QString::fromUtf16(c.caseName);
    }
  }
  return {};
}

template <DisplayedEnum E>
QString displayName(E value) {
  return localized(displayNameKey(value));
}

// The case `text` names in any letter case, with or without spaces, "_" or "-" between its words,
// as its raw value, its case name or the label the windows show for it ("NEVER_BUILT", "Partially
// Built", "noStickers", "No Box", "Gift with Purchase"), else none. Files written by hand or by
// other tools spell values so; what is stored is the raw value.
template <StoredEnum E>
std::optional<E> readCase(QStringView text) {
  const QString wanted = foldedName(text);
  if (wanted.isEmpty()) return std::nullopt;
  for (const auto& c : EnumTraits<E>::kCases) {
    if (wanted == foldedName(QStringView(c.rawValue)) || wanted == foldedName(QStringView(c.caseName))) return c.value;
  }
  if constexpr (DisplayedEnum<E>) {
    for (const auto& c : EnumTraits<E>::kCases)
      if (wanted == foldedName(displayName(c.value))) return c.value;
  }
  return std::nullopt;
}

}  // namespace pellworth
