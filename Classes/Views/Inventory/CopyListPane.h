#pragma once

#include "ObjectStore/ObjectID.h"

#include <QList>
#include <QListWidget>

#include <functional>
#include <optional>

class QAbstractItemModel;
class QLabel;
class QMenu;
class QPushButton;

namespace pellworth {

// The wiring the copies tabs of sets and minifigures share: a header and a divider over the list
// of copies beside (or above) the editor pane, rows that carry their copy's id, the context menu of a row
// and the selection shown in the list. Each tab keeps its own header, rows, menu and texts.
namespace CopyListPane {

// The header row: the bold count of copies, then the add button titled `addTitle`.
QWidget* header(QLabel*& count, QPushButton*& add, const QString& addTitle);
// Lays out `tab`: the header, a divider, then the copies split beside the editor pane (above it
// where the tab is too narrow for both). Returns the list of copies.
QListWidget* build(QWidget* tab, QWidget* header, QWidget* editorPane, int listMinimumWidth,
                   const QList<int>& splitSizes);
// Calls `rebuild` on every change of the copies' rows.
void watchRows(QAbstractItemModel* copies, QObject* receiver, const std::function<void()>& rebuild);
// Calls `picked` with the copy of the row the user makes current.
void connectPicks(QListWidget* list, QObject* receiver, const bool& rebuilding,
                  const std::function<void(const ObjectID&)>& picked);
// Opens the menu `menuFor` gives for the copy under the pointer.
void connectContextMenu(QListWidget* list, QObject* receiver, const std::function<QMenu*(const ObjectID&)>& menuFor);
// Adds the row of `copy` shown by `widget`.
void addRow(QListWidget* list, const ObjectID& copy, QWidget* widget);
// Makes the row of `copy` current; none, or a copy not listed: no row is current.
void select(QListWidget* list, const std::optional<ObjectID>& copy);

// Keeps each row widget's selected look in step with its row.
template <typename Row>
void connectRowLooks(QListWidget* list, QObject* receiver) {
  QObject::connect(list, &QListWidget::itemSelectionChanged, receiver, [list] {
    for (int row = 0; row < list->count(); ++row) {
      QListWidgetItem* item = list->item(row);
      if (auto* widget = qobject_cast<Row*>(list->itemWidget(item))) widget->setSelected(item->isSelected());
    }
  });
}

}  // namespace CopyListPane

}  // namespace pellworth
