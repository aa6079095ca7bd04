/*
 * Shows the copies of one set in a list beside an editor for the selected one. The view model
 * holds the selection: a pick in the list goes to it, and its selectedIDChanged signal leads to
 * showSelection, which brings the list, the editor and the visible page into line. A change of the
 * rows redraws the list and ends in the same method. The editor page stays behind a loading page
 * until shortly after the tab is first shown.
 */
#include "Views/Inventory/InventoryTab.h"

#include "AppSymbol.h"
#include "Localization.h"
#include "Model/BrickSet.h"
#include "PlatformAdjustments.h"
#include "ViewModels/Inventory/InventoryEditorViewModel.h"
#include "ViewModels/Inventory/InventoryTabViewModel.h"
#include "Views/Inventory/CopyListPane.h"
#include "Views/Inventory/EditorFields.h"
#include "Views/Inventory/InventoryEditor.h"
#include "Views/Inventory/InventoryRow.h"
#include "Views/Shell/SceneWindows.h"
#include "Views/Shell/ShellAlerts.h"
#include "Views/Shell/WindowManager.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace pellworth {

// The order matters: the editor exists before buildEditorPane places it in a layout, and
// rebuildList comes last because it uses the list, the count label and the pane.
InventoryTab::InventoryTab(ManagedObjectContext& context, UserDefaults& defaults, const ObjectID& brickSet,
                           bool autoOpenChecklist, QWidget* parent, WindowManager* windows)
    : QWidget(parent), context_(context), windows_(windows) {
  model_ = new InventoryTabViewModel(
      context, brickSet, autoOpenChecklist,
      [this](const ObjectID& copy) {
        // Falls back to the shared window manager when the tab was given none; the choice is made
        // when a checklist is opened.
        SceneWindows::openPartsChecklist(copy, windows_ ? *windows_ : WindowManager::shared(), &context_);
      },
      sharedCatalogSource(), this);
  alertReadFailures(this, *model_->copies());
  editor_ = new InventoryEditor(context, defaults);

  QWidget* header = buildHeader();
  list_ = CopyListPane::build(this, header, buildEditorPane(), 200, {350, 350});

  CopyListPane::watchRows(model_->copies(), this, [this] { rebuildList(); });
  connect(model_, &InventoryTabViewModel::selectedIDChanged, this, &InventoryTab::showSelection);
  // The flag goes along with the pick handler, as the tab changes the list's selection itself in
  // rebuildList and showSelection.
  CopyListPane::connectPicks(list_, this, rebuilding_, [this](const ObjectID& copy) { model_->setSelectedID(copy); });
  CopyListPane::connectContextMenu(list_, this, [this](const ObjectID& copy) { return contextMenuFor(copy); });
  connect(editor_, &InventoryEditor::movedToTrash, this, &InventoryTab::showSelection);
  rebuildList();
}

QWidget* InventoryTab::buildHeader() {
  // This call sets count_ and add_, so the button can be connected only after it.
  QWidget* header = CopyListPane::header(count_, add_, localized(QStringLiteral("detail.inventory.addCopy")));
  connect(add_, &QPushButton::clicked, this, [this] { showFailure(model_->addCopy()); });
  return header;
}

QWidget* InventoryTab::buildEditorPane() {
  pane_ = new QStackedWidget;
  pane_->setMinimumWidth(200);
  // The pages are added in the order of EditorPane: loading is 0, placeholder 1 and editor 2.
  // editorPane and showSelection cast between index and enum, so a new page must take the same
  // place in both.
  pane_->addWidget(EditorFields::loadingPane());
  pane_->addWidget(
      EditorFields::selectCopyPane(QStringLiteral("archivebox"), QStringLiteral("detail.inventory.selectCopy")));
  auto* editorPage = new QWidget;
  auto* layout = new QVBoxLayout(editorPage);
  layout->setContentsMargins(0, 8, 0, 0);
  layout->setSpacing(0);
  auto* buttons = new QHBoxLayout;
  buttons->setContentsMargins(12, 0, 12, 0);
  buttons->addStretch(1);
  checklist_ = new QPushButton(localized(QStringLiteral("detail.inventory.partsChecklist")));
  if (const QIcon icon = iconImage(QStringLiteral("checklist")); !icon.isNull()) checklist_->setIcon(icon);
  buttons->addWidget(checklist_);
  layout->addLayout(buttons);
  layout->addWidget(editor_, 1);
  pane_->addWidget(editorPage);
  connect(checklist_, &QPushButton::clicked, this, [this] {
    // Checked at the click, since the selected copy may be gone by then; only with an instance is
    // the ID dereferenced.
    if (model_->selectedInstance()) model_->openChecklist(*model_->selectedID());
  });
  return pane_;
}

