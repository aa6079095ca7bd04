/*
 * Runs the picker dialog: typed text goes to the view model, whose state decides which page is
 * shown, and a chosen row becomes a filter for the callback. The list model stores nothing itself;
 * it reads the view model's rows and puts the search-term row in front, which shifts catalog rows
 * by one. The delegate paints both sorts of row. showState refreshes the list and the pages after
 * each change of rows or loading, and pickRow ends the dialog with one choice at most.
 */
#include "Views/Identify/IdentifyPickerView.h"

#include "ActivitySpinner.h"
#include "BrickImage.h"
#include "BrickImageDelegate.h"
#include "Localization.h"
#include "PlatformAdjustments.h"
#include "Views/Identify/ColorGroupChipGrid.h"
#include "Views/Identify/IdentifyViewStyle.h"
#include "Views/Shell/ContentUnavailableView.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace pellworth {

namespace {

using Kind = IdentifyPickerViewModel::Kind;
using State = IdentifyPickerViewModel::State;

struct PickerKeys {
  const char* title;
  const char* searchPlaceholder;
  const char* placeholderTitle;
  const char* placeholderDescription;
  const char* emptyTitle;
  const char* emptyDescription;
  const char* addSearchTerm;
};

// Every kind other than parts gets the minifigure texts. The tables are static, so the returned
// reference stays valid.
const PickerKeys& keys(Kind kind) {
  static const PickerKeys parts{"identify.parts.add",
                                "identify.picker.searchPlaceholder",
                                "identify.picker.placeholder.title",
                                "identify.picker.placeholder.description",
                                "identify.picker.empty.title",
                                "identify.picker.empty.description",
                                "identify.picker.addSearchTerm %@"};
  static const PickerKeys minifigs{"identify.minifigs.addMinifig",
                                   "identify.minifigPicker.searchPlaceholder",
                                   "identify.minifigPicker.placeholder.title",
                                   "identify.minifigPicker.placeholder.description",
                                   "identify.minifigPicker.empty.title",
                                   "identify.minifigPicker.empty.description",
                                   "identify.minifigPicker.addSearchTerm %@"};
  return kind == Kind::parts ? parts : minifigs;
}

QString text(const char* key) { return localized(QString::fromLatin1(key)); }

// The row height leaves 6 pixels above and below the 40-pixel picture that paint() draws.
constexpr int kRowHeight = 52;
constexpr int kRowPadding = 14;
constexpr int kItemSpacing = 10;

// Starting above Qt::UserRole keeps these roles clear of Qt's own.
enum Role { NumberRole = Qt::UserRole + 1, ImageURLRole, SearchTermRole };

// The search-term row, then the listed catalog rows.
class PickerRowsModel : public QAbstractListModel {
 public:
  PickerRowsModel(IdentifyPickerViewModel* model, QObject* parent) : QAbstractListModel(parent), model_(model) {}

  // The view model's rows have already changed when this runs, so the reset only tells the view to
  // read everything again. The view loses its current index and selection by it.
  void reload() {
    beginResetModel();
    endResetModel();
  }

  // The extra one is the search-term row, so the count is at least 1. A valid parent has no
  // children because the list is flat.
  int rowCount(const QModelIndex& parent) const override {
    return parent.isValid() ? 0 : int(model_->rows().size()) + 1;
  }

  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid()) return {};
    if (index.row() == 0) {
      if (role == SearchTermRole) return true;
      // The label is made from the typed text on each request, so it needs no storage here.
      if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return localizedFormat(QString::fromLatin1(keys(model_->kind()).addSearchTerm), {model_->trimmedText()});
      return {};
    }
    // Row 0 is the search term, so list row 3 reads rows().at(2).
    const IdentifyPickerViewModel::Row& row = model_->rows().at(index.row() - 1);
    switch (role) {
      case Qt::DisplayRole:
      case Qt::AccessibleTextRole: return row.name;
      case NumberRole: return row.number;
      // A row without a picture address gives an empty string, so the delegate reads a string in
      // either case.
      case ImageURLRole: return row.imgURL.value_or(QString());
      case SearchTermRole: return false;
      default: return {};
    }
  }

 private:
  IdentifyPickerViewModel* model_;
};

// A row of the list: the picture (or the magnifier of the search-term row) and its texts.
class PickerRowDelegate : public BrickImageDelegate {
 public:
  PickerRowDelegate(QAbstractItemView* view, ImageCacheService* images)
      : BrickImageDelegate(ImageURLRole, BackgroundRemovalStrategy::vision, view, images) {}

