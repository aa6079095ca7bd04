#pragma once

#include <QImage>

#include <cstdint>
#include <vector>

namespace pellworth::platform {

// One byte per pixel, row-major, no padding.
using PixelMask = std::vector<std::uint8_t>;

// Separates the subject of a picture from its background by graph-cut segmentation
// (OpenCV GrabCut). `knownBackground` has one byte per pixel of `image`: non-zero marks a
// pixel that is certainly background; every other pixel starts as probable subject and may
// be moved to the background by the segmentation. The result is 255 for subject pixels and
// 0 for background pixels, or empty when the segmentation cannot run (no known background,
// nothing left to be subject, a picture too small, a failure inside the library).
PixelMask foregroundMask(const QImage& image, const PixelMask& knownBackground);

// Averages each byte of a width × height plane over a kernelSide × kernelSide box centred
// on it, extending the edge bytes outwards, rounding to the nearest integer. Empty when the
// sizes do not match or the kernel side is not odd and positive.
PixelMask boxBlur(const PixelMask& plane, int width, int height, int kernelSide);

}  // namespace pellworth::platform
