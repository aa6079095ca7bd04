/*
 * Presents the wish list as a table with the columns and roles of the catalog's set list. read()
 * turns the stored records into plain rows, using the catalog's data where it knows the set and
 * the record's own otherwise, and apply() swaps the result in under one model reset. The first
 * read runs in the constructor; later ones run on a worker context after a wishlist record
 * changes. removeItem() deletes through the view context and drops the row itself.
 */
#include "ViewModels/Inventory/WishlistModel.h"

#include "DisplayFormatters.h"

#include "AppLogger.h"
#include "Localization.h"
#include "Model/WishlistItem.h"
#include "ObjectStore/ManagedObjectContext.h"
#include "ObjectStore/ObjectStoreError.h"
#include "ObjectStore/WorkerContext.h"
#include "Services/OwnedCopyOperations.h"
#include "SetNumberNormalizer.h"
#include "ViewModels/Sets/CatalogSetListModel.h"

#include <QLocale>

#include <variant>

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
  // Reads at once, so the rows are there when the constructor returns; a failed read leaves the
  // table empty with the reason set.
  try {
    apply(read(context_, catalog_ ? catalog_() : nullptr));
  } catch (const ObjectStoreError& error) {
    qCWarning(AppLogger::persistence()) << "[Wishlist] records could not be read:" << error.message();
    setLoadFailure(error.message());
  }
}

void WishlistModel::storeChanged(const ObjectChanges& changes) {
  for (const QList<ObjectID>* ids : {&changes.inserted, &changes.updated, &changes.deleted}) {
    for (const ObjectID& id : *ids) {
      // One matching id is enough, since a reload reads the whole list; returning here keeps a
      // large change from starting several.
      if (id.entityName() == WishlistItem::entityName()) return reloadInBackground();
    }
  }
}

void WishlistModel::reloadInBackground() {
  // The catalog is obtained before the work is handed over, not inside it. The work catches the
  // store's exception and returns its text, so both outcomes reach the handler below as one value.
  reads_.run(
      withWorkerContext(
          context_,
          [catalog = catalog_ ? catalog_() : nullptr](ManagedObjectContext& reader) -> std::variant<Read, QString> {
            try {
              return read(reader, catalog);
            } catch (const ObjectStoreError& error) {
              qCWarning(AppLogger::persistence()) << "[Wishlist] records could not be read:" << error.message();
              return error.message();
            }
          }),
      [this](std::variant<Read, QString> result) {
        // A failed read keeps the rows read before and says why.
        if (const QString* failure = std::get_if<QString>(&result)) return setLoadFailure(*failure);
        apply(std::move(std::get<Read>(result)));
      });
}

void WishlistModel::setLoadFailure(const std::optional<QString>& failure) {
  if (loadFailure_ == failure) return;
  loadFailure_ = failure;
  emit loadFailureChanged();
}

