#include "Views/Parts/PartsControls.h"

#include "AppSymbol.h"
#include "FilterChip.h"
#include "Localization.h"
#include "PlatformAdjustments.h"

#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace pellworth::PartsControls {

namespace {

class ChipFiller;

// The turns of a window's chip strips: each turn makes one batch of one strip, so two strips
// filling at once never put both their batches, and the repaint of both, into one turn. A batch
// waits a millisecond after the last: the paint it posted runs first, in a turn of its own.
class ChipTurns : public QObject {
 public:
  explicit ChipTurns(QWidget* window) : QObject(window) {
    setObjectName(QStringLiteral("chipTurns"));
    timer_.setSingleShot(true);
    timer_.setInterval(1);
    connect(&timer_, &QTimer::timeout, this, &ChipTurns::next);
  }

  static ChipTurns& of(QWidget* window) {
    auto* turns = window->findChild<ChipTurns*>(QStringLiteral("chipTurns"), Qt::FindDirectChildrenOnly);
    return turns ? *turns : *new ChipTurns(window);
  }

  void add(ChipFiller* filler) {
    waiting_.append(filler);
    if (!timer_.isActive()) timer_.start();
  }

 private:
  void next();

  QList<QPointer<ChipFiller>> waiting_;
  QTimer timer_;
};

// Makes a strip's chips a batch per turn of the event loop: the first batch fills the strip's
// visible width, and a long offer (a large set has well over a hundred colours and categories)
// never holds the main thread for all its chips at once. Deleting it stops the rest.
class ChipFiller : public QObject {
 public:
  ChipFiller(QHBoxLayout* row, qsizetype count, std::function<FilterChipBase*(qsizetype)> make)
      : QObject(row->parentWidget()), row_(row), count_(count), make_(std::move(make)) {
    setObjectName(QStringLiteral("chipFiller"));
    row_->addStretch(1);
    QWidget* window = row_->parentWidget()->window();
    // The strip is never wider than its window.
    addBatch(window->width());
    if (!isDone()) ChipTurns::of(window).add(this);
  }

  static ChipFiller* of(QHBoxLayout* row) {
    return row->parentWidget()->findChild<ChipFiller*>(QStringLiteral("chipFiller"), Qt::FindDirectChildrenOnly);
  }

  bool isDone() const { return made_ >= count_; }

  // Marks the chips made now and those made later.
  void setMark(std::function<bool(const QWidget*)> isSelected) {
    isSelected_ = std::move(isSelected);
    for (QWidget* chip : chips(row_)) static_cast<FilterChipBase*>(chip)->setSelected(isSelected_(chip));
  }

  // Adds the chips that reach `width`, or a batch of them when `width` is 0.
  void addBatch(int width) {
    const qsizetype end = width > 0 ? count_ : std::min(count_, made_ + kChipsPerTurn);
    // A chip shown on its own lays out the whole window again; shown with the strip, the window is
    // laid out once per batch.
    QWidget* strip = row_->parentWidget();
    const bool stripShown = strip->isVisible();
    if (stripShown) strip->hide();
    for (int reached = 0; made_ < end && (width == 0 || reached < width); ++made_) {
      FilterChipBase* chip = make_(made_);
      if (isSelected_) chip->setSelected(isSelected_(chip));
      row_->insertWidget(row_->count() - 1, chip);
      reached += chip->sizeHint().width() + row_->spacing();
    }
    if (stripShown) strip->show();
  }

 private:
  QHBoxLayout* row_;
  qsizetype count_;
  qsizetype made_ = 0;
  std::function<FilterChipBase*(qsizetype)> make_;
  std::function<bool(const QWidget*)> isSelected_;
};

void ChipTurns::next() {
  while (!waiting_.isEmpty() && (!waiting_.first() || waiting_.first()->isDone())) waiting_.removeFirst();
  if (waiting_.isEmpty()) return;
  // Strips take turns, so each fills at about the same pace.
  QPointer<ChipFiller> filler = waiting_.takeFirst();
  filler->addBatch(0);
  if (!filler->isDone()) waiting_.append(filler);
  if (!waiting_.isEmpty()) timer_.start();
}

void clearLayout(QHBoxLayout* layout) {
  delete ChipFiller::of(layout);
  while (QLayoutItem* item = layout->takeAt(0)) {
    // A chip's own click may change the offer, so the chip must outlive its handler.
    if (QWidget* widget = item->widget()) {
      widget->hide();
      widget->deleteLater();
    }
    delete item;
  }
}

}  // namespace

QFrame* divider() {
  auto* line = new QFrame;
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Plain);
  line->setStyleSheet(QStringLiteral("color: palette(mid);"));
  return line;
}

