/*
 * Builds the inventory table page: a title with a search field, the table, a footer of counts and
 * totals, and a date bar made on demand. The search text, header clicks and date bounds all go
 * into the model, and its rowsChanged signal brings the footer and the sort arrow up to date. The
 * date bar works through two optional pickers whose setDate is silent, so code that sets them must
 * call applyDateRange afterwards. A cell delegate adds the fonts and colours that depend on a
 * cell's column and roles.
 */
#include "Views/Inventory/InventorySpreadsheetView.h"

#include "AppSymbol.h"
#include "DateField.h"
#include "Localization.h"
#include "PlatformAdjustments.h"
#include "ViewModels/Inventory/InventorySpreadsheetModel.h"
#include "Views/Sets/SetTableCellDelegate.h"
#include "Views/Shell/StackingRow.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include "Views/Inventory/Capsules.h"
#include "Views/Shell/FittedColumns.h"

#include <algorithm>

namespace pellworth {

namespace {

using Model = InventorySpreadsheetModel;

// Placeholders and dates in the secondary style (it still reads at 4.5:1), a disposal type in red, dates and built
// states in caption font; the condition column draws its badge.
class SpreadsheetCellDelegate : public SetTableCellDelegate {
 public:
  explicit SpreadsheetCellDelegate(QObject* parent)
      : SetTableCellDelegate({{}, Model::ConditionColumn, Model::ConditionRole}, parent) {}

 protected:
  // The base class fills the option first, and the fonts and colours set here then override it.
  // Built cells take the caption font but, unlike the date columns, keep the normal text colour.
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    SetTableCellDelegate::initStyleOption(option, index);
    const int column = index.column();
    const bool disposalType = index.data(Model::DisposalTypeRole).toBool();
    if (column == Model::BuiltColumn || column == Model::AcquiredColumn || column == Model::DisposedDateColumn ||
        column == Model::AddedColumn || disposalType)
      option->font = fontsFor(option->font).caption;
    if (column == Model::SetNumberColumn) option->font = fontsFor(option->font).number;
    QColor text = option->palette.color(QPalette::Text);
    // The order decides when several cases hold: a placeholder wins over the red of a disposal
    // type, and that wins over the column's own colour. A date cell with a placeholder is
    // secondary by either rule.
    if (index.data(Model::PlaceholderRole).toBool()) {
      text = secondaryForeground();
    } else if (disposalType) {
      text = destructiveRed();
    } else if (column == Model::AcquiredColumn || column == Model::DisposedDateColumn || column == Model::AddedColumn) {
      text = secondaryForeground();
    }
    // Setting a colour copies the palette, so a cell in the text colour keeps its own.
    if (text != option->palette.color(QPalette::Text)) option->palette.setColor(QPalette::Text, text);
  }

 private:
  // The caption and set-number fonts, made again only when the cells' or the application's font changes.
  struct Fonts {
    QFont cell;
    QFont application;
    QFont caption;
    QFont number;
  };
  // Holds one set of fonts for the last cell font seen, as the style option is filled for each
  // cell drawn. The caption font is made without the cell font, so the application font is
  // compared too; otherwise a change of it alone would leave an old caption font in use.
  const Fonts& fontsFor(const QFont& cell) const {
    if (!fonts_ || fonts_->cell != cell || fonts_->application != QApplication::font()) {
      QFont number = cell;
      // The style hint guides Qt to a fixed-width substitute where no family of this name is
      // found. Size and weight stay those of the cell, since the font starts as a copy of it.
      number.setStyleHint(QFont::Monospace);
      number.setFamily(QStringLiteral("monospace"));
      fonts_ = Fonts{cell, QApplication::font(), textStyleFont(TextStyle::caption), number};
    }
    return *fonts_;
  }
  // Mutable because the cache is filled from const painting code; empty until the first cell that
  // asks for a font.
  mutable std::optional<Fonts> fonts_;
};

// A default QColor is invalid, so leaving out the colour keeps the label's inherited palette.
QLabel* footerLabel(bool medium, const QColor& colour = {}) {
  auto* label = new QLabel;
  QFont font = textStyleFont(TextStyle::caption);
  if (medium) font.setWeight(QFont::Medium);
  label->setFont(font);
  if (colour.isValid()) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
  }
  return label;
}

