/*
 * Draws one price service's card from what is stored for the set, and draws it whole again
 * whenever a load of that service for that set changes. The constructor and loadChanged both turn
 * the last load outcome into status_ and offersSettings_ and then call rebuild, which reads the
 * guides afresh, so no guide is kept between two drawings. The load button ends in load(), which
 * hands nothing back to the card: progress and result arrive through the changed signal of the
 * shared PriceLoads. The static functions choose, order and name the guides for the drawing code.
 */
#include "Views/PriceGuide/GenericPriceGuideView.h"
#include "Views/PriceGuide/RetireWidget.h"

#include "CurrencyFormatter.h"
#include "Localization.h"
#include "Model/CachedPriceGuide.h"
#include "Model/CatalogSet.h"
#include "PlatformAdjustments.h"
#include "Services/CachedPriceGuideJSON.h"
#include "Views/PriceGuide/PriceGuideTexts.h"
#include "Views/PriceGuide/PriceLoadButton.h"
#include "Views/Shell/StackingRow.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace pellworth {

namespace {

// The colour goes into the label's own copy of the palette, so without one the label keeps the
// colours it inherits.
QLabel* styledLabel(const QString& text, const QString& objectName, std::optional<QColor> colour = std::nullopt,
                    bool bold = false) {
  auto* label = new QLabel(text);
  label->setObjectName(objectName);
  if (colour) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, *colour);
    label->setPalette(palette);
  }
  if (bold) {
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
  }
  return label;
}

// Only a rate above zero is green: 0.1 is green, while 0 and -3 are both red.
QColor growthColour(const Decimal& percent) {
  return readableStatusColor(percent > Decimal(0) ? QColor(0x30, 0xB0, 0x50) : QColor(0xE0, 0x3A, 0x30));
}

// One filled list is enough, so detailSection has to cope with the other being empty.
bool hasDetails(const CachedPriceGuide& guide) {
  return !CachedPriceGuideJSON::forecasts(guide).isEmpty() || !CachedPriceGuideJSON::growthRates(guide).isEmpty();
}

}  // namespace

QList<std::shared_ptr<CachedPriceGuide>> GenericPriceGuideView::guides(const CatalogSet& set,
                                                                       const QString& providerID) {
  QList<std::shared_ptr<CachedPriceGuide>> rows;
  for (const auto& guide : set.cachedPriceGuides()) {
    if (guide->providerName() == providerID) rows.append(guide);
  }
  // A missing condition or type sorts as the empty text, ahead of any named one. Used/sold,
  // new/stock, new/sold becomes new/sold, new/stock, used/sold. Guides equal in both keep the
  // set's order, so the lines do not swap places between rebuilds.
  std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
    const QString conditionA = a->conditionType().value_or(QString());
    const QString conditionB = b->conditionType().value_or(QString());
    if (conditionA != conditionB) return conditionA < conditionB;
    return a->guideType().value_or(QString()) < b->guideType().value_or(QString());
  });
  return rows;
}

// Goes through the list twice, so a new guide further down still wins over a used one above it.
// The result depends on the order of the list, which rebuild takes from guides(). Null means that
// no guide has details, and rebuild then leaves the section out.
std::shared_ptr<CachedPriceGuide> GenericPriceGuideView::detailGuide(
    const QList<std::shared_ptr<CachedPriceGuide>>& guides) {
  for (const auto& guide : guides) {
    if (guide->conditionType() == QStringLiteral("new") && hasDetails(*guide)) return guide;
  }
  for (const auto& guide : guides) {
    if (hasDetails(*guide)) return guide;
  }
  return nullptr;
}

QString GenericPriceGuideView::typeLabel(const CachedPriceGuide& guide) {
  // The guide type plays no part in a brickeconomy label. For the other services anything but
  // "sold", a missing type included, gets the label for not sold.
  const QString type = guide.providerName() == QStringLiteral("brickeconomy")
                           ? localized(QStringLiteral("priceGuide.type.estimatedValue"))
                           : PriceGuideTexts::typeLabel(guide.guideType() == QStringLiteral("sold"));
  return PriceGuideTexts::joined(PriceGuideTexts::conditionLabel(guide.conditionType()), type);
}

