#pragma once

#include "Images/BackgroundRemovalStrategy.h"

#include <QImage>

#include <cstdint>
#include <vector>

// Pixel work of the image pipeline. Pure functions, safe on any thread. A null QImage
// stands for "no image". Sizes are in points; pictures of the pipeline carry a device pixel
// ratio of 1, so points and pixels agree.
namespace pellworth::ImageProcessing {

// The size every thumbnail is fitted into, and the size a source is shrunk into before the
// thumbnail's background removal.
inline constexpr QSizeF kThumbnailBox{80, 60};
inline constexpr QSizeF kProcessingBox{240, 180};

// Redraws `image` at width × height (truncated to whole pixels) with smooth scaling;
// the image unchanged when it is null or the size is below one pixel.
QImage resized(const QImage& image, double width, double height);

// Scales `image` up or down so that it touches `box` on one side and keeps its aspect
// ratio; an image without area is returned unchanged.
QImage fittedInto(const QImage& image, QSizeF box);

// Shrinks `image` into `box` only when it is larger in either dimension.
QImage shrunkInto(const QImage& image, QSizeF box);

// True when one of the four corner pixels is not fully opaque.
bool hasTransparentCorners(const QImage& image);

// True when fewer than 10 % of the pixels have an alpha above 10.
bool isMostlyTransparent(const QImage& image);

// One byte per pixel, 1 for the pixels of the background colour that are connected to the
// picture's border, 0 for all others. `bitmap` must be Format_RGBA8888_Premultiplied.
std::vector<std::uint8_t> borderBackground(const QImage& bitmap);

// Removes the border-connected background colour; null when the picture has no pixels.
QImage removeBackgroundWithFloodFill(const QImage& image);

// Removes the background by a foreground mask (graph-cut segmentation seeded with the
// flood fill's background); null when no mask could be made.
QImage removeBackgroundWithVision(const QImage& image);

QImage removeBackground(const QImage& image, BackgroundRemovalStrategy strategy);

}  // namespace pellworth::ImageProcessing
