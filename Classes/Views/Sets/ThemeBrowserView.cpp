/*
 * Shows the catalog's themes in a searchable table and passes a chosen one on to the sidebar. The
 * view keeps the full list and gives the model only the themes that pass the search, so the list
 * is loaded once per visit and filtered again at each change of the text. Showing the view loads,
 * hiding it clears, and both end in applyFilter, which is the one place that fills the model.
 */
#include "Views/Sets/ThemeBrowserView.h"

#include "DisplayFormatters.h"

#include "Localization.h"
#include "Model/AppSettingsKeys.h"
#include "PlatformAdjustments.h"
#include "Views/Sets/SetCellFormat.h"
#include "Views/Sets/ThemeFilter.h"
#include "Views/Shell/FittedColumns.h"

#include <QHeaderView>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>

namespace pellworth {

// ---- model ----

void ThemeBrowserModel::setThemes(const QList<FlatThemeResult>& themes) {
  // The whole list is swapped inside a reset, so views drop their old indexes and selection rather
  // than keep rows that now mean other themes.
  beginResetModel();
  themes_ = themes;
  endResetModel();
}

// The rows are flat: a valid parent is a cell, and cells have no children.
int ThemeBrowserModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(themes_.size()); }

int ThemeBrowserModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : columnCount_; }

QVariant ThemeBrowserModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= themes_.size()) return {};
  const FlatThemeResult& row = themes_[index.row()];
  // Answered for every column, so selectTheme can ask whichever cell stands for the selected row.
  if (role == kThemeIDRole) return row.id;
  if (role == Qt::FontRole && index.column() != theme) return SetCellFormat::monospacedBody();
  if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole) return {};
  switch (index.column()) {
    case theme: return row.path;
    case sets: return SetCellFormat::grouped(row.setCount);
    case minYear: return formatSetYear(row.minYear);
    case maxYear: return formatSetYear(row.maxYear);
    default: return {};
  }
}

QVariant ThemeBrowserModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  // In the order of the Column enum, as the section number picks the key; a new column needs its
  // key at the same place.
  static const char* const keys[] = {"catalog.themes.column.theme", "catalog.themes.column.sets",
                                     "catalog.themes.column.minYear", "catalog.themes.column.maxYear"};
  return section >= 0 && section < columnCount_ ? localized(QLatin1String(keys[section])) : QVariant();
}

// ---- view ----

ThemeBrowserView::ThemeBrowserView(CatalogSource catalog, SceneStorage scene,
                                   std::function<void(const SidebarItem&)> selectSidebarItem, QWidget* parent)
    : QWidget(parent),
      catalog_(std::move(catalog)),
      scene_(std::move(scene)),
      selectSidebarItem_(std::move(selectSidebarItem)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(12, 12, 12, 12);
  auto* title = new QLabel(localized(QStringLiteral("sidebar.catalog.allThemes")));
  title->setFont(textStyleFont(TextStyle::title2, true));
  layout->addWidget(title);

  searchField_ = new QLineEdit;
  searchField_->setPlaceholderText(localized(QStringLiteral("catalog.themes.search.prompt")));
  searchField_->setClearButtonEnabled(true);
  // The stored text is put in before textChanged is connected, so restoring it neither writes it
  // back nor filters a list that is not loaded yet.
  searchField_->setText(scene_.get<QString>(AppSettingsKeys::kSceneThemeBrowserSearchText, QString()));
  layout->addWidget(searchField_);

  model_ = new ThemeBrowserModel(this);
  table_ = new QTableView;
  table_->setModel(model_);
  // The theme's name gives way; the counts keep their width.
  new FittedColumns(table_, {{120, 350, false, true}, {40, 60}, {40, 65}, {40, 65}});
  applyPlatformBorderedListStyle(table_);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setSortingEnabled(false);
  table_->setShowGrid(false);
  table_->setWordWrap(false);
  table_->verticalHeader()->hide();
  QHeaderView* header = table_->horizontalHeader();
  header->setSectionsClickable(false);
  layout->addWidget(table_, 1);

  connect(searchField_, &QLineEdit::textChanged, this, [this](const QString& text) {
    scene_.set(AppSettingsKeys::kSceneThemeBrowserSearchText, text);
    applyFilter();
  });
  // Must come after setModel, which gives the table a new selection model. The flag keeps a
  // selection change during a refill from counting as a choice.
  connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
    if (!applyingFilter_) selectTheme();
  });
}

QString ThemeBrowserView::searchText() const { return searchField_->text(); }

// Goes through the field, so a changed text is stored and filtered just as typed text is.
void ThemeBrowserView::setSearchText(const QString& text) { searchField_->setText(text); }

void ThemeBrowserView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // An empty list means a first visit, a return after hiding, or an earlier show that found no
  // catalog; each of these loads.
  if (allThemes_.isEmpty()) loadThemes();
}

// Leaving the view forgets the themes and the selection, as a view made afresh on the next visit
// would; only the search text stays.
void ThemeBrowserView::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  // A spontaneous hide comes from the window system, as when the window is minimised; the themes
  // and the selection stay then.
  if (event->spontaneous()) return;
  allThemes_.clear();
  applyFilter();
}

void ThemeBrowserView::loadThemes() {
  const std::shared_ptr<RebrickableCatalog> catalog = catalog_ ? catalog_() : nullptr;
  // Without a catalog the list stays empty, so the next show tries again.
  if (!catalog) return;
  allThemes_ = catalog->flatThemes();
  applyFilter();
}

void ThemeBrowserView::applyFilter() {
  applyingFilter_ = true;
  model_->setThemes(filterThemes(allThemes_, searchText()));
  applyingFilter_ = false;
}

void ThemeBrowserView::selectTheme() {
  const QModelIndexList rows = table_->selectionModel()->selectedRows();
  if (rows.isEmpty() || !selectSidebarItem_) return;
  const int id = rows.first().data(ThemeBrowserModel::kThemeIDRole).toInt();
  // The model's row has the id, but the full list is searched for it because the sidebar item
  // needs the theme's name as well.
  for (const auto& theme : allThemes_) {
    if (theme.id == id) {
      selectSidebarItem_(SidebarItem::catalogTheme(theme.id, theme.name));
      return;
    }
  }
}

}  // namespace pellworth
