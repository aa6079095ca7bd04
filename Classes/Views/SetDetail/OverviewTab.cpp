/*
 * Shows an owned set's header, price guides, booklets and notes, leaving out the sections whose
 * data is absent. Booklets are drawn from the rows in the store, not from the lookup's answer: the
 * answer is stored first, then a raised refresh token makes the tab read the rows again. The same
 * token rebuilds the price guides. Related sets are loaded in the background and inserted when
 * they arrive, so the page appears without waiting for them.
 */
#include "Views/SetDetail/OverviewTab.h"

#include "DisplayFormatters.h"

#include "AppLogger.h"
#include "Concurrency/BackgroundWork.h"
#include "Localization.h"
#include "Model/CachedInstructionURL.h"
#include "Model/CatalogSet.h"
#include "ObjectStore/ManagedObjectContext.h"
#include "Services/CaughtFailure.h"
#include "SetNumberNormalizer.h"
#include "ViewModels/SetDetail/BookletRequests.h"
#include "ViewModels/SetDetail/InstructionLinkStore.h"
#include "ViewModels/SetDetail/SetDetailViewModel.h"
#include "ViewModels/Shell/NavigationRequests.h"
#include "Views/PriceGuide/PriceGuideStack.h"
#include "Views/SetDetail/BookletSection.h"
#include "Views/SetDetail/SetHeroHeader.h"
#include "Views/Shell/ContentUnavailableView.h"
#include "Views/Shell/MainWindow.h"
#include "Views/Shell/ShellAlerts.h"

#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

