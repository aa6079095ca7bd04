/*
 * Shows a set's BrickLink price guides, a row for each stored guide, with buttons for the variants
 * still missing. Loads run in the shared PriceLoads, whose signal makes the card refresh the set,
 * note the outcome and redraw its body. The figures drawn from a guide's sales come from a shared
 * cache; where they are not ready, the row shows a spinner while a background task works them out,
 * and a second redraw puts them in. Both kinds of redraw end in showRows(), which reads rows_ and
 * status_, so these must be set before it.
 */
#include "Views/PriceGuide/BrickLinkPriceGuideView.h"
#include "Views/PriceGuide/RetireWidget.h"

#include "ActivitySpinner.h"
#include "Concurrency/BackgroundWork.h"
#include "Localization.h"
#include "Model/CachedPriceGuide.h"
#include "Model/CatalogSet.h"
#include "PlatformAdjustments.h"
#include "PriceRecords/PriceSaleStats.h"
#include "StoredEnum.h"
#include "Views/PriceGuide/GenericPriceGuideView.h"
#include "Views/PriceGuide/PriceGuideTexts.h"
#include "Views/PriceGuide/PriceLoadButton.h"
#include "Views/Shell/ReflowGrid.h"
#include "Views/Shell/StackingRow.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace pellworth {

namespace {

// A wrapping text that asks for its one line where the row has the room, and wraps only where it
// has not (a wrapping label on its own asks for a narrower, wrapped width).
class OneLineFirst : public QLabel {
 public:
  using QLabel::QLabel;
  // Measures the whole text on one line in the label's current font, plus its margins: a text 200
  // pixels wide in a label with a margin of 2 asks for 204. The height is still QLabel's own.
  QSize sizeHint() const override {
    const QMargins margins = contentsMargins();
    return {fontMetrics().horizontalAdvance(text()) + margins.left() + margins.right() + 2 * margin(),
            QLabel::sizeHint().height()};
  }
};

const QString kBrickLink = QStringLiteral("bricklink");
constexpr qint64 kTimeframeDays = 30;
constexpr int kMissingColumns = 3;

QFrame* divider() {
  auto* line = new QFrame;
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  return line;
}

QLabel* note(const QString& text, const QString& objectName) {
  auto* label = new QLabel(text);
  label->setObjectName(objectName);
  label->setWordWrap(true);
  return label;
}

}  // namespace

// The order counts: the buttons for missing variants follow it, and takeNoteOfLoads() takes the
// first note it finds along it. The list is built once and lives on, so the reference stays valid.
const QList<BrickLinkPriceGuideView::Variant>& BrickLinkPriceGuideView::variants() {
  static const QList<Variant> all{
      {PricingCondition::new_, PricingGuideType::sold, "priceGuide.button.fetchNewSold"},
      {PricingCondition::new_, PricingGuideType::stock, "priceGuide.button.fetchNewListings"},
      {PricingCondition::used, PricingGuideType::sold, "priceGuide.button.fetchUsedSold"},
      {PricingCondition::used, PricingGuideType::stock, "priceGuide.button.fetchUsedListings"},
  };
  return all;
}

QList<std::shared_ptr<CachedPriceGuide>> BrickLinkPriceGuideView::guides(const CatalogSet& set) {
  return GenericPriceGuideView::guides(set, kBrickLink);
}

QList<BrickLinkPriceGuideView::Variant> BrickLinkPriceGuideView::missingVariants(const CatalogSet& set) {
  return missingVariants(guides(set));
}

// Compares the stored texts of a guide with the raw values of the enums. With guides for new sold
// and used listings, the result is new listings and used sold, in the order of variants().
QList<BrickLinkPriceGuideView::Variant> BrickLinkPriceGuideView::missingVariants(
    const QList<std::shared_ptr<CachedPriceGuide>>& rows) {
  QList<Variant> missing;
  for (const Variant& variant : variants()) {
    const bool present = std::any_of(rows.begin(), rows.end(), [&](const auto& guide) {
      return guide->conditionType() == rawValue(variant.condition) && guide->guideType() == rawValue(variant.guideType);
    });
    if (!present) missing.append(variant);
  }
  return missing;
}

// For callers that need the values at once: the figures are dereferenced right away, with no
// pending state as in figuresFor().
BrickLinkPriceGuideView::RowValues BrickLinkPriceGuideView::rowValues(const CachedPriceGuide& guide,
                                                                      const QDateTime& now) {
  return rowValues(guide, *SalesFiguresCache::shared().figures(guide), now);
}

