/*
 * Pulls readable text out of a PDF by scanning its bytes for objects instead of following its
 * cross-reference table. Each object is split into a dictionary and a decoded stream, and the
 * fonts' character maps are then read into tables from glyph code to text. The last pass walks the
 * content streams, follows the font selected at each point and translates the hex strings through
 * its table. Objects sit in a hash, so texts from different streams come in no fixed order.
 */
#include "PdfText.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>

#include <zlib.h>

namespace pellworth::test {

namespace {

// Unpacks zlib data in pieces of up to 64 KiB. The loop ends at the end of the stream or on an
// error, and what was decoded up to then is returned. If the decoder cannot be set up, the result
// is empty.
QByteArray inflate(const QByteArray& data) {
  QByteArray out;
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) return {};
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = uInt(data.size());
  char buffer[65536];
  int status = Z_OK;
  while (status == Z_OK) {
    stream.next_out = reinterpret_cast<Bytef*>(buffer);
    stream.avail_out = sizeof buffer;
    // This reaches zlib's function and not the one being defined: the stream type belongs to the
    // global namespace, so argument-dependent lookup finds the two-argument version there.
    status = inflate(&stream, Z_NO_FLUSH);
    // avail_out is what zlib left unused. For 100,000 bytes of output the first pass appends
    // 65,536 and the second 34,464.
    out.append(buffer, int(sizeof buffer - stream.avail_out));
  }
  inflateEnd(&stream);
  return out;
}

// The stream is held already decoded, and is empty for an object that has none.
struct PdfObject {
  QByteArray dictionary;
  QByteArray stream;
};

// Collects the objects by number. A number that occurs again replaces the earlier object, and the
// scan stops at an object without an end mark.
QHash<int, PdfObject> objects(const QByteArray& pdf) {
  QHash<int, PdfObject> result;
  static const QRegularExpression start(QStringLiteral("(\\d+) 0 obj"));
  qsizetype at = 0;
  while (true) {
    // Latin-1 turns each byte into exactly one character, so offsets in the match are also offsets
    // in the bytes.
    const auto match = start.match(QString::fromLatin1(pdf), at);
    if (!match.hasMatch()) break;
    const qsizetype begin = match.capturedEnd();
    const qsizetype end = pdf.indexOf("endobj", begin);
    if (end < 0) break;
    const QByteArray body = pdf.mid(begin, end - begin);
    PdfObject object;
    const qsizetype streamAt = body.indexOf("stream");
    // The word also ends "endstream", so a hit preceded by "end" does not count as the start of a
    // stream.
    if (streamAt >= 0 && !body.mid(streamAt - 3, 3).contains("end")) {
      object.dictionary = body.left(streamAt);
      // Skips the six letters of the keyword and then the line break after it, either CR LF or LF
      // alone. A leftover break would spoil the start of the compressed data.
      qsizetype dataStart = streamAt + 6;
      if (body[dataStart] == '\r') ++dataStart;
      if (body[dataStart] == '\n') ++dataStart;
      const qsizetype dataEnd = body.lastIndexOf("endstream");
      QByteArray data = body.mid(dataStart, dataEnd - dataStart);
      // Other filters are not decoded; their bytes are kept as they are.
      object.stream = object.dictionary.contains("/FlateDecode") ? inflate(data) : data;
    } else {
      object.dictionary = body;
    }
    result.insert(match.captured(1).toInt(), object);
    // Goes on after this body, so text inside it that looks like an object header is not taken for
    // one.
    at = end;
  }
  return result;
}

QHash<uint, QString> unicodeMap(const QByteArray& cmap) {
  QHash<uint, QString> map;
  // Targets are written as UTF-16 with the high byte first, so "00480069" gives "Hi". A character
  // outside the basic plane arrives as two units, and an odd byte at the end is ignored.
  auto text = [](const QByteArray& hex) {
    const QByteArray bytes = QByteArray::fromHex(hex);
    QString s;
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
      s.append(QChar(ushort((uchar(bytes[i]) << 8) | uchar(bytes[i + 1]))));
    return s;
  };
  static const QRegularExpression chars(QStringLiteral("<([0-9A-Fa-f]+)>\\s*<([0-9A-Fa-f]+)>"));
  static const QRegularExpression ranges(
      QStringLiteral("<([0-9A-Fa-f]+)>\\s*<([0-9A-Fa-f]+)>\\s*(?:<([0-9A-Fa-f]+)>|\\[([^\\]]*)\\])"));
  static const QRegularExpression hex(QStringLiteral("<([0-9A-Fa-f]+)>"));
  const QString source = QString::fromLatin1(cmap);
  // Cutting at the common start of "beginbfrange" and "beginbfchar" leaves sections that begin
  // with the rest of the word, which tells the two apart. The header before the first cut matches
  // neither.
  for (const QString& section : source.split(QStringLiteral("beginbf"))) {
    if (section.startsWith(QStringLiteral("range"))) {
      for (auto it = ranges.globalMatch(section); it.hasNext();) {
        const auto m = it.next();
        const uint lo = m.captured(1).toUInt(nullptr, 16), hi = m.captured(2).toUInt(nullptr, 16);
        // The bracketed form lists one target per code. The walk stops at the end of the list or
        // of the range, whichever comes first.
        if (m.capturedLength(4) > 0 || m.captured(3).isEmpty()) {
          uint code = lo;
          for (auto each = hex.globalMatch(m.captured(4)); each.hasNext() && code <= hi; ++code) {
            map.insert(code, text(each.next().captured(1).toLatin1()));
          }
          continue;
        }
        const QString first = text(m.captured(3).toLatin1());
        // With a single target, the last unit counts up along the range: <0003> <0005> <0041> maps
        // 3 to A, 4 to B and 5 to C.
        for (uint code = lo; code <= hi && !first.isEmpty(); ++code) {
          QString mapped = first;
          mapped[mapped.size() - 1] = QChar(ushort(first.back().unicode() + (code - lo)));
          map.insert(code, mapped);
        }
      }
    } else if (section.startsWith(QStringLiteral("char"))) {
      for (auto it = chars.globalMatch(section); it.hasNext();) {
        const auto m = it.next();
        map.insert(m.captured(1).toUInt(nullptr, 16), text(m.captured(2).toLatin1()));
      }
    }
  }
  return map;
}

}  // namespace

