#pragma once

#include "Services/LegoInstructionsService.h"
#include "ViewModels/SetDetail/SetRelations.h"
#include "ViewModels/Shell/CatalogLoad.h"

#include <QPointer>
#include "Views/SetDetail/SetPage.h"

class QGroupBox;
class QLabel;

namespace pellworth {

class BookletSection;
class SetDetailViewModel;
class SetHeroHeader;

// The first tab of an owned copy's page: the set's picture and facts, its price guides, the
// booklets (looked up once per catalog set and kept in the store), minifigures, related sets and
// the copy's notes.
class OverviewTab : public SetPage {
  Q_OBJECT

 public:
  struct Environment {
    CatalogSource catalog;  // empty: the shared catalog
    BookletLookup instructions;  // empty: the shared service
  };

  explicit OverviewTab(SetDetailViewModel* model, Environment environment = {}, QWidget* parent = nullptr);
  ~OverviewTab() override;

  bool isLoadingInstructions() const { return isLoadingInstructions_; }
  SetHeroHeader* header() const { return header_; }
  QWidget* priceGuides() const { return priceGuides_; }
  BookletSection* booklets() const { return booklets_; }
  QGroupBox* notesBox() const { return notes_; }

  // Asks the instructions service for the set's booklets when the store holds none yet. A lookup
  // still running when the tab goes is cancelled.
  void loadInstructionsIfNeeded();

 private:
  void rebuildPriceGuides();
  void updateBooklets();
  void showRelations(const SetRelations& relations);

  SetDetailViewModel* model_;
  Environment environment_;
  SetHeroHeader* header_;
  QWidget* priceHost_ = nullptr;
  QPointer<QWidget> priceGuides_;
  BookletSection* booklets_ = nullptr;
  QGroupBox* notes_ = nullptr;
  bool isLoadingInstructions_ = false;
  bool instructionsFailed_ = false;
  const CancellationToken tabLeft_ = CancellationToken::create();  // cancelled when the tab goes
};

}  // namespace pellworth
