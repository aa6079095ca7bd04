#pragma once

#include "Services/Rebrickable/RebrickableCatalog.h"
#include "ViewModels/Shell/CatalogLoad.h"
#include "ViewModels/Shell/SidebarItem.h"
#include "ViewModels/Shell/StoredState.h"

#include <QAbstractTableModel>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QTableView;

namespace pellworth {

// Every catalog theme with its path, number of sets and first and last year.
class ThemeBrowserModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  using FlatThemeResult = RebrickableCatalog::FlatThemeResult;
  enum Column { theme, sets, minYear, maxYear, columnCount_ };
  static constexpr int kThemeIDRole = Qt::UserRole + 1;

  using QAbstractTableModel::QAbstractTableModel;

  void setThemes(const QList<FlatThemeResult>& themes);
  const QList<FlatThemeResult>& themes() const { return themes_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  QList<FlatThemeResult> themes_;
};

// The content column of "all themes": a searchable table of the catalog's themes; choosing one
// selects that theme in the sidebar. The search text is kept per window; the themes are read
// afresh each time the view is shown again.
class ThemeBrowserView : public QWidget {
  Q_OBJECT

 public:
  ThemeBrowserView(CatalogSource catalog, SceneStorage scene, std::function<void(const SidebarItem&)> selectSidebarItem,
                   QWidget* parent = nullptr);

  const QList<RebrickableCatalog::FlatThemeResult>& allThemes() const { return allThemes_; }
  QString searchText() const;
  void setSearchText(const QString& text);
  QLineEdit* searchField() const { return searchField_; }
  QTableView* table() const { return table_; }
  ThemeBrowserModel* model() const { return model_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void loadThemes();
  void applyFilter();
  void selectTheme();

  CatalogSource catalog_;
  SceneStorage scene_;
  std::function<void(const SidebarItem&)> selectSidebarItem_;
  QList<RebrickableCatalog::FlatThemeResult> allThemes_;
  ThemeBrowserModel* model_;
  QLineEdit* searchField_;
  QTableView* table_;
  bool applyingFilter_ = false;
};

}  // namespace pellworth
