/*
 * Serves the grouped copies of a collection place to the views, replacing the whole list on each
 * setEntries call. Both the picture and the figure column answer the custom roles, while display
 * text comes from the figure column alone.
 */
#include "Views/Minifigs/MinifigCollectionListModel.h"

#include "Concurrency/BackgroundWork.h"
#include "Localization.h"

namespace pellworth {

void MinifigCollectionListModel::setEntries(QList<Entry> entries) {
  beginResetModel();
  // After the swap the parameter holds the old rows, which are handed off only once the reset has
  // ended and the model answers from the new ones.
  entries_.swap(entries);
  endResetModel();
  releaseInBackground(std::move(entries));
}

int MinifigCollectionListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(entries_.size());
}

int MinifigCollectionListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumnCount;
}

QVariant MinifigCollectionListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= entries_.size()) return {};
  const Entry& entry = entries_[index.row()];
  const MinifigCopyRow& copy = entry.copy;
  switch (role) {
    case kFigNumRole: return copy.figNum;
    case kImageURLRole: return copy.imgURL ? QVariant(*copy.imgURL) : QVariant();
    case kCopyCountRole: return entry.copyCount;
    case kFavoriteRole: return copy.isFavorite;
    case kFromSetRole: return copy.cameFromSet;
    case kNumPartsRole: return copy.numParts;
    case Qt::DisplayRole:
      return index.column() == figureColumn ? QVariant(copy.name.value_or(copy.figNum)) : QVariant();
    case Qt::AccessibleTextRole: {
      QStringList spoken{copy.name.value_or(copy.figNum), copy.figNum};
      if (entry.copyCount >= 2)
        spoken.append(localizedFormat(QStringLiteral("accessibility.copyCount.%lld"), {entry.copyCount}));
      if (copy.isFavorite) spoken.append(localized(QStringLiteral("accessibility.favorited")));
      // Copies without a figure number leave an empty string here; dropping it keeps the joined
      // text free of stray commas.
      spoken.removeAll(QString());
      return spoken.join(QStringLiteral(", "));
    }
    default: return {};
  }
}

}  // namespace pellworth
