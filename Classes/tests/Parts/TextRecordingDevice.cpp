/*
 * Records painting as lists of texts, filled shapes and pictures. QPainter asks the device for its
 * engine, passes it state changes before the drawing they affect, and the engine stores each item
 * with its box mapped through the current transform. The device owns the engine for its whole
 * life, so the lists can be read after painting has ended. A helper compares a recorded text with
 * the full one and accepts a shortened form.
 */
#include "TextRecordingDevice.h"

#include <QPainterPath>
#include <QPolygonF>

#include <QRegularExpression>
#include <climits>

namespace pellworth::test {

class TextRecordingDevice::Engine : public QPaintEngine {
 public:
  // Claiming support for each feature keeps QPainter from emulating one by other means, such as
  // drawing into a picture first.
  Engine() : QPaintEngine(AllFeatures) {}

  // The lists are not cleared here, so several painters used one after another on a device add to
  // the same record.
  bool begin(QPaintDevice*) override { return true; }
  bool end() override { return true; }
  Type type() const override { return User; }

  // The flags name what has changed. The other values have to be kept from earlier calls, because
  // an unflagged part may not be read from the state.
  void updateState(const QPaintEngineState& state) override {
    if (state.state() & DirtyTransform) transform_ = state.transform();
    if (state.state() & DirtyPen) pen_ = state.pen().color();
    if (state.state() & DirtyBrush) brush_ = state.brush();
  }
  void drawTextItem(const QPointF& at, const QTextItem& item) override {
    // The point given is the start of the baseline, so the box reaches up by the ascent and down
    // by the descent. At y = 100 with an ascent of 12 and a descent of 4 it runs from 88 to 104.
    const QRectF line(at.x(), at.y() - item.ascent(), item.width(), item.ascent() + item.descent());
    texts.append({item.text(), transform_.mapRect(line), item.font(), pen_});
  }
  void drawPath(const QPainterPath& path) override {
    // A path without a brush is an outline and is left out. Of a filled one the bounding rectangle
    // is kept, not the exact form.
    if (brush_.style() != Qt::NoBrush) shapes.append({transform_.mapRect(path.boundingRect()), brush_.color()});
  }
  void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override {
    // An open line has no inside to fill, even when a brush is set.
    if (mode == PolylineMode) return;
    drawPath([&] {
      QPainterPath path;
      path.addPolygon(QPolygonF(QList<QPointF>(points, points + count)));
      return path;
    }());
  }
  void drawPixmap(const QRectF& box, const QPixmap&, const QRectF& source) override {
    // The source size tells how many pixels were used and the mapped box how large they appear, so
    // the two together give the resolution of the picture.
    pictures.append({source.size(), transform_.mapRect(box)});
  }
  void drawImage(const QRectF& box, const QImage&, const QRectF& source, Qt::ImageConversionFlags) override {
    pictures.append({source.size(), transform_.mapRect(box)});
  }

  QList<Text> texts;
  QList<Shape> shapes;
  QList<TextRecordingDevice::Picture> pictures;

 private:
  QTransform transform_;
  QColor pen_;
  QBrush brush_;
};

TextRecordingDevice::TextRecordingDevice(QSize size, int dpi) : size_(size), dpi_(dpi), engine_(new Engine) {}

TextRecordingDevice::~TextRecordingDevice() { delete engine_; }

const QList<TextRecordingDevice::Text>& TextRecordingDevice::texts() const { return engine_->texts; }

const QList<TextRecordingDevice::Shape>& TextRecordingDevice::shapes() const { return engine_->shapes; }

const QList<TextRecordingDevice::Picture>& TextRecordingDevice::pictures() const { return engine_->pictures; }

QPaintEngine* TextRecordingDevice::paintEngine() const { return engine_; }

int TextRecordingDevice::metric(PaintDeviceMetric metric) const {
  switch (metric) {
    case PdmWidth: return size_.width();
    case PdmHeight: return size_.height();
    // An inch is 25.4 mm, written as 254 over 10 to stay in whole numbers; the fraction is
    // dropped. 600 pixels at 300 dpi give 50, not 50.8. The resolution must not be zero.
    case PdmWidthMM: return size_.width() * 254 / (10 * dpi_);
    case PdmHeightMM: return size_.height() * 254 / (10 * dpi_);
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY: return dpi_;
    case PdmDepth: return 32;
    case PdmNumColors: return INT_MAX;
    case PdmDevicePixelRatio: return 1;
    case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
  }
  return QPaintDevice::metric(metric);
}

::testing::AssertionResult readsWholeOrCut(const QString& shown, const QString& whole) {
  static const QRegularExpression space(QStringLiteral("\\s"));
  // Whitespace goes from both texts, because a wrapped line may break or lose a space where the
  // full text has one.
  const QString text = QString(shown).remove(space);
  const QString full = QString(whole).remove(space);
  if (text == full) return ::testing::AssertionSuccess();
  // The part before the ellipsis has to be a real start of the full text: "Red Bri…" passes for
  // "Red Brick". An ellipsis alone fails, since it shows nothing of the text.
  if (text.endsWith(QChar(0x2026)) && text.size() > 1 && full.startsWith(text.chopped(1)))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "\"" << shown.toStdString() << "\" for \"" << whole.toStdString() << "\"";
}

}  // namespace pellworth::test
