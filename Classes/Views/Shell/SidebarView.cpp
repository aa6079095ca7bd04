/*
 * Turns sidebar content into a tree of rows and keeps that tree in step with the view model's
 * selection. New content either rebuilds the rows or, when the set of rows is unchanged, rewrites
 * only their badges. Selection flows both ways between the list and the view model, and syncing_
 * stops one direction from echoing into the other. What a row is and carries travels in the
 * model's custom roles, which painting, dropping and the context menu read back. A drop or a menu
 * choice changes nothing here and leaves only as a signal.
 */
#include "Views/Shell/SidebarView.h"

#include "AppSymbol.h"
#include "Concurrency/ServiceThreads.h"
#include "LaidOutTexts.h"
#include "Localization.h"
#include "PlatformAdjustments.h"
#include "UserDefaults.h"
#include "ViewModels/Shell/SidebarViewModel.h"
#include "Views/Shell/APIUsageFooter.h"

#include <QApplication>
#include <QDropEvent>
#include <QFrame>
#include <QHelpEvent>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QStandardItemModel>
#include <QStaticText>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace pellworth {

namespace {

int rowType(const QModelIndex& index) { return index.data(SidebarView::RowTypeRole).toInt(); }
bool isSmartCollectionRow(const QModelIndex& index) {
  // A row without an item, and an invalid index, give an invalid variant and count as no
  // collection, so callers may pass the result of indexAt unchecked.
  const QVariant item = index.data(SidebarView::ItemRole);
  return item.isValid() && item.value<SidebarItem>().is(SidebarItem::Kind::smartCollection);
}

// Draws the row and its badge, right-aligned in a rounded pill; a name cut short shows in full in
// its tooltip. The style draws the row's background and icon; the name is laid out once per text,
// font and width and drawn from that layout, since the whole list repaints whenever it scrolls to
// a newly selected row.
class SidebarDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const QString badge = index.data(SidebarView::BadgeRole).toString();
    // The order matters: the narrowed rectangle and the bold section font are set first, and
    // initStyleOption then adds the text and icon. The items carry no font of their own, so the
    // bold one survives.
    QStyleOptionViewItem rowOption = optionBesideBadge(option, index);
    initStyleOption(&rowOption, index);
    const QString name = rowOption.text;
    // With the text and its flag gone the style paints only the background and icon; otherwise the
    // name would be drawn twice, once by the style and once by drawName.
    rowOption.text.clear();
    rowOption.features &= ~QStyleOptionViewItem::HasDisplay;
    const QWidget* widget = option.widget;
    const QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &rowOption, painter, widget);
    if (!name.isEmpty()) {
      // Without a text the style's text rectangle is the room beside the icon only when the row's
      // decoration takes part in the selection; the room is what the text is aligned in either way.
      QStyleOptionViewItem roomOption = rowOption;
      roomOption.showDecorationSelected = true;
      drawName(painter, rowOption, name, style->subElementRect(QStyle::SE_ItemViewItemText, &roomOption, widget),
               style);
    }
    if (badge.isEmpty()) return;
    // Measured from the untouched option, as in optionBesideBadge, so the pill lands exactly where
    // the name's room was cut off.
    const QRect pill = badgeRect(option, badge);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    constexpr double kPillAlpha = 0.15;
    QColor fill = secondaryForeground();
    fill.setAlphaF(kPillAlpha);
    painter->setPen(Qt::NoPen);
    painter->setBrush(fill);
    // A radius of half the height makes both ends full half circles.
    painter->drawRoundedRect(pill, pill.height() / 2.0, pill.height() / 2.0);
    // In a shade that reads on the pill.
    painter->setPen(readableOn(secondaryForeground(), secondaryForeground(), kPillAlpha));
    painter->drawText(pill, Qt::AlignCenter, badge);
    painter->restore();
  }

  bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                 const QModelIndex& index) override {
    // Only tooltips are handled here; other help requests keep the standard behaviour.
    if (event->type() != QEvent::ToolTip) return QStyledItemDelegate::helpEvent(event, view, option, index);
    const QString name = isCutShort(option, index, view) ? index.data(Qt::DisplayRole).toString() : QString();
    if (name.isEmpty()) {
      // A name that fits also takes down a tip still showing from the row hovered before.
      QToolTip::hideText();
    } else {
      // The row's rectangle bounds the tip, so it goes away once the pointer leaves the row.
      QToolTip::showText(event->globalPos(), name, view, option.rect);
    }
    return true;
  }

  // Whether the row's name does not fit the room its badge leaves it.
  bool isCutShort(const QStyleOptionViewItem& option, const QModelIndex& index, const QWidget* view) const {
    // Built the same way as in paint, so the tooltip appears under the same font and room that the
    // drawing uses.
    QStyleOptionViewItem rowOption = optionBesideBadge(option, index);
    initStyleOption(&rowOption, index);
    const QStyle* style = view ? view->style() : QApplication::style();
    const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &rowOption, view);
    // The style keeps a small margin inside the text rectangle.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    // The margin is lost on both sides: with a text rectangle 100 wide and a margin of 3 the room
    // is 94, so a name 95 wide is cut short and one 94 wide is not.
    return QFontMetrics(rowOption.font).horizontalAdvance(rowOption.text) > text.width() - 2 * margin;
  }

  // Lays the whole name out in the font ahead of its first drawing.
  static void layOutAhead(const QString& name, const QFont& font) { (void)laidOutText(name, font); }

 private:
  // The name as the style draws an item's text: one line, elided to the room, aligned as the
  // option says, in the text colour of the row's state.
  void drawName(QPainter* painter, const QStyleOptionViewItem& option, const QString& name, const QRect& room,
                const QStyle* style) const {
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, option.widget) + 1;
    const QRect textRect = room.adjusted(margin, 0, -margin, 0);
    // The elided layout depends on the width, so a wider badge or a resized sidebar asks for
    // another one.
    const QStaticText laidOut = fittedText(name, option.font, textRect.width(), option.textElideMode);
    // The height is the font's line height, not the layout's, so names in one font sit equally
    // high in their rows.
    const QSize size = QSizeF(laidOut.size().width(), QFontMetricsF(option.font).height()).toSize();
    // Picks the palette group by state: disabled first, then inactive when the row's window lacks
    // the focus, otherwise normal. A selected row then takes the highlighted text colour of that
    // group.
    QPalette::ColorGroup group = option.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
    if (group == QPalette::Normal && !(option.state & QStyle::State_Active)) group = QPalette::Inactive;
    painter->save();
    painter->setClipRect(option.rect);
    painter->setPen(option.palette.color(
        group, option.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
    painter->setFont(option.font);
    // alignedRect mirrors the alignment for right-to-left layouts, which a plain left coordinate
    // would not.
    painter->drawStaticText(QStyle::alignedRect(option.direction, option.displayAlignment, size, textRect).topLeft(),
                            laidOut);
    painter->restore();
  }

  // The pill, inside its row: a pill reaching past the row was left half painted when its count
  // went, since a changed row repaints only itself.
  static QRect badgeRect(const QStyleOptionViewItem& option, const QString& badge) {
    const QFontMetrics metrics(option.font);
    // The 12 extra pixels are split by the centred text into 6 on each side.
    const int width = metrics.horizontalAdvance(badge) + 12;
    const int height = std::min(metrics.height() + 2, option.rect.height());
    // With a row whose right edge is 199 and a badge text 20 wide, the pill is 32 wide and starts
    // at 199 - 32 - 6 = 161. A row 22 high with a pill 18 high leaves 2 above it.
    return {option.rect.right() - width - 6, option.rect.top() + (option.rect.height() - height) / 2, width, height};
  }

  // Gives a copy of the option with the section style applied and the right edge moved left of the
  // pill. Drawing and the cut-short test both start from it and must keep doing so, or the tooltip
  // would disagree with what is painted.
  static QStyleOptionViewItem optionBesideBadge(const QStyleOptionViewItem& option, const QModelIndex& index) {
    QStyleOptionViewItem rowOption = option;
    if (rowType(index) == int(SidebarRow::Type::section)) {
      rowOption.font.setBold(true);
      rowOption.palette.setColor(QPalette::Text, secondaryForeground());
    }
    const QString badge = index.data(SidebarView::BadgeRole).toString();
    // Leaves a gap before the pill: one starting at 161 ends the name's rectangle at 157. A row
    // without a badge keeps its full width.
    if (!badge.isEmpty()) rowOption.rect.setRight(badgeRect(option, badge).left() - 4);
    return rowOption;
  }
};

}  // namespace

