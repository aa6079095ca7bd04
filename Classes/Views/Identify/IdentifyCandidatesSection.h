#pragma once

#include "Views/Identify/IdentifyCandidateGrid.h"
#include "Views/Identify/IdentifySection.h"

#include <optional>

class QLabel;

namespace pellworth {

class ActivitySpinner;
class ImageCacheService;

// The candidates of an identify form: a header with the number of matches ("more than" it where
// the count is a query's limit), or a spinner while a query runs, and, below it, a spinner before
// the first count, a no-match text, the cards of up to 100 matches, or a text asking for more
// criteria; under a grid cut at the limit, how many more match and how to narrow them. The
// previous result stays until a new count arrives. A click on a card announces its
// position.
class IdentifyCandidatesSection : public IdentifySection {
  Q_OBJECT

 public:
  static constexpr int kGridLimit = 100;

  struct Keys {
    QString title;
    QString count;  // with the number of matches
    QString none;
    QString tooMany;   // the text asking for more criteria, until the form words it itself
    QString moreThan;  // with the count, when more match than it (a query's limit)
    QString cut;       // under a cut grid: with the number not shown, and how to narrow
    QString cutMore;   // the same where that number is not known
  };
  enum class Body { nothing, progress, none, grid, tooMany };

  explicit IdentifyCandidatesSection(Keys keys, QWidget* parent = nullptr, ImageCacheService* images = nullptr);

  // What the model publishes; the grid starts again only when the cards differ.
  void showResults(bool isLoading, std::optional<int> count, bool moreThanCount,
                   const QList<IdentifyCandidateCard::Content>& cards);

  // The text asking for more criteria, worded from those not given yet.
  void setTooManyText(const QString& text);
  QString tooManyText() const;

  Body shownBody() const { return body_; }
  static Body bodyFor(bool isLoading, std::optional<int> count, bool hasCards);
  // The header's count text; empty while it shows none.
  QString countText() const;
  // The text under a grid that shows fewer cards than match; empty under a whole list.
  QString cutText() const;
  bool isHeaderSpinning() const;
  const QList<IdentifyCandidateCard::Content>& cards() const { return grid_->cards(); }
  IdentifyCandidateGrid* grid() const { return grid_; }
  QWidget* bodyWidget(Body body) const;

 signals:
  void cardPicked(int index);

 private:
  Keys keys_;
  ImageCacheService* images_;
  Body body_ = Body::nothing;
  ActivitySpinner* headerSpinner_;
  QLabel* count_;
  QWidget* progress_;
  QLabel* none_;
  IdentifyCandidateGrid* grid_;
  QLabel* tooMany_;
  QLabel* cut_;
};

}  // namespace pellworth
