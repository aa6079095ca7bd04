#pragma once

#include "ViewModels/Identify/IdentifyPickerViewModel.h"

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QListView;
class QStackedWidget;

namespace pellworth {

class ColorGroupChipGrid;
class ContentUnavailableView;
class ImageCacheService;

// The sheet that picks one catalog part or minifigure, or the typed text as a search term, for a
// filter on what a set contains. A choice hands the filter to `onPick` once and closes the sheet
// (accepted); Cancel and Escape close it without a choice. Shown window-modal by `open()`.
class IdentifyPickerView : public QDialog {
  Q_OBJECT

 public:
  using IdentifyPartFilter = RebrickableCatalog::IdentifyPartFilter;
  using OnPick = std::function<void(const IdentifyPartFilter&)>;

  static constexpr int kWidth = 480;
  static constexpr int kHeight = 560;

  IdentifyPickerViewModel* model() const { return model_; }
  QLineEdit* searchField() const { return searchField_; }
  // The list: the search-term row first, then one row per catalog item.
  QListView* list() const { return list_; }
  // The colour-group chips of the part picker; null in the minifigure picker.
  ColorGroupChipGrid* colorChips() const { return colorChips_; }
  // The page the content area shows now.
  QWidget* shownContent() const;
  QWidget* loadingPage() const { return loadingPage_; }
  ContentUnavailableView* placeholderView() const { return placeholder_; }
  // Shown under the search-term row when nothing matches.
  ContentUnavailableView* emptyView() const { return empty_; }
  QWidget* listPage() const { return listPage_; }

  // Chooses the search-term row (0) or a catalog row (1 and on), as a click does.
  void pickRow(int row);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  // `images`: the picture cache of the rows; the shared one when none is given.
  IdentifyPickerView(IdentifyPickerViewModel::Kind kind, OnPick onPick, CatalogSource catalog, QWidget* parent,
                     ImageCacheService* images);

 private:
  QWidget* makeHeader();
  QWidget* makeContent(ImageCacheService* images);
  void showState();

  IdentifyPickerViewModel* model_;
  OnPick onPick_;
  bool picked_ = false;
  QLineEdit* searchField_ = nullptr;
  ColorGroupChipGrid* colorChips_ = nullptr;
  QStackedWidget* content_ = nullptr;
  QWidget* loadingPage_ = nullptr;
  ContentUnavailableView* placeholder_ = nullptr;
  QWidget* listPage_ = nullptr;
  QListView* list_ = nullptr;
  QWidget* emptyPart_ = nullptr;
  QLabel* cutNote_ = nullptr;
  ContentUnavailableView* empty_ = nullptr;
};

}  // namespace pellworth
