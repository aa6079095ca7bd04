#pragma once

namespace pellworth::tour {

// The Fusion style with its own light palette, or with a dark palette like the one a dark desktop
// theme gives, so that pictures look the same on every machine.
void applyAppearance(bool dark);

}  // namespace pellworth::tour
