#pragma once

#include "ObjectStore/ObjectID.h"

#include <QWidget>

#include <optional>

class QListView;
class QMessageBox;
class QPushButton;
class QStackedWidget;

namespace pellworth {

class ContentUnavailableView;
class ContentViewModel;
class TrashViewModel;

// The trash in the content column: the trashed copies of sets, then the minifigure copies trashed
// by themselves, each most recently trashed first, selecting the window's owned copy or trashed
// minifigure; "Empty Trash" under the list asks for confirmation with the count.
class TrashListView : public QWidget {
  Q_OBJECT

 public:
  explicit TrashListView(ContentViewModel& window, QWidget* parent = nullptr);

  TrashViewModel* viewModel() const { return model_; }
  QListView* list() const { return list_; }
  QPushButton* emptyButton() const { return emptyButton_; }
  bool isShowingEmptyState() const;
  // Asks whether to empty the trash (window-modal, not blocking).
  QMessageBox* confirmEmptyTrash();
  void emptyTrash();

 private:
  void showWindowSelection();
  // The window's copy of a set or trashed minifigure, whichever is chosen.
  std::optional<ObjectID> selection() const;
  void updateState();

  ContentViewModel& window_;
  TrashViewModel* model_;
  QStackedWidget* pages_ = nullptr;
  ContentUnavailableView* empty_ = nullptr;
  QListView* list_ = nullptr;
  QPushButton* emptyButton_ = nullptr;
};

}  // namespace pellworth