// The list itself: drops reorder the smart-collection rows only, through the view's signal.
class SidebarTree : public QTreeView {
 public:
  // The owner is needed for its model, its smart-collection section and its signal; it is also the
  // widget that holds this list, so it outlives it.
  explicit SidebarTree(SidebarView* owner) : owner_(owner) {}

  // The row's drawing options as the list hands them to its delegate.
  QStyleOptionViewItem optionFor(const QModelIndex& index) const {
    // Outside painting there is no option at hand, so one is made from the view's settings plus
    // the row's current rectangle.
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualRect(index);
    return option;
  }

 protected:
  // The place that is shown stays highlighted: a row that is no place (a group's title, the
  // new-collection row), the empty space below the rows and a Ctrl+click on the shown place each
  // took the highlight away while the place stayed on screen. Such a row still takes the
  // keyboard's mark.
  QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index, const QEvent* event) const override {
    if (!index.isValid() || !index.flags().testFlag(Qt::ItemIsSelectable)) return QItemSelectionModel::NoUpdate;
    const QItemSelectionModel::SelectionFlags command = QTreeView::selectionCommand(index, event);
    return command.testFlag(QItemSelectionModel::Deselect) ? QItemSelectionModel::NoUpdate : command;
  }

  // Works out which collections were dragged and where they should go, then reports it. The rows
  // of this model are not moved here.
  void dropEvent(QDropEvent* event) override {
    // After a drag that ends as a move, the item view deletes the dragged rows itself. Reporting
    // an ignored action while accepting the event prevents that, so the rows stay until new
    // content arrives.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
    const QModelIndex section = owner_->smartSection();
    QSet<int> sources;
    for (const QModelIndex& index : selectionModel()->selectedRows()) {
      // Both tests are needed: the parent ties the row number to this section, and the item kind
      // leaves out the new-collection row.
      if (index.parent() == section && isSmartCollectionRow(index)) sources.insert(index.row());
    }
    if (sources.isEmpty()) return;
    const QModelIndex target = indexAt(event->position().toPoint());
    const int collections = owner_->model_->itemFromIndex(section)->rowCount() - 1;  // less the new-collection row
    // A drop on anything but a collection or the section's title, such as the new-collection row
    // or the empty space, means the end.
    int destination = collections;
    if (target.parent() == section && isSmartCollectionRow(target)) {
      // Destinations are insertion points counted before the move. With collections 0, 1 and 2,
      // dropping below row 1 gives 2 and below row 2 gives 3, while dropping on or above row 1
      // gives 1.
      destination = dropIndicatorPosition() == QAbstractItemView::BelowItem ? target.row() + 1 : target.row();
    } else if (target == section) {
      // The section's title stands above its first collection, so dropping there means the front.
      destination = 0;
    }
    emit owner_->smartCollectionsMoved(sources, std::clamp(destination, 0, collections));
  }

 private:
  SidebarView* owner_;
};

