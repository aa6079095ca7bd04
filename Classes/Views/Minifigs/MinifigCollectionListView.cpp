/*
 * Shows the copies of one sidebar place as a grid or a list, both fed by a single row model.
 * showSidebarItem builds a view model for the place, and its changed signal runs update, which
 * refills the rows, settles the selection and then picks the page to show. A click travels through
 * select to the window's callback; the window's choice comes back through showSelectedMinifig,
 * which records the selected key and passes it to both presentations. That key must outlive row
 * resets, because refilling the rows makes the list select it again.
 */
#include "Views/Minifigs/MinifigCollectionListView.h"

#include "AppSymbol.h"
#include "BrickImageDelegate.h"
#include "Localization.h"
#include "PlatformAdjustments.h"
#include "Views/Minifigs/MinifigCardDelegate.h"
#include "Views/Minifigs/MinifigCollectionListModel.h"
#include "Views/Sets/CardGridView.h"
#include "Views/Sets/SetListSymbols.h"
#include "Views/Sets/SetListTable.h"
#include "Views/Sets/SetListView.h"
#include "Views/Shell/ContentUnavailableView.h"
#include "Views/Shell/ListedSelection.h"

#include <QApplication>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace pellworth {

namespace {

using Rows = MinifigCollectionListModel;
using Kind = SidebarItem::Kind;

// A list row's figure: the name over the figure number, then the copy count from two copies and
// the favourite star at the trailing edge.
class FigureRowDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  // Works inward from the trailing edge: the star and then the copy count each take their width
  // off rect, and the two text lines are elided to what remains. Changing that order would let
  // long names run under the marks.
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem base = option;
    initStyleOption(&base, index);
    // With the text cleared, the style draws the background and selection but not the name, which
    // is painted by hand below.
    base.text.clear();
    QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &base, painter, option.widget);
    const bool selected = option.state & QStyle::State_Selected;
    const QColor text = selected ? option.palette.highlightedText().color() : primaryForeground();
    const QColor quiet = selected ? option.palette.highlightedText().color() : secondaryForeground();
    QRectF rect = QRectF(option.rect).adjusted(4, 2, -8, -2);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QFont caption = textStyleFont(TextStyle::caption);
    if (index.data(Rows::kFavoriteRole).toBool()) {
      const qreal side = QFontMetricsF(caption).height();
      paintFilledStar(*painter, QRectF(rect.right() - side, rect.center().y() - side / 2, side, side),
                      favoriteStarColor());
      // The gap of 12 separates the star from whatever comes next; a star 14 wide moves the right
      // edge in by 26.
      rect.setRight(rect.right() - side - 12);
    }
    const int copies = index.data(Rows::kCopyCountRole).toInt();
    if (copies >= 2) {
      const QFont bold = textStyleFont(TextStyle::caption, true);
      const QString count = localizedFormat(QStringLiteral("minifig.collection.copyCount.%lld"), {copies});
      const QFontMetricsF metrics(bold);
      // The padding is 6 at each side and 2 above and below. A count 20 wide gives a capsule 32
      // wide, and the text then ends 44 before the previous right edge.
      const QSizeF size(metrics.horizontalAdvance(count) + 12, metrics.height() + 4);
      const QRectF capsule(rect.right() - size.width(), rect.center().y() - size.height() / 2, size.width(),
                           size.height());
      QPainterPath path;
      path.addRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
      painter->fillPath(path, quaternaryForeground());
      painter->setFont(bold);
      painter->setPen(text);
      painter->drawText(capsule, Qt::AlignCenter, count);
      rect.setRight(capsule.left() - 12);
    }
    const QFont body = option.font;
    const QRectF top(rect.left(), rect.top(), rect.width(), rect.height() / 2);
    painter->setFont(body);
    painter->setPen(text);
    painter->drawText(top, Qt::AlignLeft | Qt::AlignBottom,
                      QFontMetrics(body).elidedText(index.data().toString(), Qt::ElideRight, int(top.width())));
    QFont number = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    number.setPointSizeF(caption.pointSizeF());
    painter->setFont(number);
    painter->setPen(quiet);
    // The number starts just below the middle, where the name's half ends. In a row 44 high, rect
    // spans 2 to 42, so the name sits on the line at 22 and the number begins at 23.
    const QRectF bottom(rect.left(), rect.center().y() + 1, rect.width(), rect.height() / 2);
    painter->drawText(
        bottom, Qt::AlignLeft | Qt::AlignTop,
        QFontMetrics(number).elidedText(index.data(Rows::kFigNumRole).toString(), Qt::ElideRight, int(bottom.width())));
    painter->restore();
  }
};