QWidget* barWithBackground() {
  auto* bar = new QWidget;
  // A plain QWidget paints no background of its own; without this the Window colour set below
  // would not show.
  bar->setAutoFillBackground(true);
  QPalette palette = bar->palette();
  palette.setColor(QPalette::Window, platformControlBackground());
  bar->setPalette(palette);
  return bar;
}

}  // namespace

// Starts unticked with the picker hidden, so date() is empty until the box is ticked or setDate
// gives a day.
OptionalDatePicker::OptionalDatePicker(const QString& label, QWidget* parent)
    : QWidget(parent), check_(new QCheckBox(label)), picker_(new DateField) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(4);
  check_->setFont(textStyleFont(TextStyle::caption));
  picker_->setFixedWidth(std::max(110, picker_->sizeHint().width()));  // a four-digit year fits
  // The visible text belongs to the checkbox, so the picker needs the name itself to be announced
  // by a screen reader.
  picker_->setAccessibleName(label);
  picker_->setVisible(false);
  layout->addWidget(check_);
  layout->addWidget(picker_);
  // Both ticking and unticking report: the first sends the picker's day, the second an empty date.
  connect(check_, &QCheckBox::toggled, this, [this](bool on) {
    picker_->setVisible(on);
    emit dateChanged(date());
  });
  connect(picker_, &QDateEdit::userDateChanged, this, [this] { emit dateChanged(date()); });
}

// The checkbox alone decides whether there is a date. The picker keeps its day while unticked, so
// ticking again brings back the same day.
std::optional<QDate> OptionalDatePicker::date() const {
  return check_->isChecked() ? std::optional(picker_->date()) : std::nullopt;
}

// Emits no dateChanged, which lets a caller change both bounds and then apply them once. Blocking
// the checkbox also silences the toggled handler, so the picker's visibility has to be set here by
// hand.
void OptionalDatePicker::setDate(const std::optional<QDate>& date) {
  const QSignalBlocker blockCheck(check_);
  const QSignalBlocker blockPicker(picker_);
  check_->setChecked(date.has_value());
  picker_->setVisible(date.has_value());
  if (date) picker_->setDate(*date);
}