InventoryTab::EditorPane InventoryTab::editorPane() const { return EditorPane(pane_->currentIndex()); }

// The actions keep their own copy of the ID and work on the row the menu was asked for, which need
// not be the selected one.
QMenu* InventoryTab::contextMenuFor(const ObjectID& copy) {
  auto* menu = new QMenu(this);
  menu->addAction(localized(QStringLiteral("detail.inventory.duplicate")), this,
                  [this, copy] { showFailure(model_->duplicateCopy(copy)); });
  menu->addAction(localized(QStringLiteral("detail.inventory.moveToTrash")), this,
                  [this, copy] { showFailure(model_->moveToTrash(copy)); });
  return menu;
}

void InventoryTab::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Runs at each showing, unlike the timer below, which starts only at the first.
  model_->selectInitialCopy();
  if (shownOnce_) return;
  shownOnce_ = true;
  // Passing the tab as context drops the call if the tab is destroyed within the 50 ms. Until it
  // runs, showSelection keeps the loading page in front.
  QTimer::singleShot(kEditorDelayMs, this, [this] {
    editorReady_ = true;
    showSelection();
  });
}

// The rows are few (the copies of one set): each change redraws them all.
void InventoryTab::rebuildList() {
  // Raised while the list is emptied and refilled, because clearing a list widget changes its
  // current row and emits signals. It is a plain flag, not a counter: showSelection lowers it too,
  // so it must not be called before the refill is done.
  rebuilding_ = true;
  list_->clear();
  // From the contents last read: a change redraws the rows without reading the store.
  for (int row = 0; row < model_->count(); ++row)
    CopyListPane::addRow(list_, model_->copies()->objectID(row), inventoryRowLook(model_->copies()->content(row)));
  count_->setText(localizedFormat(QStringLiteral("detail.inventory.ownCount.%lld"), {qint64(model_->count())}));
  rebuilding_ = false;
  // Clearing the list dropped its highlighted row, so the selection is put back from the model.
  showSelection();
}

void InventoryTab::showSelection() {
  const std::optional<ObjectID>& selected = model_->selectedID();
  rebuilding_ = true;
  CopyListPane::select(list_, selected);
  rebuilding_ = false;
  // An ID can be set while no instance stands behind it; the placeholder page shows then.
  const bool shown = model_->selectedInstance() != nullptr;
  // The editor keeps its one instance; a copy that left the list is no longer edited.
  const std::optional<ObjectID> editing = shown ? selected : std::nullopt;
  // Set only when the copy differs, so a redraw of the rows does not load the same copy into the
  // editor again. Here brickSet is compared with the ID of the selected copy.
  if (editor_->viewModel()->brickSet() != editing) editor_->setBrickSet(editing);
  if (!editorReady_) {
    pane_->setCurrentIndex(int(EditorPane::loading));
  } else {
    pane_->setCurrentIndex(int(shown ? EditorPane::editor : EditorPane::placeholder));
  }
}

// An empty error means the change went through, so callers can pass on the model's result
// directly.
void InventoryTab::showFailure(const std::optional<QString>& error) {
  if (error) showInformation(window(), localized(QStringLiteral("inventory.changeFailed.title")), *error);
}

}  // namespace pellworth