SidebarView::SidebarView(SidebarViewModel* viewModel, UserDefaults& defaults, APIUsageFooter* footer, QWidget* parent)
    : QWidget(parent),
      viewModel_(viewModel),
      defaults_(defaults),
      list_(new SidebarTree(this)),
      model_(new QStandardItemModel(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  list_->setModel(model_);
  list_->setHeaderHidden(true);
  list_->setItemDelegate(new SidebarDelegate(list_));
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setDragDropMode(QAbstractItemView::InternalMove);
  list_->setDefaultDropAction(Qt::MoveAction);
  list_->setFrameShape(QFrame::NoFrame);
  list_->setContextMenuPolicy(Qt::CustomContextMenu);
  // Lets the tree measure one row for all of them instead of asking for each row's height. A row
  // type of another height would be laid out wrongly.
  list_->setUniformRowHeights(true);
  layout->addWidget(list_, 1);
  // Without a footer the divider and its padded box are left out too, and the list fills the
  // sidebar.
  if (footer) {
    auto* divider = separatorLine();
    layout->addWidget(divider);
    auto* foot = new QWidget;
    auto* footLayout = new QVBoxLayout(foot);
    footLayout->setContentsMargins(12, 6, 12, 6);
    footLayout->addWidget(footer);
    layout->addWidget(foot);
  }

  // The selection model exists only once setModel has run, and another setModel would create a new
  // one that this connection does not follow.
  connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this, &SidebarView::selectionChangedInList);
  connect(list_, &QTreeView::clicked, this, &SidebarView::rowActivated);
  connect(list_, &QTreeView::activated, this, &SidebarView::rowActivated);
  connect(list_, &QWidget::customContextMenuRequested, this, &SidebarView::showContextMenu);
  connect(list_, &QTreeView::expanded, this, [this](const QModelIndex& index) {
    // Only rows with an expansion key remember their state; the others open and close without
    // touching the defaults.
    if (const QString key = index.data(ExpansionKeyRole).toString(); !key.isEmpty()) defaults_.set(key, true);
  });
  connect(list_, &QTreeView::collapsed, this, [this](const QModelIndex& index) {
    if (const QString key = index.data(ExpansionKeyRole).toString(); !key.isEmpty()) defaults_.set(key, false);
  });
  connect(viewModel_, &SidebarViewModel::selectedItemChanged, this, &SidebarView::selectFromModel);
  // Fills the list from the still empty content, so the section rows exist before the first
  // setContent.
  rebuild();
}

