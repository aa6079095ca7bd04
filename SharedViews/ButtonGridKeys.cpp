/*
 * Filters the events of a group of buttons so that at most one can be reached with Tab. Focus and
 * enabled changes choose that button again and still reach the button itself; key presses go to
 * GridKeys, whose answer is carried out here.
 */
#include "ButtonGridKeys.h"

#include "GridKeys.h"

#include <QAbstractButton>
#include <QKeyEvent>

namespace pellworth {

ButtonGridKeys::ButtonGridKeys(const QList<QAbstractButton*>& buttons)
    : QObject(buttons.isEmpty() ? nullptr : buttons.first()) {
  for (QAbstractButton* button : buttons) {
    buttons_.append(button);
    button->installEventFilter(this);
  }
  makeTabStop(0);
}

// The other buttons take the keyboard only from a click or the grid's keys. A disabled button
// takes no keyboard, so the first enabled one stands in for it.
void ButtonGridKeys::makeTabStop(int index) {
  // Kept even when that button is disabled: with 2 disabled, button 0 may stand in, and enabling 2
  // makes it the stop again unless focus has moved the index meanwhile.
  tabStop_ = index;
  int stop = index;
  // value() gives null outside the list, so an empty grid gets past this; with no button enabled,
  // stop stays -1 and none takes Tab.
  if (!buttons_.value(stop) || !buttons_[stop]->isEnabled()) {
    stop = -1;
    for (qsizetype i = 0; i < buttons_.size() && stop < 0; ++i)
      if (buttons_[i] && buttons_[i]->isEnabled()) stop = int(i);
  }
  for (qsizetype i = 0; i < buttons_.size(); ++i)
    if (buttons_[i]) buttons_[i]->setFocusPolicy(i == stop ? Qt::StrongFocus : Qt::ClickFocus);
}

bool ButtonGridKeys::eventFilter(QObject* watched, QEvent* event) {
  const int at = int(buttons_.indexOf(qobject_cast<QAbstractButton*>(watched)));
  if (at < 0) return false;
  if (event->type() == QEvent::FocusIn) makeTabStop(at);
  if (event->type() == QEvent::EnabledChange) makeTabStop(tabStop_);
  if (event->type() != QEvent::KeyPress) return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  // Window coordinates let buttons with different parents be compared; a deleted button counts as
  // an empty rectangle.
  const GridKeys::KeyAction action = GridKeys::forKey(*key, at, int(buttons_.size()), [this](int cell) {
    const QAbstractButton* button = buttons_[cell];
    return button ? QRect(button->mapTo(button->window(), QPoint()), button->size()) : QRect();
  });
  switch (action.kind) {
    case GridKeys::KeyAction::Kind::notOurs: return false;
    case GridKeys::KeyAction::Kind::taken: break;
    case GridKeys::KeyAction::Kind::moveTo:
      if (buttons_[action.cell]) buttons_[action.cell]->setFocus(Qt::TabFocusReason);
      break;
    case GridKeys::KeyAction::Kind::activate: static_cast<QAbstractButton*>(watched)->click(); break;
  }
  // Keeps the key from the button's own handling, which could otherwise act on it a second time.
  return true;
}

}  // namespace pellworth
