#pragma once

#include "ViewModels/Parts/PartsChecklistViewModel.h"
#include "Views/Parts/MissingPartsPage.h"
#include "Views/Parts/PartLinesView.h"

#include <QPointer>
#include <QWidget>

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QStackedWidget;
class QToolButton;

namespace pellworth {

class BrickImage;
class CompletionRing;
class ContentUnavailableView;
class FilterChipStrip;
class ImageCacheService;
class ManagedObjectContext;
class ObjectID;
class UserDefaults;

// The parts checklist of one owned copy: completion header, controls, colour and category chips,
// and the lines as a grouped list or grid, with the missing-parts printout.
class PartsChecklistWindow : public QWidget {
  Q_OBJECT

 public:
  // How long the printout's pictures may keep it waiting before their progress and Cancel show.
  static constexpr int kPrefetchProgressDelayMs = 400;

  using PrintRunner = std::function<void(QWidget* parent, const MissingPartsDocument&)>;
  // The printer to paint on, none when the user cancels.
  using PrintDeviceChooser = std::function<std::shared_ptr<QPagedPaintDevice>(QWidget* parent)>;

  // Takes the model (created by the opener for the copy) and starts its load.
  PartsChecklistWindow(std::unique_ptr<PartsChecklistViewModel> model, UserDefaults& defaults,
                       ImageCacheService* images = nullptr, QWidget* parent = nullptr);
  ~PartsChecklistWindow() override;

  PartsChecklistViewModel& viewModel() const { return *model_; }
  // "853 Harbour": the display number and the name (or the raw number); empty without a set.
  static QString windowTitleFor(const BrickSet& copy);
  QString contentIdentity() const;
  bool isGridView() const;
  void setGridView(bool grid);
  bool isPrefetchingForPrint() const { return isPrefetchingForPrint_; }
  // Whether the printout is being painted off the main thread.
  bool isPrinting() const { return isPrinting_; }
  void printMissingParts();
  // Tests print into a file instead of the dialog: a runner takes over the printing on the main
  // thread; a chooser stands in for the dialog and the printout is painted in the background.
  void setPrintRunner(PrintRunner runner) { printRunner_ = std::move(runner); }
  void setPrintDeviceChooser(PrintDeviceChooser chooser) { chooseDevice_ = std::move(chooser); }

  // Parts for tests.
  PartLinesView* linesView() const { return lines_; }
  QWidget* currentContent() const;
  QToolButton* printButton() const { return printButton_; }
  QLineEdit* searchField() const { return search_; }
  QLabel* percentageLabel() const { return percentage_; }
  // Says the copy is in the Trash or deleted; hidden while it is owned.
  QLabel* copyNote() const { return copyNote_; }
  QLabel* partsSummary() const { return partsSummary_; }
  QLabel* piecesSummary() const { return piecesSummary_; }
  CompletionRing* completionRing() const { return ring_; }
  QWidget* categoryRow() const { return categoryRow_; }
  FilterChipStrip* colorChips() const { return colorChips_; }
  FilterChipStrip* categoryChips() const { return categoryChips_; }
  QToolButton* clearColorsButton() const { return clearColors_; }
  QToolButton* clearCategoriesButton() const { return clearCategories_; }
  ContentUnavailableView* noMatchView() const { return noMatch_; }
  QToolButton* clearFiltersButton() const { return clearFilters_; }
  QComboBox* groupPicker() const { return groupPicker_; }
  QComboBox* sortPicker() const { return sortPicker_; }
  QAction* markAllAction() const { return markAll_; }
  QAction* resetAllAction() const { return resetAll_; }

 private:
  QWidget* makeHeaderRow();
  QWidget* makeControlsRow();
  QWidget* makeChipRows();
  QWidget* makeContentArea();
  void refresh();
  void refreshHeader();
  void refreshChips();
  void refreshContent();
  const PartLine* itemWithID(const QString& id);
  void startPrintJob(QList<PartLine> lines);
  MissingPartsDocument printDocument(const QList<PartLine>& lines, QImage setImage,
                                     QHash<QString, QImage> partImages) const;
  void print(MissingPartsDocument document);

  std::unique_ptr<PartsChecklistViewModel> model_;
  UserDefaults& defaults_;
  ImageCacheService* images_;
  PrintRunner printRunner_;
  PrintDeviceChooser chooseDevice_;
  bool isPrefetchingForPrint_ = false;
  bool isPrinting_ = false;
  QString shownIdentity_;
  QList<PartColorInfo> shownColors_;
  QStringList shownCategories_;
  // Positions in the model's lines by line id, made when first asked after the lines changed.
  QHash<QString, qsizetype> itemPositions_;

  BrickImage* setPicture_ = nullptr;
  CompletionRing* ring_ = nullptr;
  QLabel* partsSummary_ = nullptr;
  QLabel* piecesSummary_ = nullptr;
  QLabel* percentage_ = nullptr;
  QLabel* copyNote_ = nullptr;
  QLineEdit* search_ = nullptr;
  QToolButton* printButton_ = nullptr;
  QProgressBar* printSpinner_ = nullptr;
  QAction* markAll_ = nullptr;
  QAction* resetAll_ = nullptr;
  QButtonGroup* statusButtons_ = nullptr;
  QComboBox* groupPicker_ = nullptr;
  QComboBox* sortPicker_ = nullptr;
  QButtonGroup* formButtons_ = nullptr;
  FilterChipStrip* colorChips_ = nullptr;
  FilterChipStrip* categoryChips_ = nullptr;
  QWidget* categoryRow_ = nullptr;
  QToolButton* clearColors_ = nullptr;
  QToolButton* clearCategories_ = nullptr;
  QStackedWidget* content_ = nullptr;
  QWidget* spinner_ = nullptr;
  ContentUnavailableView* noData_ = nullptr;
  QWidget* noMatchPage_ = nullptr;
  ContentUnavailableView* noMatch_ = nullptr;
  QToolButton* clearFilters_ = nullptr;
  PartLinesView* lines_ = nullptr;
};

// The checklist window of an owned copy, for the shell's window manager; none when the id names
// no owned copy.
QWidget* makePartsChecklistWindow(const ObjectID& brickSet, ManagedObjectContext& viewContext);

}  // namespace pellworth
