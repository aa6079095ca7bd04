#include "Views/Parts/MissingPartsPage.h"

#include "PdfText.h"
#include "PlatformAdjustments.h"
#include "ScopedDefaultLocale.h"

#include <gtest/gtest.h>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

using namespace pellworth;
using Item = PartsChecklistViewModel::ChecklistItem;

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

// A part without a picture shows its number on a tile of its colour: the number is dark on a
// light colour and light on a dark one ("3139" in white on aqua read at 1.5:1).
TEST(MissingPartsPage, APartsNumberStandsOutFromItsColour) {
  for (const char* hex : {"B3D7D1" /* aqua */, "F2CD37" /* yellow */, "FFFFFF", "05131D" /* black */,
                          "0055BF" /* blue */, "C91A09" /* red */, "A0A5A9" /* light bluish grey */}) {
    SCOPED_TRACE(hex);
    MissingPartsDocument document;
    document.lines = {colouredLine("3139", hex, 1)};
    const MissingPartsPlan plan = MissingPartsPlan::make(document.lines, kLetter);
    constexpr int scale = 4;
    QImage page(QSize(540, 720) * scale, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    painter.scale(scale, scale);
    paintMissingPartsPage(painter, kLetter, document, plan, 0);
    painter.end();
    // The tile: the first cell's picture square, below the header.
    const MissingPartsLayout& layout = plan.layout;
    const qreal cellWidth = (540 - 2 * 16 - (layout.columns - 1) * 4) / layout.columns;
    const QRectF tile(16 + cellWidth / 2 - layout.imageSize / 2, 16 + 72 + 8, layout.imageSize, layout.imageSize);
    const QRect inner = QRectF(tile.topLeft() * scale, tile.size() * scale).toRect().adjusted(8, 8, -8, -8);
    const QColor fill(QStringLiteral("#") + QString::fromLatin1(hex));
    ASSERT_EQ(QColor(page.pixel(inner.topLeft())), fill);
    double strongest = 1;
    for (int y = inner.top(); y <= inner.bottom(); ++y)
      for (int x = inner.left(); x <= inner.right(); ++x)
        strongest = std::max(strongest, contrastRatio(QColor(page.pixel(x, y)), fill));
    EXPECT_GE(strongest, 4.5);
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
