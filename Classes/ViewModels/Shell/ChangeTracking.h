#pragma once

namespace pellworth {

// Stores `value` in `field` and answers whether it changed: observers are told only of changes.
template <typename T>
bool assignIfChanged(T& field, const T& value) {
  if (field == value) return false;
  field = value;
  return true;
}

}  // namespace pellworth
