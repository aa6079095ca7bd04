/*
 * Draws a picture with QPainter and returns it as JPEG bytes held in memory, without touching a
 * file. One generator started from the seed supplies the random values in turn, so within one
 * build the same seed gives the same picture, and a draw added or moved changes what later draws
 * yield.
 */
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRandomGenerator>

namespace pellworth::benchmark {

// An 800 × 600 studio shot: a slightly uneven light backdrop, a soft shadow and a shaded
// subject of random shape and colour.
inline QByteArray productPhotoJPEG(int seed = 1) {
  QRandomGenerator random(static_cast<quint32>(seed));
  QImage image(800, 600, QImage::Format_RGB32);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  QLinearGradient backdrop(0, 0, 0, 600);
  const int base = 238 + random.bounded(14);  // at most 251
  backdrop.setColorAt(0, QColor(base + 2, base + 2, base + 2));
  backdrop.setColorAt(1, QColor(base - 8, base - 8, base - 6));
  painter.fillRect(image.rect(), backdrop);
  // The right edge stays below 700 and the bottom below 530, so body and shadow fit the 800 × 600
  // image.
  const QRectF body(150 + random.bounded(100), 100 + random.bounded(80), 300 + random.bounded(150),
                    250 + random.bounded(100));
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0, 0, 0, 35));
  painter.drawEllipse(QRectF(body.left(), body.bottom() - 15, body.width(), 40));
  QLinearGradient shade(body.topLeft(), body.bottomRight());
  const QColor colour = QColor::fromHsv(random.bounded(360), 150 + random.bounded(100), 120 + random.bounded(120));
  shade.setColorAt(0, colour.lighter(130));
  shade.setColorAt(1, colour.darker(140));
  painter.setBrush(shade);
  if (seed % 3 == 0) {
    painter.drawEllipse(body);
  } else {
    painter.drawRoundedRect(body, 20, 20);
    painter.setBrush(colour.darker(110));
    // At a width of 300 the ellipses start 30, 96.7, 163.3 and 230 from the left edge; the last
    // ends at 280.
    for (int stud = 0; stud < 4; ++stud) {
      painter.drawEllipse(QRectF(body.left() + 30 + stud * body.width() / 4.5, body.top() - 25, 50, 30));
    }
  }
  painter.end();
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "JPEG", 88);
  return bytes;
}

}  // namespace pellworth::benchmark
