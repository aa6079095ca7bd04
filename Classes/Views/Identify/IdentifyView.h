#pragma once

#include "Services/Rebrickable/RebrickableCatalog.h"
#include "Views/Identify/IdentifyCandidateCard.h"
#include "Views/Identify/IdentifyResultSheet.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QDialog;
class QLabel;
class QPushButton;
class QScrollArea;

namespace pellworth {

class ColorFilterChip;
class ColorGroupChipGrid;
class IdentifyCandidatesSection;
class IdentifyPartFiltersSection;
class IdentifySelectionChip;
class IdentifySetViewModel;
class IdentifyYearMenu;
class ImageCacheService;
class NotificationCenter;

// What an identify form reaches outside its window through.
struct IdentifyViewServices {
  ImageCacheService* images = nullptr;          // the shared cache when none
  NotificationCenter* notifications = nullptr;  // the default centre when none
};

// The identify-a-set form: colours, size, years, minifigures, stickers, animals and parts of a
// remembered set, and the catalog sets that match. It keeps no criteria of its own: every
// control shows a value of the window's model and calls one of its operations; the model runs
// the query and the form shows what it publishes.
class IdentifyView : public QWidget {
  Q_OBJECT

 public:
  using IdentifyPartFilter = RebrickableCatalog::IdentifyPartFilter;
  using CatalogSetResult = RebrickableCatalog::CatalogSetResult;
  // Makes a picker sheet over `parent` that hands its filter to `onPick` and then closes.
  using PickerFactory = std::function<QDialog*(QWidget* parent, std::function<void(const IdentifyPartFilter&)> onPick)>;
  struct Pickers {
    PickerFactory part;
    PickerFactory minifig;
  };
  using Services = IdentifyViewServices;

  static constexpr int kMaximumFormWidth = 720;
  static constexpr int kMinifigCounts[] = {0, 1, 5};

  explicit IdentifyView(IdentifySetViewModel* model, QWidget* parent = nullptr, Services services = {});

  // The sheets the parts section's buttons open; without one its button is off.
  void setPickers(Pickers pickers);

  static QString minifigCountLabel(int count);
  static IdentifyCandidateCard::Content cardContent(const CatalogSetResult& set);

  // The candidate shown in the result sheet, while one is.
  const std::optional<CatalogSetResult>& previewedSet() const { return previewedSet_; }
  void previewCandidate(int index);

  IdentifySetViewModel* model() const { return model_; }
  QWidget* form() const { return form_; }
  QPushButton* clearButton() const { return clear_; }
  const QList<ColorFilterChip*>& colorChips() const { return colorChips_; }
  const QList<IdentifySelectionChip*>& pieceChips() const { return pieceChips_; }
  const QList<IdentifySelectionChip*>& minifigChips() const { return minifigChips_; }
  const QList<IdentifySelectionChip*>& stickerChips() const { return stickerChips_; }
  const QList<IdentifySelectionChip*>& animalChips() const { return animalChips_; }
  IdentifyYearMenu* minYearMenu() const { return minYear_; }
  IdentifyYearMenu* maxYearMenu() const { return maxYear_; }
  IdentifyPartFiltersSection* partsSection() const { return parts_; }
  IdentifyCandidatesSection* candidatesSection() const { return candidates_; }
  IdentifyResultSheet* resultSheet() const { return sheet_; }
  QDialog* partPicker() const { return partPicker_; }
  QDialog* minifigPicker() const { return minifigPicker_; }

 private:
  QWidget* makeIntro();
  QWidget* makeColors();
  QWidget* makeDetails();
  void tapMinifigChip(int count);
  void chooseYear(bool minimum, std::optional<int> year);

  void showCriteria();
  void showResults();
  void showPickers();
  void openPicker(bool minifig);

  IdentifySetViewModel* model_;
  Services services_;
  Pickers pickers_;
  std::optional<CatalogSetResult> previewedSet_;
  QScrollArea* scroll_;
  QWidget* form_;
  QPushButton* clear_ = nullptr;
  ColorGroupChipGrid* colorGrid_ = nullptr;
  QList<ColorFilterChip*> colorChips_;
  QList<IdentifySelectionChip*> pieceChips_;
  QList<IdentifySelectionChip*> minifigChips_;
  QList<IdentifySelectionChip*> stickerChips_;
  QList<IdentifySelectionChip*> animalChips_;
  IdentifyYearMenu* minYear_ = nullptr;
  IdentifyYearMenu* maxYear_ = nullptr;
  IdentifyPartFiltersSection* parts_;
  IdentifyCandidatesSection* candidates_;
  QPointer<IdentifyResultSheet> sheet_;
  QPointer<QDialog> partPicker_;
  QPointer<QDialog> minifigPicker_;
};

}  // namespace pellworth
