/*
 * Shows the state of a candidate search as a header and one body out of several. All bodies are
 * made once in the constructor, and showResults then switches their visibility: it fills the
 * header, hands the grid its cards, lets bodyFor choose the body and finally decides whether the
 * cut text belongs below the grid. Picks in the grid are passed on as the section's own signal.
 * The text getters read back what the labels show.
 */
#include "Views/Identify/IdentifyCandidatesSection.h"

#include "ActivitySpinner.h"
#include "Localization.h"
#include "PlatformAdjustments.h"
#include "Views/Identify/IdentifyStyle.h"
#include "Views/Identify/IdentifyViewStyle.h"
#include "WrappedLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace pellworth {

// The base class is initialised first and reads keys.title before keys is moved into the member;
// later code has to use keys_.
IdentifyCandidatesSection::IdentifyCandidatesSection(Keys keys, QWidget* parent, ImageCacheService* images)
    : IdentifySection(keys.title, 12, parent), keys_(std::move(keys)), images_(images) {
  header()->addStretch();
  headerSpinner_ = new ActivitySpinner;
  count_ = IdentifyStyle::secondaryLabel(QString(), IdentifyViewStyle::calloutFont());
  header()->addWidget(headerSpinner_);
  header()->addWidget(count_);

  progress_ = new QWidget;
  auto* progressLayout = new QHBoxLayout(progress_);
  progressLayout->setContentsMargins(0, 12, 0, 12);
  progressLayout->addWidget(new ActivitySpinner, 0, Qt::AlignCenter);
  none_ = IdentifyStyle::secondaryLabel(localized(keys_.none), IdentifyViewStyle::calloutFont());
  none_->setAlignment(Qt::AlignCenter);
  none_->setContentsMargins(0, 12, 0, 12);
  grid_ = new IdentifyCandidateGrid(nullptr, images_);
  connect(grid_, &IdentifyCandidateGrid::cardPicked, this, &IdentifyCandidatesSection::cardPicked);
  // The form's layouts ask for the too-many text's height several times in each pass.
  auto* tooMany = new WrappedLabel;
  tooMany->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
  tooMany->setContentsMargins(0, 4, 0, 4);
  tooMany_ = IdentifyStyle::secondaryLabel(localized(keys_.tooMany), IdentifyViewStyle::calloutFont(), tooMany);
  for (QWidget* widget : std::initializer_list<QWidget*>{progress_, none_, grid_, tooMany_}) {
    // All bodies start hidden, so none shows before showResults has chosen one.
    widget->hide();
    body()->addWidget(widget);
  }
  auto* cut = new WrappedLabel;
  cut->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
  cut->setContentsMargins(0, 4, 0, 4);
  cut_ = IdentifyStyle::secondaryLabel(QString(), IdentifyViewStyle::calloutFont(), cut);
  cut_->hide();
  body()->addWidget(cut_);
  // Settles the state without a result: not loading, no count, no cards. It touches the spinner,
  // the labels, the grid and the bodies, so it has to come after all of them are made.
  showResults(false, std::nullopt, false, {});
}

IdentifyCandidatesSection::Body IdentifyCandidatesSection::bodyFor(bool isLoading, std::optional<int> count,
                                                                   bool hasCards) {
  // Loading matters only while there is no count; with one, the body follows the count even as a
  // new query runs.
  if (!count) return isLoading ? Body::progress : Body::nothing;
  if (*count <= 0) return Body::none;
  // 100 matches give the grid; 250 give it only if some cards were fetched, and the too-many text
  // otherwise.
  return *count <= kGridLimit || hasCards ? Body::grid : Body::tooMany;
}

QWidget* IdentifyCandidatesSection::bodyWidget(Body body) const {
  switch (body) {
    case Body::nothing: return nullptr;
    case Body::progress: return progress_;
    case Body::none: return none_;
    case Body::grid: return grid_;
    case Body::tooMany: return tooMany_;
  }
  return nullptr;
}

void IdentifyCandidatesSection::showResults(bool isLoading, std::optional<int> count, bool moreThanCount,
                                            const QList<IdentifyCandidateCard::Content>& cards) {
  headerSpinner_->setVisible(isLoading);
  count_->setVisible(!isLoading && count);
  // Without a count the old text stays in the label, but the line above has hidden it.
  if (count) count_->setText(localizedFormat(moreThanCount ? keys_.moreThan : keys_.count, {*count}));
  // Cards past the limit are never made; above it the first cards show under the count, and
  // the too-many text stands in for them only where none were fetched.
  grid_->setCards(count ? cards.mid(0, kGridLimit) : QList<IdentifyCandidateCard::Content>{});
  body_ = bodyFor(isLoading, count, !cards.isEmpty());
  for (Body each : {Body::progress, Body::none, Body::grid, Body::tooMany}) {
    // Body::nothing has no widget and is left out of the list, so choosing it hides all four.
    // Another body would need an entry both here and in bodyWidget, whose null must not be
    // reached.
    bodyWidget(each)->setVisible(each == body_);
  }
  // Read from the grid after setCards, so it is the number left after the limit: a count of 250
  // with 100 cards shown leaves 150 for the cut text. Where the count itself is only a lower bound
  // that difference would mislead, and the text without a number is used.
  const qsizetype shown = grid_->cards().size();
  const bool cutGrid = body_ == Body::grid && count && (moreThanCount || *count > shown);
  if (cutGrid)
    cut_->setText(moreThanCount ? localized(keys_.cutMore) : localizedFormat(keys_.cut, {qint64(*count - shown)}));
  cut_->setVisible(cutGrid);
}

void IdentifyCandidatesSection::setTooManyText(const QString& text) {
  // An unchanged text is not set again, so a form may call this on every update.
  if (tooMany_->text() != text) tooMany_->setText(text);
}

QString IdentifyCandidatesSection::tooManyText() const { return tooMany_->text(); }

// isHidden tells whether this label itself was hidden; isVisible would also be false whenever the
// window around it is not on screen. The two getters below rely on the same difference.
QString IdentifyCandidatesSection::cutText() const { return cut_->isHidden() ? QString() : cut_->text(); }

QString IdentifyCandidatesSection::countText() const { return count_->isHidden() ? QString() : count_->text(); }

bool IdentifyCandidatesSection::isHeaderSpinning() const { return !headerSpinner_->isHidden(); }

}  // namespace pellworth
