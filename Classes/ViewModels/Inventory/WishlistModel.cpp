#include "ViewModels/Inventory/WishlistModel.h"

#include "AppLogger.h"
#include "Localization.h"
#include "Model/WishlistItem.h"
#include "ObjectStore/ManagedObjectContext.h"
#include "ObjectStore/ObjectStoreError.h"
#include "Services/OwnedCopyOperations.h"
#include "SetNumberNormalizer.h"
#include "ViewModels/Sets/CatalogSetListModel.h"

#include <QLocale>

namespace pellworth {

namespace {

using Catalog = CatalogSetListModel;

FetchRequest wishlistItems() {
  return FetchRequest(WishlistItem::entityName(), {}, {SortDescriptor{QStringLiteral("dateAdded"), false}});
}

}  // namespace

WishlistModel::WishlistModel(ManagedObjectContext& context, CatalogSource catalog, QObject* parent)
    : QAbstractTableModel(parent), context_(context), catalog_(std::move(catalog)) {
  connect(&context_, &ManagedObjectContext::objectsDidChange, this, &WishlistModel::storeChanged);
  reload();
}

void WishlistModel::storeChanged(const ObjectChanges& changes) {
  for (const QList<ObjectID>* ids : {&changes.inserted, &changes.updated, &changes.deleted}) {
    for (const ObjectID& id : *ids) {
      if (id.entityName() == WishlistItem::entityName()) return reload();
    }
  }
}

void WishlistModel::reload() {
  QList<std::shared_ptr<WishlistItem>> items;
  try {
    items = context_.fetch<WishlistItem>(wishlistItems());
  } catch (const ObjectStoreError& error) {
    qCWarning(AppLogger::persistence()) << "[Wishlist] records could not be read:" << error.message();
    if (loadFailure_ == error.message()) return;
    loadFailure_ = error.message();
    emit loadFailureChanged();
    return;
  }
  if (std::exchange(loadFailure_, std::nullopt)) emit loadFailureChanged();
  const std::shared_ptr<RebrickableCatalog> catalog = catalog_ ? catalog_() : nullptr;
  QStringList numbers;
  for (const auto& item : items) {
    if (item->setNumber()) numbers.append(*item->setNumber());
  }
  QHash<QString, CatalogSetResult> known;
  if (catalog) {
    for (const CatalogSetResult& set : catalog->setsByNumbers(numbers)) known.insert(set.setNum, set);
  }

  beginResetModel();
  rows_.clear();
  storedThemes_.clear();
  catalogThemes_.clear();
  recordCount_ = int(items.size());
  for (const auto& item : items) {
    const std::optional<QString> number = item->setNumber();
    if (!number) continue;
    if (!storedThemes_.contains(*number)) storedThemes_.insert(*number, item->themeName().value_or(QString()));
    if (const auto found = known.constFind(*number); found != known.cend()) {
      rows_.append(*found);
      continue;
    }
    CatalogSetResult row;
    row.setNum = *number;
    row.name = item->setName().value_or(*number);
    row.year = item->year();
    row.themeID = 0;
    row.numParts = item->pieceCount();
    row.imgURL = item->imageURL();
    rows_.append(row);
  }
  if (catalog) {
    for (const CatalogSetResult& row : rows_) {
      if (row.themeID == 0 || catalogThemes_.contains(row.themeID)) continue;
      const auto theme = catalog->theme(row.themeID);
      catalogThemes_.insert(row.themeID, theme ? theme->name : QString());
    }
  }
  endResetModel();
}

int WishlistModel::row(const QString& setNum) const {
  for (int at = 0; at < rows_.size(); ++at) {
    if (rows_[at].setNum == setNum) return at;
  }
  return -1;
}

QString WishlistModel::themeText(const CatalogSetResult& row) const {
  if (const QString name = catalogThemes_.value(row.themeID); !name.isEmpty()) return name;
  if (const QString stored = storedThemes_.value(row.setNum); !stored.isEmpty()) return stored;
  return QStringLiteral("-");
}

std::optional<QString> WishlistModel::removeItem(const QString& setNum) {
  try {
    const auto items = context_.fetch<WishlistItem>(
        FetchRequest(WishlistItem::entityName(), Predicate::fromFormat(QStringLiteral("setNumber == %@"), {setNum}),
                     {SortDescriptor{QStringLiteral("dateAdded"), false}}, 1));
    if (items.isEmpty()) return std::nullopt;
    context_.deleteObject(items.first().get());
  } catch (const ObjectStoreError& error) {
    return error.message();
  }
  return OwnedCopyOperations::save(context_, "removing a wishlist set");
}

int WishlistModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

int WishlistModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : Catalog::ColumnCount; }

QVariant WishlistModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rows_.size()) return {};
  const CatalogSetResult& set = rows_[index.row()];
  switch (role) {
    case Catalog::SetNumRole: return set.setNum;
    case Catalog::ImageURLRole: return set.imgURL ? QVariant(*set.imgURL) : QVariant();
    case Catalog::IsOwnedRole: return false;
    case Catalog::ResultRole: return QVariant::fromValue(set);
    case Catalog::ThemeNameRole: return themeText(set);
    case Qt::DisplayRole: break;
    default: return {};
  }
  switch (index.column()) {
    case Catalog::SetNumberColumn: return SetNumberNormalizer::displayNumber(set.setNum);
    case Catalog::NameColumn: return set.name;
    case Catalog::ThemeColumn: return themeText(set);
    case Catalog::YearColumn: return QString::number(set.year);
    case Catalog::PiecesColumn: return QLocale().toString(set.numParts);
    default: return {};
  }
}

QVariant WishlistModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  switch (section) {
    case Catalog::SetNumberColumn: return localized(QStringLiteral("table.column.setNumber"));
    case Catalog::NameColumn: return localized(QStringLiteral("table.column.name"));
    case Catalog::ThemeColumn: return localized(QStringLiteral("table.column.theme"));
    case Catalog::YearColumn: return localized(QStringLiteral("table.column.year"));
    case Catalog::PiecesColumn: return localized(QStringLiteral("table.column.pieces"));
    default: return {};
  }
}

}  // namespace pellworth
