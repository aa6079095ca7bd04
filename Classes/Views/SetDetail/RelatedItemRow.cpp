/*
 * Builds a titled box whose cards scroll sideways inside a scroll area of fixed height. The strip
 * of cards is made first because its height sets the height of the scroll area. Later the strip
 * reports where the focused card stands, and the row answers by scrolling there.
 */
#include "Views/SetDetail/RelatedItemRow.h"

#include "PlatformAdjustments.h"
#include "SidewaysWheel.h"
#include "Views/SetDetail/RelatedItemStrip.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace pellworth {

RelatedItemRow::RelatedItemRow(const QString& heading, const QString& count,
                               const QList<RelatedItemCard::Content>& cards, QWidget* parent)
    : QGroupBox(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setSpacing(12);
  auto* header = new QHBoxLayout;
  heading_ = new QLabel(heading);
  heading_->setFont(textStyleFont(TextStyle::body, true));
  header->addWidget(heading_);
  header->addStretch(1);
  // Without a count no label is made, count_ stays null and count() returns an empty string.
  if (!count.isEmpty()) {
    count_ = new QLabel(count);
    count_->setFont(textStyleFont(TextStyle::caption));
    QPalette palette = count_->palette();
    palette.setColor(QPalette::WindowText, secondaryForeground());
    count_->setPalette(palette);
    header->addWidget(count_);
  }
  layout->addLayout(header);

  strip_ = new RelatedItemStrip(cards);
  auto* scroll = scroll_ = new QScrollArea;
  scroll->setWidget(strip_);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setFocusPolicy(Qt::NoFocus);  // the cards take the focus and scroll themselves into view
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Room for the scroll bar is reserved even while it is hidden, so its appearance doesn't cover
  // the bottom of the cards.
  scroll->setFixedHeight(strip_->height() + scroll->horizontalScrollBar()->sizeHint().height());
  scroll->viewport()->setAutoFillBackground(false);
  strip_->setAutoFillBackground(false);
  // The card that takes the focus comes into view, as a focused child of a scroll area does.
  connect(strip_, &RelatedItemStrip::focusMoved, scroll, [scroll](const QRect& card) {
    // The margins reach from the card's centre past both edges: a card 132 wide gets 66 + 12 = 78
    // on each side.
    scroll->ensureVisible(card.center().x(), card.center().y(), card.width() / 2 + 12, 0);
  });
  SidewaysWheel::install(scroll);
  layout->addWidget(scroll);
}

QString RelatedItemRow::heading() const { return heading_->text(); }
QString RelatedItemRow::count() const { return count_ ? count_->text() : QString(); }

}  // namespace pellworth