// Values only: no object is made for a record.
WishlistModel::Read WishlistModel::read(ManagedObjectContext& context,
                                        const std::shared_ptr<RebrickableCatalog>& catalog) {
  // The order here fixes the indexes used below: values[0] is the number, values[5] the theme
  // name. A key moved or inserted has to be matched there.
  static const QStringList keys = {QStringLiteral("setNumber"), QStringLiteral("setName"),
                                   QStringLiteral("year"),      QStringLiteral("pieceCount"),
                                   QStringLiteral("imageURL"),  QStringLiteral("themeName")};
  const QList<ManagedObjectContext::ObjectValues> records = context.fetchValues(wishlistItems(), keys);
  const auto text = [](const QVariant& value) { return value.isValid() ? std::optional(value.toString()) : std::nullopt; };
  QStringList numbers;
  for (const ManagedObjectContext::ObjectValues& record : records) {
    if (record.values[0].isValid()) numbers.append(record.values[0].toString());
  }
  // One catalog call covers the whole list, and the hash then answers for each record by its
  // number.
  QHash<QString, CatalogSetResult> known;
  if (catalog) {
    for (const CatalogSetResult& set : catalog->setsByNumbers(numbers)) known.insert(set.setNum, set);
  }

  Read result;
  // Counts records without a number too, though they give no row: 5 records, one of them
  // unnumbered, give a count of 5 and 4 rows.
  result.recordCount = int(records.size());
  for (const ManagedObjectContext::ObjectValues& record : records) {
    const std::optional<QString> number = text(record.values[0]);
    if (!number) continue;
    // Records come newest first, so for a duplicated number the newest one's theme is kept, even
    // when it is blank.
    if (!result.storedThemes.contains(*number))
      result.storedThemes.insert(*number, text(record.values[5]).value_or(QString()));
    if (const auto found = known.constFind(*number); found != known.cend()) {
      result.rows.append(*found);
      continue;
    }
    CatalogSetResult row;
    row.setNum = *number;
    row.name = text(record.values[1]).value_or(*number);
    row.year = record.values[2].toInt();
    // Zero stands for no catalog theme: the loop below skips it, and themeText() falls back to the
    // stored name.
    row.themeID = 0;
    row.numParts = record.values[3].toInt();
    row.imgURL = text(record.values[4]);
    result.rows.append(row);
  }
  if (catalog) {
    for (const CatalogSetResult& row : result.rows) {
      if (row.themeID == 0 || result.catalogThemes.contains(row.themeID)) continue;
      const auto theme = catalog->theme(row.themeID);
      // An unknown theme is kept as an empty name, so it is not looked up again for a later row
      // and themeText() moves on to the stored one.
      result.catalogThemes.insert(row.themeID, theme ? theme->name : QString());
    }
  }
  return result;
}

void WishlistModel::apply(Read read) {
  setLoadFailure(std::nullopt);
  beginResetModel();
  // Rows, both theme tables and the count change inside the one reset, so views do not pair new
  // rows with old theme names.
  releaseInBackground(std::exchange(rows_, std::move(read.rows)));
  storedThemes_ = std::move(read.storedThemes);
  catalogThemes_ = std::move(read.catalogThemes);
  recordCount_ = read.recordCount;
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
    // Newest first with a limit of 1: of two records with the same number only the newer goes, and
    // the older stays listed.
    const auto items = context_.fetch<WishlistItem>(
        FetchRequest(WishlistItem::entityName(), Predicate::fromFormat(QStringLiteral("setNumber == %@"), {setNum}),
                     {SortDescriptor{QStringLiteral("dateAdded"), false}}, 1));
    // A number without a record counts as success, and the table is left alone.
    if (items.isEmpty()) return std::nullopt;
    context_.deleteObject(items.first().get());
  } catch (const ObjectStoreError& error) {
    return error.message();
  }
  // The table changes only once the save has succeeded; on failure its rows and count stay as they
  // were.
  if (auto failure = OwnedCopyOperations::save(context_, "removing a wishlist set")) return failure;
  // The newest record of the number went, and with it the first of its rows (newest first).
  beginResetModel();
  if (const int at = row(setNum); at >= 0) rows_.removeAt(at);
  --recordCount_;
  endResetModel();
  return std::nullopt;
}

// The table is flat, so a valid parent has no rows beneath it.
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
    case Catalog::YearRole: return qint64(set.year);
    case Catalog::PieceCountRole: return qint64(set.numParts);
    // Only the display text depends on the column; the roles above answer alike for every column
    // of a row.
    case Qt::DisplayRole: break;
    default: return {};
  }
  switch (index.column()) {
    // Shown in display form, whereas SetNumRole gives the unformatted number that row() compares.
    case Catalog::SetNumberColumn: return SetNumberNormalizer::displayNumber(set.setNum);
    case Catalog::NameColumn: return set.name;
    case Catalog::ThemeColumn: return themeText(set);
    case Catalog::YearColumn: return formatSetYear(set.year);
    case Catalog::PiecesColumn: return formatPieceCount(set.numParts);
    default: return {};
  }
}

QVariant WishlistModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  // Uses the same column constants as data(), so a new column needs a case in both.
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
