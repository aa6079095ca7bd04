/*
 * Builds five tinted cells in the constructor, each a caption in capitals over an amount. The
 * values are read once and not kept, so new figures need a new grid. Text colours are picked to
 * stay readable on the tint, and the amount labels are remembered so that their texts can be read
 * back.
 */
#include "Views/PriceGuide/AggregateStatsGrid.h"

#include "CurrencyFormatter.h"
#include "Localization.h"
#include "PlatformAdjustments.h"

#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace pellworth {

namespace {

QColor averageBlue() { return QColor(0x0A, 0x84, 0xFF); }

// A cell on a rounded tint, painted rather than styled: a style sheet per cell makes each cell
// polish itself through the style sheet machinery whenever it is placed.
class StatCell : public QFrame {
 public:
  explicit StatCell(const QColor& fill) : fill_(fill) { setObjectName(QStringLiteral("statCell")); }

 protected:
  // The tint is all that is drawn here: the frame's own painting is not called, and the labels
  // paint themselves on top.
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill_);
    painter.drawRoundedRect(QRectF(rect()), 6, 6);
  }

 private:
  QColor fill_;
};

// An absent amount and a zero differ: zero is formatted as a price, and only a missing value
// becomes the dash.
QString amountText(const std::optional<Decimal>& amount, const QString& currency) {
  return amount ? CurrencyFormatter::format(amount, currency) : QStringLiteral("\u2014");
}

}  // namespace

AggregateStatsGrid::AggregateStatsGrid(const Values& values, QWidget* parent) : ReflowGrid(5, 8, parent) {
  const struct {
    const char* key;
    // Refers into `values` and copies nothing, which holds because the table is used up within the
    // constructor.
    const std::optional<Decimal>& amount;
    bool blue;
  } cells[] = {
      {"priceGuide.stat.min", values.minPrice, false},  {"priceGuide.stat.avg", values.avgPrice, true},
      {"priceGuide.stat.median", values.median, false}, {"priceGuide.stat.qtyAvg", values.qtyAvgPrice, false},
      {"priceGuide.stat.max", values.maxPrice, false},
  };
  for (const auto& cell : cells) {
    QColor fill = secondaryForeground();
    // The same faint tint, at 8 percent, goes to the cell and to readableOn(), so that contrast is
    // judged against what is painted.
    fill.setAlphaF(0.08);
    auto* frame = new StatCell(fill);
    auto* stack = new QVBoxLayout(frame);
    stack->setContentsMargins(10, 6, 10, 6);
    stack->setSpacing(2);

    auto* label = new QLabel(localized(QString::fromLatin1(cell.key)).toUpper());
    QFont small = label->font();
    small = scaledFont(small, 0.8);
    label->setFont(small);
    QPalette labelPalette = label->palette();
    // Read on the cell's tint, which makes the background a little darker or lighter.
    labelPalette.setColor(QPalette::WindowText,
                          readableOn(cell.blue ? averageBlue() : secondaryForeground(), fill, fill.alphaF()));
    label->setPalette(labelPalette);
    stack->addWidget(label);

    auto* amount = new QLabel(amountText(cell.amount, values.currency));
    QFont bold = amount->font();
    bold.setBold(true);
    bold.setStyleHint(QFont::Monospace, QFont::PreferDefault);
    amount->setFont(bold);
    if (!cell.amount) {
      QPalette dim = amount->palette();
      dim.setColor(QPalette::WindowText, readableOn(secondaryForeground(), fill, fill.alphaF()));
      amount->setPalette(dim);
    }
    // Marks a missing amount on the label itself, so it can be told apart without comparing texts.
    amount->setProperty("present", cell.amount.has_value());
    stack->addWidget(amount);
    amounts_.append(amount);
    addWidget(frame);
  }
}

// Gives five texts, dashes included, in the order of the table in the constructor.
QStringList AggregateStatsGrid::amountTexts() const {
  QStringList texts;
  for (const QLabel* amount : amounts_) texts.append(amount->text());
  return texts;
}

}  // namespace pellworth
