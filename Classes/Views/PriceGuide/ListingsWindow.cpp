/*
 * Shows the single sales or listings behind one BrickLink guide: a header with the set's image and
 * name, a count, a monthly chart for sales and a sortable table. Showing the window runs load,
 * which finds the set and guide named by the handle and takes the sales from the shared
 * SalesFiguresCache, or has them worked out in the background. Both ways end in rebuild, which
 * draws from the members alone. The table reads its own copy of the sales through SalesModel, and
 * SalesSortProxy on top of it orders the rows.
 */
#include "Views/PriceGuide/ListingsWindow.h"
#include "Views/PriceGuide/RetireWidget.h"

#include "ActivitySpinner.h"
#include "BrickImage.h"
#include "CurrencyFormatter.h"
#include "Localization.h"
#include "Model/CachedPriceGuide.h"
#include "Model/CatalogSet.h"
#include "ObjectStore/ManagedObjectContext.h"
#include "PlatformAdjustments.h"
#include "PriceRecords/PriceSaleStats.h"
#include "Views/PriceGuide/MonthlyDistributionChart.h"
#include "Views/PriceGuide/PriceGuideTexts.h"
#include "Views/PriceGuide/SalesFiguresCache.h"
#include "Views/Shell/ContentUnavailableView.h"
#include "Views/Shell/FittedColumns.h"
#include "Views/Shell/SceneWindows.h"

#include <QAbstractTableModel>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QShowEvent>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>

namespace pellworth {

namespace {

// Names what a column shows, not where it stands: quantity is the second column for sales but the
// first for stock. Positions are turned into these values through the ColumnSpec list.
enum class Column { date, quantity, unitPrice, seller, buyer, ships };

// The heading is kept as a key and translated when the header asks for it. The pointer is not
// owned, so it has to be a string literal or live as long.
struct ColumnSpec {
  Column column;
  const char* headingKey;
  int idealWidth;
};

// The order here is the order on screen, and the index into this list is the model's column
// number.
const QList<ColumnSpec>& salesColumns() {
  static const QList<ColumnSpec> columns{
      {Column::date, "priceGuide.listingsWindow.col.date", 110},
      {Column::quantity, "priceGuide.listingsWindow.col.qty", 60},
      {Column::unitPrice, "priceGuide.listingsWindow.col.unitPrice", 100},
      {Column::seller, "priceGuide.listingsWindow.col.seller", 80},
      {Column::buyer, "priceGuide.listingsWindow.col.buyer", 80},
  };
  return columns;
}

// Listings in stock show no date or countries, but whether the seller ships.
const QList<ColumnSpec>& stockColumns() {
  static const QList<ColumnSpec> columns{
      {Column::quantity, "priceGuide.listingsWindow.col.qty", 60},
      {Column::unitPrice, "priceGuide.listingsWindow.col.unitPrice", 100},
      {Column::ships, "priceGuide.listingsWindow.col.ships", 60},
  };
  return columns;
}

// A sale's ordering within one column: undated sales before every dated one, missing country
// codes as the empty text, unknown shipping with the listings that do not ship.
std::weak_ordering compareBy(Column column, const PriceSale& a, const PriceSale& b) {
  switch (column) {
    case Column::date:
      // Past this check either both sales have a date or neither has, which the next line settles,
      // so the dates can be read below without another test.
      if (a.date.has_value() != b.date.has_value())
        return a.date.has_value() ? std::weak_ordering::greater : std::weak_ordering::less;
      if (!a.date) return std::weak_ordering::equivalent;
      return *a.date < *b.date ? std::weak_ordering::less
                               : (*b.date < *a.date ? std::weak_ordering::greater : std::weak_ordering::equivalent);
    case Column::quantity: return a.quantity <=> b.quantity;
    case Column::unitPrice: return a.unitPrice <=> b.unitPrice;
    case Column::seller:
      // compare gives an int of which only the sign counts; comparing it with 0 turns it into an
      // ordering.
      return a.sellerCountryCode.value_or(QString()).compare(b.sellerCountryCode.value_or(QString())) <=> 0;
    case Column::buyer:
      return a.buyerCountryCode.value_or(QString()).compare(b.buyerCountryCode.value_or(QString())) <=> 0;
    // No becomes 0 and yes becomes 1, so ascending order puts the listings that ship last.
    case Column::ships: return int(a.shippingAvailable.value_or(false)) <=> int(b.shippingAvailable.value_or(false));
  }
  return std::weak_ordering::equivalent;
}

// Holds constant copies of all it shows, so the window may clear or replace its own sales while a
// table is still up. As nothing in it changes, it sends no change signals; new sales need a new
// model, which rebuild makes.
class SalesModel : public QAbstractTableModel {
 public:
  SalesModel(QList<PriceSale> sales, QList<ColumnSpec> columns, QString currency, QFont font, QObject* parent)
      : QAbstractTableModel(parent),
        sales_(std::move(sales)),
        columns_(std::move(columns)),
        currency_(currency),
        font_(std::move(font)) {}