  // Every row has the same height, which setUniformItemSizes on the list relies on and which
  // showState uses to size a one-row list.
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {0, kRowHeight}; }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem panel = option;
    initStyleOption(&panel, index);
    panel.text.clear();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    // The style paints just the row's panel, such as the selection; the picture and texts go on
    // top of it.
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &panel, painter, widget);

    const QRect content = option.rect.adjusted(kRowPadding, 0, -kRowPadding, 0);
    // In a row from y 0 to 51 the centre is 25, so the square covers 5 to 44. With the row's left
    // edge at 0 it spans x 14 to 53, and the text starts at 64.
    const QRect leading(content.left(), content.center().y() - 20, 40, 40);
    const bool selected = option.state & QStyle::State_Selected;
    const QColor primary = option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
    const int textLeft = leading.right() + 1 + kItemSpacing;
    const QRect texts(textLeft, content.top(), content.right() - textLeft, content.height());
    // The view passes the same painter on from row to row, so pen, font and render hints must be
    // restored afterwards.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (index.data(SearchTermRole).toBool()) {
      // On a selected row the accent is the row's own colour: the magnifier takes the text's.
      paintMagnifier(*painter, leading, selected ? primary : accentColor());
      painter->setPen(primary);
      painter->setFont(textStyleFont(TextStyle::body));
      const QString label = index.data(Qt::DisplayRole).toString();
      painter->drawText(texts, Qt::AlignVCenter | Qt::AlignLeft,
                        painter->fontMetrics().elidedText(label, Qt::ElideRight, texts.width()));
    } else {
      // The base class gets an option whose rectangle is just the square, so that it treats the
      // square and not the row as its item.
      QStyleOptionViewItem tile = option;
      tile.rect = leading;
      BrickImageDelegate::paint(painter, tile, index);
      // On a selected row the number takes the highlighted text colour too, instead of the
      // secondary one.
      paintTexts(*painter, texts, index, primary, selected ? primary : secondaryForeground());
    }
    painter->restore();
  }

 private:
  static void paintMagnifier(QPainter& painter, const QRect& box, const QColor& ink) {
    QColor fill = ink;
    fill.setAlphaF(0.12);
    QPainterPath square;
    square.addRoundedRect(QRectF(box), 6, 6);
    painter.fillPath(square, fill);
    QPen pen(ink, 2);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // In the 40-pixel box the centre moves from 20 to 18 on both axes to make room for the handle,
    // which runs from 22.5 to 27. Its start is about 6.4 from the centre, just past the radius of
    // 6.
    const QPointF centre = QRectF(box).center() - QPointF(2, 2);
    painter.drawEllipse(centre, 6, 6);
    painter.drawLine(centre + QPointF(4.5, 4.5), centre + QPointF(9, 9));
  }

  static void paintTexts(QPainter& painter, const QRect& box, const QModelIndex& index, const QColor& primary,
                         const QColor& secondary) {
    const QFont nameFont = textStyleFont(TextStyle::body);
    const QFont numberFont = IdentifyViewStyle::monospacedCaptionFont();
    const QFontMetrics nameMetrics(nameFont);
    const QFontMetrics numberMetrics(numberFont);
    const int height = nameMetrics.height() + 2 + numberMetrics.height();
    // Name and number are centred as one block. With line heights of 20 and 14 the block is 36
    // high; around a centre of 25 the name starts at 7 and the number at 29.
    const int top = box.center().y() - height / 2;
    painter.setFont(nameFont);
    painter.setPen(primary);
    painter.drawText(QRect(box.left(), top, box.width(), nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     nameMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, box.width()));
    painter.setFont(numberFont);
    painter.setPen(secondary);
    painter.drawText(QRect(box.left(), top + nameMetrics.height() + 2, box.width(), numberMetrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     numberMetrics.elidedText(index.data(NumberRole).toString(), Qt::ElideRight, box.width()));
  }
};

}  // namespace

