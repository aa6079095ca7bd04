/*
 * Answers the grid's size and picture queries by passing them to the subclass's cardSize() and to
 * the picture store.
 */
#include "Views/Sets/CardDelegate.h"

#include "Views/Sets/CardPictures.h"

namespace pellworth {

CardDelegate::CardDelegate(CardPictures* pictures, QObject* parent) : QStyledItemDelegate(parent), pictures_(pictures) {
  // Parenting makes the pictures live and die with this delegate.
  pictures_->setParent(this);
}

QSize CardDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const { return cardSize(cardWidth_); }

int CardDelegate::pendingCount() const { return pictures_->pendingCount(); }

bool CardDelegate::hasPicture(const QString& url) const { return pictures_->hasPicture(url); }

}  // namespace pellworth