namespace pellworth {

namespace {

// Accepts null for a copy without a catalog set; the texts are then empty and the numbers 0. A set
// without a name shows its stored number as the name.
SetHeroHeader::Facts factsOf(const CatalogSet* set) {
  SetHeroHeader::Facts facts;
  const QString number = set && set->setNumber() ? *set->setNumber() : QString();
  facts.imageURL = set ? set->imageURL() : std::nullopt;
  facts.setNumber = SetNumberNormalizer::displayNumber(number);
  facts.name = set ? set->name().value_or(number) : QString();
  // A fact the catalog does not know is left out of the header's line.
  const qint64 year = set ? set->year() : 0;
  const qint64 pieces = set ? set->pieceCount() : 0;
  facts.year = isKnownSetFact(year) ? formatSetYear(year) : QString();
  facts.pieces = isKnownSetFact(pieces)
                     ? localizedFormat(QStringLiteral("detail.overview.pieceCount.%@"), {formatPieceCount(pieces)})
                     : QString();
  facts.theme = set ? set->themeName() : std::nullopt;
  facts.accessibleName = localizedFormat(QStringLiteral("accessibility.setImage.%@"), {facts.name});
  return facts;
}

}  // namespace

OverviewTab::OverviewTab(SetDetailViewModel* model, Environment environment, QWidget* parent)
    : SetPage(parent), model_(model), environment_(std::move(environment)) {
  const std::shared_ptr<CatalogSet> set = model_->brickSet()->catalogSet();
  header_ = new SetHeroHeader(factsOf(set.get()));
  addSection(header_);

  // Without a catalog set priceHost_ stays null, and rebuildPriceGuides checks for that.
  if (set) {
    priceHost_ = new QWidget;
    auto* priceLayout = new QVBoxLayout(priceHost_);
    priceLayout->setContentsMargins(0, 0, 0, 0);
    addSection(priceHost_);
    rebuildPriceGuides();
    connect(model_, &SetDetailViewModel::refreshTokenChanged, this, &OverviewTab::rebuildPriceGuides);
  }

  const QString setNumber = set ? set->setNumber().value_or(QString()) : QString();
  // Lookup and relations both go by the set number, so without one there is neither a booklet box
  // nor a relations load.
  if (set && set->setNumber()) {
    booklets_ = new BookletSection({localized(QStringLiteral("detail.overview.instructions")),
                                    localized(QStringLiteral("detail.overview.viewOnLego")),
                                    localized(QStringLiteral("detail.overview.loadingBooklets")),
                                    localized(QStringLiteral("detail.overview.bookletsFailed"))},
                                   LegoInstructionsService::webPageURL(setNumber));
    addSection(booklets_);
    connect(booklets_, &BookletSection::shown, this, &OverviewTab::loadInstructionsIfNeeded);
    connect(model_, &SetDetailViewModel::refreshTokenChanged, this, &OverviewTab::updateBooklets);
    // Draws rows stored by an earlier lookup straight away, before the box is first shown.
    updateBooklets();

    runInBackground(
        this,
        [catalog = environment_.catalog ? environment_.catalog() : RebrickableCatalog::shared(), setNumber] {
          return SetRelations::load(catalog.get(), setNumber, std::nullopt);
        },
        [this](SetRelations relations) { showRelations(relations); });
  }

  if (const std::optional<QString> notes = model_->brickSet()->notes(); notes && !notes->isEmpty()) {
    notes_ = new QGroupBox(localized(QStringLiteral("detail.overview.notes")));
    auto* layout = new QVBoxLayout(notes_);
    auto* text = new QLabel(*notes);
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(text);
    addSection(notes_);
  }
}

void OverviewTab::rebuildPriceGuides() {
  const std::shared_ptr<CatalogSet> set = model_->brickSet()->catalogSet();
  if (!priceHost_ || !set) return;
  // deleteLater keeps the old stack alive until control is back in the event loop, so a handler
  // inside it can finish.
  if (priceGuides_) priceGuides_->deleteLater();
  priceGuides_ = makePriceGuideStack(set);
  priceHost_->layout()->addWidget(priceGuides_);
}

void OverviewTab::updateBooklets() {
  const std::shared_ptr<CatalogSet> set = model_->brickSet()->catalogSet();
  if (!booklets_ || !set) return;
  QList<BookletSection::Tile> tiles;
  for (const auto& row : set->instructionList()) {
    std::optional<QUrl> pdf;
    // In strict mode a malformed address gives an invalid URL instead of a repaired one, and the
    // booklet box leaves such a tile out.
    if (row->pdfURL()) pdf = QUrl(*row->pdfURL(), QUrl::StrictMode);
    tiles.append({pdf, row->coverImageURL(),
                  row->descriptionText().value_or(localized(QStringLiteral("detail.overview.pdfFallback")))});
  }
  booklets_->setTiles(tiles);
  booklets_->setLoading(isLoadingInstructions_);
  booklets_->setFailed(instructionsFailed_);
}

// No page waits for its booklets any more: a lookup still queued gives way, one running stops.
OverviewTab::~OverviewTab() { tabLeft_.cancel(); }

void OverviewTab::loadInstructionsIfNeeded() {
  // The box reports each time it appears; while a lookup is under way a further report must not
  // ask again.
  if (isLoadingInstructions_) return;
  std::shared_ptr<CatalogSet> set;
  bool needed = false;
  // Asked from the event loop: a read that fails is logged and asks for nothing.
  caughtFailure("[SetDetail] reading the stored booklet links", [&] {
    set = model_->brickSet()->catalogSet();
    // needed stays false if reading the set or checking its links fails, so the method ends below
    // without a request.
    needed = set && InstructionLinkStore::needsLookup(*set);
  });
  if (!needed) return;
  // The flags change before the redraw, which reads them: the loading row appears, if no tiles are
  // there, and an earlier failure line goes away.
  isLoadingInstructions_ = true;
  instructionsFailed_ = false;
  updateBooklets();

  // The rows belong to the store: they are written through the view context even when this tab
  // has closed, and the tab hears of it only while it lives.
  QPointer<OverviewTab> tab(this);
  ManagedObjectContext* context = model_->viewContext();
  BookletRequests::ask(
      context, environment_.instructions, *set->setNumber(), tabLeft_,
      [tab, context, id = set->objectID()](BookletRequests::Answer answer) {
        const InstructionLinkStore::StoreOutcome outcome = InstructionLinkStore::store(*context, id, answer);
        if (!tab) return;
        // Both flags must be settled before the token rises: its signal runs updateBooklets at
        // once, which would otherwise still see a running lookup.
        tab->isLoadingInstructions_ = false;
        // Only a missing answer counts as a failed lookup; trouble with saving is told through the
        // alert below.
        tab->instructionsFailed_ = !answer;
        if (outcome.stored) tab->model_->setRefreshToken(tab->model_->refreshToken() + 1);
        // Needed for an answer that stored nothing: the token then stays as it was, and no signal
        // would clear the loading row.
        tab->updateBooklets();
        if (!outcome.error.isEmpty())
          showInformation(tab, localized(QStringLiteral("detail.saveFailed")), outcome.error);
      });
}

// Runs only after the load started beside the booklet box, so booklets_ is set and can anchor the
// new sections. The window's scene id is looked up when a set is chosen, so the request goes to
// the window that holds the tab at that moment.
void OverviewTab::showRelations(const SetRelations& relations) {
  insertRelationSections(booklets_, relations, environment_.catalog,
                         [this](const QString& setNum) { postNavigateToSet(setNum, MainWindow::sceneIDOf(this)); });
}

}  // namespace pellworth
