#pragma once

#include "ObjectStore/ObjectID.h"
#include "Views/Inventory/CopyRowDelegate.h"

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
// of copies beside (or above) the editor pane, rows that carry their copy's id and are drawn from
// their look (`CopyRowDelegate`), the context menu of a row and the selection shown in the list.
// Each tab keeps its own header, rows, menu and texts.
namespace CopyListPane {

// The header row: the bold count of copies, then the add button titled `addTitle`.
QWidget* header(QLabel*& count, QPushButton*& add, const QString& addTitle);
// Lays out `tab`: the header, a divider, then the copies split beside the editor pane (above it
// where the tab is too narrow for both). Returns the list of copies.
QListWidget* build(QWidget* tab, QWidget* header, QWidget* editorPane, int listMinimumWidth,
                   const QList<int>& splitSizes);
// Calls `rebuild` on every change of the copies' rows.
void watchRows(QAbstractItemModel* copies, QObject* receiver, const std::function<void()>& rebuild);
// Calls `picked` with the copy of the row the user highlights (a click, the arrow keys).
void connectPicks(QListWidget* list, QObject* receiver, const bool& rebuilding,
                  const std::function<void(const ObjectID&)>& picked);
// Opens the menu `menuFor` gives for the copy under the pointer.
void connectContextMenu(QListWidget* list, QObject* receiver, const std::function<QMenu*(const ObjectID&)>& menuFor);
// Adds the row of `copy` drawn as `look`.
void addRow(QListWidget* list, const ObjectID& copy, const CopyRowLook& look);
// The look of the list's row `row`.
CopyRowLook lookOf(const QListWidget* list, int row);
// Makes the row of `copy` current; none, or a copy not listed: no row is current.
void select(QListWidget* list, const std::optional<ObjectID>& copy);

}  // namespace CopyListPane

}  // namespace pellworth
