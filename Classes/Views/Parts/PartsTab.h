#pragma once

#include "ViewModels/Parts/PartsTabViewModel.h"
#include "Views/Parts/PartLinesView.h"

#include <QTimer>
#include <QWidget>

#include <optional>

class QButtonGroup;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QProgressBar;
class QStackedWidget;
class QToolButton;

namespace pellworth {

class ContentUnavailableView;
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

  PartsTabViewModel& viewModel() { return model_; }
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
  QList<QWidget*> colorChips() const;
  // Whether the chips wait for their own turn after a load: until then they show the last offer.
  bool isArrangingChips() const { return chipsLater_.isActive(); }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QWidget* makeHeader();
  QWidget* makeChipRows();
  void refresh();
  void refreshSummary();
  void refreshControls();
  bool offersChips() const;
  // The chip rows take their room now; the chips come in a later turn.
  void refreshChipsLater();
  // The chips of the offer `categories`, or of the model's categories now.
  void refreshChips(std::optional<QStringList> categories = std::nullopt);
  void refreshContent();
  QList<PartLineSection> sections(PartLinesView::Form form) const;

  PartsTabViewModel model_;
  UserDefaults& defaults_;
  QList<PartColorInfo> shownColors_;
  QStringList shownCategories_;
  QLabel* loadingLabel_ = nullptr;
  QProgressBar* loadingSpinner_ = nullptr;
  QList<QLabel*> summary_;
  QLineEdit* search_ = nullptr;
  QWidget* controls_ = nullptr;
  QComboBox* groupPicker_ = nullptr;
  QComboBox* sortPicker_ = nullptr;
  QButtonGroup* formButtons_ = nullptr;
  QWidget* chips_ = nullptr;
  QWidget* chipsDivider_ = nullptr;
  QHBoxLayout* colorChipRow_ = nullptr;
  QHBoxLayout* categoryChipRow_ = nullptr;
  QWidget* categoryRow_ = nullptr;
  QToolButton* clearColors_ = nullptr;
  QToolButton* clearCategories_ = nullptr;
  QTimer chipsLater_;
  // The categories the end of a load offered, for the chips made in the turn after it.
  QStringList loadedCategories_;
  bool wasLoading_ = false;
  QStackedWidget* content_ = nullptr;
  ContentUnavailableView* noData_ = nullptr;
  PartLinesView* lines_ = nullptr;
};

}  // namespace pellworth
