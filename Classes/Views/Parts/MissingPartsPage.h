#pragma once

#include "ViewModels/Parts/PartsChecklistViewModel.h"

#include <QHash>
#include <QImage>
#include <QSizeF>

#include <functional>
#include <optional>

class QPagedPaintDevice;
class QPainter;

namespace pellworth {

// The sizes of the printed grid, in points: a regular layout up to 50 lines, a compact one above.
struct MissingPartsLayout {
  int columns = 6;
  qreal imageSize = 56;
  qreal nameFontSize = 7;
  qreal colorFontSize = 6;
  qreal nameHeight = 20;
  qreal rowSpacing = 10;

  static MissingPartsLayout forLineCount(qsizetype lines);
  // The height of one grid row, spacing included.
  qreal rowPitch() const { return imageSize + nameHeight + (colorFontSize + 4) + (nameFontSize + 5) + 3 + rowSpacing; }
};

using MissingPartsRow = QList<PartLine>;
using MissingPartsPageRows = QList<MissingPartsRow>;

// The lines cut into rows of the layout's columns and the rows into pages: the first page leaves
// room for the header, every page for the footer, and each page holds at least one row.
struct MissingPartsPlan {
  static constexpr qreal kHeaderAllowance = 100;
  static constexpr qreal kFooterAllowance = 32;
  static constexpr qreal kMargin = 36;

  MissingPartsLayout layout;
  int firstPageRows = 1;
  int laterPageRows = 1;
  QList<MissingPartsPageRows> pages;

  static MissingPartsPlan make(const QList<PartLine>& lines, QSizeF printable);
};

// The lines in the order of the printout: colour name, then part name (both in the locale's
// order, ignoring case); ties keep their order.
QList<PartLine> missingPartsPrintOrder(QList<PartLine> lines);

// Everything the pages show. The owned counts are read while the pages are drawn.
struct MissingPartsDocument {
  QString setTitle;
  QString setNumber;
  std::optional<QString> referenceID;
  QImage setImage;
  QHash<QString, QImage> partImages;
  std::function<qint32(const PartLine&)> quantityOwned;
  QList<PartLine> lines;  // in print order

  qint64 totalMissing() const;
};

// Draws page `pageIndex` of `plan` into a page of `pageSize` points (the painter's coordinates).
void paintMissingPartsPage(QPainter& painter, QSizeF pageSize, const MissingPartsDocument& document,
                           const MissingPartsPlan& plan, int pageIndex);

// Prints the document on a paged device (a printer, a PDF writer) with 36-point margins. False
// when there is nothing to print or the device cannot be painted on.
bool printMissingParts(QPagedPaintDevice& device, const MissingPartsDocument& document);

}  // namespace pellworth
