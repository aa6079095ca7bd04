/*
 * Lays out a caption with a yes and a no chip and turns clicks into requests to the host. A click
 * calls the host's callback and leaves the row's value alone; the host answers through setValue,
 * which updates the value and both chips together.
 */
#include "Views/Identify/TriStateChipRow.h"

#include "Views/Identify/IdentifySelectionChip.h"
#include "Views/Identify/IdentifyStyle.h"
#include "Views/Identify/IdentifyViewStyle.h"

#include <QHBoxLayout>
#include <QLabel>

namespace pellworth {

TriStateChipRow::TriStateChipRow(const QString& caption, std::function<void(IdentifyTriState)> choose, QWidget* parent)
    : QWidget(parent),
      yes_(new IdentifySelectionChip(label(IdentifyTriState::yes))),
      no_(new IdentifySelectionChip(label(IdentifyTriState::no))) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(12);
  QLabel* title = IdentifyStyle::secondaryLabel(caption, IdentifyViewStyle::calloutFont());
  title->setFixedWidth(110);
  layout->addWidget(title);
  auto* chips = new QHBoxLayout;
  chips->setSpacing(4);
  for (auto [chip, answer] : {std::pair{yes_, IdentifyTriState::yes}, std::pair{no_, IdentifyTriState::no}}) {
    // The chip's text alone would not tell a screen reader which question it answers, so the
    // caption goes in front.
    chip->setAccessibleName(caption + QStringLiteral(": ") + chip->text());
    connect(chip, &IdentifySelectionChip::clicked, this,
            [this, choose, answer] { choose(value_ == answer ? IdentifyTriState::dontKnow : answer); });
    chips->addWidget(chip);
  }
  layout->addLayout(chips);
  layout->addStretch(1);
}

// With "don't know" neither chip is selected, and at most one ever is.
void TriStateChipRow::setValue(IdentifyTriState value) {
  value_ = value;
  yes_->setSelected(value == IdentifyTriState::yes);
  no_->setSelected(value == IdentifyTriState::no);
}

// "Don't know" has no chip of its own, so callers get null for it.
IdentifySelectionChip* TriStateChipRow::chip(IdentifyTriState answer) const {
  return answer == IdentifyTriState::yes ? yes_ : answer == IdentifyTriState::no ? no_ : nullptr;
}

}  // namespace pellworth