  // A valid parent is a cell, and cells of a flat table have no children, hence 0 here and for the
  // columns.
  int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : int(sales_.size()); }
  int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : int(columns_.size()); }

  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section >= columns_.size()) return {};
    return localized(QString::fromLatin1(columns_[section].headingKey));
  }

  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || index.row() >= sales_.size()) return {};
    const PriceSale& sale = sales_[index.row()];
    const Column column = columns_[index.column()].column;
    // Has to stand before the test for the display role, which would turn the colour request away.
    if (role == Qt::ForegroundRole && column == Column::ships) {
      return sale.shippingAvailable.value_or(false) ? QColor(0x30, 0xB0, 0x50) : secondaryForeground();
    }
    if (role != Qt::DisplayRole) return {};
    switch (column) {
      case Column::date:
        // The time is made local before the day is taken from it, so a sale at 23:30 UTC on 1
        // March reads as 2 March one hour east of UTC.
        return sale.date ? QLocale().toString(sale.date->toLocalTime().date(), QLocale::ShortFormat)
                         : QStringLiteral("\u2014");
      case Column::quantity: return QLocale().toString(sale.quantity);
      case Column::unitPrice: return CurrencyFormatter::format(sale.unitPrice, currency_);
      case Column::seller: return PriceGuideTexts::countryLabel(sale.sellerCountryCode, font_);
      case Column::buyer: return PriceGuideTexts::countryLabel(sale.buyerCountryCode, font_);
      case Column::ships:
        // Unknown shipping gets a dash of its own here, although sorting puts it level with
        // listings that do not ship.
        if (!sale.shippingAvailable) return QStringLiteral("\u2014");
        return *sale.shippingAvailable ? QStringLiteral("\u2714") : QStringLiteral("\u2715");
    }
    return {};
  }

  // Takes rows of this model, not of the sorted view. Equal values give false both ways, as a sort
  // needs.
  bool lessThan(int column, int rowA, int rowB) const {
    return compareBy(columns_[column].column, sales_[rowA], sales_[rowB]) < 0;
  }

 private:
  const QList<PriceSale> sales_;
  const QList<ColumnSpec> columns_;
  const QString currency_;
  const QFont font_;
};

// Sorts by the sale values themselves, never by their display texts.
class SalesSortProxy : public QSortFilterProxyModel {
 public:
  using QSortFilterProxyModel::QSortFilterProxyModel;

 protected:
  bool lessThan(const QModelIndex& left, const QModelIndex& right) const override {
    // The cast is unchecked and holds because rebuild gives this proxy no other source than a
    // SalesModel. The indexes passed in belong to that source, so their rows fit its list
    // directly.
    const auto* model = static_cast<const SalesModel*>(sourceModel());
    return model->lessThan(left.column(), left.row(), right.row());
  }
};

// The scale works on the label's own default font, so 0.85 means 85 percent of the usual size.
QLabel* textLabel(const QString& text, qreal scale, bool bold, std::optional<QColor> colour) {
  auto* label = new QLabel(text);
  QFont font = scaledFont(label->font(), scale);
  font.setBold(bold);
  label->setFont(font);
  if (colour) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, *colour);
    label->setPalette(palette);
  }
  return label;
}

QFrame* divider() {
  auto* line = new QFrame;
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  return line;
}

}  // namespace

