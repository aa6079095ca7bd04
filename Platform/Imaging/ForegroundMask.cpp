/*
 * Splits a picture into subject and background with GrabCut, and smooths byte planes with a box
 * average. foregroundMask turns the known background into seed labels, segments a reduced copy
 * when the picture is large, then scales the answer back and applies the seeds again. Both
 * functions return an empty mask for input they cannot use, and neither keeps state between calls.
 */
#include "Imaging/ForegroundMask.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace pellworth::platform {

namespace {

// GrabCut's cost grows with the pixel count; larger pictures are segmented on a copy of
// about this many pixels and the mask is scaled back up.
constexpr double kSegmentationPixels = 200.0 * 150.0;
constexpr int kIterations = 3;

cv::Mat colourMat(const QImage& image) {
  const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
  cv::Mat wrapped(rgb.height(), rgb.width(), CV_8UC3, const_cast<uchar*>(rgb.constBits()),
                  static_cast<size_t>(rgb.bytesPerLine()));
  // The wrapped matrix borrows the pixels of rgb, which is gone after the return, so the result
  // needs a copy of its own.
  return wrapped.clone();
}

}  // namespace

PixelMask foregroundMask(const QImage& image, const PixelMask& knownBackground) {
  const int width = image.width();
  const int height = image.height();
  const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
  if (image.isNull() || width < 2 || height < 2 || knownBackground.size() != pixels) return {};
  const auto backgroundCount =
      std::count_if(knownBackground.begin(), knownBackground.end(), [](std::uint8_t b) { return b != 0; });
  // GrabCut needs samples of both classes to build its two colour models.
  if (backgroundCount == 0 || static_cast<size_t>(backgroundCount) == pixels) return {};

  try {
    cv::Mat colour = colourMat(image);
    cv::Mat seeds(height, width, CV_8UC1, const_cast<std::uint8_t*>(knownBackground.data()));
    cv::Mat mask(height, width, CV_8UC1);
    mask.setTo(cv::GC_PR_FGD);
    mask.setTo(cv::GC_BGD, seeds);

    // 600 × 400 gives sqrt(30000 / 240000) ≈ 0.354, so a 212 × 141 copy; pictures up to 30000
    // pixels keep scale 1.
    const double scale = std::min(1.0, std::sqrt(kSegmentationPixels / static_cast<double>(pixels)));
    cv::Mat workColour = colour;
    cv::Mat workMask = mask;
    if (scale < 1.0) {
      const cv::Size small(std::max(2, static_cast<int>(width * scale)), std::max(2, static_cast<int>(height * scale)));
      cv::resize(colour, workColour, small, 0, 0, cv::INTER_AREA);
      // Labels are codes, not amounts: blending background (0) with probable subject (3) could
      // produce a different label.
      cv::resize(mask, workMask, small, 0, 0, cv::INTER_NEAREST);
    }

    cv::Mat backgroundModel, foregroundModel;
    cv::grabCut(workColour, workMask, cv::Rect(), backgroundModel, foregroundModel, kIterations, cv::GC_INIT_WITH_MASK);

    cv::Mat subject = (workMask == cv::GC_FGD) | (workMask == cv::GC_PR_FGD);
    if (scale < 1.0) {
      cv::Mat large;
      cv::resize(subject, large, cv::Size(width, height), 0, 0, cv::INTER_LINEAR);
      // Linear scaling leaves greys along the edges; the threshold makes the mask 0 or 255 again.
      subject = large > 127;
    }
    // The seeds stay background whatever the scaled mask says.
    subject.setTo(0, seeds);
    if (cv::countNonZero(subject) == 0) return {};

    PixelMask result(pixels);
    for (int y = 0; y < height; ++y) {
      std::copy_n(subject.ptr<std::uint8_t>(y), width, result.data() + static_cast<size_t>(y) * width);
    }
    return result;
  } catch (const cv::Exception&) {
    return {};
  }
}

PixelMask boxBlur(const PixelMask& plane, int width, int height, int kernelSide) {
  if (width < 1 || height < 1 || kernelSide < 1 || kernelSide % 2 == 0 ||
      plane.size() != static_cast<size_t>(width) * static_cast<size_t>(height)) {
    return {};
  }
  cv::Mat source(height, width, CV_8UC1, const_cast<std::uint8_t*>(plane.data()));
  PixelMask result(plane.size());
  // This matrix wraps the result's memory, so the blur writes straight into the returned vector.
  cv::Mat target(height, width, CV_8UC1, result.data());
  cv::blur(source, target, cv::Size(kernelSide, kernelSide), cv::Point(-1, -1), cv::BORDER_REPLICATE);
  return result;
}

}  // namespace pellworth::platform
