#pragma once

#include "ViewModels/SetDetail/SetDetailViewModel.h"
#include "Views/SetDetail/OverviewTab.h"

#include <QWidget>

#include <optional>

class QLabel;
class QTabWidget;
class QToolButton;

namespace pellworth {

class LazyTabContent;

// The page of one owned copy: overview, owned copies and parts tabs (the last two built when
// first chosen) and the copy's favourite toggle, which shows the stored flag as it changes in any
// window. A copy deleted elsewhere is said in the toolbar, the toggle turned off.
class SetDetailView : public QWidget {
  Q_OBJECT

 public:
  using DetailTab = SetDetailViewModel::DetailTab;

  SetDetailView(std::shared_ptr<BrickSet> brickSet, std::optional<DetailTab> initialTab, bool autoOpenChecklist,
                ManagedObjectContext* viewContext, OverviewTab::Environment overview = {}, QWidget* parent = nullptr);

  SetDetailViewModel* model() const { return model_; }
  QTabWidget* tabs() const { return tabs_; }
  OverviewTab* overview() const { return overview_; }
  LazyTabContent* inventoryTab() const { return inventory_; }
  LazyTabContent* partsTab() const { return parts_; }
  QToolButton* favoriteButton() const { return favorite_; }

  // Flips the copy's favourite flag and saves; a failed save is shown and the flag restored.
  void toggleFavorite();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void selectInitialTab();
  void updateFavorite();
  void showGone();
  void updateTitle();

  SetDetailViewModel* model_;
  std::optional<DetailTab> initialTab_;
  QTabWidget* tabs_;
  OverviewTab* overview_;
  LazyTabContent* inventory_;
  LazyTabContent* parts_;
  QToolButton* favorite_;
  QLabel* gone_;
};

}  // namespace pellworth
