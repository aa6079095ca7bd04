#pragma once

#include "Services/Rebrickable/RebrickableCatalog.h"
#include "ViewModels/Shell/CatalogLoad.h"
#include "ViewModels/Shell/SidebarItem.h"
#include "ViewModels/Shell/StoredState.h"

#include <QAbstractTableModel>
#include <QFont>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QStackedWidget;
class QTableView;

namespace pellworth {

// Every catalog theme with its path, number of sets and first and last year.
class ThemeBrowserModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  using FlatThemeResult = RebrickableCatalog::FlatThemeResult;
  enum Column { theme, sets, minYear, maxYear, columnCount_ };
  static constexpr int kThemeIDRole = Qt::UserRole + 1;

  explicit ThemeBrowserModel(QObject* parent = nullptr);

  void setThemes(const QList<FlatThemeResult>& themes);
  const QList<FlatThemeResult>& themes() const { return themes_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  QList<FlatThemeResult> themes_;
  QFont digits_;  // made once: every paint asks each number cell for it
};

// The content column of "all themes": a searchable table of the catalog's themes; choosing one
// selects that theme in the sidebar. The search text is kept per window; the themes are read
// afresh on a worker each time the view is shown again, with a busy indicator in the table's place
// until they arrive.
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
  bool isLoading() const { return loading_.isPending(); }

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void loadThemes();
  void setLoading(bool loading);
  void applyFilter();
  void selectTheme();

  CatalogSource catalog_;
  SceneStorage scene_;
  std::function<void(const SidebarItem&)> selectSidebarItem_;
  QList<RebrickableCatalog::FlatThemeResult> allThemes_;
  ThemeBrowserModel* model_;
  QLineEdit* searchField_;
  QStackedWidget* pages_;
  QWidget* loadingPage_;
  QTableView* table_;
  bool applyingFilter_ = false;
  RequestSlot loading_{this};
};

}  // namespace pellworth
