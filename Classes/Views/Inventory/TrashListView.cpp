/*
 * Lists the trashed copies above an empty-trash button, or shows an empty page when there are
 * none. The choice lives in the window's view model, as a set copy or a trashed minifigure: a
 * highlight made by the user is written there, and showWindowSelection copies it back with the
 * selection model's signals blocked, so the two do not feed each other. Rows that come, go or are
 * reset run updateState, which picks the page, drops a choice whose row has left and renews the
 * highlight. Emptying goes from the button through a confirmation to the model, which answers
 * through a callback.
 */
#include "Views/Inventory/TrashListView.h"

#include "Localization.h"
#include "Model/MinifigCollectionItem.h"
#include "PlatformAdjustments.h"
#include "ViewModels/Inventory/TrashViewModel.h"
#include "ViewModels/Shell/ContentViewModel.h"
#include "Views/Shell/ContentUnavailableView.h"
#include "Views/Shell/ListedSelection.h"
#include "Views/Shell/ShellAlerts.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include "Views/Inventory/Capsules.h"

namespace pellworth {

namespace {

// A row: the set's name on one line, then its number (monospaced) and when it was trashed. Each
// text is asked of the model once per paint (a row's name reads its catalog set), and the fonts
// are made once.
class TrashRowDelegate : public QStyledItemDelegate {
 public:
  explicit TrashRowDelegate(QObject* parent)
      : QStyledItemDelegate(parent), caption_(textStyleFont(TextStyle::caption)), mono_(caption_) {
    mono_.setStyleHint(QFont::Monospace);
    mono_.setFamily(QStringLiteral("monospace"));
  }

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
    const int body = QFontMetrics(option.font).height();
    const int caption = QFontMetrics(caption_).height();
    // Must leave room for what paint draws. With a body line of 16 and a caption line of 13 the
    // row is 45 high; paint takes 10 off as margins, and its two lines with the gap of 4 need 33
    // of the 35 left.
    return {200, 2 + body + 4 + caption + 2 + 8};
  }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // The background and selection only; the model has no other look to give.
    QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &option, painter, option.widget);
    const bool selected = option.state & QStyle::State_Selected;
    const QColor text = selected ? option.palette.highlightedText().color() : option.palette.text().color();
    const QRect box = option.rect.adjusted(8, 6, -8, -4);
    painter->save();
    painter->setPen(text);
    painter->setFont(option.font);
    const QFontMetrics body(option.font);
    painter->drawText(QRect(box.left(), box.top(), box.width(), body.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      body.elidedText(index.data().toString(), Qt::ElideRight, box.width()));
    const int top = box.top() + body.height() + 4;
    const QString number = index.data(TrashListModel::SetNumberRole).toString();
    painter->setFont(mono_);
    // Fainter styles only off the selection, where they still read.
    painter->setPen(selected ? text : secondaryForeground());
    const QFontMetrics mono(mono_);
    const int numberWidth = mono.horizontalAdvance(number);
    const int lineHeight = mono.height();
    // The number is drawn at its full width and never elided; the date gets what remains. In a box
    // 184 wide with a number 60 wide, the date starts 68 in and has 116.
    painter->drawText(QRect(box.left(), top, numberWidth, lineHeight), Qt::AlignLeft, number);
    const QString trashed = index.data(TrashListModel::TrashedTextRole).toString();
    if (!trashed.isEmpty()) {
      painter->setPen(selected ? text : tertiaryForeground());
      painter->setFont(caption_);
      painter->drawText(QRect(box.left() + numberWidth + 8, top, box.width() - numberWidth - 8, lineHeight),
                        Qt::AlignLeft, trashed);
    }
    painter->restore();
  }

 private:
  // Declared before mono_, which the constructor copies from it: members are initialised in the
  // order of declaration, not of the initialiser list.
  QFont caption_;
  QFont mono_;
};

}  // namespace