QWidget* chipRow(const QString& titleKey, QHBoxLayout*& row, QToolButton*& clear) {
  auto* strip = new QScrollArea;
  strip->setFrameShape(QFrame::NoFrame);
  strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  strip->setWidgetResizable(true);
  auto* holder = new QWidget;
  row = new QHBoxLayout(holder);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(4);
  strip->setWidget(holder);
  // The strip shows what it stands on, in a window or in a tab page alike.
  strip->viewport()->setAutoFillBackground(false);
  holder->setAutoFillBackground(false);
  strip->setFixedHeight(30);

  const QString clearKey = titleKey == QStringLiteral("detail.parts.colors")
                               ? QStringLiteral("detail.parts.clearColorFilter")
                               : QStringLiteral("detail.parts.clearCategoryFilter");
  clear = new QToolButton;
  clear->setAutoRaise(true);
  clear->setIcon(iconImage(QStringLiteral("xmark.circle.fill")));
  if (clear->icon().isNull()) clear->setText(QStringLiteral("✕"));
  clear->setToolTip(localized(clearKey));
  clear->setAccessibleName(localized(clearKey));

  auto* widget = new QWidget;
  auto* layout = new QHBoxLayout(widget);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(6);
  auto* title = new QLabel(localized(titleKey));
  title->setFont(textStyleFont(TextStyle::caption, true));
  title->setStyleSheet(QStringLiteral("color: %1;").arg(secondaryForeground().name(QColor::HexArgb)));
  // Both strips' titles take the width of the wider one, so that their chips start in one column.
  int titleWidth = 60;
  for (const char* key : {"detail.parts.colors", "detail.parts.category"}) {
    title->setText(localized(QString::fromLatin1(key)));
    titleWidth = std::max(titleWidth, title->minimumSizeHint().width());
  }
  title->setText(localized(titleKey));
  title->setFixedWidth(titleWidth);
  layout->addWidget(title);
  layout->addWidget(strip, 1);
  layout->addWidget(clear);
  return widget;
}

QList<QWidget*> chips(QHBoxLayout* row) {
  QList<QWidget*> result;
  for (int i = 0; i < row->count(); ++i) {
    if (QWidget* widget = row->itemAt(i)->widget()) result.append(widget);
  }
  return result;
}

void showColorChips(QHBoxLayout* row, QList<PartColorInfo>& shown, const QList<PartColorInfo>& colors,
                    const QSet<int>& selected, const std::function<void(int)>& toggle,
                    const std::function<void(int)>& selectOnly) {
  if (colors != shown || !ChipFiller::of(row)) {
    shown = colors;
    clearLayout(row);
    new ChipFiller(row, colors.size(), [colors, toggle, selectOnly](qsizetype at) {
      const PartColorInfo& color = colors[at];
      const int id = color.colorID;
      auto* chip = new ColorFilterChip(
          color.hexCode, color.name, color.isTransparent, false, [toggle, id] { toggle(id); },
          [selectOnly, id] { selectOnly(id); });
      chip->setProperty("colorID", id);
      return chip;
    });
  }
  ChipFiller::of(row)->setMark(
      [selected](const QWidget* chip) { return selected.contains(chip->property("colorID").toInt()); });
}

void showCategoryChips(QHBoxLayout* row, QStringList& shown, const QStringList& categories,
                       const QSet<QString>& selected, const std::function<void(const QString&)>& toggle,
                       const std::function<void(const QString&)>& selectOnly) {
  if (categories != shown || !ChipFiller::of(row)) {
    shown = categories;
    clearLayout(row);
    new ChipFiller(row, categories.size(), [categories, toggle, selectOnly](qsizetype at) {
      const QString& category = categories[at];
      auto* chip = new CategoryFilterChip(
          category, false, [toggle, category] { toggle(category); }, [selectOnly, category] { selectOnly(category); });
      chip->setProperty("category", category);
      return chip;
    });
  }
  ChipFiller::of(row)->setMark(
      [selected](const QWidget* chip) { return selected.contains(chip->property("category").toString()); });
}

QWidget* formPicker(QButtonGroup*& buttons, QObject* owner) {
  auto* form = new QWidget;
  form->setFixedWidth(80);
  auto* layout = new QHBoxLayout(form);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  buttons = new QButtonGroup(owner);
  const std::pair<const char*, bool> forms[] = {{"square.grid.2x2", true}, {"list.bullet", false}};
  for (const auto& [symbol, grid] : forms) {
    auto* button = new QToolButton;
    button->setIcon(iconImage(QString::fromLatin1(symbol)));
    if (button->icon().isNull()) button->setText(grid ? QStringLiteral("▦") : QStringLiteral("☰"));
    button->setCheckable(true);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    buttons->addButton(button, grid ? 1 : 0);
    layout->addWidget(button);
  }
  return form;
}

}  // namespace pellworth::PartsControls