QString SidebarView::fullNameTip(const QModelIndex& index) const {
  // The casts hold because the constructor installs exactly these two classes; changing either
  // there means changing it here.
  const auto* tree = static_cast<const SidebarTree*>(list_);
  const auto* delegate = static_cast<const SidebarDelegate*>(list_->itemDelegate());
  return delegate->isCutShort(tree->optionFor(index), index, list_) ? index.data(Qt::DisplayRole).toString()
                                                                    : QString();
}

void SidebarView::setContent(const SidebarContent& content) {
  // The newly added count matters here only as zero or not: going from 3 to 5 is a badge change,
  // going from 0 to 3 rebuilds the rows. The last test forces a rebuild while the model is empty.
  const bool sameRows = content.themes == content_.themes && content.categories == content_.categories &&
                        content.smartCollections == content_.smartCollections &&
                        (content.newlyAddedCount > 0) == (content_.newlyAddedCount > 0) && model_->rowCount() > 0;
  // Stored before either path runs, since both build their sections from content_.
  content_ = content;
  if (sameRows) {
    updateBadges(buildSidebarSections(content_));
  } else {
    rebuild();
  }
}

// Counts change with every save: only the badges are written, the rows stay.
void SidebarView::updateBadges(const QList<SidebarRow>& rows) {
  for (const SidebarRow& row : rows) {
    // Rows are found again by their item, so a row that has a badge but no item is passed over
    // here.
    if (row.item && row.badge) {
      const QModelIndex index = indexOf(*row.item);
      // Zero becomes an empty text, which removes the pill, unless the row asks for its zero to be
      // shown. This must match the rule in makeItem.
      const QString badge = (*row.badge != 0 || row.badgeShownAtZero) ? QLocale().toString(*row.badge) : QString();
      // An unchanged badge is not written, which spares the row a repaint.
      if (index.isValid() && index.data(BadgeRole).toString() != badge) model_->setData(index, badge, BadgeRole);
    }
    updateBadges(row.children);
  }
}

