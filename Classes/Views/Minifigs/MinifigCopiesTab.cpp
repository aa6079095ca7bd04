#include "Views/Minifigs/MinifigCopiesTab.h"

#include "AppSymbol.h"
#include "Localization.h"
#include "Model/MinifigCollectionItem.h"
#include "PlatformAdjustments.h"
#include "ViewModels/Minifigs/MinifigDetailViewModel.h"
#include "ViewModels/Minifigs/MinifigInstanceEditorViewModel.h"
#include "Views/Inventory/EditorFields.h"
#include "Views/Minifigs/MinifigInstanceEditor.h"
#include "Views/Minifigs/MinifigInstanceRow.h"
#include "Views/Shell/ShellAlerts.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace pellworth {

namespace {

constexpr int kIdRole = Qt::UserRole + 1;

}  // namespace

MinifigCopiesTab::MinifigCopiesTab(MinifigDetailViewModel& model, ManagedObjectContext& context, UserDefaults& defaults,
                                   QWidget* parent)
    : QWidget(parent), model_(model) {
  editor_ = new MinifigInstanceEditor(context, defaults);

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
  list_->setMinimumWidth(180);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setContextMenuPolicy(Qt::CustomContextMenu);
  applyPlatformBorderedListStyle(list_);
  split->addWidget(list_);
  split->addWidget(buildEditorPane());
  split->setSizes({250, 350});
  layout->addWidget(split, 1);

  OwnedMinifigListModel* copies = model_.ownedInstances();
  connect(copies, &QAbstractItemModel::rowsInserted, this, &MinifigCopiesTab::rebuildList);
  connect(copies, &QAbstractItemModel::rowsRemoved, this, &MinifigCopiesTab::rebuildList);
  connect(copies, &QAbstractItemModel::rowsMoved, this, &MinifigCopiesTab::rebuildList);
  connect(copies, &QAbstractItemModel::modelReset, this, &MinifigCopiesTab::rebuildList);
  connect(copies, &QAbstractItemModel::dataChanged, this, &MinifigCopiesTab::rebuildList);
  connect(&model_, &MinifigDetailViewModel::selectedInstanceIDChanged, this, &MinifigCopiesTab::showSelection);
  connect(list_, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
    if (rebuilding_ || !item) return;
    model_.setSelectedInstanceID(item->data(kIdRole).value<ObjectID>());
  });
  connect(list_, &QListWidget::itemSelectionChanged, this, [this] {
    for (int row = 0; row < list_->count(); ++row) {
      QListWidgetItem* item = list_->item(row);
      if (auto* widget = qobject_cast<MinifigInstanceRow*>(list_->itemWidget(item)))
        widget->setSelected(item->isSelected());
    }
  });
  connect(list_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    const QListWidgetItem* item = list_->itemAt(at);
    if (!item) return;
    QMenu* menu = contextMenuFor(item->data(kIdRole).value<ObjectID>());
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(list_->viewport()->mapToGlobal(at));
  });
  connect(editor_, &MinifigInstanceEditor::movedToTrash, this, &MinifigCopiesTab::showSelection);
  rebuildList();
}

QWidget* MinifigCopiesTab::buildHeader() {
  auto* header = new QWidget;
  auto* layout = new QHBoxLayout(header);
  count_ = new QLabel;
  count_->setFont(textStyleFont(TextStyle::body, true));
  layout->addWidget(count_);
  layout->addStretch(1);
  add_ = new QPushButton(localized(QStringLiteral("minifig.detail.addCopy")));
  if (const QIcon icon = iconImage(QStringLiteral("plus")); !icon.isNull()) add_->setIcon(icon);
  layout->addWidget(add_);
  connect(add_, &QPushButton::clicked, this, [this] { showFailure(model_.addCopy()); });
  return header;
}

QWidget* MinifigCopiesTab::buildEditorPane() {
  pane_ = new QStackedWidget;
  pane_->setMinimumWidth(200);
  pane_->addWidget(EditorFields::loadingPane());
  pane_->addWidget(
      EditorFields::selectCopyPane(QStringLiteral("person.fill"), QStringLiteral("minifig.detail.selectCopy")));
  pane_->addWidget(editor_);
  return pane_;
}

MinifigCopiesTab::EditorPane MinifigCopiesTab::editorPane() const { return EditorPane(pane_->currentIndex()); }

QMenu* MinifigCopiesTab::contextMenuFor(const ObjectID& copy) {
  auto* menu = new QMenu(this);
  const auto item = model_.ownedInstances()->item(model_.ownedInstances()->row(copy));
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
  shownOnce_ = true;
  QTimer::singleShot(kEditorDelayMs, this, [this] {
    editorReady_ = true;
    showSelection();
  });
}

// The rows are few (the copies of one figure): each change redraws them as the copies are now.
void MinifigCopiesTab::rebuildList() {
  rebuilding_ = true;
  list_->clear();
  OwnedMinifigListModel* copies = model_.ownedInstances();
  for (int row = 0; row < copies->rowCount(); ++row) {
    const auto copy = copies->item(row);
    if (!copy) continue;
    auto* item = new QListWidgetItem(list_);
    item->setData(kIdRole, QVariant::fromValue(copy->objectID()));
    auto* widget = new MinifigInstanceRow(*copy);
    item->setSizeHint(widget->sizeHint());
    list_->setItemWidget(item, widget);
  }
  count_->setText(localizedFormat(QStringLiteral("minifig.detail.copyCount.%lld"), {qint64(copies->rowCount())}));
  rebuilding_ = false;
  showSelection();
}

void MinifigCopiesTab::showSelection() {
  const std::optional<ObjectID>& selected = model_.selectedInstanceID();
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
  const bool shown = model_.selectedInstance() != nullptr;
  // One editor for every copy: handing it another copy first saves a pending edit of the last.
  const std::optional<ObjectID> editing = shown ? selected : std::nullopt;
  if (editor_->viewModel()->item() != editing) editor_->setItem(editing);
  if (!editorReady_) {
    pane_->setCurrentIndex(int(EditorPane::loading));
  } else {
    pane_->setCurrentIndex(int(shown ? EditorPane::editor : EditorPane::placeholder));
  }
}

void MinifigCopiesTab::showFailure(const std::optional<QString>& error) {
  if (error) showInformation(window(), localized(QStringLiteral("minifig.detail.changeFailed.title")), *error);
}

}  // namespace pellworth
