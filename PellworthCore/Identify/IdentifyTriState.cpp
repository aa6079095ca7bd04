/*
 * Turns a three-way answer into a list position, an optional requirement or a chip text. Both an
 * unknown raw number and the don't-know answer come out as "nothing".
 */
#include "IdentifyTriState.h"

#include "Localization.h"

namespace pellworth {

QList<IdentifyTriState> allIdentifyTriStates() {
  return {IdentifyTriState::dontKnow, IdentifyTriState::yes, IdentifyTriState::no};
}

std::optional<IdentifyTriState> identifyTriStateFromRaw(int raw) {
  // The range check comes before the cast, which would otherwise yield a value that is none of the
  // three cases.
  if (raw < 0 || raw > 2) return std::nullopt;
  return static_cast<IdentifyTriState>(raw);
}

std::optional<bool> criterionValue(IdentifyTriState state) {
  switch (state) {
    case IdentifyTriState::yes: return true;
    case IdentifyTriState::no: return false;
    case IdentifyTriState::dontKnow: break;
  }
  return std::nullopt;
}

QString label(IdentifyTriState state) {
  switch (state) {
    case IdentifyTriState::yes: return localized(QStringLiteral("identify.triState.yes"));
    case IdentifyTriState::no: return localized(QStringLiteral("identify.triState.no"));
    case IdentifyTriState::dontKnow: break;
  }
  return {};
}

}  // namespace pellworth
