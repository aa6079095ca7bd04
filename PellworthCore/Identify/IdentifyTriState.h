#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace pellworth {

// A yes / no / don't-know answer to an optional identify criterion. The raw values are the
// cases' positions and identify them in lists.
enum class IdentifyTriState { dontKnow = 0, yes = 1, no = 2 };

QList<IdentifyTriState> allIdentifyTriStates();
std::optional<IdentifyTriState> identifyTriStateFromRaw(int raw);
// The requirement a criterion record takes: none for dontKnow, else whether the trait is present.
std::optional<bool> criterionValue(IdentifyTriState state);
// Empty for dontKnow (nothing to show on a chip that applies nothing).
QString label(IdentifyTriState state);

}  // namespace pellworth
