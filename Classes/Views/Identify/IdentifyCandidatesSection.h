#pragma once

#include "Views/Identify/IdentifyCandidateCard.h"
#include "Views/Identify/IdentifySection.h"

#include <optional>

class QLabel;

namespace pellworth {

class ActivitySpinner;
class AdaptiveGridLayout;
class ImageCacheService;

// The candidates of an identify form: a header with the number of matches (or a spinner while
// a query runs) and, below it, a spinner before the first count, a no-match text, the cards
// of up to 100 matches, or a text asking for more criteria. The previous result stays until a
// new count arrives. A click on a card announces its position.
class IdentifyCandidatesSection : public IdentifySection {
  Q_OBJECT

 public:
  static constexpr int kGridLimit = 100;

  struct Keys {
    QString title;
    QString count;  // with the number of matches
    QString none;
    QString tooMany;
  };
  enum class Body { nothing, progress, none, grid, tooMany };

  explicit IdentifyCandidatesSection(Keys keys, QWidget* parent = nullptr, ImageCacheService* images = nullptr);

  // What the model publishes; the cards are made again only when they differ.
  void showResults(bool isLoading, std::optional<int> count, const QList<IdentifyCandidateCard::Content>& cards);

  Body shownBody() const { return body_; }
  static Body bodyFor(bool isLoading, std::optional<int> count);
  // The header's count text; empty while it shows none.
  QString countText() const;
  bool isHeaderSpinning() const;
  QList<IdentifyCandidateCard*> cards() const { return cards_; }
  QWidget* bodyWidget(Body body) const;

 signals:
  void cardPicked(int index);

 private:
  void setCards(const QList<IdentifyCandidateCard::Content>& cards);

  Keys keys_;
  ImageCacheService* images_;
  Body body_ = Body::nothing;
  ActivitySpinner* headerSpinner_;
  QLabel* count_;
  QWidget* progress_;
  QLabel* none_;
  QWidget* grid_;
  AdaptiveGridLayout* gridLayout_;
  QLabel* tooMany_;
  QList<IdentifyCandidateCard::Content> shownCards_;
  QList<IdentifyCandidateCard*> cards_;
};

}  // namespace pellworth
