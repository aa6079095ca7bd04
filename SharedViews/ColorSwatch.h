#pragma once

#include <QColor>
#include <QRectF>
#include <QString>
#include <QStringView>
#include <QWidget>

class QPainter;

namespace pellworth {

// The colour of an RGB hex text as the catalog stores it ("FF0000"; white space and a
// "0x" prefix are accepted). Digits are read up to the first non-hex character and only the
// lowest 24 bits count; text that does not start with a digit gives black.
QColor colorFromHex(QStringView text);

// Draws a round colour swatch into `rect` (a square): the colour, the transparent form (a
// full-colour upper-left half over the colour at 40 %), or the striped no-colour pattern.
// Nothing is drawn for an empty rectangle.
void paintColorSwatch(QPainter& painter, const QRectF& rect, const QString& hexCode, bool isTransparent,
                      bool isNoColor);

class ColorSwatch : public QWidget {
  Q_OBJECT
 public:
  ColorSwatch(const QString& hexCode, qreal size, bool isTransparent = false, bool isNoColor = false,
              QWidget* parent = nullptr);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString hexCode_;
  qreal size_;
  bool isTransparent_;
  bool isNoColor_;
};

}  // namespace pellworth