GenericPriceGuideView::GenericPriceGuideView(std::shared_ptr<CatalogSet> set, QString providerID,
                                             QString providerDisplayName, PriceGuideServices services, QWidget* parent)
    : QGroupBox(parent),
      set_(std::move(set)),
      providerID_(std::move(providerID)),
      providerDisplayName_(std::move(providerDisplayName)),
      services_(std::move(services)) {
  content_ = new QVBoxLayout(this);
  content_->setSpacing(8);
  auto* title = styledLabel(localizedFormat(QStringLiteral("priceGuide.providerTitle %@"), {providerDisplayName_}),
                            QStringLiteral("cardTitle"), std::nullopt, true);
  content_->addWidget(title);
  // A load may have ended before this card existed and its signal is then gone, so the last
  // outcome is asked for here.
  const auto outcome = services_.loads->lastOutcome(set_->objectID(), PriceGuideServices::serviceKind(providerID_));
  status_ = PriceGuideServices::noteFor(outcome, [this] { return guides(*set_, providerID_).isEmpty(); });
  offersSettings_ = PriceGuideServices::offersSettings(outcome);
  connect(services_.loads, &PriceLoads::changed, this, &GenericPriceGuideView::loadChanged);
  // Comes last because it reads the content_, status_ and offersSettings_ set above.
  rebuild();
}

bool GenericPriceGuideView::isLoadingInitial() const {
  return services_.loads->isRunning(set_->objectID(), PriceGuideServices::serviceKind(providerID_));
}

void GenericPriceGuideView::loadChanged(const QString& key) {
  const QString kind = PriceGuideServices::serviceKind(providerID_);
  // The signal is shared by the loads of other sets and services; the key, made of set and
  // service, picks out this card's own.
  if (key != PriceLoads::keyOf(set_->objectID(), kind)) return;
  // Once the load has ended the set is refreshed, before its guides are read twice below: by the
  // emptiness test behind the note and by rebuild for the lines. In the other order both could
  // work from the state before the load.
  if (!isLoadingInitial()) PriceGuideServices::refresh(*set_);
  const auto outcome = services_.loads->lastOutcome(set_->objectID(), kind);
  status_ = PriceGuideServices::noteFor(outcome, [this] { return guides(*set_, providerID_).isEmpty(); });
  offersSettings_ = PriceGuideServices::offersSettings(outcome);
  rebuild();
}

void GenericPriceGuideView::rebuild() {
  QVBoxLayout* column = replaceBody(body_, content_, 8);
  const QList<std::shared_ptr<CachedPriceGuide>> rows = guides(*set_, providerID_);
  if (rows.isEmpty()) {
    auto* button = new PriceLoadButton(providerDisplayName_, isLoadingInitial(), [this] { load(); });
    // The button is made anew in each rebuild, so the wait has to be handed to it again each time.
    button->setPacingWait(services_.loads->pacingWait(set_->objectID(), PriceGuideServices::serviceKind(providerID_)));
    column->addWidget(button);
  } else {
    for (const auto& guide : rows) column->addWidget(guideLine(*guide));
    if (const auto detail = detailGuide(rows)) column->addWidget(detailSection(*detail));
  }
  // A note about the last load comes first. The idle note stands in only when there is no such
  // note, no stored guide and no load running.
  const QString note =
      status_.isEmpty() && rows.isEmpty() && !isLoadingInitial() ? services_.idleNote(providerID_, providerDisplayName_)
                                                                  : status_;
  if (!note.isEmpty()) {
    auto* label = styledLabel(note, QStringLiteral("loadStatus"));
    label->setWordWrap(true);
    column->addWidget(label);
    // The link belongs to the noted failure, so it must not appear under an idle note; comparing
    // note with status_ tells the two apart. settingsLink() may also give no widget, and then
    // nothing is added.
    if (QWidget* link = offersSettings_ && note == status_ ? services_.settingsLink() : nullptr) column->addWidget(link);
  }
}

