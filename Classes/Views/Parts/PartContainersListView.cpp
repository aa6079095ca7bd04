/*
 * Lists the sets or the figures that contain one part in one colour, under a header filled from
 * the handle at once. The first show event starts the catalog query in the background; its result
 * goes into sets_ or minifigs_, fillTable builds the rows from it, and the busy indicator gives
 * way to the table. Each row carries its index into that list, which stays right however the proxy
 * model sorts, and selecting a row opens a preview of that entry. The preview's button posts a
 * request to show the entry and raises another window of the application.
 */
#include "Views/Parts/PartContainersListView.h"

#include "DisplayFormatters.h"

#include "AppSymbol.h"
#include "BrickImage.h"
#include "BrickImageDelegate.h"
#include "Concurrency/ServiceThreads.h"
#include "Localization.h"
#include "PlatformAdjustments.h"
#include "SetNumberNormalizer.h"
#include "ViewModels/Shell/NavigationRequests.h"
#include "Views/Parts/PartPageWidgets.h"
#include "Views/Parts/PartsControls.h"
#include "Views/Shell/FittedColumns.h"
#include "Views/Shell/WindowManager.h"

#include <QApplication>
#include <QDialog>
#include <QFontDatabase>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace pellworth {

namespace {

constexpr int kURLRole = Qt::UserRole + 1;
constexpr int kSortRole = Qt::UserRole + 2;
// The index into sets_ or minifigs_; only the item in column 1 carries it.
constexpr int kRowRole = Qt::UserRole + 3;

// The key holds the raw value while the text is made for display: as numbers 950 sorts before
// 1200, as text after it. The item has no owner until appendRow hands it to the model.
QStandardItem* cell(const QString& text, const QVariant& sortKey, bool mono = false) {
  auto* item = new QStandardItem(text);
  item->setEditable(false);
  item->setData(sortKey, kSortRole);
  if (mono) item->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  return item;
}

// Another application window raised after a reveal: the first visible, non-dialog window other
// than the one the sheet was on.
void raiseMainWindow(QWidget* passOver) {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    // `passOver` is only compared, not followed, so it may be null, as it is for a sheet without a
    // parent.
    if (window == passOver || !window->isVisible()) continue;
    // Pop-ups and tool tips count as top-level widgets in Qt too.
    if (qobject_cast<QDialog*>(window) || window->windowType() == Qt::Popup || window->windowType() == Qt::ToolTip)
      continue;
    WindowManager::raise(window);
    return;
  }
}

// The preview of one set or figure; its main button posts the reveal and raises a main window.
QDialog* previewSheet(QWidget* parent, const QString& titleKey, const std::optional<QString>& imageURL,
                      const QString& name, const QString& number, const QString& facts, std::function<void()> reveal) {
  auto* sheet = new QDialog(parent);
  sheet->setAttribute(Qt::WA_DeleteOnClose);
  sheet->setMinimumSize(420, 460);
  auto* layout = new QVBoxLayout(sheet);
  layout->setSpacing(16);
  auto* titleRow = new QHBoxLayout;
  auto* title = new QLabel(localized(titleKey));
  QFont bold = title->font();
  bold.setBold(true);
  title->setFont(bold);
  titleRow->addWidget(title);
  titleRow->addStretch();
  auto* close = new QPushButton(localized(QStringLiteral("general.close")));
  // Buttons in a dialog are auto-default in Qt: with the focus on it, this one would take Return
  // from the reveal button.
  close->setAutoDefault(false);
  QObject::connect(close, &QPushButton::clicked, sheet, &QDialog::reject);
  titleRow->addWidget(close);
  layout->addLayout(titleRow);
  layout->addWidget(
      new BrickImage(imageURL, BrickImage::DisplaySize::hero(260), {}, BackgroundRemovalStrategy::floodFill));
  QLabel* nameLabel = plainLabel(name);
  QFont big = nameLabel->font();
  big.setBold(true);
  big.setPointSizeF(big.pointSizeF() * 1.5);
  nameLabel->setFont(big);
  nameLabel->setWordWrap(true);
  nameLabel->setAlignment(Qt::AlignCenter);
  layout->addWidget(nameLabel);
  QLabel* numberLabel = secondaryLabel(plainLabel(number));
  numberLabel->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  numberLabel->setAlignment(Qt::AlignCenter);
  layout->addWidget(numberLabel);
  // An empty label would still take up a line and the layout's spacing.
  if (!facts.isEmpty()) {
    QLabel* factsLabel = secondaryLabel(plainLabel(facts));
    factsLabel->setAlignment(Qt::AlignCenter);
    layout->addWidget(factsLabel);
  }
  layout->addStretch();
  auto* revealButton = new QPushButton(iconImage(QStringLiteral("arrow.up.right.square")),
                                       localized(QStringLiteral("partContainers.revealInCatalog")));
  revealButton->setDefault(true);
  revealButton->setMinimumHeight(36);
  QObject::connect(revealButton, &QPushButton::clicked, sheet, [sheet, reveal = std::move(reveal)] {
    // Looked up before accept(), because the sheet deletes itself on closing and the posted call
    // cannot count on it.
    QWidget* window = sheet->parentWidget() ? sheet->parentWidget()->window() : nullptr;
    reveal();
    sheet->accept();
    // Left to a later turn of the event loop, by when accept() has closed the sheet.
    postToMainThread([window] { raiseMainWindow(window); });
  });
  layout->addWidget(revealButton);
  return sheet;
}

}  // namespace

