/*
 * Keeps a list of copies, their count and one editor in step with a shared MinifigDetailViewModel.
 * User actions go to the model, and its row and selection signals come back to rebuildList and
 * showSelection, which redraw the widgets. rebuildList ends in showSelection, the one place that
 * picks the page of the editor pane and hands the editor its copy. rebuilding_ marks the stretches
 * in which the code itself changes the list, so it has to be raised around such a change.
 */
#include "Views/Minifigs/MinifigCopiesTab.h"

#include "AppSymbol.h"
#include "Localization.h"
#include "Model/MinifigCollectionItem.h"
#include "PlatformAdjustments.h"
#include "ViewModels/Minifigs/MinifigDetailViewModel.h"
#include "ViewModels/Minifigs/MinifigInstanceEditorViewModel.h"
#include "Views/Inventory/CopyListPane.h"
#include "Views/Inventory/EditorFields.h"
#include "Views/Minifigs/MinifigInstanceEditor.h"
#include "Views/Minifigs/MinifigInstanceRow.h"
#include "Views/Shell/ShellAlerts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QStackedWidget>
#include <QTimer>

namespace pellworth {

MinifigCopiesTab::MinifigCopiesTab(MinifigDetailViewModel& model, ManagedObjectContext& context, UserDefaults& defaults,
                                   QWidget* parent)
    : QWidget(parent), model_(model), context_(context), defaults_(defaults) {
  QWidget* header = buildHeader();
  // The list and the pane must both exist before the first rebuildList below, which goes on to
  // showSelection and sets the pane's page.
  list_ = CopyListPane::build(this, header, buildEditorPane(), 180, {250, 350});

  CopyListPane::watchRows(model_.ownedInstances(), this, [this] { rebuildList(); });
  connect(&model_, &MinifigDetailViewModel::selectedInstanceIDChanged, this, &MinifigCopiesTab::showSelection);
  CopyListPane::connectPicks(list_, this, rebuilding_,
                             [this](const ObjectID& copy) { model_.setSelectedInstanceID(copy); });
  CopyListPane::connectContextMenu(list_, this, [this](const ObjectID& copy) { return contextMenuFor(copy); });
  rebuildList();
}

QWidget* MinifigCopiesTab::buildHeader() {
  QWidget* header = CopyListPane::header(count_, add_, localized(QStringLiteral("minifig.detail.addCopy")));
  connect(add_, &QPushButton::clicked, this, [this] { showFailure(model_.addCopy()); });
  return header;
}

QWidget* MinifigCopiesTab::buildEditorPane() {
  pane_ = new QStackedWidget;
  pane_->setMinimumWidth(200);
  // The pages are added in the order of EditorPane, since editorPane and showSelection convert
  // between page index and enum: loading is 0, placeholder 1, and the editor, added later by
  // showEvent, becomes 2.
  pane_->addWidget(EditorFields::loadingPane());
  pane_->addWidget(
      EditorFields::selectCopyPane(QStringLiteral("person.fill"), QStringLiteral("minifig.detail.selectCopy")));
  return pane_;
}

MinifigCopiesTab::EditorPane MinifigCopiesTab::editorPane() const { return EditorPane(pane_->currentIndex()); }

QMenu* MinifigCopiesTab::contextMenuFor(const ObjectID& copy) {
  auto* menu = new QMenu(this);
  const auto item = model_.ownedInstances()->item(model_.ownedInstances()->row(copy));
  // Without an item for this copy the menu treats it as no favourite. The actions capture the
  // copy's ID by value because they run after this call has returned.
  const bool favorite = item && item->isFavorite();
  QAction* star = menu->addAction(localized(favorite ? QStringLiteral("minifig.detail.removeFromFavorites")
                                                     : QStringLiteral("minifig.detail.addToFavorites")),
                                  this, [this, copy] { showFailure(model_.toggleFavorite(copy)); });
  star->setIcon(iconImage(favorite ? QStringLiteral("star.slash") : QStringLiteral("star")));
  menu->addSeparator();
  menu->addAction(localized(QStringLiteral("detail.inventory.moveToTrash")), this,
                  [this, copy] { showFailure(model_.moveToTrash(copy)); });
  return menu;
}

void MinifigCopiesTab::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (shownOnce_) return;
  // Set before the timer runs, so hiding and showing the tab again within the 50 ms does not start
  // a second timer and make a second editor.
  shownOnce_ = true;
  // The editor is made only then, its sections one per turn: the tab shows its copies a frame
  // earlier, and no turn makes and paints the whole form.
  QTimer::singleShot(kEditorDelayMs, this, [this] {
    editor_ =
        new MinifigInstanceEditor(context_, defaults_, nullptr, QLocale(), MinifigInstanceEditor::Building::overTurns);
    // The editor is made without a parent; adding it to the pane gives it one, and with it an
    // owner.
    pane_->addWidget(editor_);
    connect(editor_, &MinifigInstanceEditor::movedToTrash, this, &MinifigCopiesTab::showSelection);
    showSelection();
  });
}

// The rows are few (the copies of one figure): each change redraws them as the copies are now.
void MinifigCopiesTab::rebuildList() {
  // Clearing and refilling moves the list's current row. With the flag up, connectPicks can tell
  // this from a pick by the user, which would change the model's selection.
  rebuilding_ = true;
  list_->clear();
  OwnedMinifigListModel* copies = model_.ownedInstances();
  const QList<ObjectPtr> held = copies->objects();  // one read instead of one per row
  for (int row = 0; row < copies->rowCount(); ++row) {
    const auto copy = copies->item(row);
    if (!copy) continue;
    CopyListPane::addRow(list_, copy->objectID(), minifigInstanceRowLook(*copy));
  }
  count_->setText(localizedFormat(QStringLiteral("minifig.detail.copyCount.%lld"), {qint64(copies->rowCount())}));
  rebuilding_ = false;
  showSelection();
}

void MinifigCopiesTab::showSelection() {
  const std::optional<ObjectID>& selected = model_.selectedInstanceID();
  rebuilding_ = true;
  CopyListPane::select(list_, selected);
  rebuilding_ = false;
  // Judged by the copy itself and not by its ID, so an ID whose copy the model cannot give leads
  // to the placeholder and an editor without an item.
  const bool shown = model_.selectedInstance() != nullptr;
  // One editor for every copy: handing it another copy first saves a pending edit of the last.
  const std::optional<ObjectID> editing = shown ? selected : std::nullopt;
  // The comparison leaves the editor alone when only the rows changed, for instance when another
  // copy was added while this one is being edited.
  if (editor_ && editor_->viewModel()->item() != editing) editor_->setItem(editing);
  if (!editor_) {
    pane_->setCurrentIndex(int(EditorPane::loading));
  } else {
    pane_->setCurrentIndex(int(shown ? EditorPane::editor : EditorPane::placeholder));
  }
}

void MinifigCopiesTab::showFailure(const std::optional<QString>& error) {
  if (error) showInformation(window(), localized(QStringLiteral("minifig.detail.changeFailed.title")), *error);
}

}  // namespace pellworth