// The condition, the prices and the count side by side; in a narrow column one under the other.
QWidget* GenericPriceGuideView::guideLine(const CachedPriceGuide& guide) {
  auto* line = new StackingRow;
  line->setObjectName(QStringLiteral("guideLine"));
  auto* kind = new QWidget;
  auto* kindRow = new QHBoxLayout(kind);
  kindRow->setContentsMargins(0, 0, 0, 0);
  // Any condition other than "new", a missing one included, gets the second symbol and colour.
  const bool isNew = guide.conditionType() == QStringLiteral("new");
  kindRow->addWidget(styledLabel(isNew ? QStringLiteral("\u2726") : QStringLiteral("\u21BB"), QStringLiteral("icon"),
                                 readableStatusColor(isNew ? QColor(0x0A, 0x84, 0xFF) : QColor(0xFF, 0x9F, 0x0A))));
  kindRow->addWidget(styledLabel(typeLabel(guide), QStringLiteral("typeLabel")));
  // Stacked, the row is as wide as the card: its symbol, its words and its figures stay together.
  kindRow->addStretch(1);
  line->addWidget(kind);
  line->addStretch(1);

  auto* figures = new StackingRow;
  // The range runs on over lines where the column is narrow: "min -", "average -", "max".
  auto* prices = new StackingRow;
  prices->setPrefersOneLine(true);
  // Wraps a price and the dash after it in one widget, so that stacking the row cannot part them.
  const auto part = [prices](QList<QLabel*> labels) {
    auto* widget = new QWidget;
    auto* row = new QHBoxLayout(widget);
    row->setContentsMargins(0, 0, 0, 0);
    for (QLabel* label : labels) row->addWidget(label);
    row->addStretch(1);
    prices->addWidget(widget);
  };
  const std::optional<QString> currency = guide.currency();
  const auto average = guide.marketPrice();
  // Prices of 12, 12 and 12 are flat and show the average alone; 10, 12 and 18 show all three. A
  // single missing bound also rules the range out below.
  const bool flat = average && guide.minPrice() == average && guide.maxPrice() == average;
  // The zeros of a guide without sales are no range either.
  const bool showRange = guide.minPrice() && guide.maxPrice() && !flat && !guide.holdsNoSales();
  // A function rather than one label, since a widget can stand in only one place and the range
  // needs two dashes.
  const auto dash = [] { return styledLabel(QStringLiteral("-"), QStringLiteral("dash"), secondaryForeground()); };
  // Made ahead of the branch because both sides place it, which also gives it a parent that will
  // delete it.
  QLabel* averageLabel =
      styledLabel(CurrencyFormatter::format(average, currency), QStringLiteral("average"), std::nullopt, true);
  if (showRange) {
    part({styledLabel(CurrencyFormatter::format(guide.minPrice(), currency), QStringLiteral("minimum"),
                      secondaryForeground()),
          dash()});
    part({averageLabel, dash()});
    part({styledLabel(CurrencyFormatter::format(guide.maxPrice(), currency), QStringLiteral("maximum"),
                      secondaryForeground())});
  } else {
    part({averageLabel});
  }
  prices->addStretch(1);
  figures->addWidget(prices);
  // A guide with nothing sold gets no count instead of a zero.
  if (guide.quantitySold() >= 1) {
    figures->addWidget(styledLabel(localizedFormat(QStringLiteral("priceGuide.soldCount.%d"), {guide.quantitySold()}),
                                   QStringLiteral("soldCount"), secondaryForeground()));
  }
  figures->addStretch(1);
  line->addWidget(figures);
  return line;
}

QWidget* GenericPriceGuideView::detailSection(const CachedPriceGuide& guide) {
  auto* section = new QWidget;
  section->setObjectName(QStringLiteral("detailSection"));
  auto* column = new QVBoxLayout(section);
  column->setContentsMargins(0, 4, 0, 0);
  column->setSpacing(6);
  auto* line = new QFrame;
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  column->addWidget(line);

  // Captures the column by value: the pointer is copied, and the lines still go into the same
  // layout.
  const auto addLine = [column](const QString& period, const QString& value, std::optional<QColor> colour,
                                const QString& name) {
    auto* row = new QHBoxLayout;
    row->addWidget(styledLabel(period, QStringLiteral("period"), secondaryForeground()));
    row->addStretch(1);
    row->addWidget(styledLabel(value, name, colour, true));
    column->addLayout(row);
  };
  const auto addHeading = [column](const char* key) {
    column->addWidget(styledLabel(localized(QString::fromLatin1(key)).toUpper(), QStringLiteral("heading"),
                                  secondaryForeground(), true));
  };
  // Growth rates and forecasts are read separately, and each heading appears only with entries of
  // its own.
  const QList<PriceGrowthRate> growth = CachedPriceGuideJSON::growthRates(guide);
  if (!growth.isEmpty()) {
    addHeading("priceGuide.growth");
    for (const PriceGrowthRate& rate : growth)
      addLine(rate.period, PriceGuideTexts::growthText(rate.percent), growthColour(rate.percent),
              QStringLiteral("growth"));
  }
  const QList<PriceForecast> forecasts = CachedPriceGuideJSON::forecasts(guide);
  if (!forecasts.isEmpty()) {
    // The gap parts the two groups, so it is left out when the forecasts come first.
    if (!growth.isEmpty()) column->addSpacing(4);
    addHeading("priceGuide.forecast");
    for (const PriceForecast& forecast : forecasts)
      addLine(forecast.period, CurrencyFormatter::format(forecast.value, guide.currency()), std::nullopt,
              QStringLiteral("forecast"));
  }
  return section;
}

void GenericPriceGuideView::load() { services_.loadPrices(*set_, providerID_); }

}  // namespace pellworth