BrickLinkPriceGuideView::RowValues BrickLinkPriceGuideView::rowValues(const CachedPriceGuide& guide,
                                                                      const SalesFigures& figures,
                                                                      const QDateTime& now) {
  RowValues values;
  values.isNew = guide.conditionType() == QStringLiteral("new");
  // Anything but "stock" counts as sold here, while the timeframe below is given only for exactly
  // "sold".
  values.isSold = guide.guideType() != QStringLiteral("stock");
  values.trimmedSales = figures.trimmedSales;
  values.grid.currency = guide.currency().value_or(QStringLiteral("USD"));
  // A market price or a single counted unit is enough to let the guide's own figures through.
  const bool noMarket = !guide.marketPrice() && guide.quantitySold() == 0 && guide.totalQuantity() == 0;
  if (values.trimmedSales.isEmpty() && noMarket) {
    // No sales and no listings: no price, whatever zeros the service sent.
  } else if (values.trimmedSales.isEmpty()) {
    // Without single sales the guide's own aggregates are shown. The median is left absent, so the
    // grid shows a dash for it.
    values.grid.avgPrice = guide.avgPrice();
    values.grid.qtyAvgPrice = guide.qtyAvgPrice();
    values.grid.minPrice = guide.minPrice();
    values.grid.maxPrice = guide.maxPrice();
    values.firstCount = guide.quantitySold();
    values.secondCount = guide.totalQuantity();
  } else {
    // Figures worked out from the sales come first, and each falls back on the guide's own value
    // by itself: a missing mean takes guide.avgPrice() even when minimum and maximum come from the
    // sales. The median has no such fallback. Both counts are taken from the sales, to match the
    // prices beside them.
    const PriceSaleStats::Aggregates& stats = figures.stats;
    values.grid.avgPrice = stats.mean ? stats.mean : guide.avgPrice();
    values.grid.qtyAvgPrice = stats.weightedMean ? stats.weightedMean : guide.qtyAvgPrice();
    values.grid.median = stats.median;
    values.grid.minPrice = stats.min ? stats.min : guide.minPrice();
    values.grid.maxPrice = stats.max ? stats.max : guide.maxPrice();
    values.firstCount = stats.saleCount;
    values.secondCount = stats.unitsCount;
  }
  if (guide.guideType() == QStringLiteral("sold"))
    values.timeframe = PriceSaleStats::timeframeLabel(values.trimmedSales, now, kTimeframeDays);
  return values;
}

QString BrickLinkPriceGuideView::variantTitle(const CachedPriceGuide& guide, const RowValues& values) {
  QString title = PriceGuideTexts::joined(PriceGuideTexts::conditionLabel(guide.conditionType()),
                                          PriceGuideTexts::typeLabel(guide.guideType() == QStringLiteral("sold")));
  if (values.timeframe) title = PriceGuideTexts::joined(title, *values.timeframe);
  return title;
}

BrickLinkPriceGuideView::BrickLinkPriceGuideView(std::shared_ptr<CatalogSet> set, PriceGuideServices services,
                                                 QWidget* parent)
    : QGroupBox(parent), set_(std::move(set)), services_(std::move(services)) {
  content_ = new QVBoxLayout(this);
  content_->setSpacing(12);
  auto* title = new QLabel(localized(QStringLiteral("priceGuide.bricklink.title")));
  QFont headline = title->font();
  headline.setBold(true);
  title->setFont(headline);
  content_->addWidget(title);
  // A load may have ended before this card was opened, so its outcome is asked for here. It has to
  // precede rebuild(), which shows the note.
  takeNoteOfLoads();
  connect(services_.loads, &PriceLoads::changed, this, &BrickLinkPriceGuideView::loadChanged);
  rebuild();
}

// Asked of the shared loads and not remembered here, so a card built in the middle of a load shows
// it as running.
bool BrickLinkPriceGuideView::isLoadingInitial() const {
  return services_.loads->isRunning(set_->objectID(), PriceGuideServices::serviceKind(kBrickLink));
}

bool BrickLinkPriceGuideView::isVariantInFlight(PricingCondition condition, PricingGuideType guideType) const {
  return services_.loads->isRunning(set_->objectID(), PriceGuideServices::guideKind(condition, guideType));
}

QSet<QString> BrickLinkPriceGuideView::inFlightVariants() const {
  QSet<QString> keys;
  for (const Variant& variant : variants()) {
    if (isVariantInFlight(variant.condition, variant.guideType))
      keys.insert(PriceGuideTexts::variantKey(variant.condition, variant.guideType));
  }
  return keys;
}