// Builds the window without asking the catalog: the body stands on its first page, the busy
// indicator, and the count stays hidden until fillTable knows it.
PartContainersListView::PartContainersListView(PartContainersWindowHandle handle, CatalogSource catalog,
                                               QWidget* parent)
    : QWidget(parent), handle_(std::move(handle)), catalog_(std::move(catalog)) {
  const bool sets = handle_.kind == PartContainersWindowHandle::Kind::sets;
  setWindowTitle(localized(sets ? QStringLiteral("partContainersWindow.title.sets")
                                : QStringLiteral("partContainersWindow.title.minifigs")));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  auto* header = new QHBoxLayout;
  header->setContentsMargins(12, 12, 12, 12);
  header->setSpacing(12);
  header->addWidget(new BrickImage(handle_.partImgURL, BrickImage::DisplaySize::inlineSide(60), {},
                                   BackgroundRemovalStrategy::vision),
                    0, Qt::AlignTop);
  auto* facts = new QVBoxLayout;
  facts->setSpacing(4);
  QLabel* name = plainLabel(handle_.partName);
  QFont title = name->font();
  title.setBold(true);
  title.setPointSizeF(title.pointSizeF() * 1.5);
  name->setFont(title);
  facts->addWidget(name);
  auto* numberRow = new QHBoxLayout;
  numberRow->setSpacing(8);
  QLabel* number = secondaryLabel(plainLabel(handle_.partNum));
  number->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  numberRow->addWidget(number);
  numberRow->addWidget(secondaryLabel(plainLabel(handle_.colorName)));
  numberRow->addStretch();
  facts->addLayout(numberRow);
  count_ = secondaryLabel(new QLabel);
  count_->hide();
  facts->addWidget(count_);
  header->addLayout(facts, 1);
  layout->addLayout(header);
  layout->addWidget(PartsControls::divider());

  body_ = new QStackedWidget;
  auto* loading = new QWidget;
  auto* loadingLayout = new QVBoxLayout(loading);
  QWidget* progress = busyIndicator(160);
  loadingLayout->addWidget(progress, 0, Qt::AlignCenter);
  body_->addWidget(loading);

  rows_ = new QStandardItemModel(this);
  // Columns are addressed by number below: 0 the picture, 1 the number, 2 the name, 3 the year.
  // The rows in fillTable and the widths for FittedColumns must keep this order and count, five
  // columns for sets and three for figures.
  const QStringList headers = sets ? QStringList{QString(), localized(QStringLiteral("partContainers.column.setNum")),
                                                 localized(QStringLiteral("partContainers.column.name")),
                                                 localized(QStringLiteral("partContainers.column.year")),
                                                 localized(QStringLiteral("partContainers.column.pieces"))}
                                   : QStringList{QString(), localized(QStringLiteral("partContainers.column.figNum")),
                                                 localized(QStringLiteral("partContainers.column.name"))};
  rows_->setHorizontalHeaderLabels(headers);
  sorted_ = new QSortFilterProxyModel(this);
  sorted_->setSourceModel(rows_);
  sorted_->setSortRole(kSortRole);
  // Text keys compare by character code, so capitals come before small letters: "Zebra" before
  // "apple".
  sorted_->setSortCaseSensitivity(Qt::CaseSensitive);
  table_ = new QTableView;
  table_->setModel(sorted_);
  // The picture, the number, the name that gives way, and a set's year and pieces.
  using Fitted = FittedColumns::Column;
  QList<Fitted> fitted{Fitted{50, 50, true}, Fitted{60, 110}, Fitted{120, 280, false, true}};
  if (sets) fitted += {Fitted{40, 60}, Fitted{50, 70}};
  new FittedColumns(table_, fitted);
  table_->verticalHeader()->hide();
  table_->setShowGrid(false);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  // A view does not own the delegate set for a column, hence the table as its parent.
  table_->setItemDelegateForColumn(0, new BrickImageDelegate(kURLRole, BackgroundRemovalStrategy::floodFill, table_));
  table_->verticalHeader()->setDefaultSectionSize(36);
  // With the indicator shown and the sections clickable, a click on a header moves or flips the
  // indicator; the connection below turns that into a sort.
  table_->horizontalHeader()->setSortIndicatorShown(true);
  table_->horizontalHeader()->setSectionsClickable(true);
  // Sorting is stable, so rows a column finds equal keep the catalog's order.
  connect(table_->horizontalHeader(), &QHeaderView::sortIndicatorChanged, this,
          [this](int column, Qt::SortOrder order) {
            // Column 0 holds pictures with empty keys, so a click there leaves the rows as they
            // are.
            if (column > 0) sorted_->sort(column, order);
          });
  // A selected row opens its preview and is deselected; the focus alone selects nothing.
  connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
    // Asks for column 1 because that item has kRowRole. The value comes through the proxy
    // unchanged: sorted by name, the top row of the table may well give 17.
    const QModelIndexList selected = table_->selectionModel()->selectedRows(1);
    // Clearing the selection below calls this again with nothing selected.
    if (selected.isEmpty()) return;
    const int row = selected.first().data(kRowRole).toInt();
    // Posted, so that the selection is not changed from inside its own signal. Once cleared, the
    // same row can be selected again to reopen its preview.
    postToMainThread(this, [this, row] {
      table_->selectionModel()->clearSelection();
      preview(row);
    });
  });
  body_->addWidget(table_);
  layout->addWidget(body_, 1);
}

