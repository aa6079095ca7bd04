/*
 * Finds which texts a widget and its children draw, where and in what colour, by painting them
 * without producing any pixels. recordTexts renders the window into a device of the same size,
 * whose engine ignores shapes and pictures and keeps the text items that survive clipping. The
 * list belongs to that device's engine, so it is copied out before the device goes.
 */
#include "TextRecorder.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QTextItem>
#include <QWidget>

#include <memory>

namespace pellworth::tour {
namespace {

// Draws nothing; notes each text item with its place on the device and its pen.
class TextRecordingEngine final : public QPaintEngine {
 public:
  TextRecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}

  bool begin(QPaintDevice*) override { return true; }
  bool end() override { return true; }
  void updateState(const QPaintEngineState&) override {}
  void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
  void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
  void drawPath(const QPainterPath&) override {}
  Type type() const override { return QPaintEngine::User; }

  void drawTextItem(const QPointF& origin, const QTextItem& item) override {
    const QString text = item.text();
    if (text.trimmed().isEmpty()) return;
    QPainter* on = painter();
    // The origin lies on the baseline: at y 20, ascent 12 and descent 3 give a box from 8 to 23.
    const QRectF line(origin.x(), origin.y() - item.ascent(), item.width(), item.ascent() + item.descent());
    QRectF placed = on->deviceTransform().mapRect(line);
    // What the painter's clip and the widget's painted area leave of it.
    if (on->hasClipping()) placed &= on->deviceTransform().mapRect(on->clipBoundingRect());
    // The system clip is already in device coordinates, so it is not mapped; an empty one sets no
    // limit.
    if (!systemClip().isEmpty()) placed &= QRectF(systemClip().boundingRect());
    // Unscaled, a 15 pixel line clipped to 14 is kept and one clipped to 13 dropped, while
    // sideways one remaining pixel is enough.
    if (placed.height() < line.height() - 1 || placed.width() < 1) return;
    texts.append({placed.toAlignedRect(), text, on->pen().color()});
  }

  QList<RecordedText> texts;
};

class TextRecordingDevice final : public QPaintDevice {
 public:
  explicit TextRecordingDevice(const QWidget* window) : size_(window->size()), dpiX_(window->logicalDpiX()),
                                                        dpiY_(window->logicalDpiY()) {}

  QPaintEngine* paintEngine() const override { return &engine_; }
  QList<RecordedText> texts() const { return engine_.texts; }

 protected:
  int metric(PaintDeviceMetric metric) const override {
    switch (metric) {
      case PdmWidth: return size_.width();
      case PdmHeight: return size_.height();
      // 25.4 mm per inch in whole numbers: 960 pixels at 96 dpi give 254.
      case PdmWidthMM: return size_.width() * 254 / (10 * dpiX_);
      case PdmHeightMM: return size_.height() * 254 / (10 * dpiY_);
      case PdmNumColors: return 0x7fffffff;
      case PdmDepth: return 32;
      case PdmDpiX:
      case PdmPhysicalDpiX: return dpiX_;
      case PdmDpiY:
      case PdmPhysicalDpiY: return dpiY_;
      // A ratio of 1 keeps the recorded places in the window's logical pixels; inPixels scales
      // them to the picture's.
      case PdmDevicePixelRatio: return 1;
      case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
      default: return QPaintDevice::metric(metric);
    }
  }

 private:
  QSize size_;
  int dpiX_;
  int dpiY_;
  // Mutable because the const paintEngine() must hand out a pointer through which painting changes
  // the engine.
  mutable TextRecordingEngine engine_;
};

}  // namespace

QList<RecordedText> recordTexts(QWidget* window) {
  TextRecordingDevice device(window);
  window->render(&device, QPoint(), QRegion(), QWidget::DrawChildren);
  return device.texts();
}

}  // namespace pellworth::tour