// The footer must be built before updateFooter runs, since that writes to its labels. The model is
// a child of this view and is destroyed with it.
InventorySpreadsheetView::InventorySpreadsheetView(ManagedObjectContext& context, UserDefaults& defaults,
                                                   QWidget* parent)
    : QWidget(parent), model_(new InventorySpreadsheetModel(context, defaults, this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* header = new QWidget;
  auto* headerLayout = new QHBoxLayout(header);
  headerLayout->setContentsMargins(12, 10, 12, 8);
  // In a narrow detail column the search goes under the title rather than widen the window.
  auto* headerRow = new StackingRow;
  auto* title = new QLabel(localized(QStringLiteral("inventory.title")));
  title->setFont(textStyleFont(TextStyle::title2, true));
  headerRow->addWidget(title, 1);
  search_ = new QLineEdit;
  search_->setClearButtonEnabled(true);
  search_->setPlaceholderText(localized(QStringLiteral("inventory.search.prompt")));
  search_->setMinimumWidth(220);
  headerRow->addWidget(search_);
  headerLayout->addWidget(headerRow);
  layout->addWidget(header);

  table_ = new QTableView;
  table_->setModel(model_);
  {
    // The name gives way first; where even it leaves no room, the dates and the disposals go.
    using Fitted = FittedColumns::Column;
    // One ideal width per model column, in column order; together they come to 925. A new model
    // column needs its value here, because the language fills a missing one with 0.
    const int ideal[Model::ColumnCount] = {100, 200, 50, 80, 80, 80, 85, 80, 85, 85};
    QList<Fitted> fitted;
    for (int column = 0; column < Model::ColumnCount; ++column) fitted.append({50, ideal[column]});
    // Replaces the whole entry made by the loop, so it has to come after it.
    fitted[Model::NameColumn] = {120, 200, false, true};
    for (const int column : {Model::AcquiredColumn, Model::DisposedColumn, Model::DisposedDateColumn, Model::AddedColumn})
      fitted[column].givesWay = true;
    new FittedColumns(table_, fitted);
  }
  // The view does not take ownership of a delegate; the table is passed as its parent so that it
  // is freed with the table.
  table_->setItemDelegate(new SpreadsheetCellDelegate(table_));
  applyPlatformBorderedListStyle(table_);
  table_->setSelectionMode(QAbstractItemView::NoSelection);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setShowGrid(false);
  table_->setWordWrap(false);
  table_->verticalHeader()->hide();
  // Fixed mode gives each row the default height below, whatever its cells hold, and keeps the
  // user from dragging it.
  table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  table_->verticalHeader()->setDefaultSectionSize(28);
  QHeaderView* columns = table_->horizontalHeader();
  // Qt's own sorting is not switched on for the table: a click only emits sectionClicked, and the
  // model decides what to sort by.
  columns->setSectionsClickable(true);
  columns->setSortIndicatorShown(true);
  layout->addWidget(table_, 1);
  auto* divider = separatorLine();
  layout->addWidget(divider);
  layout->addWidget(buildFooter());

  connect(search_, &QLineEdit::textChanged, model_, &InventorySpreadsheetModel::setSearchText);
  connect(columns, &QHeaderView::sectionClicked, model_, &InventorySpreadsheetModel::clickHeader);
  // Search, sorting and date changes need no redraw call of their own where they are made, because
  // this connection handles the result.
  connect(model_, &InventorySpreadsheetModel::rowsChanged, this, [this] {
    updateFooter();
    showSortIndicator();
  });
  // Fills the footer and the arrow for the rows already there; a rowsChanged sent before the
  // connection above would have been missed.
  updateFooter();
  showSortIndicator();
}

// Sets from_, to_ and clearDates_, which are null until this has run. toggleDateBar calls it once,
// when the bar is first opened.
QWidget* InventorySpreadsheetView::buildDateBar() {
  QWidget* bar = barWithBackground();
  auto* layout = new QHBoxLayout(bar);
  layout->setContentsMargins(12, 6, 12, 6);
  layout->setSpacing(16);
  QLabel* range = footerLabel(false, secondaryForeground());
  range->setText(localized(QStringLiteral("inventory.filter.dateRange")));
  layout->addWidget(range);
  from_ = new OptionalDatePicker(localized(QStringLiteral("inventory.filter.from")));
  to_ = new OptionalDatePicker(localized(QStringLiteral("inventory.filter.to")));
  layout->addWidget(from_);
  layout->addWidget(to_);
  clearDates_ = new QPushButton(localized(QStringLiteral("inventory.filter.clear")));
  clearDates_->setFont(textStyleFont(TextStyle::caption));
  // With both bounds empty at first there is nothing to clear; applyDateRange shows the button
  // later.
  clearDates_->setVisible(false);
  layout->addWidget(clearDates_);
  layout->addStretch(1);
  connect(from_, &OptionalDatePicker::dateChanged, this, &InventorySpreadsheetView::applyDateRange);
  connect(to_, &OptionalDatePicker::dateChanged, this, &InventorySpreadsheetView::applyDateRange);
  // Both pickers are emptied silently and applied together, so the model gets one change instead
  // of one with half the range still set.
  connect(clearDates_, &QPushButton::clicked, this, [this] {
    from_->setDate(std::nullopt);
    to_->setDate(std::nullopt);
    applyDateRange();
  });
  return bar;
}

// Makes the labels without text; updateFooter fills them and hides those that have nothing to
// tell.
QWidget* InventorySpreadsheetView::buildFooter() {
  QWidget* footer = barWithBackground();
  auto* layout = new QHBoxLayout(footer);
  layout->setContentsMargins(12, 8, 12, 8);
  // The counts and the totals, the totals under the counts in a narrow detail column.
  auto* row = new StackingRow;
  // Each group is one widget with its own line, so the stacking row moves it as a whole and its
  // labels stay side by side.
  const auto group = [] {
    auto* widget = new QWidget;
    auto* line = new QHBoxLayout(widget);
    line->setContentsMargins(0, 0, 0, 0);
    return std::pair{widget, line};
  };
  const auto [counts, countsLine] = group();
  itemCount_ = footerLabel(true);
  inStock_ = footerLabel(false, secondaryForeground());
  disposed_ = footerLabel(false, destructiveRed());
  countsLine->addWidget(itemCount_);
  countsLine->addWidget(inStock_);
  countsLine->addWidget(disposed_);
  const auto [totals, totalsLine] = group();
  dateButton_ = new QPushButton(localized(QStringLiteral("inventory.filter.date")));
  // Without an icon the button still works by its text.
  if (const QIcon icon = iconImage(QStringLiteral("calendar")); !icon.isNull()) dateButton_->setIcon(icon);
  dateButton_->setFlat(true);
  dateButton_->setFont(textStyleFont(TextStyle::caption));
  totalsLine->addWidget(dateButton_);
  totalPaid_ = footerLabel(true);
  totalSold_ = footerLabel(true, readableStatusColor(systemGreen()));
  totalsLine->addWidget(totalPaid_);
  totalsLine->addWidget(totalSold_);
  row->addWidget(counts);
  row->addStretch(1);
  row->addWidget(totals);
  layout->addWidget(row);
  connect(dateButton_, &QPushButton::clicked, this, &InventorySpreadsheetView::toggleDateBar);
  return footer;
}

// Hiding the bar also clears its range, so a hidden bar never filters. Most openings never show
// the bar, so it is made when first shown, below the title.
void InventorySpreadsheetView::toggleDateBar() {
  // Decided before the bar is made, so a missing bar counts as hidden and the first click opens
  // it. isHidden tells whether the bar itself was hidden, even while the window around it is not
  // on screen.
  const bool show = !dateBar_ || dateBar_->isHidden();
  if (!dateBar_) {
    dateBar_ = buildDateBar();
    // Index 0 is the title header, so 1 puts the bar between it and the table. The cast holds
    // because the constructor installs a QVBoxLayout.
    static_cast<QVBoxLayout*>(layout())->insertWidget(1, dateBar_);
  }
  dateBar_->setVisible(show);
  // Reached only with a bar that already exists, so the pickers are not null here.
  if (!show) {
    from_->setDate(std::nullopt);
    to_->setDate(std::nullopt);
    applyDateRange();
  }
  // The button's text colour shows whether the bar is open.
  QPalette palette = dateButton_->palette();
  palette.setColor(QPalette::ButtonText, show ? accentColor() : secondaryForeground());
  dateButton_->setPalette(palette);
}

// Needs the date bar to have been built. Both bounds go to the model in one call: with From ticked
// at 1 March and To unticked it gets 1 March and no end, and the Clear button shows.
void InventorySpreadsheetView::applyDateRange() {
  model_->setDateRange(from_->date(), to_->date());
  clearDates_->setVisible(from_->date() || to_->date());
}

// The item count stays visible at zero, while the other labels hide when they have nothing to
// report: 12 items in stock and none disposed show the first two counts only. The counts are
// widened to 64 bits to fit the %lld in the keys.
void InventorySpreadsheetView::updateFooter() {
  const qint64 items = model_->rowCount();
  itemCount_->setText(localizedFormat(QStringLiteral("inventory.itemCount.%lld"), {items}));
  const int inStock = model_->inStockCount();
  inStock_->setText(localizedFormat(QStringLiteral("inventory.inStock.%lld"), {qint64(inStock)}));
  inStock_->setVisible(inStock > 0);
  const int disposed = model_->disposedCount();
  disposed_->setText(localizedFormat(QStringLiteral("inventory.disposed.%lld"), {qint64(disposed)}));
  disposed_->setVisible(disposed > 0);
  const CurrencyTotals paid = model_->totalPaid();
  totalPaid_->setText(localizedFormat(QStringLiteral("inventory.totalPaid.%@"), {paid.text()}));
  // The text is set even when the label is hidden, so it is never out of date when it shows again.
  totalPaid_->setVisible(!paid.isZero());
  const CurrencyTotals sold = model_->totalSold();
  totalSold_->setText(localizedFormat(QStringLiteral("inventory.totalSold.%@"), {sold.text()}));
  totalSold_->setVisible(!sold.isZero());
}

// The header view flips its own arrow on a click, so this sets it back to what the model really
// sorts by. setSortIndicator does not emit sectionClicked, so it cannot start another sort through
// clickHeader. If no column matches, the arrow stays where it was.
void InventorySpreadsheetView::showSortIndicator() {
  const SpreadsheetSortColumn sorted = model_->sortColumn();
  for (int column = 0; column < Model::ColumnCount; ++column) {
    if (Model::sortColumnFor(column) == sorted) {
      table_->horizontalHeader()->setSortIndicator(column,
                                                   model_->sortAscending() ? Qt::AscendingOrder : Qt::DescendingOrder);
    }
  }
}

}  // namespace pellworth