ListingsWindow::ListingsWindow(ListingsWindowHandle handle, ManagedObjectContext* viewContext, QWidget* parent)
    : QWidget(parent), handle_(std::move(handle)), viewContext_(viewContext) {
  setMinimumSize(600, 400);
  setWindowTitle(title(handle_));
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(0);

  auto* header = new QWidget;
  auto* row = new QHBoxLayout(header);
  row->setSpacing(12);
  image_ =
      new BrickImage(std::nullopt, BrickImage::DisplaySize::inlineSide(60), {}, BackgroundRemovalStrategy::floodFill);
  image_->setFixedSize(60, 60);
  row->addWidget(image_);
  auto* lines = new QVBoxLayout;
  lines->setSpacing(2);
  name_ = textLabel(QString(), 1.0, true, std::nullopt);
  titleLabel_ = textLabel(title(handle_), 1.0, true, std::nullopt);
  lines->addWidget(name_);
  lines->addWidget(titleLabel_);
  lines->addWidget(
      textLabel(localized(QStringLiteral("priceGuide.listingsWindow.subtitle")), 0.85, false, secondaryForeground()));
  row->addLayout(lines);
  row->addStretch(1);
  count_ = textLabel(QString(), 0.85, false, secondaryForeground());
  row->addWidget(count_);
  column_->addWidget(header);
  column_->addWidget(divider());
  // Gives the window a body before the first load. It writes to the image, name, title and count
  // labels, so these must exist by now.
  rebuild();
}

QWidget* ListingsWindow::open(const ListingsWindowHandle& handle) {
  return SceneWindows::openListings(handle.toVariantMap());
}

QString ListingsWindow::title(const ListingsWindowHandle& handle) {
  // Any guide type but "stock" is titled as sold, matching the test by which rebuild picks the
  // columns.
  return PriceGuideTexts::joined(
      PriceGuideTexts::joined(handle.setNumberDisplay, PriceGuideTexts::conditionLabel(handle.condition)),
      PriceGuideTexts::typeLabel(handle.guideType != QStringLiteral("stock")));
}

QString ListingsWindow::countText() const { return count_->text(); }

void ListingsWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Spontaneous show events come from the window system, for instance when a minimised window is
  // restored, and keep what is there. Each show by the program itself loads again.
  if (!event->spontaneous()) load();
}

void ListingsWindow::load() {
  // Old sales and any computation still running go first, so that a load which finds no set or
  // guide does not leave the previous rows standing.
  sales_.clear();
  figures_.supersede();
  const ObjectID id = ObjectID::fromUri(handle_.catalogSetURI);
  // Without a context, a usable ID or a stored object this stays null, and the load goes straight
  // on to rebuild with no sales.
  const ObjectPtr object = viewContext_ && !id.isNull() ? viewContext_->objectIfExists(id) : nullptr;
  // static_pointer_cast checks nothing itself, so the entity name has to prove that the object is
  // a set.
  if (object && object->entity().name() == CatalogSet::entityName()) {
    const auto set = std::static_pointer_cast<CatalogSet>(object);
    thumbnailURL_ = set->imageURL();
    setName_ = set->name();
    std::shared_ptr<CachedPriceGuide> guide;
    for (const auto& candidate : set->cachedPriceGuides()) {
      if (candidate->providerName() == QStringLiteral("bricklink") && candidate->conditionType() == handle_.condition &&
          candidate->guideType() == handle_.guideType) {
        guide = candidate;
        break;
      }
    }
    // USD stands in when the guide is missing or names no currency.
    currency_ = guide ? guide->currency().value_or(QStringLiteral("USD")) : QStringLiteral("USD");
    if (guide) {
      SalesFiguresCache& cache = SalesFiguresCache::shared();
      const SalesFiguresCache::Key key = SalesFiguresCache::Key::of(*guide);
      // Kept figures are used at once, and those the cache deems fit to work out inline are
      // computed right here. For the rest sales_ stays empty until the callback in computeFigures
      // fills it and rebuilds a second time.
      if (const auto kept = cache.find(key)) {
        sales_ = kept->trimmedSales;
      } else if (SalesFiguresCache::worksOutInline(key)) {
        sales_ = cache.figures(*guide)->trimmedSales;
      } else {
        computeFigures(key);
      }
    }
  }
  rebuild();
}

