#pragma once

namespace pellworth {

// Qt's raster engine blends 96 spans or more at once on the global thread pool and sleeps until
// every piece is done: handing over costs more than the blend itself, and behind other work on
// that pool the window cannot paint meanwhile. A see-through fill, a gradient or a picture has one
// span per device row, so such drawing goes in bands of kBandRows, short enough to be blended on
// the painting thread. An antialiased stroke has several spans per row, too many at any size (the
// completion ring is worked out pixel by pixel instead).
constexpr int kSplitRows = 96;
constexpr int kBandRows = 64;

}  // namespace pellworth