// The order matters: the header makes the search field and the chips, the content makes the list
// and pages, and the connections and showState below use them all. The view model is a child of
// the dialog and is deleted with it.
IdentifyPickerView::IdentifyPickerView(IdentifyPickerViewModel::Kind kind, OnPick onPick, CatalogSource catalog,
                                       QWidget* parent, ImageCacheService* images)
    : QDialog(parent), model_(new IdentifyPickerViewModel(kind, std::move(catalog), this)), onPick_(std::move(onPick)) {
  setWindowTitle(text(keys(kind).title));
  setWindowModality(Qt::WindowModal);
  setFixedSize(kWidth, kHeight);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(makeHeader());
  layout->addWidget(IdentifyViewStyle::divider());
  layout->addWidget(makeContent(images), 1);

  connect(searchField_, &QLineEdit::textChanged, model_, &IdentifyPickerViewModel::setSearchText);
  connect(model_, &IdentifyPickerViewModel::rowsChanged, this, &IdentifyPickerView::showState);
  connect(model_, &IdentifyPickerViewModel::loadingChanged, this, &IdentifyPickerView::showState);
  // Only the part picker has chips; the pointer is null otherwise.
  if (colorChips_) {
    // A chip's click only asks the view model to toggle the group. The chips are then marked from
    // the view model's groups, which keeps the two in agreement.
    connect(model_, &IdentifyPickerViewModel::colorGroupsChanged, this,
            [this] { colorChips_->setSelected(model_->colorGroups()); });
  }
  // No signal has arrived yet, so the first page has to be chosen here.
  showState();
  searchField_->installEventFilter(this);
  searchField_->setFocus();
}

// Down in the field moves into the list, where Return picks the current row.
bool IdentifyPickerView::eventFilter(QObject* watched, QEvent* event) {
  // The event type is tested before the cast, which is valid only for key events. Down is left to
  // the field while the loading or placeholder page is shown.
  if (watched == searchField_ && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Down && content_->currentWidget() == listPage_) {
    list_->setFocus();
    // Goes to the first catalog row, index 1, or to the search-term row when that is the only one:
    // min(1, 1 - 1) is 0.
    list_->setCurrentIndex(list_->model()->index(std::min(1, list_->model()->rowCount() - 1), 0));
    // Stops the key here, so the field doesn't handle it as well.
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

QWidget* IdentifyPickerView::makeHeader() {
  const PickerKeys& texts = keys(model_->kind());
  auto* header = new QWidget;
  auto* layout = new QVBoxLayout(header);
  layout->setContentsMargins(16, 16, 16, 16);
  layout->setSpacing(10);

  auto* titleRow = new QHBoxLayout;
  auto* title = new QLabel(text(texts.title));
  title->setFont(IdentifyViewStyle::title3Font());
  titleRow->addWidget(title);
  titleRow->addStretch(1);
  auto* cancel = new QPushButton(localized(QStringLiteral("general.cancel")));
  cancel->setObjectName(QStringLiteral("cancelButton"));
  // The field has no submit action, so Return must not press Cancel either.
  cancel->setAutoDefault(false);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  titleRow->addWidget(cancel);
  layout->addLayout(titleRow);

  searchField_ = new QLineEdit;
  searchField_->setPlaceholderText(text(texts.searchPlaceholder));
  searchField_->setClearButtonEnabled(true);
  searchField_->setMinimumHeight(30);
  layout->addWidget(searchField_);

  if (model_->kind() == Kind::parts) {
    auto* colors = new QVBoxLayout;
    colors->setSpacing(6);
    auto* caption = new QLabel(localized(QStringLiteral("identify.picker.optionalColor")));
    caption->setFont(IdentifyViewStyle::smallTextFont(TextStyle::caption));
    setSecondaryForeground(caption);
    colors->addWidget(caption);
    colorChips_ = new ColorGroupChipGrid([this](ColorGroup group) { model_->toggleColorGroup(group); });
    colors->addWidget(colorChips_);
    layout->addLayout(colors);
  }
  return header;
}

// Builds three pages: loading, placeholder and list. The empty state is no page of its own but a
// part under the list, so the search-term row can still be chosen when nothing matches.
QWidget* IdentifyPickerView::makeContent(ImageCacheService* images) {
  const PickerKeys& texts = keys(model_->kind());
  content_ = new QStackedWidget;

  loadingPage_ = new QWidget;
  auto* loading = new QVBoxLayout(loadingPage_);
  loading->addStretch(1);
  loading->addWidget(new ActivitySpinner, 0, Qt::AlignCenter);
  loading->addStretch(1);
  content_->addWidget(loadingPage_);

  placeholder_ = new ContentUnavailableView;
  placeholder_->setContent(QStringLiteral("magnifyingglass"), text(texts.placeholderTitle),
                           text(texts.placeholderDescription));
  content_->addWidget(placeholder_);

  listPage_ = new QWidget;
  auto* page = new QVBoxLayout(listPage_);
  page->setContentsMargins(0, 0, 0, 0);
  page->setSpacing(0);
  list_ = new QListView;
  list_->setFrameShape(QFrame::NoFrame);
  list_->setUniformItemSizes(true);
  // showState casts the list's model back to PickerRowsModel, so a proxy or another model can't be
  // put here without changing that cast.
  list_->setModel(new PickerRowsModel(model_, list_));
  list_->setItemDelegate(new PickerRowDelegate(list_, images));
  list_->setMouseTracking(true);
  list_->setCursor(Qt::PointingHandCursor);
  // One click can emit both clicked and activated, depending on the platform's style; the picked_
  // check in pickRow lets only the first one count.
  connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) { pickRow(index.row()); });
  connect(list_, &QListView::activated, this, [this](const QModelIndex& index) { pickRow(index.row()); });
  page->addWidget(list_, 1);
  cutNote_ =
      new QLabel(localizedFormat(QStringLiteral("partsSearch.moreThan %lld"), {IdentifyPickerViewModel::kResultLimit}));
  cutNote_->setObjectName(QStringLiteral("cutNote"));
  cutNote_->setFont(IdentifyViewStyle::smallTextFont(TextStyle::caption));
  cutNote_->setContentsMargins(16, 6, 16, 6);
  setSecondaryForeground(cutNote_);
  page->addWidget(cutNote_);

  emptyPart_ = new QWidget;
  auto* empty = new QVBoxLayout(emptyPart_);
  empty->setContentsMargins(0, 0, 0, 0);
  empty->setSpacing(0);
  empty->addWidget(IdentifyViewStyle::divider());
  empty_ = new ContentUnavailableView;
  empty_->setContent(QStringLiteral("questionmark.circle"), text(texts.emptyTitle), text(texts.emptyDescription));
  empty->addWidget(empty_, 1);
  page->addWidget(emptyPart_, 1);
  content_->addWidget(listPage_);
  return content_;
}