void PartContainersListView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A window hidden and shown again gets another show event; the query runs for the first only.
  if (!started_) loadContainers();
}

void PartContainersListView::loadContainers() {
  started_ = true;
  const std::shared_ptr<RebrickableCatalog> catalog = catalog_ ? catalog_() : nullptr;
  if (!catalog) {
    // Without a catalog the table opens empty with a count of 0, so the busy indicator does not
    // stay up for good.
    fillTable();
    return;
  }
  using Result = std::pair<QList<CatalogSetResult>, QList<PartMinifigOccurrence>>;
  // The work holds the catalog by shared pointer and has its own copy of the handle, so it reads
  // no member of the widget. The members are written by the second function, which gets the
  // result.
  runInBackground(
      this,
      [catalog, handle = handle_]() -> Result {
        if (handle.kind == PartContainersWindowHandle::Kind::minifigs)
          return {{}, catalog->minifigsContainingPart(handle.partNum, int(handle.colorID), 0)};
        return {catalog->setsContainingPart(handle.partNum, int(handle.colorID), 0), {}};
      },
      [this](const Result& result) {
        sets_ = result.first;
        minifigs_ = result.second;
        fillTable();
      });
}

// Appends without clearing the model, so a second call would list everything twice. Setting the
// sort indicator after the rows are in also sorts them, through the header's signal: sets by
// column 3 descending, figures by column 2 ascending.
void PartContainersListView::fillTable() {
  isLoading_ = false;
  const bool sets = handle_.kind == PartContainersWindowHandle::Kind::sets;
  if (sets) {
    for (int i = 0; i < sets_.size(); ++i) {
      const CatalogSetResult& set = sets_[i];
      auto* image = cell(QString(), QVariant());
      image->setData(set.imgURL ? QVariant(*set.imgURL) : QVariant(), kURLRole);
      // Shown in its display form, but sorted by the set number as the catalog gives it.
      auto* number = cell(SetNumberNormalizer::displayNumber(set.setNum), set.setNum, true);
      number->setData(i, kRowRole);
      rows_->appendRow({image, number, cell(set.name, set.name), cell(formatSetYear(set.year), set.year),
                        cell(formatPieceCount(set.numParts), set.numParts)});
    }
  } else {
    for (int i = 0; i < minifigs_.size(); ++i) {
      const PartMinifigOccurrence& figure = minifigs_[i];
      auto* image = cell(QString(), QVariant());
      image->setData(figure.imgURL ? QVariant(*figure.imgURL) : QVariant(), kURLRole);
      auto* number = cell(figure.figNum, figure.figNum, true);
      number->setData(i, kRowRole);
      rows_->appendRow({image, number, cell(figure.name, figure.name)});
    }
  }
  // Sets open newest first, figures by name; the catalog's order already is that.
  table_->horizontalHeader()->setSortIndicator(sets ? 3 : 2, sets ? Qt::DescendingOrder : Qt::AscendingOrder);
  const qsizetype count = sets ? sets_.size() : minifigs_.size();
  count_->setText(localizedFormat(
      sets ? QStringLiteral("partDetail.appearsInSets.%lld") : QStringLiteral("partDetail.appearsInMinifigs.%lld"),
      {qlonglong(count)}));
  count_->show();
  body_->setCurrentWidget(table_);
  // Comes last, so that whoever hears it finds the rows, their order and the count in place.
  emit loaded();
}