// Rebuilds a card from the model's roles, so the grid's delegate needs no access to the entries
// themselves. A missing picture address stays an empty optional rather than becoming an empty
// string.
MinifigCard collectionCard(const QModelIndex& index) {
  const QVariant url = index.data(Rows::kImageURLRole);
  MinifigCard card;
  card.item.figNum = index.data(Rows::kFigNumRole).toString();
  // The display role answers only in the figure column, so the name is read from there whichever
  // column the index is in.
  card.item.name = index.siblingAtColumn(Rows::figureColumn).data().toString();
  card.item.numParts = index.data(Rows::kNumPartsRole).toInt();
  card.item.imgURL = url.isValid() ? std::optional<QString>(url.toString()) : std::nullopt;
  card.copyCount = index.data(Rows::kCopyCountRole).toInt();
  card.cameFromSet = index.data(Rows::kFromSetRole).toBool();
  return card;
}

QString emptyHintKey(const SidebarItem& item) {
  if (item.is(Kind::externalMinifigs)) return QStringLiteral("minifig.collection.looseHint");
  if (item.is(Kind::minifigWishlist)) return QStringLiteral("minifig.collection.wishlistHint");
  return QStringLiteral("minifig.collection.emptyHint");
}

}  // namespace

MinifigCollectionListView::MinifigCollectionListView(ManagedObjectContext& context, CatalogSource catalog,
                                                     SelectMinifig selectMinifig, QWidget* parent,
                                                     ImageCacheService* images)
    : QWidget(parent), context_(context), catalog_(std::move(catalog)), selectMinifig_(std::move(selectMinifig)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* header = new QVBoxLayout;
  header->setContentsMargins(12, 10, 12, 8);
  header->setSpacing(6);
  title_ = new QLabel;
  title_->setFont(textStyleFont(TextStyle::title2, true));
  title_->setTextFormat(Qt::PlainText);
  header->addWidget(title_);
  auto* toolbar = new QHBoxLayout;
  search_ = new QLineEdit;
  search_->setPlaceholderText(localized(QStringLiteral("minifig.collection.filterPrompt")));
  search_->setClearButtonEnabled(true);
  toolbar->addWidget(search_, 1);
  const ViewSwitch viewSwitch = makeViewSwitch(QStringLiteral("minifig.collection.viewPicker"), this);
  gridButton_ = viewSwitch.grid;
  listButton_ = viewSwitch.list;
  toolbar->addWidget(viewSwitch.box);
  header->addLayout(toolbar);
  layout->addLayout(header);

  pages_ = new QStackedWidget;
  empty_ = new ContentUnavailableView;
  pages_->addWidget(empty_);
  rows_ = new MinifigCollectionListModel(this);
  grid_ = new CardGridView(Rows::kFigNumRole, new MinifigCardDelegate(collectionCard, images));
  grid_->setModel(rows_);
  // The grid shows one column, and this is the one that carries the display text.
  grid_->setModelColumn(Rows::figureColumn);
  pages_->addWidget(grid_);
  list_ = new SetListTable(rows_, {{50, 50, true, false}, {150, 300, false, false, true}}, Rows::kFigNumRole);
  list_->horizontalHeader()->hide();
  list_->horizontalHeader()->setStretchLastSection(true);
  list_->verticalHeader()->setDefaultSectionSize(44);
  list_->setItemDelegateForColumn(
      Rows::imageColumn, new BrickImageDelegate(Rows::kImageURLRole, BackgroundRemovalStrategy::vision, list_, images));
  list_->setItemDelegateForColumn(Rows::figureColumn, new FigureRowDelegate(list_));
  pages_->addWidget(list_);
  layout->addWidget(pages_, 1);

  // textEdited fires for the user's typing but not for setText, so update can write the field
  // without starting another search. The model takes the text before userQueryChanged is emitted,
  // so listeners find it already applied.
  connect(search_, &QLineEdit::textEdited, this, [this](const QString& text) {
    if (model_) model_->setSearchText(text);
    emit userQueryChanged();
  });
  connect(gridButton_, &QToolButton::clicked, this, [this] {
    if (model_) model_->setGridView(true);
  });
  connect(listButton_, &QToolButton::clicked, this, [this] {
    if (model_) model_->setGridView(false);
  });
  connect(grid_, &CardGridView::cardClicked, this, &MinifigCollectionListView::select);
  connect(list_, &SetListTable::selectedKeyChanged, this, &MinifigCollectionListView::select);
  // A model reset clears the view's selection, so the remembered key is applied again after each
  // refill.
  connect(rows_, &QAbstractItemModel::modelReset, this, [this] { list_->setSelectedKey(selectedFigNum_); });
  update();
}

void MinifigCollectionListView::showSidebarItem(const SidebarItem& item) {
  const bool same = model_ && model_->sidebarItem() == item;
  // Choosing the same place again keeps its model, except for a smart collection, which gets a new
  // one each time.
  if (same && !item.is(Kind::smartCollection)) return;
  auto* next = new MinifigCollectionListViewModel(item, context_, catalog_, this);
  // A rebuilt smart collection carries over the search text and the grid or list choice. They must
  // be read before the old model is deleted below.
  if (same) {
    next->setSearchText(model_->searchText());
    next->setGridView(model_->isGridView());
  }
  delete model_;
  model_ = next;
  connect(model_, &MinifigCollectionListViewModel::changed, this, &MinifigCollectionListView::update);
  title_->setText(item.title());
  update();
}

