#pragma once

namespace pellworth {

// Qt's raster engine blends a see-through fill, a gradient or a picture under a clip of
// kSplitRows device rows or more on the global thread pool and sleeps until every piece is done:
// handing over costs more than the blend itself, and behind other work on that pool the window
// cannot paint meanwhile. Such drawing goes in bands of kBandRows, short enough to be blended on
// the painting thread.
constexpr int kSplitRows = 96;
constexpr int kBandRows = 64;

}  // namespace pellworth
