#pragma once

#include "ViewModels/Shell/SidebarRows.h"

#include <QSet>
#include <QTreeView>
#include <QWidget>

#include <memory>
#include <utility>

class QStandardItem;
class QStandardItemModel;

namespace pellworth {

class APIUsageFooter;
class SidebarViewModel;
class UserDefaults;

// The sidebar list: sections of rows that each carry a sidebar item, with badges, expandable
// catalog groups whose state is kept in the user defaults, and the smart-collection rows that can
// be reordered by dragging. Its selection is the view model's.
class SidebarView : public QWidget {
  Q_OBJECT

 public:
  enum Role { ItemRole = Qt::UserRole + 1, BadgeRole, RowTypeRole, ExpansionKeyRole };

  SidebarView(SidebarViewModel* viewModel, UserDefaults& defaults, APIUsageFooter* footer, QWidget* parent = nullptr);

  // Replaces what the list shows, keeping the selection and the groups' expansion.
  void setContent(const SidebarContent& content);
  const SidebarContent& content() const { return content_; }

  QTreeView* list() const { return list_; }
  QStandardItemModel* model() const { return model_; }
  // The row carrying `item`, or an invalid index.
  QModelIndex indexOf(const SidebarItem& item) const;
  // The full name that hovering a row shows when the row cuts it short; empty when it fits.
  QString fullNameTip(const QModelIndex& index) const;
  // The badge text a row shows (empty: none).
  QString badgeText(const SidebarItem& item) const;

 signals:
  void newSmartCollectionRequested();
  void editSmartCollectionRequested(const QUuid& id);
  void duplicateSmartCollectionRequested(const QUuid& id);
  void exportSmartCollectionRequested(const QUuid& id);
  void deleteSmartCollectionRequested(const QUuid& id);
  // Rows of the smart-collection section (their positions in it) dragged to `destination`.
  void smartCollectionsMoved(const QSet<int>& sources, int destination);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void rebuild();
  void layOutNamesAhead();
  void layOutNames(const std::shared_ptr<const QList<std::pair<QString, QFont>>>& names, qsizetype from, quint64 pass);
  void updateBadges(const QList<SidebarRow>& rows);
  QStandardItem* makeItem(const SidebarRow& row) const;
  void applyExpansion(const QModelIndex& parent);
  void selectFromModel();
  void selectionChangedInList();
  void showContextMenu(const QPoint& position);
  void rowActivated(const QModelIndex& index);
  QModelIndex smartSection() const;

  SidebarViewModel* viewModel_;
  UserDefaults& defaults_;
  SidebarContent content_;
  QTreeView* list_;
  QStandardItemModel* model_;
  bool syncing_ = false;
  quint64 layOutPass_ = 0;

  friend class SidebarTree;
};

}  // namespace pellworth
