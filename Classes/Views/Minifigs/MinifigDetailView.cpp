/*
 * Shows one figure in three tabs and turns the view model's signals into widget updates.
 * buildOverview lays out the first tab; parts and copies come from factories handed to
 * LazyTabContent, which is told when the selected tab changes. The constructor builds the tabs
 * before it connects signals and fills in texts, because the update methods use widgets made
 * there. The buttons change the model, and the view follows through its signals; an error the
 * model returns goes to showFailure.
 */
#include "Views/Minifigs/MinifigDetailView.h"

#include "DisplayFormatters.h"

#include "AppSymbol.h"
#include "Localization.h"
#include "PlatformAdjustments.h"
#include "SetNumberNormalizer.h"
#include "Views/Minifigs/MinifigCopiesTab.h"
#include "Views/Parts/PartsTab.h"
#include "Views/SetDetail/LazyTabContent.h"
#include "Views/SetDetail/RelatedItemCard.h"
#include "Views/SetDetail/RelatedItemRow.h"
#include "Views/SetDetail/RelatedItemStrip.h"
#include "Views/SetDetail/SetHeroHeader.h"
#include "Views/Shell/MainWindow.h"
#include "Views/Shell/ShellAlerts.h"
#include "Views/Shell/TabsInReach.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStyleOptionTabWidgetFrame>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace pellworth {

namespace {

// The position here is the tab's index in the QTabWidget. Signals, visibleTabs and updateTabs
// convert through this list, so the addTab calls in the constructor must keep the same order.
const QList<MinifigDetailView::MinifigTab> kAllTabs{MinifigDetailView::MinifigTab::overview,
                                                    MinifigDetailView::MinifigTab::parts,
                                                    MinifigDetailView::MinifigTab::inventory};

QPushButton* wideButton(const QString& iconName) {
  auto* button = new QPushButton;
  button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  button->setMinimumHeight(32);
  button->setIcon(iconImage(iconName));
  return button;
}

// Tabs whose pages change their size hints (a copy editor's sections arriving) lay out again
// without repainting: QTabWidget repaints all of itself, every page included, on each layout
// request, even where its tab bar and pages stay where they are.
class PageTabs : public QTabWidget {
 protected:
  // Only a layout request that would move nothing takes the short way past QTabWidget. If the tab
  // bar or the page area has to move, or the widget is hidden, the usual handling runs.
  bool event(QEvent* event) override {
    if (event->type() == QEvent::LayoutRequest && isVisible() && inPlace()) {
      updateGeometry();  // the hints go up all the same
      return QWidget::event(event);
    }
    return QTabWidget::event(event);
  }

 private:
  // Compares where the tab bar and the page area are now with where the style would put them for
  // the present size hints. The page's parent is the stack that QTabWidget lays into its contents
  // rectangle. Without a current page the answer is false, which leads to the full layout.
  bool inPlace() const {
    const QWidget* page = currentWidget();
    if (!page || !page->parentWidget()) return false;
    QStyleOptionTabWidgetFrame option;
    initStyleOption(&option);
    return tabBar()->geometry() == style()->subElementRect(QStyle::SE_TabWidgetTabBar, &option, this) &&
           page->parentWidget()->geometry() == style()->subElementRect(QStyle::SE_TabWidgetTabContents, &option, this);
  }
};

}  // namespace