// A file that cannot be opened gives an empty text, the same as a PDF without readable strings.
QString pdfText(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QHash<int, PdfObject> all = objects(file.readAll());
  // Font objects by number, with their unicode maps (through the descendant Type0 font's ToUnicode).
  static const QRegularExpression toUnicode(QStringLiteral("/ToUnicode\\s+(\\d+) 0 R"));
  QHash<int, QHash<uint, QString>> fonts;
  for (auto it = all.cbegin(); it != all.cend(); ++it) {
    const auto m = toUnicode.match(QString::fromLatin1(it->dictionary));
    if (m.hasMatch()) fonts.insert(it.key(), unicodeMap(all.value(m.captured(1).toInt()).stream));
  }
  // Resource names of the fonts (names are unique in the file).
  static const QRegularExpression fontName(QStringLiteral("/(F\\w*)\\s+(\\d+) 0 R"));
  QHash<QString, int> fontByName;
  for (const auto& object : all) {
    for (auto it = fontName.globalMatch(QString::fromLatin1(object.dictionary)); it.hasNext();) {
      const auto m = it.next();
      // Names that lead to an object without a character map are left out, so selecting such a
      // font later finds nothing.
      if (fonts.contains(m.captured(2).toInt())) fontByName.insert(m.captured(1), m.captured(2).toInt());
    }
  }
  static const QRegularExpression token(
      QStringLiteral("/(F\\w*)\\s+[-\\d.]+\\s+Tf|<([0-9A-Fa-f]*)>|\\b(BT|ET|Tj|TJ|Td|TD|Tm|T\\*)\\b"));
  QString text;
  for (const auto& object : all) {
    // A stream that selects no font has no text this can translate, which passes over images and
    // embedded font data unless those bytes happen to occur in them.
    if (!object.stream.contains(" Tf")) continue;
    const QHash<uint, QString>* font = nullptr;
    for (auto it = token.globalMatch(QString::fromLatin1(object.stream)); it.hasNext();) {
      const auto m = it.next();
      if (!m.captured(1).isEmpty()) {
        const auto found = fontByName.constFind(m.captured(1));
        // An unknown font clears the pointer, so its strings are skipped and not read through the
        // previous font's table. The table is not added to here, so the pointer stays valid.
        font = found == fontByName.cend() ? nullptr : &fonts[*found];
      } else if (m.capturedLength(2) > 0 || m.captured(0) == QStringLiteral("<>")) {
        const QByteArray bytes = QByteArray::fromHex(m.captured(2).toLatin1());
        // Glyph codes take two bytes, high byte first. A code missing from the map adds nothing.
        for (qsizetype i = 0; font && i + 1 < bytes.size(); i += 2) {
          // Qt's subsets map the blank glyph to a tab.
          const QString part = font->value((uint(uchar(bytes[i])) << 8) | uchar(bytes[i + 1]));
          text += part == QStringLiteral("\t") ? QStringLiteral(" ") : part;
        }
      } else if (m.captured(3) == QStringLiteral("ET")) {
        // The line ends with the text object, however many strings it showed. The other operators
        // in the pattern add nothing.
        text += u'\n';
      }
    }
  }
  return text;
}

}  // namespace pellworth::test