// Builds the row together with all its descendants. The caller receives ownership and hands it on
// by appending the item to the model or to a parent item.
QStandardItem* SidebarView::makeItem(const SidebarRow& row) const {
  auto* item = new QStandardItem(iconImage(row.iconName), row.title);
  item->setData(int(row.type), RowTypeRole);
  item->setEditable(false);
  // Starts from enabled only, so a row becomes selectable, draggable or a drop target just where a
  // flag is added below. The tree relies on this to tell places from titles.
  Qt::ItemFlags flags = Qt::ItemIsEnabled;
  if (row.item) {
    item->setData(QVariant::fromValue(*row.item), ItemRole);
    flags |= Qt::ItemIsSelectable;
    if (row.item->is(SidebarItem::Kind::smartCollection)) flags |= Qt::ItemIsDragEnabled;
  }
  // The section is recognised by its localized title, so the section builder has to use the same
  // string key, or collections could no longer be dropped on the title.
  if (row.type == SidebarRow::Type::section && row.title == localized(QStringLiteral("sidebar.smartCollections"))) {
    flags |= Qt::ItemIsDropEnabled;
  }
  if (row.badge && (*row.badge != 0 || row.badgeShownAtZero)) item->setData(QLocale().toString(*row.badge), BadgeRole);
  item->setData(row.expansionKey, ExpansionKeyRole);
  item->setFlags(flags);
  for (const SidebarRow& child : row.children) item->appendRow(makeItem(child));
  return item;
}

void SidebarView::rebuild() {
  // While this is set the selection handlers do nothing, so replacing the rows cannot change the
  // view model's selection.
  syncing_ = true;
  model_->clear();
  for (const SidebarRow& section : buildSidebarSections(content_)) model_->appendRow(makeItem(section));
  for (int row = 0; row < model_->rowCount(); ++row) {
    const QModelIndex section = model_->index(row, 0);
    // Sections start open on each rebuild; only the groups directly below them take their state
    // from the defaults.
    list_->setExpanded(section, true);
    applyExpansion(section);
  }
  // Has to be cleared before selectFromModel, which returns at once while it is set and would
  // leave the new rows without a selection.
  syncing_ = false;
  selectFromModel();
  layOutNamesAhead();
}

// A row the list has not drawn yet (a group opened, a far row scrolled to) would lay its name out
// while the list paints; the names are laid out ahead, a few rows per event-loop turn.
void SidebarView::layOutNamesAhead() {
  auto names = std::make_shared<QList<std::pair<QString, QFont>>>();
  // The fonts must equal those the delegate paints with, bold for sections and the list's own for
  // the rest; a layout made in another font would be of no use to the drawing.
  QFont sectionFont = list_->font();
  sectionFont.setBold(true);
  // Walks the rows depth first, closed groups included, since those are the ones not yet drawn.
  const std::function<void(const QModelIndex&)> collect = [&](const QModelIndex& parent) {
    for (int row = 0; row < model_->rowCount(parent); ++row) {
      const QModelIndex index = model_->index(row, 0, parent);
      names->append({index.data(Qt::DisplayRole).toString(),
                     rowType(index) == int(SidebarRow::Type::section) ? sectionFont : list_->font()});
      collect(index);
    }
  };
  collect({});
  // The raised pass number ends an earlier run that is still working through the names of the
  // replaced rows.
  layOutNames(names, 0, ++layOutPass_);
}

void SidebarView::layOutNames(const std::shared_ptr<const QList<std::pair<QString, QFont>>>& names, qsizetype from,
                              quint64 pass) {
  constexpr qsizetype kRowsPerTurn = 16;
  // Ends the chain when a newer pass has begun or the names are used up. With 40 names the turns
  // start at 0, 16 and 32, and the call at 48 stops here.
  if (pass != layOutPass_ || from >= names->size()) return;
  const auto* delegate = static_cast<const SidebarDelegate*>(list_->itemDelegate());
  for (qsizetype at = from; at < std::min(from + kRowsPerTurn, names->size()); ++at)
    delegate->layOutAhead((*names)[at].first, (*names)[at].second);
  // The captured shared pointer keeps the list of names alive between turns.
  postToMainThread(this, [this, names, from, pass] { layOutNames(names, from + kRowsPerTurn, pass); });
}

