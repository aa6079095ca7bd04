#include "Views/Inventory/CopyListPane.h"

#include "AppSymbol.h"
#include "PlatformAdjustments.h"
#include "Views/Shell/StackingRow.h"

#include <QAbstractItemModel>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSplitter>
#include <QVBoxLayout>

#include <algorithm>

namespace pellworth::CopyListPane {

namespace {

constexpr int kIdRole = Qt::UserRole + 1;

ObjectID idOf(const QListWidgetItem* item) { return item->data(kIdRole).value<ObjectID>(); }

QSize leastSize(const QWidget* pane) {
  return {leastWidth(pane), std::max(pane->minimumHeight(), pane->minimumSizeHint().height())};
}

// The copies beside the editor where the two have their least widths side by side, above it where
// they have not: a narrow column never cuts the editor.
class CopySplit : public QSplitter {
 public:
  explicit CopySplit(QList<int> sideBySide) : QSplitter(Qt::Horizontal), sideBySide_(std::move(sideBySide)) {
    setChildrenCollapsible(false);
  }

  // Narrow enough to stack the panes.
  QSize minimumSizeHint() const override {
    QSize least(0, handleWidth() * std::max(count() - 1, 0));
    for (int pane = 0; pane < count(); ++pane) {
      const QSize size = leastSize(widget(pane));
      least.setWidth(std::max(least.width(), size.width()));
      least.rheight() += size.height();
    }
    return least;
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    orient(event->size());
    QSplitter::resizeEvent(event);
  }
  // A pane's least width grows as its rows come (the copies' widest row).
  bool event(QEvent* event) override {
    if (event->type() == QEvent::LayoutRequest && isVisible()) orient(size());
    return QSplitter::event(event);
  }

 private:
  void orient(QSize size) {
    int sideBySideWidth = handleWidth() * std::max(count() - 1, 0);
    // Side by side the copies take their rows' whole width.
    for (int pane = 0; pane < count(); ++pane) {
      const QWidget* shown = widget(pane);
      sideBySideWidth += qobject_cast<const QListWidget*>(shown)
                             ? std::max(leastWidth(shown), shown->sizeHint().width())
                             : leastSize(shown).width();
    }
    const Qt::Orientation fits = size.width() >= sideBySideWidth ? Qt::Horizontal : Qt::Vertical;
    if (fits == orientation()) return;
    setOrientation(fits);
    // Stacked, the few rows of copies take a third of the height and the editor the rest.
    setSizes(fits == Qt::Horizontal ? sideBySide_ : QList<int>{size.height() / 3, size.height()});
  }

  QList<int> sideBySide_;
};

// The list of copies. It asks for its widest row's width, so that the rows stand whole beside the
// editor where there is that room; narrower, a row puts its end (the price) on a line of its own.
// Its least width stays its own, so a long row never holds the page wider than its column.
class CopyList : public QListWidget {
 public:
  void fitRows() {
    int whole = 0;
    for (int row = 0; row < count(); ++row) {
      const CopyRowLook look = lookOf(this, row);
      whole = std::max(whole, look.sizeHint().width() + 2 * frameWidth() + verticalScrollBar()->sizeHint().width());
      const QSize hint(0, look.heightIn(viewport()->width()));
      if (item(row)->sizeHint() != hint) item(row)->setSizeHint(hint);
    }
    if (whole != wholeWidth_) {
      wholeWidth_ = whole;
      updateGeometry();
    }
  }
  QSize sizeHint() const override { return {std::max(minimumWidth(), wholeWidth_), QListWidget::sizeHint().height()}; }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QListWidget::resizeEvent(event);
    fitRows();
  }

 private:
  int wholeWidth_ = 0;
};

}  // namespace

QWidget* header(QLabel*& count, QPushButton*& add, const QString& addTitle) {
  auto* header = new QWidget;
  auto* layout = new QHBoxLayout(header);
  count = new QLabel;
  count->setFont(textStyleFont(TextStyle::body, true));
  layout->addWidget(count);
  layout->addStretch(1);
  add = new QPushButton(addTitle);
  if (const QIcon icon = iconImage(QStringLiteral("plus")); !icon.isNull()) add->setIcon(icon);
  layout->addWidget(add);
  return header;
}

