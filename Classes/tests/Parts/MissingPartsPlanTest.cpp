#include "Views/Parts/MissingPartsPage.h"

#include "PdfText.h"
#include "PlatformAdjustments.h"
#include "ScopedDefaultLocale.h"
#include "TextRecordingDevice.h"

#include <gtest/gtest.h>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

using namespace pellworth;
using Item = PartLine;

namespace {

QList<Item> lines(int count) {
  QList<Item> result;
  for (int i = 0; i < count; ++i) {
    Item item;
    item.id = QString::number(i);
    item.quantity = 1;
    result.append(item);
  }
  return result;
}

QList<int> rowsPerPage(const MissingPartsPlan& plan) {
  QList<int> rows;
  for (const auto& page : plan.pages) rows.append(int(page.size()));
  return rows;
}

// Printable areas after 36-point margins.
const QSizeF kLetter(540, 720);
const QSizeF kA4(523.28, 769.89);

TEST(MissingPartsPlan, PagesFollowTheLayoutAndThePaper) {
  struct Case {
    const char* name;
    int lines;
    QSizeF paper;
    int columns, firstRows, laterRows;
    QList<int> pages;
    int lastRowLines;
  };
  const QList<Case> cases = {
      {"one Letter page", 30, kLetter, 6, 5, 6, {5}, 6},
      {"a second Letter page for one more line", 31, kLetter, 6, 5, 6, {5, 1}, 1},
      {"the most lines of the regular layout", 50, kLetter, 6, 5, 6, {5, 4}, 2},
      {"compact from 51 lines", 51, kLetter, 8, 6, 8, {6, 1}, 3},
      {"regular on A4", 40, kA4, 6, 5, 6, {5, 2}, 4},
      {"compact on A4", 200, kA4, 8, 7, 8, {7, 8, 8, 2}, 8},
      {"paper too short for a row still prints a row a page", 13, QSizeF(540, 150), 6, 1, 1, {1, 1, 1}, 1},
  };
  for (const Case& c : cases) {
    const MissingPartsPlan plan = MissingPartsPlan::make(lines(c.lines), c.paper);
    EXPECT_EQ(plan.layout.columns, c.columns) << c.name;
    EXPECT_EQ(plan.firstPageRows, c.firstRows) << c.name;
    EXPECT_EQ(plan.laterPageRows, c.laterRows) << c.name;
    EXPECT_EQ(rowsPerPage(plan), c.pages) << c.name;
    EXPECT_EQ(plan.pages.last().last().size(), c.lastRowLines) << c.name;
  }
}

TEST(MissingPartsPlan, RowPitchesOfBothLayouts) {
  EXPECT_DOUBLE_EQ(MissingPartsLayout::forLineCount(50).rowPitch(), 111);
  EXPECT_DOUBLE_EQ(MissingPartsLayout::forLineCount(51).rowPitch(), 85);
}

TEST(MissingPartsPlan, PrintOrderIsColourThenNameWithTiesInTheirOrder) {
  auto item = [](const char* id, const char* color, const char* name) {
    Item i;
    i.id = id;
    i.colorName = color;
    i.partName = name;
    return i;
  };
  QList<Item> items = {item("a", "Red", "Plate"), item("b", "Blue", "Tile"), item("c", "Red", "Brick"),
                       item("d", "blue", "Arch"), item("e", "Red", "brick")};
  PartLines::assignSortRanks(items);
  QStringList order;
  for (const auto& i : missingPartsPrintOrder(items)) order.append(i.id);
  // "Blue" and "blue" differ, but compare equal ignoring case: they keep their order.
  EXPECT_EQ(order, (QStringList{"b", "d", "c", "e", "a"}));
}

}  // namespace

