#pragma once

#include "ObjectStore/ObjectID.h"

#include <QWidget>

#include <optional>

class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class QStackedWidget;

namespace pellworth {

class ManagedObjectContext;
class MinifigDetailViewModel;
class MinifigInstanceEditor;
class UserDefaults;

// The copies tab of a minifigure's page: the number of owned copies with the add button, the
// copies (context menu: favourite, move to trash) beside the editor of the selected copy. The
// editor pane shows a progress indicator until 50 ms after the tab is first shown, when the
// editor is made (its sections arriving over the next turns).
class MinifigCopiesTab : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kEditorDelayMs = 50;
  enum class EditorPane { loading, placeholder, editor };

  MinifigCopiesTab(MinifigDetailViewModel& model, ManagedObjectContext& context, UserDefaults& defaults,
                   QWidget* parent = nullptr);

  EditorPane editorPane() const;

  // Parts, for tests.
  QLabel* countLabel() const { return count_; }
  QPushButton* addButton() const { return add_; }
  QListWidget* copyList() const { return list_; }
  // None until the editor pane first shows.
  MinifigInstanceEditor* editor() const { return editor_; }
  // The context menu of a listed copy (the caller owns it).
  QMenu* contextMenuFor(const ObjectID& copy);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QWidget* buildHeader();
  QWidget* buildEditorPane();
  void rebuildList();
  void showSelection();
  void showFailure(const std::optional<QString>& error);

  MinifigDetailViewModel& model_;
  ManagedObjectContext& context_;
  UserDefaults& defaults_;
  QLabel* count_ = nullptr;
  QPushButton* add_ = nullptr;
  QListWidget* list_ = nullptr;
  QStackedWidget* pane_ = nullptr;
  MinifigInstanceEditor* editor_ = nullptr;
  bool shownOnce_ = false;
  bool rebuilding_ = false;
};

}  // namespace pellworth