QListWidget* build(QWidget* tab, QWidget* header, QWidget* editorPane, int listMinimumWidth,
                   const QList<int>& splitSizes) {
  auto* layout = new QVBoxLayout(tab);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(header);
  auto* divider = separatorLine();
  layout->addWidget(divider);

  auto* split = new CopySplit(splitSizes);
  auto* list = new CopyList;
  list->setMinimumWidth(listMinimumWidth);
  // Rows fit the list's width (their ends shrink, see CopyRowLook::place): it never scrolls sideways.
  list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setContextMenuPolicy(Qt::CustomContextMenu);
  applyPlatformBorderedListStyle(list);
  list->setItemDelegate(new CopyRowDelegate(list));
  split->addWidget(list);
  split->addWidget(editorPane);
  split->setSizes(splitSizes);
  layout->addWidget(split, 1);
  return list;
}

void watchRows(QAbstractItemModel* copies, QObject* receiver, const std::function<void()>& rebuild) {
  QObject::connect(copies, &QAbstractItemModel::rowsInserted, receiver, rebuild);
  QObject::connect(copies, &QAbstractItemModel::rowsRemoved, receiver, rebuild);
  QObject::connect(copies, &QAbstractItemModel::rowsMoved, receiver, rebuild);
  QObject::connect(copies, &QAbstractItemModel::modelReset, receiver, rebuild);
  QObject::connect(copies, &QAbstractItemModel::dataChanged, receiver, rebuild);
}

void connectPicks(QListWidget* list, QObject* receiver, const bool& rebuilding,
                  const std::function<void(const ObjectID&)>& picked) {
  // The highlighted row, not Qt's current one: the list given the focus back (its window
  // activated) makes a row current with no highlight when none is, and that row nobody picked.
  QObject::connect(list, &QListWidget::itemSelectionChanged, receiver, [list, &rebuilding, picked] {
    const QList<QListWidgetItem*> selected = list->selectedItems();
    if (rebuilding || selected.isEmpty()) return;
    picked(idOf(selected.first()));
  });
}

void connectContextMenu(QListWidget* list, QObject* receiver, const std::function<QMenu*(const ObjectID&)>& menuFor) {
  QObject::connect(list, &QWidget::customContextMenuRequested, receiver, [list, menuFor](const QPoint& at) {
    const QListWidgetItem* item = list->itemAt(at);
    if (!item) return;
    QMenu* menu = menuFor(idOf(item));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(list->viewport()->mapToGlobal(at));
  });
}

void addRow(QListWidget* list, const ObjectID& copy, const CopyRowLook& look) {
  auto* item = new QListWidgetItem(list);
  item->setData(kIdRole, QVariant::fromValue(copy));
  item->setData(CopyRowDelegate::kLookRole, QVariant::fromValue(look));
  item->setData(Qt::AccessibleTextRole, look.accessibleText());
  // As wide as the list makes it: a row never asks for more and scrolls the list sideways.
  item->setSizeHint(QSize(0, look.heightIn(list->viewport()->width())));
  if (auto* copies = dynamic_cast<CopyList*>(list)) copies->fitRows();
}

CopyRowLook lookOf(const QListWidget* list, int row) {
  const QListWidgetItem* item = list->item(row);
  return item ? item->data(CopyRowDelegate::kLookRole).value<CopyRowLook>() : CopyRowLook();
}

void select(QListWidget* list, const std::optional<ObjectID>& copy) {
  list->setCurrentItem(nullptr);
  list->clearSelection();
  if (!copy) return;
  for (int row = 0; row < list->count(); ++row) {
    if (idOf(list->item(row)) == *copy) {
      list->setCurrentRow(row);
      return;
    }
  }
}

}  // namespace pellworth::CopyListPane
