#include "Views/Inventory/InventoryTab.h"

#include "AppSymbol.h"
#include "Localization.h"
#include "Model/BrickSet.h"
#include "PlatformAdjustments.h"
#include "ViewModels/Inventory/InventoryEditorViewModel.h"
#include "ViewModels/Inventory/InventoryTabViewModel.h"
#include "Views/Inventory/EditorFields.h"
#include "Views/Inventory/InventoryEditor.h"
#include "Views/Inventory/InventoryRow.h"
#include "Views/Shell/SceneWindows.h"
#include "Views/Shell/ShellAlerts.h"
#include "Views/Shell/WindowManager.h"

#include <QFrame>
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

namespace {

constexpr int kIdRole = Qt::UserRole + 1;

}  // namespace

InventoryTab::InventoryTab(ManagedObjectContext& context, UserDefaults& defaults, const ObjectID& brickSet,
                           bool autoOpenChecklist, QWidget* parent, WindowManager* windows)
    : QWidget(parent), context_(context), windows_(windows) {
  model_ = new InventoryTabViewModel(
      context, brickSet, autoOpenChecklist,
      [this](const ObjectID& copy) {
        SceneWindows::openPartsChecklist(copy, windows_ ? *windows_ : WindowManager::shared(), &context_);
      },
      this);
  editor_ = new InventoryEditor(context, defaults);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(buildHeader());
  auto* divider = new QFrame;
  divider->setFrameShape(QFrame::HLine);
  divider->setFrameShadow(QFrame::Plain);
  layout->addWidget(divider);

  auto* split = new PlatformHSplitView;
  list_ = new QListWidget;
  list_->setMinimumWidth(200);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setContextMenuPolicy(Qt::CustomContextMenu);
  applyPlatformBorderedListStyle(list_);
  split->addWidget(list_);
  split->addWidget(buildEditorPane());
  split->setSizes({350, 350});
  layout->addWidget(split, 1);

  connect(model_->copies(), &QAbstractItemModel::rowsInserted, this, &InventoryTab::rebuildList);
  connect(model_->copies(), &QAbstractItemModel::rowsRemoved, this, &InventoryTab::rebuildList);
  connect(model_->copies(), &QAbstractItemModel::rowsMoved, this, &InventoryTab::rebuildList);
  connect(model_->copies(), &QAbstractItemModel::modelReset, this, &InventoryTab::rebuildList);
  connect(model_->copies(), &QAbstractItemModel::dataChanged, this, &InventoryTab::rebuildList);
  connect(model_, &InventoryTabViewModel::selectedIDChanged, this, &InventoryTab::showSelection);
  connect(list_, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
    if (rebuilding_ || !item) return;
    model_->setSelectedID(item->data(kIdRole).value<ObjectID>());
  });
  connect(list_, &QListWidget::itemSelectionChanged, this, [this] {
    for (int row = 0; row < list_->count(); ++row) {
      QListWidgetItem* item = list_->item(row);
      if (auto* widget = qobject_cast<InventoryRow*>(list_->itemWidget(item))) widget->setSelected(item->isSelected());
    }
  });
  connect(list_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    const QListWidgetItem* item = list_->itemAt(at);
    if (!item) return;
    QMenu* menu = contextMenuFor(item->data(kIdRole).value<ObjectID>());
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(list_->viewport()->mapToGlobal(at));
  });
  connect(editor_, &InventoryEditor::movedToTrash, this, &InventoryTab::showSelection);
  rebuildList();
}

QWidget* InventoryTab::buildHeader() {
  auto* header = new QWidget;
  auto* layout = new QHBoxLayout(header);
  count_ = new QLabel;
  count_->setFont(textStyleFont(TextStyle::body, true));
  layout->addWidget(count_);
  layout->addStretch(1);
  add_ = new QPushButton(localized(QStringLiteral("detail.inventory.addCopy")));
  if (const QIcon icon = iconImage(QStringLiteral("plus")); !icon.isNull()) add_->setIcon(icon);
  layout->addWidget(add_);
  connect(add_, &QPushButton::clicked, this, [this] { showFailure(model_->addCopy()); });
  return header;
}

QWidget* InventoryTab::buildEditorPane() {
  pane_ = new QStackedWidget;
  pane_->setMinimumWidth(200);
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
    if (model_->selectedInstance()) model_->openChecklist(*model_->selectedID());
  });
  return pane_;
}

InventoryTab::EditorPane InventoryTab::editorPane() const { return EditorPane(pane_->currentIndex()); }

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
  model_->selectInitialCopy();
  if (shownOnce_) return;
  shownOnce_ = true;
  QTimer::singleShot(kEditorDelayMs, this, [this] {
    editorReady_ = true;
    showSelection();
  });
}

// The rows are few (the copies of one set): each change redraws them as the copies are now.
void InventoryTab::rebuildList() {
  rebuilding_ = true;
  list_->clear();
  for (int row = 0; row < model_->count(); ++row) {
    const auto copy = model_->copies()->copy(row);
    if (!copy) continue;
    auto* item = new QListWidgetItem(list_);
    item->setData(kIdRole, QVariant::fromValue(copy->objectID()));
    auto* widget = new InventoryRow(*copy);
    item->setSizeHint(widget->sizeHint());
    list_->setItemWidget(item, widget);
  }
  count_->setText(localizedFormat(QStringLiteral("detail.inventory.ownCount.%lld"), {qint64(model_->count())}));
  rebuilding_ = false;
  showSelection();
}

void InventoryTab::showSelection() {
  const std::optional<ObjectID>& selected = model_->selectedID();
  rebuilding_ = true;
  list_->setCurrentItem(nullptr);
  list_->clearSelection();
  for (int row = 0; row < list_->count(); ++row) {
    if (selected && list_->item(row)->data(kIdRole).value<ObjectID>() == *selected) {
      list_->setCurrentRow(row);
      break;
    }
  }
  rebuilding_ = false;
  const bool shown = model_->selectedInstance() != nullptr;
  // The editor keeps its one instance; a copy that left the list is no longer edited.
  const std::optional<ObjectID> editing = shown ? selected : std::nullopt;
  if (editor_->viewModel()->brickSet() != editing) editor_->setBrickSet(editing);
  if (!editorReady_) {
    pane_->setCurrentIndex(int(EditorPane::loading));
  } else {
    pane_->setCurrentIndex(int(shown ? EditorPane::editor : EditorPane::placeholder));
  }
}

void InventoryTab::showFailure(const std::optional<QString>& error) {
  if (error) showInformation(window(), localized(QStringLiteral("inventory.changeFailed.title")), *error);
}

}  // namespace pellworth
