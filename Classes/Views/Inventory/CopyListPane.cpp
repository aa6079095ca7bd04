#include "Views/Inventory/CopyListPane.h"

#include "AppSymbol.h"
#include "PlatformAdjustments.h"

#include <QAbstractItemModel>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace pellworth::CopyListPane {

namespace {

constexpr int kIdRole = Qt::UserRole + 1;

ObjectID idOf(const QListWidgetItem* item) { return item->data(kIdRole).value<ObjectID>(); }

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

  auto* split = new PlatformHSplitView;
  auto* list = new QListWidget;
  list->setMinimumWidth(listMinimumWidth);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setContextMenuPolicy(Qt::CustomContextMenu);
  applyPlatformBorderedListStyle(list);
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
  QObject::connect(list, &QListWidget::currentItemChanged, receiver, [&rebuilding, picked](QListWidgetItem* item) {
    if (rebuilding || !item) return;
    picked(idOf(item));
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

void addRow(QListWidget* list, const ObjectID& copy, QWidget* widget) {
  auto* item = new QListWidgetItem(list);
  item->setData(kIdRole, QVariant::fromValue(copy));
  item->setSizeHint(widget->sizeHint());
  list->setItemWidget(item, widget);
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
