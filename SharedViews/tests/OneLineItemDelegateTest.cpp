#include "OneLineItemDelegate.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QStandardItemModel>

#include <cstdlib>
#include <functional>

using namespace pellworth;

namespace {

const QColor kIconColour(120, 255, 120);
const QColor kSelection(200, 220, 255);

using Adjust = std::function<void(QStyleOptionViewItem&)>;

// `delegate` painting the cell of `index` at 10, 5 (150 × 24) of a white picture, enabled and
// active, in black text, its option set up further by `adjust`.
QImage painted(const QAbstractItemDelegate& delegate, const QModelIndex& index, const Adjust& adjust) {
  QImage image(QSize(170, 34), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  QPainter painter(&image);
  QStyleOptionViewItem option;
  option.rect = QRect(10, 5, 150, 24);
  option.state = QStyle::State_Enabled | QStyle::State_Active;
  option.decorationSize = QSize(16, 16);
  option.palette.setColor(QPalette::Text, Qt::black);
  option.palette.setColor(QPalette::HighlightedText, Qt::black);
  option.palette.setColor(QPalette::Highlight, kSelection);
  adjust(option);
  delegate.paint(&painter, option, index);
  painter.end();
  return image;
}

// The box of the text's ink: the dark pixels.
QRect inkBox(const QImage& image) {
  QRect box;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (qGray(image.pixel(x, y)) < 128) box |= QRect(x, y, 1, 1);
    }
  }
  return box;
}

// Whether the two pictures are alike outside `text` (the ground, the selection and the icon).
bool alikeBesides(const QImage& a, const QImage& b, const QRect& text) {
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      if (!text.contains(x, y) && a.pixel(x, y) != b.pixel(x, y)) return false;
    }
  }
  return true;
}

QStandardItemModel& cellModel(const QString& text, bool withIcon, Qt::Alignment alignment) {
  static QStandardItemModel model(1, 1);
  QPixmap icon(16, 16);
  icon.fill(kIconColour);
  const QModelIndex index = model.index(0, 0);
  model.setData(index, text);
  model.setData(index, withIcon ? QVariant(QIcon(icon)) : QVariant(), Qt::DecorationRole);
  model.setData(index, int(alignment), Qt::TextAlignmentRole);
  model.setData(index, QVariant(), Qt::CheckStateRole);
  return model;
}

}  // namespace

// A one-line cell, with or without an icon beside it, draws its ground, selection and icon as the
// style's own delegate does and its text where the style puts it, the first time and again from
// what it laid out then.
TEST(OneLineItemDelegate, DrawsACellWhereTheStyleDrawsIt) {
  struct Case {
    const char* name;
    QString text;
    bool withIcon;
    Qt::Alignment alignment;
    Adjust adjust;
  };
  const QString name = QStringLiteral("Collection 12.csv");
  const QString longName = QStringLiteral("A very long name of an exported collection that does not fit.csv");
  const Adjust plain = [](QStyleOptionViewItem&) {};
  const Adjust selected = [](QStyleOptionViewItem& option) {
    option.state |= QStyle::State_Selected;
    option.showDecorationSelected = true;
  };
  const Case cases[] = {
      {"name beside its icon", name, true, Qt::AlignLeft | Qt::AlignVCenter, plain},
      {"selected row", name, true, Qt::AlignLeft | Qt::AlignVCenter, selected},
      {"selected cell", name, true, Qt::AlignLeft | Qt::AlignVCenter,
       [](QStyleOptionViewItem& option) { option.state |= QStyle::State_Selected; }},
      {"inactive window", name, true, Qt::AlignLeft | Qt::AlignVCenter,
       [](QStyleOptionViewItem& option) {
         option.state &= ~QStyle::State_Active;
         option.palette.setColor(QPalette::Inactive, QPalette::Text, Qt::black);
       }},
      {"right to left", name, true, Qt::AlignLeft | Qt::AlignVCenter,
       [](QStyleOptionViewItem& option) { option.direction = Qt::RightToLeft; }},
      {"cut short", longName, true, Qt::AlignLeft | Qt::AlignVCenter, plain},
      {"cut in the middle", longName, true, Qt::AlignLeft | Qt::AlignVCenter,
       [](QStyleOptionViewItem& option) { option.textElideMode = Qt::ElideMiddle; }},
      {"size column", QStringLiteral("2 KB"), false, Qt::AlignRight | Qt::AlignVCenter, plain},
      {"icon without text", QString(), true, Qt::AlignLeft | Qt::AlignVCenter, selected},
  };
  const QStyledItemDelegate style;
  const OneLineItemDelegate delegate;
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    const QModelIndex index = cellModel(each.text, each.withIcon, each.alignment).index(0, 0);
    const QImage expected = painted(style, index, each.adjust);
    const QRect expectedInk = inkBox(expected);
    ASSERT_EQ(expectedInk.isEmpty(), each.text.isEmpty());
    for (int time = 0; time < 2; ++time) {
      const QImage drawn = painted(delegate, index, each.adjust);
      const QRect ink = inkBox(drawn);
      EXPECT_TRUE(alikeBesides(drawn, expected, (ink | expectedInk).adjusted(-1, -1, 1, 1)));
      if (each.text.isEmpty()) {
        EXPECT_TRUE(ink.isEmpty());
        continue;
      }
      EXPECT_LE(std::abs(ink.left() - expectedInk.left()), 1) << ink.left() << " " << expectedInk.left();
      EXPECT_LE(std::abs(ink.right() - expectedInk.right()), 1) << ink.right() << " " << expectedInk.right();
      EXPECT_LE(std::abs(ink.top() - expectedInk.top()), 1) << ink.top() << " " << expectedInk.top();
      EXPECT_LE(std::abs(ink.bottom() - expectedInk.bottom()), 1) << ink.bottom() << " " << expectedInk.bottom();
    }
  }
}

// A cell that is not one line of text beside its icon (a check box, a wrapped or two-line text,
// one being edited, an icon above its text) is the style's own, pixel for pixel.
TEST(OneLineItemDelegate, LeavesEveryOtherCellToTheStyle) {
  struct Case {
    const char* name;
    QString text;
    QVariant check;
    Adjust adjust;
  };
  const QString name = QStringLiteral("Collection 12.csv");
  const Adjust plain = [](QStyleOptionViewItem&) {};
  const Case cases[] = {
      {"check box", name, Qt::Checked, plain},
      {"wrapped", name, {}, [](QStyleOptionViewItem& option) { option.features |= QStyleOptionViewItem::WrapText; }},
      {"two lines", name + QStringLiteral("\nsecond line"), {}, plain},
      {"being edited", name, {}, [](QStyleOptionViewItem& option) { option.state |= QStyle::State_Editing; }},
      {"icon above",
       name,
       {},
       [](QStyleOptionViewItem& option) { option.decorationPosition = QStyleOptionViewItem::Top; }},
  };
  const QStyledItemDelegate style;
  const OneLineItemDelegate delegate;
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    QStandardItemModel& model = cellModel(each.text, true, Qt::AlignLeft | Qt::AlignVCenter);
    const QModelIndex index = model.index(0, 0);
    model.setData(index, each.check, Qt::CheckStateRole);
    EXPECT_EQ(painted(delegate, index, each.adjust), painted(style, index, each.adjust));
  }
}