// Looks for a note on the load of the whole service first, then on each variant, and stops at the
// first one found. `outcome` then still belongs to that note, which is what offersSettings_ needs.
// If the service and new sold give none but new listings does, the loop breaks at the next variant
// and `outcome` is that of new listings.
void BrickLinkPriceGuideView::takeNoteOfLoads() {
  const ObjectID id = set_->objectID();
  auto outcome = services_.loads->lastOutcome(id, PriceGuideServices::serviceKind(kBrickLink));
  // Passed as a function, so the guides are fetched only if noteFor() asks for them.
  status_ = PriceGuideServices::noteFor(outcome, [this] { return guides(*set_).isEmpty(); });
  for (const Variant& variant : variants()) {
    if (!status_.isEmpty()) break;
    outcome = services_.loads->lastOutcome(id, PriceGuideServices::guideKind(variant.condition, variant.guideType));
    status_ = PriceGuideServices::noteFor(outcome, {});
  }
  offersSettings_ = PriceGuideServices::offersSettings(outcome);
}

void BrickLinkPriceGuideView::loadChanged(const QString& key) {
  const ObjectID id = set_->objectID();
  // The signal carries the key of whichever load changed, also for other sets. Five keys concern
  // this card: the one for the whole service and one for each of the four variants.
  bool ours = key == PriceLoads::keyOf(id, PriceGuideServices::serviceKind(kBrickLink));
  for (const Variant& variant : variants())
    ours = ours || key == PriceLoads::keyOf(id, PriceGuideServices::guideKind(variant.condition, variant.guideType));
  if (!ours) return;
  // The set is refreshed first, since both the note and the rows below are worked out from its
  // guides.
  PriceGuideServices::refresh(*set_);
  takeNoteOfLoads();
  rebuild();
}

// Reads the guides again and draws them. showRows() alone draws the guides already held, which is
// enough when only their figures have arrived.
void BrickLinkPriceGuideView::rebuild() {
  rows_ = guides(*set_);
  showRows();
}

void BrickLinkPriceGuideView::showRows() {
  // Only the body is replaced; the title stays in content_.
  QVBoxLayout* column = replaceBody(body_, content_, 12);

  if (rows_.isEmpty()) {
    auto* button = new PriceLoadButton(QStringLiteral("BrickLink"), isLoadingInitial(), [this] { loadAll(); });
    button->setPacingWait(services_.loads->pacingWait(set_->objectID(), PriceGuideServices::serviceKind(kBrickLink)));
    column->addWidget(button);
  } else {
    for (qsizetype i = 0; i < rows_.size(); ++i) {
      if (i > 0) column->addWidget(divider());
      column->addWidget(variantRow(*rows_[i]));
    }
    if (const QList<Variant> missing = missingVariants(rows_); !missing.isEmpty())
      column->addWidget(missingVariantGrid(missing));
  }
  // The idle note is a last resort, used when there is no note from a load, no guide to show and
  // no first load running.
  const QString shown = status_.isEmpty() && rows_.isEmpty() && !isLoadingInitial()
                            ? services_.idleNote(kBrickLink, QStringLiteral("BrickLink"))
                            : status_;
  if (!shown.isEmpty()) column->addWidget(note(shown, QStringLiteral("loadStatus")));
  // The link goes with the note of a load. An idle note shown in its place differs from the empty
  // status_ and so gets no link.
  if (QWidget* link = offersSettings_ && shown == status_ ? services_.settingsLink() : nullptr) column->addWidget(link);
}

// Returns kept figures, or works them out at once where the cache judges that fit for this key.
// Otherwise it starts a background task and returns null, which variantRow() takes as the sign to
// show a pending row.
std::shared_ptr<const SalesFigures> BrickLinkPriceGuideView::figuresFor(const CachedPriceGuide& guide) {
  SalesFiguresCache& cache = SalesFiguresCache::shared();
  const SalesFiguresCache::Key key = SalesFiguresCache::Key::of(guide);
  if (auto kept = cache.find(key)) return kept;
  if (SalesFiguresCache::worksOutInline(key)) return cache.figures(guide);
  computeFigures(key);
  return nullptr;
}

