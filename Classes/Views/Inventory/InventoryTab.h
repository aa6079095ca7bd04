#pragma once

#include "ObjectStore/ObjectID.h"

#include <QWidget>

class QLabel;
class QListWidget;
class QPushButton;
class QStackedWidget;

namespace pellworth {

class InventoryEditor;
class InventoryTabViewModel;
class ManagedObjectContext;
class UserDefaults;
class WindowManager;

// The owned-copies tab of a set's page: "You own N" with the add button, the copies of the set
// (context menu: duplicate, move to trash) beside the editor of the selected copy and its parts
// checklist button. The page creates it with the copy it shows; with `autoOpenChecklist` the
// tab opens a partly counted copy's checklist once when first shown.
class InventoryTab : public QWidget {
  Q_OBJECT

 public:
  // The editor pane shows a progress indicator this long after the tab is first shown.
  static constexpr int kEditorDelayMs = 50;
  enum class EditorPane { loading, placeholder, editor };

  InventoryTab(ManagedObjectContext& context, UserDefaults& defaults, const ObjectID& brickSet, bool autoOpenChecklist,
               QWidget* parent = nullptr, WindowManager* windows = nullptr);

  InventoryTabViewModel* viewModel() const { return model_; }
  EditorPane editorPane() const;

  // Parts, for tests.
  QLabel* countLabel() const { return count_; }
  QPushButton* addButton() const { return add_; }
  QListWidget* copyList() const { return list_; }
  InventoryEditor* editor() const { return editor_; }
  QPushButton* checklistButton() const { return checklist_; }
  // The context menu of a listed copy (the caller owns it).
  class QMenu* contextMenuFor(const ObjectID& copy);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QWidget* buildHeader();
  QWidget* buildEditorPane();
  void rebuildList();
  void showSelection();
  void showFailure(const std::optional<QString>& error);

  InventoryTabViewModel* model_;
  ManagedObjectContext& context_;
  WindowManager* windows_;
  QLabel* count_ = nullptr;
  QPushButton* add_ = nullptr;
  QListWidget* list_ = nullptr;
  QStackedWidget* pane_ = nullptr;
  QPushButton* checklist_ = nullptr;
  InventoryEditor* editor_ = nullptr;
  bool editorReady_ = false;
  bool shownOnce_ = false;
  bool rebuilding_ = false;
};

}  // namespace pellworth