QWidget* IdentifyPickerView::shownContent() const { return content_->currentWidget(); }

// Serves both signals of the view model. It works from the current state rather than from what
// changed, so it may run repeatedly and in either order.
void IdentifyPickerView::showState() {
  const State state = model_->state();
  // The reload comes before the early returns, so even a hidden list is told of the new row count.
  static_cast<PickerRowsModel*>(list_->model())->reload();
  switch (state) {
    case State::loading: content_->setCurrentWidget(loadingPage_); return;
    case State::placeholder: content_->setCurrentWidget(placeholder_); return;
    case State::empty:
    case State::results: break;
  }
  const bool empty = state == State::empty;
  // Without matches the list holds only the search-term row, above the empty state.
  if (empty) {
    // A fixed height sets both the minimum and the maximum. The other branch must therefore reset
    // both, or the list would stay one row high when results come back.
    list_->setFixedHeight(kRowHeight);
  } else {
    list_->setMinimumHeight(0);
    list_->setMaximumHeight(QWIDGETSIZE_MAX);
  }
  // The single row fills the list exactly, so a scroll bar would only take up width.
  list_->setVerticalScrollBarPolicy(empty ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
  emptyPart_->setVisible(empty);
  cutNote_->setVisible(!empty && model_->isCut());
  // New results are shown from the search-term row on, wherever the old list was scrolled to.
  list_->scrollToTop();
  // The page is switched last, once its parts have been shown, hidden and sized for the state.
  content_->setCurrentWidget(listPage_);
}

void IdentifyPickerView::pickRow(int row) {
  const State state = model_->state();
  // While loading or on the placeholder page no row can be picked, and after one pick further
  // calls do nothing. picked_ is never reset, so each choice needs a new dialog.
  if (picked_ || (state != State::empty && state != State::results)) return;
  // A row equal to the number of catalog rows is valid because of the search-term row: with 3
  // items, rows 0 to 3 are accepted and row 3 reads item 2.
  if (row < 0 || row > model_->rows().size()) return;
  // Set before the callback, so a call that comes back here from inside it is ignored.
  picked_ = true;
  // The callback runs before the dialog is accepted, so the receiver has the filter by the time
  // the dialog reports its result. onPick_ must hold a function, as calling an empty std::function
  // throws.
  onPick_(row == 0 ? model_->searchTermFilter() : model_->filterFor(model_->rows().at(row - 1)));
  accept();
}

}  // namespace pellworth