TrashListView::TrashListView(ContentViewModel& window, QWidget* parent)
    : QWidget(parent), window_(window), model_(new TrashViewModel(*window.viewContext(), this)) {
  alertReadFailures(this, *model_->list());
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* title = new QLabel(localized(QStringLiteral("trash.title")));
  title->setFont(textStyleFont(TextStyle::title2, true));
  title->setContentsMargins(12, 10, 12, 8);
  layout->addWidget(title);

  pages_ = new QStackedWidget;
  empty_ = new ContentUnavailableView;
  empty_->setContent(QStringLiteral("trash"), localized(QStringLiteral("trash.empty")), {});
  // The empty page goes in first and the list page second; updateState reaches the latter as
  // widget(1), so the order matters.
  pages_->addWidget(empty_);
  auto* listPage = new QWidget;
  auto* listLayout = new QVBoxLayout(listPage);
  listLayout->setContentsMargins(0, 0, 0, 0);
  listLayout->setSpacing(0);
  list_ = new QListView;
  ListedSelection::selectNoNeighbour(*list_, *model_->rows());
  list_->setModel(model_->rows());
  list_->setItemDelegate(new TrashRowDelegate(list_));
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  // Holds because sizeHint depends on the fonts alone and not on the row; a row of another height
  // would be laid out wrongly.
  list_->setUniformItemSizes(true);
  applyPlatformBorderedListStyle(list_);
  listLayout->addWidget(list_, 1);
  auto* bar = new QWidget;
  bar->setAutoFillBackground(true);
  QPalette barPalette = bar->palette();
  barPalette.setColor(QPalette::Window, platformControlBackground());
  bar->setPalette(barPalette);
  auto* barLayout = new QHBoxLayout(bar);
  barLayout->setContentsMargins(8, 8, 8, 8);
  emptyButton_ = new QPushButton(localized(QStringLiteral("trash.empty.button")));
  emptyButton_->setFont(textStyleFont(TextStyle::caption));
  QPalette buttonPalette = emptyButton_->palette();
  buttonPalette.setColor(QPalette::ButtonText, destructiveRed());
  emptyButton_->setPalette(buttonPalette);
  barLayout->addStretch(1);
  barLayout->addWidget(emptyButton_);
  barLayout->addStretch(1);
  listLayout->addWidget(bar);
  pages_->addWidget(listPage);
  layout->addWidget(pages_, 1);

  connect(emptyButton_, &QPushButton::clicked, this, &TrashListView::confirmEmptyTrash);
  // The highlighted row, not the current one: Qt moves the current row to a neighbour when a
  // restored or deleted copy's row leaves, and that copy was never chosen.
  connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
    const QVariant key = ListedSelection::highlightedKey(*list_->selectionModel(), StoreListModel::ObjectIDRole);
    const std::optional<ObjectID> copy = key.isValid() ? std::optional(key.value<ObjectID>()) : std::nullopt;
    if (copy && copy->entityName() == MinifigCollectionItem::entityName()) {
      window_.setSelectedTrashedMinifig(copy);
    } else {
      // The minifigure is cleared too, since selection() looks at it first: one left behind would
      // win over the set copy just chosen. With no row highlighted, copy is empty and both are
      // cleared.
      window_.setSelectedBrickSet(copy);
      window_.setSelectedTrashedMinifig(std::nullopt);
    }
  });
  connect(&window_, &ContentViewModel::detailSelectionChanged, this, &TrashListView::showWindowSelection);
  // Connected after the list was given the model, so the view has handled a change of rows before
  // updateState sets the highlight.
  for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved}) {
    connect(model_->rows(), signal, this, &TrashListView::updateState);
  }
  connect(model_->rows(), &QAbstractItemModel::modelReset, this, &TrashListView::updateState);
  // The rows may be there already, with no signal to come, so the first page and highlight are set
  // by hand.
  updateState();
}

bool TrashListView::isShowingEmptyState() const { return pages_->currentWidget() == empty_; }

void TrashListView::updateState() {
  pages_->setCurrentWidget(model_->count() == 0 ? static_cast<QWidget*>(empty_) : pages_->widget(1));
  // The detail column shows what the list selects: a copy restored or deleted leaves with its row.
  // The rows are looked through one by one: while rows are removed, the lists' index of rows by
  // object is not yet renewed.
  const std::optional<ObjectID> shown = selection();
  // The window may also hold a choice that was never in the trash; it is dropped in the same way,
  // as no row here carries its identifier.
  if (shown && !ListedSelection::afterRowsLanded(
                   shown, model_->count(), [this](int row) { return model_->objectID(row); }, false)) {
    window_.setSelectedBrickSet(std::nullopt);
    window_.setSelectedTrashedMinifig(std::nullopt);
  }
  showWindowSelection();
}

// A trashed minifigure goes before a set copy when the window holds both; the order in which the
// selection handler clears them relies on this.
std::optional<ObjectID> TrashListView::selection() const {
  return window_.selectedTrashedMinifig() ? window_.selectedTrashedMinifig() : window_.selectedBrickSet();
}

void TrashListView::showWindowSelection() {
  const std::optional<ObjectID> selected = selection();
  const int row = selected ? model_->row(*selected) : -1;
  // Without the blocker, clearing or moving the highlight would run the selectionChanged handler,
  // which would write the window's choice anew, and a choice with no row here would be wiped.
  QSignalBlocker blocker(list_->selectionModel());
  if (row < 0) {
    list_->selectionModel()->clear();
  } else {
    list_->selectionModel()->setCurrentIndex(model_->rows()->index(row, 0), QItemSelectionModel::ClearAndSelect);
  }
  // The view hears of a new highlight through the very signals blocked above, so it has to be told
  // to repaint.
  list_->viewport()->update();
}

// Returns at once with the box, and emptyTrash runs later if the user agrees. An empty trash gives
// null, so a caller must check the result.
QMessageBox* TrashListView::confirmEmptyTrash() {
  if (model_->count() == 0) return nullptr;
  return showConfirmation(window(), localized(QStringLiteral("trash.empty.confirm")),
                          localized(QStringLiteral("trash.empty.warning")), model_->deleteCountText(), true,
                          [this] { emptyTrash(); });
}

// Empties without asking; confirmEmptyTrash is the way in that asks. The choice is dropped first,
// so that the window does not go on showing a copy while it is deleted.
void TrashListView::emptyTrash() {
  window_.setSelectedBrickSet(std::nullopt);
  window_.setSelectedTrashedMinifig(std::nullopt);
  emptyButton_->setEnabled(false);
  model_->emptyTrash([this](const std::optional<QString>& error) {
    // Runs on success and on failure alike, or the button would stay off after an error. It is off
    // until then so that a second click cannot start another run.
    emptyButton_->setEnabled(true);
    if (error) showInformation(window(), localized(QStringLiteral("inventory.changeFailed.title")), *error);
  });
}

}  // namespace pellworth
