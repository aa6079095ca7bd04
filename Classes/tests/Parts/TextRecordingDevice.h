#pragma once

#include <gtest/gtest.h>
#include <QColor>
#include <QFont>
#include <QList>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QRectF>
#include <QString>
#include <QTransform>

namespace pellworth::test {

// A paint device that keeps what is painted on it instead of pixels: every run of text with the
// box its line takes (unclipped, so a text that leaves its box shows it), every filled shape and
// every picture. Boxes are in device pixels.
class TextRecordingDevice : public QPaintDevice {
 public:
  struct Text {
    QString text;
    QRectF box;
    QFont font;
    QColor colour;
  };
  struct Shape {
    QRectF box;
    QColor fill;
  };
  // A picture drawn: the pixels taken from it and the box they cover.
  struct Picture {
    QSizeF pixels;
    QRectF box;
  };

  TextRecordingDevice(QSize size, int dpi);
  ~TextRecordingDevice() override;

  const QList<Text>& texts() const;
  const QList<Shape>& shapes() const;
  const QList<Picture>& pictures() const;

  QPaintEngine* paintEngine() const override;

 protected:
  int metric(PaintDeviceMetric metric) const override;

 private:
  class Engine;
  QSize size_;
  int dpi_;
  Engine* engine_;
};

// `shown` is `whole`, or a start of it ended with an ellipsis (spaces and line breaks aside).
::testing::AssertionResult readsWholeOrCut(const QString& shown, const QString& whole);

}  // namespace pellworth::test