// Reads the proxy, so the numbers come in the order on screen. They are the sort keys: for a set
// the catalog's number, not the display form.
QStringList PartContainersListView::shownRows() const {
  QStringList shown;
  for (int row = 0; row < sorted_->rowCount(); ++row) shown.append(sorted_->index(row, 1).data(kSortRole).toString());
  return shown;
}

// `row` is the index from kRowRole, not the position in the sorted table. An index outside the
// list opens nothing.
void PartContainersListView::preview(int row) {
  QDialog* sheet = nullptr;
  if (handle_.kind == PartContainersWindowHandle::Kind::sets) {
    if (row < 0 || row >= sets_.size()) return;
    const CatalogSetResult set = sets_[row];
    QStringList known;
    // An unknown year or piece count is left out. With both unknown, join() gives an empty text
    // and the sheet has no line of facts.
    if (isKnownSetFact(set.year)) known.append(formatSetYear(set.year));
    if (isKnownSetFact(set.numParts))
      known.append(localizedFormat(QStringLiteral("partContainers.pieces.%lld"), {qlonglong(set.numParts)}));
    const QString facts = known.join(QStringLiteral("   "));
    sheet = previewSheet(this, QStringLiteral("partContainers.preview.setTitle"), set.imgURL, set.name,
                         SetNumberNormalizer::displayNumber(set.setNum), facts,
                         [setNum = set.setNum] { postNavigateToSet(setNum); });
  } else {
    if (row < 0 || row >= minifigs_.size()) return;
    const PartMinifigOccurrence figure = minifigs_[row];
    sheet = previewSheet(this, QStringLiteral("partContainers.preview.minifigTitle"), figure.imgURL, figure.name,
                         figure.figNum, QString(), [catalog = catalog_, figNum = figure.figNum] {
                           // A set is requested by its number alone, but a figure's request takes
                           // the catalog's record, so that is looked up when the button is
                           // pressed. Without a record no request is posted.
                           const auto opened = catalog ? catalog() : nullptr;
                           const auto found = opened ? opened->minifig(figNum) : std::nullopt;
                           if (!found) return;
                           postNavigateToMinifig(*found);
                         });
  }
  // open() returns at once and blocks only the window the sheet belongs to; the sheet lives on
  // until it is closed.
  sheet->open();
}

}  // namespace pellworth