// Off the main thread, once per stored state; a result for a state the shown guide no longer has
// is dropped, and a card closed meanwhile gets nothing. The shown guides are the context's own
// objects, so they hold any change made or merged since; the store is not read again.
void BrickLinkPriceGuideView::computeFigures(const SalesFiguresCache::Key& key) {
  // Each redraw asks again for figures still pending, so without this check a redraw during the
  // work would start the same task twice.
  if (computing_.contains(key)) return;
  computing_.append(key);
  // The task gets its own copy of the JSON and touches no guide, as those belong to the main
  // thread.
  runInBackground(
      this, [json = key.detailJSON] { return SalesFiguresCache::compute(json); },
      [this, key](SalesFigures figures) {
        // The result is kept only if a shown guide still has this key. The key is noted as done in
        // either case, so that it leaves computing_.
        for (const auto& guide : rows_) {
          if (SalesFiguresCache::Key::of(*guide) == key)
            SalesFiguresCache::shared().insert(key, std::make_shared<const SalesFigures>(std::move(figures)));
        }
        // Figures that arrive together are shown by one rebuild, once the event loop turns.
        computed_.append(key);
        // When three results come in before the event loop turns, the list grows to 1, 2 and 3:
        // the first posts the call, and that call takes all three keys.
        if (computed_.size() == 1) postToMainThread(this, [this] { showComputedFigures(); });
      });
}

void BrickLinkPriceGuideView::showComputedFigures() {
  // Emptying computed_ lets the next result post a call again. The keys leave computing_ before
  // the redraw, so that figures which were dropped can be started anew by it.
  for (const SalesFiguresCache::Key& key : std::exchange(computed_, {})) computing_.removeOne(key);
  // The rows are not fetched again here, so guides deleted since the last rebuild() have to go
  // before showRows() reads them.
  rows_.removeIf([](const auto& guide) { return guide->isDeleted() || !guide->managedObjectContext(); });
  showRows();
  // Sent after the redraw, so that listeners find the new rows in place.
  emit figuresComputed();
}

// The title, then what a row sums up beside it; under it in a narrow column.
StackingRow* BrickLinkPriceGuideView::rowHeader(const QString& title, bool isNew, bool isSold) {
  auto* row = new StackingRow;
  auto* titled = new QWidget;
  auto* header = new QHBoxLayout(titled);
  header->setContentsMargins(0, 0, 0, 0);
  auto* icon = new QLabel(isNew ? QStringLiteral("\u2726") : QStringLiteral("\u21BB"));
  QPalette iconPalette = icon->palette();
  iconPalette.setColor(QPalette::WindowText,
                       readableStatusColor(isNew ? QColor(0x0A, 0x84, 0xFF) : QColor(0xFF, 0x9F, 0x0A)));
  icon->setPalette(iconPalette);
  header->addWidget(icon);
  auto* titleLabel = new OneLineFirst(title);
  titleLabel->setObjectName(QStringLiteral("variantTitle"));
  QFont bold = titleLabel->font();
  bold.setBold(true);
  titleLabel->setFont(bold);
  titleLabel->setWordWrap(true);
  header->addWidget(titleLabel);

  const PricingCondition condition = isNew ? PricingCondition::new_ : PricingCondition::used;
  const PricingGuideType guideType = isSold ? PricingGuideType::sold : PricingGuideType::stock;
  // While the variant loads, the spinner takes the place of the reload button, so the row cannot
  // start the same load again.
  if (isVariantInFlight(condition, guideType)) {
    header->addWidget(new ActivitySpinner);
  } else {
    auto* reload = new QToolButton;
    reload->setObjectName(QStringLiteral("reloadVariant"));
    reload->setAutoRaise(true);
    reload->setIcon(style()->standardIcon(QStyle::SP_BrowserReload, nullptr, this));
    reload->setToolTip(localized(QStringLiteral("priceGuide.reloadVariant")));
    reload->setAccessibleName(reload->toolTip());
    connect(reload, &QToolButton::clicked, this, [this, condition, guideType] { loadVariant(condition, guideType); });
    header->addWidget(reload);
  }
  header->addStretch(1);
  row->addWidget(titled, 1);
  return row;
}

// Stands in for a row until its figures are ready. The title lacks the timeframe, as that is
// derived from the sales; the reload button or its spinner is there as usual.
QWidget* BrickLinkPriceGuideView::pendingRow(const CachedPriceGuide& guide) {
  const bool isNew = guide.conditionType() == QStringLiteral("new");
  const bool isSold = guide.guideType() != QStringLiteral("stock");
  auto* row = new QWidget;
  row->setObjectName(QStringLiteral("pendingVariantRow"));
  auto* stack = new QVBoxLayout(row);
  stack->setContentsMargins(0, 4, 0, 4);
  stack->setSpacing(8);
  stack->addWidget(rowHeader(PriceGuideTexts::joined(PriceGuideTexts::conditionLabel(guide.conditionType()),
                                                     PriceGuideTexts::typeLabel(isSold)),
                             isNew, isSold));
  auto* line = new QHBoxLayout;
  line->addWidget(new ActivitySpinner);
  line->addStretch(1);
  stack->addLayout(line);
  return row;
}