// The figures belong to the stored state they were decoded from; a newer load drops them.
void ListingsWindow::computeFigures(const SalesFiguresCache::Key& key) {
  // The work gets only a copy of the JSON text and touches neither the window nor the stored
  // objects, which lets it run off the main thread. The second function is the one that uses the
  // window.
  figures_.run([json = key.detailJSON] { return SalesFiguresCache::compute(json); },
               [this, key](SalesFigures figures) {
                 // Copied before the next line moves figures into the cache; the other way round
                 // it would read an object already emptied.
                 sales_ = figures.trimmedSales;
                 SalesFiguresCache::shared().insert(key, std::make_shared<const SalesFigures>(std::move(figures)));
                 rebuild();
                 emit salesLoaded();
               });
}

void ListingsWindow::rebuild() {
  image_->setURLString(thumbnailURL_);
  const bool named = setName_ && !setName_->isEmpty();
  name_->setText(setName_.value_or(QString()));
  name_->setVisible(named);
  QFont titleFont = titleLabel_->font();
  // The title is bold while the set's name is unknown; with a name above it, it steps back to a
  // plain, secondary line.
  titleFont.setBold(!setName_.has_value());
  titleLabel_->setFont(titleFont);
  QPalette titlePalette = palette();
  if (setName_) titlePalette.setColor(QPalette::WindowText, secondaryForeground());
  titleLabel_->setPalette(titlePalette);
  const bool loading = isLoadingSales();
  // Left blank while loading, since a count of 0 would pass for a result.
  count_->setText(
      loading ? QString()
              : localizedFormat(QStringLiteral("priceGuide.listingsWindow.count %lld"), {qint64(sales_.size())}));

  retireWidget(body_);
  // Table and chart belong to the body just retired. The branches below do not always make new
  // ones, so the pointers are cleared first.
  table_ = nullptr;
  chart_ = nullptr;
  body_ = new QWidget;
  auto* column = new QVBoxLayout(body_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  if (loading) {
    column->addWidget(new ActivitySpinner, 1, Qt::AlignCenter);
  } else if (sales_.isEmpty()) {
    auto* empty = new ContentUnavailableView;
    empty->setContent(QStringLiteral("tray"), localized(QStringLiteral("priceGuide.listingsWindow.empty")), QString());
    column->addWidget(empty, 1);
  } else {
    const bool stock = handle_.guideType == QStringLiteral("stock");
    if (!stock) {
      const QList<PriceSaleStats::MonthlyBucket> buckets = PriceSaleStats::monthlyBuckets(sales_);
      // Sales that all fall into one month give a single bucket and no chart; from two buckets on
      // there is a spread to show.
      if (buckets.size() >= 2) {
        chart_ = new MonthlyDistributionChart(buckets);
        auto* inset = new QWidget;
        auto* insetLayout = new QVBoxLayout(inset);
        insetLayout->setContentsMargins(12, 8, 12, 8);
        insetLayout->addWidget(chart_);
        column->addWidget(inset);
        column->addWidget(divider());
      }
    }
    const QList<ColumnSpec>& specs = stock ? stockColumns() : salesColumns();
    table_ = new QTableView;
    // setModel does not take ownership, so model and proxy are made children of the body and go
    // when it does.
    auto* model = new SalesModel(sales_, specs, currency_, table_->font(), body_);
    auto* proxy = new SalesSortProxy(body_);
    proxy->setSourceModel(model);
    table_->setModel(proxy);
    QList<FittedColumns::Column> fitted;
    for (const ColumnSpec& spec : specs) fitted.append({50, spec.idealWidth});
    new FittedColumns(table_, fitted);
    // Rows keep the loaded order (newest first) until the user picks a column.
    table_->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    // Must follow the line above: enabling sorting sorts at once by the column the indicator
    // names, and -1 names none.
    table_->setSortingEnabled(true);
    table_->setSelectionMode(QAbstractItemView::NoSelection);
    table_->verticalHeader()->hide();
    column->addWidget(table_, 1);
  }
  // The stretch gives the body all the height that the header leaves over.
  column_->addWidget(body_, 1);
}

}  // namespace pellworth
