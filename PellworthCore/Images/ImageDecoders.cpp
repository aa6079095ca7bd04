/*
 * Recognises picture formats by their leading bytes and checks them against the formats Qt's
 * installed plugins can read, which separates a picture without a decoder from data that is no
 * known picture.
 */
#include "Images/ImageDecoders.h"

#include <QImageReader>

namespace pellworth {

namespace {

bool supported(const QByteArray& format) {
  const QList<QByteArray> formats = QImageReader::supportedImageFormats();
  if (formats.contains(format)) return true;
  return (format == "jpeg" && formats.contains("jpg")) || (format == "tiff" && formats.contains("tif"));
}

}  // namespace

QByteArray sniffImageFormat(const QByteArray& data) {
  if (data.startsWith("\xFF\xD8\xFF")) return "jpeg";
  if (data.startsWith("\x89PNG\r\n\x1A\n")) return "png";
  if (data.startsWith("GIF87a") || data.startsWith("GIF89a")) return "gif";
  if (data.startsWith("RIFF") && data.mid(8, 4) == "WEBP") return "webp";
  if (data.startsWith("BM")) return "bmp";
  // The length is given because these signatures contain a zero byte, where a plain C string would
  // end: the second would shrink to "MM".
  if (data.startsWith(QByteArrayView("II*\0", 4)) || data.startsWith(QByteArrayView("MM\0*", 4))) return "tiff";
  if (data.mid(4, 4) == "ftyp") {
    const QByteArray brand = data.mid(8, 4);
    if (brand == "avif" || brand == "avis") return "avif";
    if (brand == "heic" || brand == "heix" || brand == "mif1") return "heif";
  }
  return {};
}

bool lacksDecoderFor(const QByteArray& data) {
  const QByteArray format = sniffImageFormat(data);
  // Unrecognised data gives false, since nothing is known to be missing for it.
  return !format.isEmpty() && !supported(format);
}

QStringList missingImageDecoders() {
  QStringList missing;
  for (const QByteArray format : {"jpeg", "png", "gif", "webp"}) {
    if (!supported(format)) missing << QString::fromLatin1(format);
  }
  return missing;
}

}  // namespace pellworth