MinifigDetailView::MinifigDetailView(RebrickableCatalog::CatalogMinifigResult minifig,
                                     MinifigDetailViewModel::Environment environment, UserDefaults& defaults,
                                     QWidget* parent)
    : QWidget(parent) {
  // Read before the environment is moved into the view model on the next line, after which its
  // members can no longer be relied on.
  ManagedObjectContext* context = environment.viewContext;
  model_ = new MinifigDetailViewModel(std::move(minifig), std::move(environment), this);
  setWindowTitle(model_->minifig().name);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(12, 12, 12, 12);

  tabs_ = new PageTabs;
  const QString figNum = model_->minifig().figNum;
  // The factory holds its own copy of figNum but only a reference to defaults, so defaults must
  // outlive the last run of the factory.
  parts_ = new LazyTabContent(false, [figNum, &defaults] { return new PartsTab(figNum, defaults); });
  // Without a context there is no copies tab to make, and the factory gives null.
  copies_ = new LazyTabContent(false, [this, context, &defaults]() -> QWidget* {
    return context ? new MinifigCopiesTab(*model_, *context, defaults) : nullptr;
  });
  tabs_->addTab(buildOverview(), iconImage(QStringLiteral("info.circle")),
                localized(QStringLiteral("minifig.detail.tab.overview")));
  tabs_->addTab(parts_, iconImage(QStringLiteral("square.grid.3x3")), localized(QStringLiteral("detail.tab.parts")));
  tabs_->addTab(copies_, iconImage(QStringLiteral("archivebox")),
                localized(QStringLiteral("minifig.detail.tab.inventory")));
  keepTabsInReach(*tabs_);
  layout->addWidget(tabs_, 1);

  // Connected after the tabs are added, because QTabWidget already announces a change when its
  // first tab makes index 0 current, and that is no choice of the user.
  connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) {
    if (index >= 0 && index < kAllTabs.size()) model_->setSelectedTab(kAllTabs.at(index));
  });
  // Together with the connection above this is a loop that ends by itself: a click sets the
  // model's tab, the model answers here, and setting the index that is already current announces
  // nothing. A change that starts in the model takes the same path and moves the tab bar.
  connect(model_, &MinifigDetailViewModel::selectedTabChanged, this, [this] {
    const MinifigTab tab = model_->selectedTab();
    tabs_->setCurrentIndex(int(kAllTabs.indexOf(tab)));
    parts_->setSelected(tab == MinifigTab::parts);
    copies_->setSelected(tab == MinifigTab::inventory);
  });
  // The number of copies decides the label and button texts as well as which tabs the model
  // offers, so both are brought up to date.
  connect(model_, &MinifigDetailViewModel::ownedCountChanged, this, [this] {
    updateStatus();
    updateTabs();
  });
  connect(model_, &MinifigDetailViewModel::wishlistChanged, this, &MinifigDetailView::updateStatus);
  connect(model_, &MinifigDetailViewModel::readFailureChanged, this, &MinifigDetailView::updateStatus);
  connect(model_, &MinifigDetailViewModel::factsChanged, this, &MinifigDetailView::showFacts);
  updateStatus();
  updateTabs();
}

QWidget* MinifigDetailView::buildOverview() {
  auto* scroll = new QScrollArea;
  setUpPageScroll(scroll);
  auto* content = new QWidget;
  column_ = new QVBoxLayout(content);
  column_->setSpacing(20);
  column_->setContentsMargins(20, 20, 20, 20);

  const RebrickableCatalog::CatalogMinifigResult& figure = model_->minifig();
  SetHeroHeader::Facts facts;
  facts.imageURL = figure.imgURL;
  facts.setNumber = figure.figNum;
  facts.name = figure.name;
  // A part count that is not known leaves the line out instead of showing a meaningless number.
  if (isKnownSetFact(figure.numParts))
    facts.pieces = localizedFormat(QStringLiteral("minifig.detail.partsCount.%lld"), {qint64(figure.numParts)});
  facts.accessibleName = localizedFormat(QStringLiteral("minifig.detail.image.%@"), {figure.name});
  facts.backgroundRemoval = BackgroundRemovalStrategy::vision;
  header_ = new SetHeroHeader(facts);
  column_->addWidget(header_);
  auto* divider = new QFrame;
  divider->setFrameShape(QFrame::HLine);
  divider->setFrameShadow(QFrame::Sunken);
  column_->addWidget(divider);

  ownership_ = new QLabel;
  ownership_->setFont(textStyleFont(TextStyle::body, true));
  ownership_->setAlignment(Qt::AlignCenter);
  ownership_->setContentsMargins(0, 4, 0, 4);
  QPalette green = ownership_->palette();
  green.setColor(QPalette::WindowText, readableStatusColor(systemGreen()));
  ownership_->setPalette(green);
  column_->addWidget(ownership_);

  buttons_ = new QBoxLayout(QBoxLayout::TopToBottom);
  buttons_->setSpacing(12);
  add_ = wideButton(QStringLiteral("plus.circle.fill"));
  wishlist_ = wideButton(QStringLiteral("heart"));
  buttons_->addWidget(add_);
  buttons_->addWidget(wishlist_);
  column_->addLayout(buttons_);
  // The stretch stays the last item of the column and keeps the content at the top; showFacts
  // counts on it when it inserts the sets.
  column_->addStretch(1);
  connect(add_, &QPushButton::clicked, this, [this] { showFailure(model_->addCopy()); });
  connect(wishlist_, &QPushButton::clicked, this, [this] { showFailure(model_->toggleWishlist()); });

  scroll->setWidget(content);
  overview_ = scroll;
  // The viewport is watched, not the page, because its width is the room the buttons really have:
  // it also changes when a vertical scroll bar comes or goes.
  scroll->viewport()->installEventFilter(this);
  return scroll;
}

// Only looks on: the result of the base class is returned, so the resize still reaches the
// viewport.
bool MinifigDetailView::eventFilter(QObject* watched, QEvent* event) {
  if (overview_ && watched == overview_->viewport() && event->type() == QEvent::Resize) placeButtons();
  return QWidget::eventFilter(watched, event);
}

void MinifigDetailView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Waits for the page to be shown, so building a page that is never seen asks for no copy to be
  // selected. It runs at later shows too.
  model_->selectFirstCopy();
}