namespace {

// A line without a picture, in the colour `hex`, of which `quantity` pieces are missing.
Item colouredLine(const char* partNum, const char* hex, qint32 quantity) {
  Item item;
  item.id = QString::fromLatin1(partNum);
  item.partNum = QString::fromLatin1(partNum);
  item.partName = QStringLiteral("Brick");
  item.colorHex = QString::fromLatin1(hex);
  item.quantity = quantity;
  return item;
}

// The line "3139" without a picture, in the colour `hex`, printed alone on a Letter page at `scale`
// pixels a point on white paper: the page, and the line's tile on it in pixels.
struct PrintedTile {
  QImage page;
  QRectF tile;
};
PrintedTile printedTile(const char* hex, int scale) {
  MissingPartsDocument document;
  document.lines = {colouredLine("3139", hex, 1)};
  const MissingPartsPlan plan = MissingPartsPlan::make(document.lines, kLetter);
  QImage page(QSize(540, 720) * scale, QImage::Format_RGB32);
  page.fill(Qt::white);
  QPainter painter(&page);
  painter.scale(scale, scale);
  paintMissingPartsPage(painter, kLetter, document, plan, 0);
  painter.end();
  // The first cell's picture square, below the header.
  const MissingPartsLayout& layout = plan.layout;
  const qreal cellWidth = (540 - 2 * 16 - (layout.columns - 1) * 4) / layout.columns;
  const QRectF tile(16 + cellWidth / 2 - layout.imageSize / 2, 16 + 72 + 8, layout.imageSize, layout.imageSize);
  return {page, QRectF(tile.topLeft() * scale, tile.size() * scale)};
}

// A part without a picture shows its number on a tile of its colour: the number is dark on a
// light colour and light on a dark one ("3139" in white on aqua read at 1.5:1).
TEST(MissingPartsPage, APartsNumberStandsOutFromItsColour) {
  for (const char* hex : {"B3D7D1" /* aqua */, "F2CD37" /* yellow */, "FFFFFF", "05131D" /* black */,
                          "0055BF" /* blue */, "C91A09" /* red */, "A0A5A9" /* light bluish grey */}) {
    SCOPED_TRACE(hex);
    const PrintedTile printed = printedTile(hex, 4);
    const QRect inner = printed.tile.toRect().adjusted(8, 8, -8, -8);
    const QColor fill(QStringLiteral("#") + QString::fromLatin1(hex));
    ASSERT_EQ(QColor(printed.page.pixel(inner.topLeft())), fill);
    double strongest = 1;
    for (int y = inner.top(); y <= inner.bottom(); ++y)
      for (int x = inner.left(); x <= inner.right(); ++x)
        strongest = std::max(strongest, contrastRatio(QColor(printed.page.pixel(x, y)), fill));
    EXPECT_GE(strongest, 4.5);
  }
}

// Every tile has an edge on white paper: a White or Trans-Clear tile by a thin outline, a darker
// one by its own colour. Each side is crossed halfway along, from just outside to just inside.
TEST(MissingPartsPage, ATileAsLightAsThePaperHasAnOutline) {
  for (const char* hex : {"FFFFFF" /* white */, "FCFCFC" /* trans-clear */, "FFF03A" /* bright light yellow */,
                          "05131D" /* black */, "C91A09" /* red */}) {
    SCOPED_TRACE(hex);
    constexpr int scale = 8;
    const PrintedTile printed = printedTile(hex, scale);
    const QRectF& tile = printed.tile;
    const QPointF middle = tile.center();
    const QList<std::pair<QPointF, QPointF>> sides = {{QPointF(tile.left(), middle.y()), QPointF(1, 0)},
                                                      {QPointF(tile.right(), middle.y()), QPointF(-1, 0)},
                                                      {QPointF(middle.x(), tile.top()), QPointF(0, 1)},
                                                      {QPointF(middle.x(), tile.bottom()), QPointF(0, -1)}};
    for (const auto& [edge, inward] : sides) {
      double strongest = 1;
      for (int step = -2; step <= 3; ++step)
        strongest = std::max(strongest, contrastRatio(QColor(printed.page.pixel((edge + inward * step).toPoint())),
                                                      Qt::white));
      EXPECT_GE(strongest, 1.5) << edge.x() << "," << edge.y();
    }
  }
}

// The header's count of pieces groups its digits as the checklist does ("2,213 pieces needed").
TEST(MissingPartsPage, TheHeadersCountsGroupTheirDigits) {
  const test::ScopedDefaultLocale english(QLocale(QLocale::English, QLocale::UnitedStates));
  MissingPartsDocument document;
  document.setNumber = QStringLiteral("10294");
  document.setTitle = QStringLiteral("Titanic");
  document.lines = {colouredLine("3001", "C91A09", 2200), colouredLine("3003", "0055BF", 13)};
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("missing.pdf"));
  {
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::Letter));
    ASSERT_TRUE(printMissingParts(writer, document));
  }
  const QString text = test::pdfText(path);
  EXPECT_TRUE(text.contains(QStringLiteral("2 parts, 2,213 pieces needed"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("×2,200"))) << text.toStdString();
}

}  // namespace