QWidget* BrickLinkPriceGuideView::variantRow(const CachedPriceGuide& guide) {
  const std::shared_ptr<const SalesFigures> figures = figuresFor(guide);
  if (!figures) return pendingRow(guide);
  // The clock can be supplied by the services, which fixes the "now" that the timeframe is
  // measured against; without one the current time in UTC is used.
  const RowValues values =
      rowValues(guide, *figures, services_.now ? services_.now() : QDateTime::currentDateTimeUtc());
  auto* row = new QWidget;
  row->setObjectName(QStringLiteral("variantRow"));
  auto* stack = new QVBoxLayout(row);
  stack->setContentsMargins(0, 4, 0, 4);
  stack->setSpacing(8);

  StackingRow* header = rowHeader(variantTitle(guide, values), values.isNew, values.isSold);
  auto* summary = new QLabel(
      PriceGuideTexts::joined(localizedFormat(values.isSold ? QStringLiteral("priceGuide.summary.sales %lld")
                                                            : QStringLiteral("priceGuide.summary.listings %lld"),
                                              {values.firstCount}),
                              localizedFormat(QStringLiteral("priceGuide.summary.units %lld"), {values.secondCount})));
  summary->setObjectName(QStringLiteral("summary"));
  QPalette dim = summary->palette();
  dim.setColor(QPalette::WindowText, secondaryForeground());
  summary->setPalette(dim);
  header->addWidget(summary);
  stack->addWidget(header);

  stack->addWidget(new AggregateStatsGrid(values.grid));

  // The button needs single sales to list, so a guide with nothing but aggregates has none.
  if (!values.trimmedSales.isEmpty()) {
    auto* listings = new QPushButton(localizedFormat(
        values.isSold ? QStringLiteral("priceGuide.viewSales %lld") : QStringLiteral("priceGuide.viewListings %lld"),
        {qint64(values.trimmedSales.size())}));
    listings->setObjectName(QStringLiteral("openListings"));
    listings->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView, nullptr, this));
    // The values are captured by copy, as the local ones are gone by the time of a click.
    connect(listings, &QPushButton::clicked, this, [this, values] { openListings(values); });
    auto* line = new QHBoxLayout;
    line->addWidget(listings);
    line->addStretch(1);
    stack->addLayout(line);
  }
  return row;
}

QWidget* BrickLinkPriceGuideView::missingVariantGrid(const QList<Variant>& missing) {
  auto* grid = new ReflowGrid(kMissingColumns, 6);
  grid->setContentsMargins(0, 4, 0, 0);
  for (qsizetype i = 0; i < missing.size(); ++i) {
    // Copied for the click handler, since the list of missing variants does not outlive the
    // drawing.
    const Variant variant = missing[i];
    const bool inFlight = isVariantInFlight(variant.condition, variant.guideType);
    auto* button = new QPushButton(localized(QString::fromLatin1(variant.buttonKey)));
    button->setObjectName(QStringLiteral("missingVariant"));
    // A button whose load is running is disabled and carries a spinner in a layout of its own. The
    // redraw that follows the end of the load removes or enables it.
    button->setEnabled(!inFlight);
    if (inFlight) {
      auto* inner = new QHBoxLayout(button);
      inner->setContentsMargins(6, 0, 0, 0);
      inner->addWidget(new ActivitySpinner);
      inner->addStretch(1);
    }
    connect(button, &QPushButton::clicked, this,
            [this, variant] { loadVariant(variant.condition, variant.guideType); });
    grid->addWidget(button);
  }
  return grid;
}

// Only starts the load. Progress and result come back through loadChanged(), so nothing is redrawn
// here.
void BrickLinkPriceGuideView::loadAll() { services_.loadPrices(*set_, kBrickLink); }

void BrickLinkPriceGuideView::loadVariant(PricingCondition condition, PricingGuideType guideType) {
  services_.loadBrickLinkGuide(*set_, condition, guideType);
}

void BrickLinkPriceGuideView::openListings(const RowValues& values) {
  // The handler is optional; without one a click does nothing.
  if (!services_.openListings) return;
  // Hands over what identifies the guide and not its sales: the set's URI, condition, type and set
  // number, the last being empty when the set has none.
  services_.openListings(
      {set_->objectID().uriRepresentation(), values.isNew ? QStringLiteral("new") : QStringLiteral("used"),
       values.isSold ? QStringLiteral("sold") : QStringLiteral("stock"), set_->setNumber().value_or(QString())});
}

}  // namespace pellworth