QList<MinifigDetailView::MinifigTab> MinifigDetailView::visibleTabs() const {
  QList<MinifigTab> shown;
  for (int index = 0; index < tabs_->count(); ++index) {
    if (tabs_->isTabVisible(index)) shown.append(kAllTabs.at(index));
  }
  return shown;
}

// Hides tabs instead of removing them, so the indexes keep matching kAllTabs whichever tabs the
// model offers.
void MinifigDetailView::updateTabs() {
  const QList<MinifigTab> shown = model_->tabs();
  for (int index = 0; index < kAllTabs.size(); ++index) tabs_->setTabVisible(index, shown.contains(kAllTabs.at(index)));
}

void MinifigDetailView::updateStatus() {
  const int owned = model_->ownedCount();
  // A collection that could not be read says so instead of looking as if nothing were owned.
  const std::optional<QString> failure = model_->readFailure();
  // A failure takes precedence over the count. With no failure, 0 copies hide the label and 2
  // copies show the text for 2; with a failure the label shows whatever the count is.
  ownership_->setVisible(owned > 0 || failure);
  ownership_->setText(failure ? localizedFormat(QStringLiteral("minifig.detail.readFailed.%@"), {*failure})
                              : localizedFormat(QStringLiteral("minifig.detail.inCollection.%lld"), {qint64(owned)}));
  // The first copy is offered as adding to the collection, with the filled symbol and as the
  // default button; from one owned copy on, the button offers a further copy in a plainer form.
  add_->setText(localized(owned > 0 ? QStringLiteral("minifig.detail.addCopy")
                                    : QStringLiteral("minifig.detail.addToCollection")));
  add_->setIcon(iconImage(owned > 0 ? QStringLiteral("plus") : QStringLiteral("plus.circle.fill")));
  add_->setDefault(owned == 0);
  const bool listed = model_->isWishlisted();
  wishlist_->setText(localized(listed ? QStringLiteral("minifig.detail.removeFromWishlist")
                                      : QStringLiteral("minifig.detail.addToWishlist")));
  wishlist_->setIcon(iconImage(listed ? QStringLiteral("heart.fill") : QStringLiteral("heart")));
  // Comes last because the new texts and icons change the buttons' size hints, which decide
  // whether they fit side by side.
  placeButtons();
}

// Once the figure is owned the two buttons stand side by side where both fit whole; under each
// other otherwise, so a narrow column never pushes one past a sideways scroll.
void MinifigDetailView::placeButtons() {
  const QMargins margins = column_->contentsMargins();
  const int room = overview_->viewport()->width() - margins.left() - margins.right();
  // With hints of 180 and 200 and the spacing of 12 the buttons need 392. A viewport 420 wide
  // leaves 380 after the margins of 20 on both sides, so they are stacked; from 432 on they fit in
  // one row.
  const bool fit = add_->sizeHint().width() + buttons_->spacing() + wishlist_->sizeHint().width() <= room;
  buttons_->setDirection(model_->ownedCount() > 0 && fit ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}

void MinifigDetailView::showFacts() {
  // Dereferenced without a check, so factsChanged may be emitted only once the facts are there.
  const MinifigDetailViewModel::CatalogFacts& facts = *model_->facts();
  if (facts.yearRangeText) header_->setYear(*facts.yearRangeText);
  // The year is set at each call, but the row of sets is made at most once: later facts leave an
  // existing row as it is. An empty list makes no row, so a later call can still add one.
  if (sets_ || facts.containingSets.isEmpty()) return;
  QList<RelatedItemCard::Content> cards;
  cards.reserve(facts.containingSets.size());
  for (const RebrickableCatalog::CatalogSetResult& set : facts.containingSets) {
    cards.append({set.imgURL, BackgroundRemovalStrategy::floodFill, 1, set.name,
                  SetNumberNormalizer::displayNumber(set.setNum), 100});
  }
  sets_ = new RelatedItemRow(localized(QStringLiteral("minifig.detail.appearsIn")), QString(), cards);
  // The handler keeps its own copy of the sets the cards were made from, in the same order, so a
  // card's index still finds its set if the model's facts change later.
  connect(sets_->strip(), &RelatedItemStrip::cardClicked, this, [this, sets = facts.containingSets](int index) {
    model_->openSet(sets.at(index), MainWindow::sceneIDOf(this));
  });
  // Before the final stretch: the column holds header, divider, label, buttons and stretch, so its
  // count is 5 and the row goes in at index 4, right below the buttons.
  column_->insertWidget(column_->count() - 1, sets_);
}

void MinifigDetailView::showFailure(const std::optional<QString>& error) {
  if (error) showInformation(window(), localized(QStringLiteral("minifig.detail.changeFailed.title")), *error);
}

}  // namespace pellworth
