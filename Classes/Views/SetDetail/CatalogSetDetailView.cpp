/*
 * Lays out the page of one catalog set and binds it to its view model. Clicks and the booklet
 * box's shown signal go to the model; the model's change signals come back to updateControls,
 * updateBooklets and showRelations, which read the state afresh from the model instead of keeping
 * a copy. The widgets are created first, then connected, and only then filled, so the update
 * methods can rely on every widget they touch.
 */
#include "Views/SetDetail/CatalogSetDetailView.h"

#include "DisplayFormatters.h"

#include "AppSymbol.h"
#include "Localization.h"
#include "PlatformAdjustments.h"
#include "SetNumberNormalizer.h"
#include "Views/SetDetail/BookletSection.h"
#include "Views/SetDetail/SetHeroHeader.h"
#include "Views/Shell/ShellAlerts.h"

#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace pellworth {

namespace {

QPushButton* wideButton(bool prominent) {
  auto* button = new QPushButton;
  button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  button->setMinimumHeight(32);
  // Outside a dialog the default flag only affects how the style draws the button; Enter does not
  // press it there.
  button->setDefault(prominent);
  return button;
}

}  // namespace

CatalogSetDetailView::CatalogSetDetailView(RebrickableCatalog::CatalogSetResult set,
                                           CatalogSetDetailViewModel::Environment environment, QWidget* parent)
    : SetPage(parent) {
  // Copied before the next line moves the environment into the model.
  catalog_ = environment.catalog;
  model_ = new CatalogSetDetailViewModel(std::move(set), std::move(environment), this);
  // The set argument has been moved from as well, so the facts are read back from the model.
  const RebrickableCatalog::CatalogSetResult& info = model_->catalogSet();
  setWindowTitle(info.name);

  header_ =
      new SetHeroHeader({info.imgURL, SetNumberNormalizer::displayNumber(info.setNum), info.name,
                         isKnownSetFact(info.year) ? formatSetYear(info.year) : QString(),
                         isKnownSetFact(info.numParts) ? localizedFormat(QStringLiteral("catalog.detail.pieces %@"),
                                                                         {formatPieceCount(info.numParts)})
                                                       : QString(),
                         std::nullopt, localizedFormat(QStringLiteral("accessibility.setImage.%@"), {info.name})});
  addSection(header_);
  auto* divider = new QFrame;
  divider->setFrameShape(QFrame::HLine);
  divider->setFrameShadow(QFrame::Sunken);
  addSection(divider);

  inCollection_ = new QLabel(localized(QStringLiteral("catalog.detail.inCollection")));
  inCollection_->setFont(textStyleFont(TextStyle::body, true));
  inCollection_->setAlignment(Qt::AlignCenter);
  QPalette green = inCollection_->palette();
  green.setColor(QPalette::WindowText, readableStatusColor(systemGreen()));
  inCollection_->setPalette(green);
  addSection(inCollection_);
  viewInCollection_ = wideButton(false);
  viewInCollection_->setText(localized(QStringLiteral("catalog.detail.viewInCollection")));
  viewInCollection_->setIcon(iconImage(QStringLiteral("arrow.right.circle")));
  addSection(viewInCollection_);
  add_ = wideButton(true);
  add_->setText(localized(QStringLiteral("catalog.detail.addToCollection")));
  add_->setIcon(iconImage(QStringLiteral("plus.circle.fill")));
  addSection(add_);
  wishlist_ = wideButton(false);
  addSection(wishlist_);
  adding_ = new QProgressBar;
  // A range of 0 to 0 turns the bar into a busy indicator, as adding a set reports no progress in
  // steps.
  adding_->setRange(0, 0);
  adding_->setFormat(localized(QStringLiteral("catalog.detail.addingSet")));
  adding_->setTextVisible(true);
  addSection(adding_);

  booklets_ = new BookletSection({localized(QStringLiteral("instructions.title")),
                                  localized(QStringLiteral("instructions.viewOnLego")),
                                  localized(QStringLiteral("instructions.loading")),
                                  localized(QStringLiteral("instructions.failed"))},
                                 LegoInstructionsService::webPageURL(info.setNum));
  addSection(booklets_);

  connect(viewInCollection_, &QPushButton::clicked, model_, &CatalogSetDetailViewModel::viewInCollection);
  connect(add_, &QPushButton::clicked, model_, &CatalogSetDetailViewModel::addToCollection);
  connect(wishlist_, &QPushButton::clicked, model_, &CatalogSetDetailViewModel::toggleWishlist);
  // The box emits shown each time it appears, not just the first time, so loadInstructions is
  // called again when the page comes back.
  connect(booklets_, &BookletSection::shown, model_, &CatalogSetDetailViewModel::loadInstructions);
  connect(model_, &CatalogSetDetailViewModel::stateChanged, this, &CatalogSetDetailView::updateControls);
  connect(model_, &CatalogSetDetailViewModel::instructionsChanged, this, &CatalogSetDetailView::updateBooklets);
  connect(model_, &CatalogSetDetailViewModel::relationsChanged, this, &CatalogSetDetailView::showRelations);
  connect(model_, &CatalogSetDetailViewModel::errorOccurred, this,
          [this](const QString& title, const QString& message) { showInformation(this, title, message); });
  // Signals only report later changes, so the state the model already has is drawn once by hand.
  updateControls();
  // Relations that were there before the connection was made would otherwise not be shown.
  if (model_->relations()) showRelations();
}

// Owned and not owned are two exclusive sets of controls: label and view button, or add and
// wishlist buttons. While an add runs, the add button stays visible but disabled, so a second
// click cannot start another.
void CatalogSetDetailView::updateControls() {
  const bool owned = model_->isInCollection();
  inCollection_->setVisible(owned);
  viewInCollection_->setVisible(owned);
  add_->setVisible(!owned);
  wishlist_->setVisible(!owned);
  add_->setEnabled(!model_->isAdding());
  // The view context can merge the new copy before the add reports back; once the set is in the
  // collection the page shows that, not a progress bar beside it.
  adding_->setVisible(model_->isAdding() && !owned);
  const bool listed = model_->isWishlisted();
  wishlist_->setText(localized(listed ? QStringLiteral("catalog.detail.removeFromWishlist")
                                      : QStringLiteral("catalog.detail.addToWishlist")));
  wishlist_->setIcon(iconImage(listed ? QStringLiteral("heart.fill") : QStringLiteral("heart")));
}

void CatalogSetDetailView::updateBooklets() {
  QList<BookletSection::Tile> tiles;
  for (const LegoInstructionsService::Instruction& booklet : model_->instructions())
    tiles.append({booklet.pdfURL, booklet.coverImageURL, booklet.displayTitle()});
  // The tiles go first because they set the column count. With three tiles both calls below keep
  // their rows hidden; with none, the loading row or the failure line can appear. setFailed comes
  // last, since setLoading(true) hides the failure line.
  booklets_->setTiles(tiles);
  booklets_->setLoading(model_->isLoadingInstructions());
  booklets_->setFailed(model_->instructionsFailed());
}

// The model's relations must be present before this runs: the constructor tests for them, and
// otherwise relationsChanged leads here.
void CatalogSetDetailView::showRelations() {
  const SetRelations& relations = *model_->relations();
  header_->setTheme(relations.themePath);
  // The booklet box serves as the anchor for the inserted sections, so it must already be on the
  // page. The callback captures the model rather than the view, as navigating needs nothing else.
  insertRelationSections(booklets_, relations, catalog_,
                         [model = model_](const QString& setNum) { model->navigateToSet(setNum); });
}

}  // namespace pellworth