namespace {

// The longest part numbers and names of the catalog, its longest piece of a number (letters that
// digits follow, never broken between them) and its longest colour names: lines without pictures,
// as printed when the pictures cannot be fetched.
QList<Item> longestLines() {
  struct Source {
    const char* number;
    const char* name;
    const char* colour;
    const char* hex;
  };
  const Source sources[] = {
      {"dupupn0013c02pr0001a", "Duplo Car Formula One with One Stud in Cab, Blue Bottom and Yellow Number 2 Print",
       "Trans-Flame Yellowish Orange", "FCB76D"},
      {"100588pat0002pr0001",
       "Creature Body Part, Dragon Head Upper Jaw with Spikes with Trans-Yellow Pattern, Metal Blue Markings, Bright "
       "Light Yellow Eye print",
       "Glitter Trans-Medium Purple", "8D73B3"},
      {"973g33c75h75pr0001",
       "Torso, Dual Molded Arms with Jacket, Black Straps, Utility Belt, Dark Purple Shirt with Bright Pink Prowler "
       "Logo, Silver Backpack, Silver Weapons on Arms print, Medium Lavender Sleeves Pattern, Pearl Titanium Arms and "
       "Hands",
       "Modulex Light Bluish Gray", "AFB5C7"},
      // The longest run of letters and digits that is not broken between them: cut where it must.
      {"stickerupn0153", "Sticker Sheet for Set 81087-1", "White", "FFFFFF"},
      {"3070bpr9954", "Tile 1 x 1 with Black/Blue/White/Yellow/Bright Pink Mickey Mouse Outline print", "Black",
       "05131D"},
      {"69509pat0001", "Hair and Hat, Asian Conical Hat Tan with Hair Pattern", "Dark Bluish Gray", "6C6E68"},
      {"3139", "Tyre 14 x 4 Smooth Small Single", "Aqua", "B3D7D1"},
      {"970c03pr0771", "Hips and Black Legs with Green Sash Print", "Glitter Trans-Neon Green", "C0F500"},
  };
  QList<Item> lines;
  for (const Source& source : sources) {
    Item item = colouredLine(source.number, source.hex, 1);
    item.partName = QString::fromLatin1(source.name);
    item.colorName = QString::fromLatin1(source.colour);
    lines.append(item);
  }
  return lines;
}

// Every number of a line without a picture reads whole inside its tile, every name in its lines
// (cut with an ellipsis) above its colour, every colour in its column, and every text on the
// white paper but the numbers at 4.5:1 or more.
TEST(MissingPartsPage, LongNumbersNamesAndColoursReadWhole) {
  using Recorded = test::TextRecordingDevice::Text;
  constexpr int dpi = 1200;
  constexpr qreal scale = dpi / 72.0;
  for (const int count : {int(longestLines().size()), 51}) {
    SCOPED_TRACE(count);
    MissingPartsDocument document;
    document.setNumber = QStringLiteral("10294");
    document.setTitle = QStringLiteral("Titanic");
    const QList<Item> longest = longestLines();
    for (int i = 0; i < count; ++i) {
      Item item = longest[i % longest.size()];
      item.id = QString::number(i);
      document.lines.append(item);
    }
    const MissingPartsPlan plan = MissingPartsPlan::make(document.lines, kLetter);
    const MissingPartsLayout& layout = plan.layout;
    test::TextRecordingDevice device((kLetter * scale).toSize(), dpi);
    {
      QPainter painter(&device);
      painter.scale(scale, scale);
      paintMissingPartsPage(painter, kLetter, document, plan, 0);
    }
    QList<QRectF> tiles;
    for (const auto& shape : device.shapes()) {
      if (std::abs(shape.box.width() - layout.imageSize * scale) < 1 &&
          std::abs(shape.box.height() - shape.box.width()) < 1)
        tiles.append(shape.box);
    }
    qsizetype onPage = 0;
    for (const auto& row : plan.pages.first()) onPage += row.size();
    ASSERT_EQ(tiles.size(), onPage);
    const qreal halfCell = (tiles[1].center().x() - tiles[0].center().x()) / 2;
    const qreal pitch = layout.rowPitch() * scale;

    for (qsizetype i = 0; i < tiles.size(); ++i) {
      const Item& line = document.lines[i];
      SCOPED_TRACE(line.partNum.toStdString());
      const QRectF tile = tiles[i];
      const QRectF column(tile.center().x() - halfCell, tile.top(), 2 * halfCell, pitch);
      QString number;
      QList<Recorded> names, colours;
      for (const Recorded& text : device.texts()) {
        if (!column.contains(text.box.center())) continue;
        if (tile.contains(text.box.center())) {
          EXPECT_TRUE(tile.contains(text.box)) << "\"" << text.text.toStdString() << "\" leaves its tile";
          number += text.text;
        } else if (text.font.pixelSize() == int(layout.nameFontSize) && !text.font.bold()) {
          names.append(text);
        } else if (text.font.pixelSize() == int(layout.colorFontSize)) {
          colours.append(text);
        }
      }
      EXPECT_EQ(number, line.partNum);
      ASSERT_FALSE(colours.isEmpty());
      QString name, colour;
      for (const Recorded& text : names) {
        name += text.text + u' ';
        EXPECT_TRUE(column.contains(text.box)) << "\"" << text.text.toStdString() << "\" leaves its column";
        EXPECT_LE(text.box.bottom(), colours.first().box.top())
            << "\"" << text.text.toStdString() << "\" is over the colour";
      }
      for (const Recorded& text : colours) {
        colour += text.text;
        EXPECT_TRUE(column.contains(text.box)) << "\"" << text.text.toStdString() << "\" leaves its column";
      }
      EXPECT_TRUE(test::readsWholeOrCut(name, line.partName));
      EXPECT_TRUE(test::readsWholeOrCut(colour, line.colorName));
    }
    for (const Recorded& text : device.texts()) {
      const bool inTile =
          std::any_of(tiles.cbegin(), tiles.cend(), [&](const QRectF& t) { return t.contains(text.box.center()); });
      if (inTile) continue;
      const QColor onPaper = QColor::fromRgbF(1 - text.colour.alphaF() * (1 - text.colour.redF()),
                                              1 - text.colour.alphaF() * (1 - text.colour.greenF()),
                                              1 - text.colour.alphaF() * (1 - text.colour.blueF()));
      EXPECT_GE(contrastRatio(onPaper, Qt::white), 4.5) << "\"" << text.text.toStdString() << "\"";
    }
  }
}

}  // namespace
