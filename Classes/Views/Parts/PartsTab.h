/*
 * Declares a widget that holds its view model by value and its child widgets by plain pointers,
 * since Qt's parents own them. The pointers start null and are set during construction, after
 * which refresh() may use them.
 */
#pragma once

#include "ViewModels/Parts/PartsTabViewModel.h"
#include "Views/Parts/PartLinesView.h"

#include <QWidget>

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QStackedWidget;
class QToolButton;

namespace pellworth {

class ContentUnavailableView;
class FilterChipStrip;
class ImageCacheService;
class UserDefaults;

// The read-only inventory of a catalog set or minifigure for the detail pages: summary figures,
// grouping and sorting, colour and category chips, and the parts as a list or grid with spare
// parts and minifigures apart. Loads when shown.
class PartsTab : public QWidget {
  Q_OBJECT

 public:
  PartsTab(const QString& setNum, UserDefaults& defaults, CatalogSource catalog = sharedCatalogSource(),
           ImageCacheService* images = nullptr, QWidget* parent = nullptr);

  // Changes made through this reference reach the widgets once the model emits its signals.
  PartsTabViewModel& viewModel() { return model_; }
  // Read from the user defaults at each call and not kept here, so tabs on the same defaults share
  // one choice.
  bool isGridView() const;
  void setGridView(bool grid);

  // Parts for tests.
  PartLinesView* linesView() const { return lines_; }
  QWidget* currentContent() const;
  QStringList summaryTexts() const;
  QWidget* controlsRow() const { return controls_; }
  QWidget* chipRows() const { return chips_; }
  QWidget* categoryRow() const { return categoryRow_; }
  QComboBox* groupPicker() const { return groupPicker_; }
  QComboBox* sortPicker() const { return sortPicker_; }
  QLineEdit* searchField() const { return search_; }
  QToolButton* clearColorsButton() const { return clearColors_; }
  FilterChipStrip* colorChips() const { return colorChips_; }
  FilterChipStrip* categoryChips() const { return categoryChips_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QWidget* makeHeader();
  QWidget* makeChipRows();
  void refresh();
  void refreshSummary();
  void refreshControls();
  bool offersChips() const;
  void refreshChips();
  void refreshContent();
  // The lines of a section are positions in model_.allRows(), so they go stale when the inventory
  // changes.
  QList<PartLineSection> sections(PartLinesView::Form form) const;

  PartsTabViewModel model_;
  // Held by reference, so it must outlive the tab.
  UserDefaults& defaults_;
  // The colours now on offer in the strip. showColorChips() compares a new offer with this list
  // and updates it, and a clicked chip finds its entry here, so other code should leave it alone.
  QList<PartColorInfo> shownColors_;
  QStringList shownCategories_;
  QLabel* loadingLabel_ = nullptr;
  QProgressBar* loadingSpinner_ = nullptr;
  // Four labels in a fixed order, read by index.
  QList<QLabel*> summary_;
  QLineEdit* search_ = nullptr;
  QWidget* controls_ = nullptr;
  QComboBox* groupPicker_ = nullptr;
  QComboBox* sortPicker_ = nullptr;
  QButtonGroup* formButtons_ = nullptr;
  QWidget* chips_ = nullptr;
  QWidget* chipsDivider_ = nullptr;
  FilterChipStrip* colorChips_ = nullptr;
  FilterChipStrip* categoryChips_ = nullptr;
  QWidget* categoryRow_ = nullptr;
  QToolButton* clearColors_ = nullptr;
  QToolButton* clearCategories_ = nullptr;
  QStackedWidget* content_ = nullptr;
  ContentUnavailableView* noData_ = nullptr;
  PartLinesView* lines_ = nullptr;
};

}  // namespace pellworth