// Turns a clicked key into a figure for the window. An invalid key, or one the entries no longer
// contain, reports no selection; an empty but valid key still matches copies without a figure
// number. The remembered key is not touched here: showSelectedMinifig sets it.
void MinifigCollectionListView::select(const QVariant& figNum) {
  if (!model_ || !selectMinifig_) return;
  if (figNum.isValid()) {
    for (const auto& entry : model_->groupedItems()) {
      if (entry.copy.figNum != figNum.toString()) continue;
      selectMinifig_(model_->catalogMinifig(entry.copy));
      return;
    }
  }
  selectMinifig_(std::nullopt);
}

// Once the copies have landed: a figure the list no longer holds (a search, a change from any
// window) takes the selection with it.
void MinifigCollectionListView::settleSelection() {
  // Rows that are still loading would make a chosen figure look gone, so nothing is settled until
  // the read has finished and the view is visible.
  if (!model_ || !selectMinifig_ || !model_->hasLoaded() || model_->isLoading() || !isVisible()) return;
  const std::optional<QString> chosen =
      selectedFigNum_.isValid() ? std::optional(selectedFigNum_.toString()) : std::nullopt;
  const auto keyAt = [this](int row) { return figNumAt(row); };
  if (selection_.afterRowsLanded(chosen, rows_->rowCount(), keyAt, false, model_->searchText()) == chosen) return;
  // Forgotten before the callback runs, so code reached from it already finds no key here.
  selectedFigNum_ = QVariant();
  selectMinifig_(std::nullopt);
}

QString MinifigCollectionListView::figNumAt(int row) const {
  return rows_->index(row, 0).data(Rows::kFigNumRole).toString();
}

void MinifigCollectionListView::showSelectedMinifig(const std::optional<CatalogMinifigResult>& minifig) {
  selectedFigNum_ = minifig ? QVariant(minifig->figNum) : QVariant();
  if (model_) {
    // The tracker is told the choice together with the present rows and search text, which
    // settleSelection later hands it again in their new state.
    selection_.shown(
        minifig ? std::optional(minifig->figNum) : std::nullopt, rows_->rowCount(),
        [this](int row) { return figNumAt(row); }, model_->searchText());
  }
  // Both presentations get the key, even the hidden one, so switching between them keeps the
  // selection.
  grid_->setSelectedKey(selectedFigNum_);
  list_->setSelectedKey(selectedFigNum_);
}

MinifigCollectionListView::Page MinifigCollectionListView::page() const {
  // Read from the stack itself, so the answer matches what is on screen.
  if (pages_->currentWidget() == grid_) return Page::grid;
  if (pages_->currentWidget() == list_) return Page::list;
  return Page::empty;
}

// Brings every widget in line with the view model and also runs before there is one, when it shows
// the grid button checked, an empty search and no rows.
void MinifigCollectionListView::update() {
  const bool grid = !model_ || model_->isGridView();
  gridButton_->setChecked(grid);
  listButton_->setChecked(!grid);
  const QString text = model_ ? model_->searchText() : QString();
  // setText moves the cursor to the end, so a field that already holds the text is left alone
  // while the user types in the middle of it.
  if (search_->text() != text) search_->setText(text);
  // The rows must be replaced before the selection is settled, since settling looks for the chosen
  // figure among them.
  rows_->setEntries(model_ ? model_->groupedItems() : QList<MinifigCollectionListModel::Entry>());
  settleSelection();
  // A search that leaves none of the place's copies says so.
  if (model_ && model_->hasRecords() && rows_->rowCount() == 0) {
    empty_->setContent(QStringLiteral("magnifyingglass"), localized(QStringLiteral("minifig.collection.noMatches")),
                       localizedFormat(QStringLiteral("minifig.collection.noMatches.%@"), {model_->searchText()}));
    pages_->setCurrentWidget(empty_);
    return;
  }
  // A place whose copies are still being read shows an empty grid or list, not that it has none.
  if (model_ && (model_->hasRecords() || !model_->hasLoaded())) {
    // The two views are different classes, so one branch is cast to give the conditional a common
    // pointer type.
    pages_->setCurrentWidget(grid ? static_cast<QWidget*>(grid_) : list_);
    return;
  }
  // Reached without a model, or once a place has loaded with no records. A failed read is told
  // apart from a place that is simply empty, and without a model the placeholder's content is left
  // as it was.
  if (model_ && model_->loadFailure())
    empty_->setCollectionReadFailure(*model_->loadFailure());
  else if (model_)
    empty_->setContent(iconName(SectionIcon::minifigures), localized(QStringLiteral("minifig.collection.noItems")),
                       localized(emptyHintKey(model_->sidebarItem())));
  pages_->setCurrentWidget(empty_);
}

}  // namespace pellworth