void SidebarView::applyExpansion(const QModelIndex& parent) {
  for (int row = 0; row < model_->rowCount(parent); ++row) {
    const QModelIndex index = model_->index(row, 0, parent);
    if (const QString key = index.data(ExpansionKeyRole).toString(); !key.isEmpty()) {
      // A group that was never opened or closed has no stored value and starts closed.
      list_->setExpanded(index, defaults_.get<bool>(key).value_or(false));
    }
  }
}

// The smart collections must stay the fourth top-level section that buildSidebarSections returns;
// a section added before them means changing this index, since drops are judged against it.
QModelIndex SidebarView::smartSection() const { return model_->index(3, 0); }

QModelIndex SidebarView::indexOf(const SidebarItem& item) const {
  // The search needs a valid index to start from, which an empty model cannot give.
  if (model_->rowCount() == 0) return {};
  const QModelIndexList found =
      model_->match(model_->index(0, 0), ItemRole, QVariant::fromValue(item), 1, Qt::MatchExactly | Qt::MatchRecursive);
  return found.isEmpty() ? QModelIndex() : found.first();
}

QString SidebarView::badgeText(const SidebarItem& item) const { return indexOf(item).data(BadgeRole).toString(); }

void SidebarView::selectFromModel() {
  if (syncing_) return;
  syncing_ = true;
  const auto& selected = viewModel_->selectedItem();
  const QModelIndex index = selected ? indexOf(*selected) : QModelIndex();
  if (index.isValid()) {
    list_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
  } else {
    // The view model may hold no item, or one that has no row at present. Only the list's
    // highlight is cleared then; the view model keeps its item.
    list_->selectionModel()->clearSelection();
  }
  syncing_ = false;
}

void SidebarView::selectionChangedInList() {
  if (syncing_) return;
  const QModelIndexList rows = list_->selectionModel()->selectedRows();
  // An emptied selection is not passed on, so the view model keeps the place it shows.
  if (rows.isEmpty()) return;
  const QVariant item = rows.first().data(ItemRole);
  if (item.isValid()) viewModel_->setSelectedItem(item.value<SidebarItem>());
}

void SidebarView::rowActivated(const QModelIndex& index) {
  // Places are opened through the selection, so activating them needs nothing here. The
  // new-collection row carries out an action instead.
  if (rowType(index) == int(SidebarRow::Type::newSmartCollection)) emit newSmartCollectionRequested();
}

void SidebarView::showContextMenu(const QPoint& position) {
  const QModelIndex index = list_->indexAt(position);
  if (!isSmartCollectionRow(index)) return;
  // The id is taken before the menu opens, because the rows may be rebuilt while it is up and the
  // index would then be stale.
  const QUuid id = index.data(ItemRole).value<SidebarItem>().smartCollectionID();
  QMenu menu(this);
  menu.addAction(localized(QStringLiteral("sidebar.smartCollection.edit")), this,
                 [this, id] { emit editSmartCollectionRequested(id); });
  menu.addAction(localized(QStringLiteral("sidebar.smartCollection.duplicate")), this,
                 [this, id] { emit duplicateSmartCollectionRequested(id); });
  menu.addAction(localized(QStringLiteral("sidebar.smartCollection.export")), this,
                 [this, id] { emit exportSmartCollectionRequested(id); });
  menu.addSeparator();
  menu.addAction(localized(QStringLiteral("sidebar.smartCollection.delete")), this,
                 [this, id] { emit deleteSmartCollectionRequested(id); });
  menu.exec(list_->viewport()->mapToGlobal(position));
}

void SidebarView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Scrolling waits until the sidebar is shown, so the selected row is brought into view even if
  // it was selected while the list was hidden.
  if (const auto& selected = viewModel_->selectedItem()) {
    if (const QModelIndex index = indexOf(*selected); index.isValid())
      list_->scrollTo(index, QAbstractItemView::PositionAtCenter);
  }
}

}  // namespace pellworth
