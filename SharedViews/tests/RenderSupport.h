#pragma once

#include "Concurrency/ServiceThreads.h"
#include "TimeBounds.h"

#include <QColor>
#include <QImage>
#include <QThreadPool>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <thread>

namespace pellworth::test {

// What `widget` draws on a transparent background, one pixel per point.
inline QImage rendered(QWidget& widget) {
  widget.ensurePolished();
  if (widget.size().isEmpty()) widget.resize(widget.sizeHint());
  QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  return image;
}

inline bool near(QColor a, QColor b, int tolerance = 12) {
  return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
         std::abs(a.blue() - b.blue()) <= tolerance && std::abs(a.alpha() - b.alpha()) <= tolerance;
}

// The colour at a point, un-premultiplied.
inline QColor at(const QImage& image, int x, int y) {
  return image.convertToFormat(QImage::Format_ARGB32).pixelColor(x, y);
}

inline bool contains(const QImage& image, QColor colour, int tolerance = 12) {
  const QImage plain = image.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < plain.height(); ++y)
    for (int x = 0; x < plain.width(); ++x)
      if (near(plain.pixelColor(x, y), colour, tolerance)) return true;
  return false;
}

// Runs `paint` while every thread of Qt's global pool is held, and says whether it finished
// without them. Qt hands large blends to that pool and waits for it on the painting thread; the
// pool is let go after five seconds in any case, so a paint that needs it fails instead of hanging.
// The holders go through startInBackground and waitForPool, which ThreadSanitizer sees order them.
inline bool paintsWithoutQtsPool(const std::function<void()>& paint) {
  QThreadPool& pool = *QThreadPool::globalInstance();
  std::promise<void> release;
  const std::shared_future<void> released = release.get_future().share();
  std::atomic<int> holding{0};
  const int threads = pool.maxThreadCount();
  for (int i = 0; i < threads; ++i)
    startInBackground(pool, [&holding, released] {
      ++holding;
      released.wait();
    });
  while (holding < threads) std::this_thread::yield();
  std::atomic<bool> painted{false};
  std::atomic<bool> freed{false};
  std::thread guard([&] {
    for (int i = 0; i < test::timeBound(500) && !painted; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    freed = true;
    release.set_value();
  });
  paint();
  const bool withoutThePool = !freed;
  painted = true;
  guard.join();
  waitForPool(pool);
  return withoutThePool;
}

}  // namespace pellworth::test
