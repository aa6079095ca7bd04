#pragma once

#include "ObjectStore/ManagedObject.h"
#include "SmartCollections/SmartCollectionCodec.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <variant>

namespace pellworth {

class ManagedObjectContext;

// Smart-collection files from the main window: the export of stored collections and the two
// steps of an import, a preview that tells new collections from ones already stored, and the
// insertion of the new ones after the stored ones.
namespace SmartCollectionFiles {

struct ImportPreview {
  QList<SmartCollectionCodec::CollectionTransfer> transfers;  // to import, in file order
  QList<qint16> sortOrders;                                   // one per transfer
  qint64 toImport = 0;
  qint64 duplicates = 0;
  qint64 existingCount = 0;
};

// The collection as a file carries it.
SmartCollectionCodec::CollectionTransfer transferFrom(const ManagedObject& collection);
// The names of the collections whose stored rules cannot be read. The export leaves them out:
// written without rules, they would match everything once imported.
QStringList unreadableCollectionNames(const QList<ObjectPtr>& collections);
// What the user is told of the collections left out.
QString leftOutText(const QStringList& names);
// Encodes the collections whose rules can be read (in the given order) and writes them to `path`
// in one step; the reason when it fails.
std::optional<QString> exportToFile(const QList<ObjectPtr>& collections, const QString& path);

// Far above any real file (a few kilobytes per collection); a larger file is refused unread.
inline constexpr qint64 kMaxFileBytes = qint64(16) << 20;

// Reads and decodes a file; the reason (for the user) when it cannot be read, is larger than
// kMaxFileBytes or is no smart-collection file. Blocking and touching no store: run it off the
// main thread.
std::variant<QList<SmartCollectionCodec::CollectionTransfer>, QString> readFile(const QString& path);
// Compares decoded collections with the stored ones; the reason when the import would pass the
// limit of collections.
std::variant<ImportPreview, QString> previewImport(ManagedObjectContext& context,
                                                   const QList<SmartCollectionCodec::CollectionTransfer>& decoded);
// readFile, then previewImport.
std::variant<ImportPreview, QString> prepareImport(ManagedObjectContext& context, const QString& path);
// Inserts the previewed collections and saves; the reason when saving fails (nothing is kept).
std::optional<QString> commitImport(ManagedObjectContext& context, const ImportPreview& preview);

QString previewText(qint64 toImport, qint64 duplicates);
QString resultText(qint64 imported, qint64 skipped);
// What a file that holds nothing new changed, in the words of every import that changes nothing,
// and why.
QString nothingImportedText(qint64 duplicates);

// The file name filter of open and save panels.
QString fileFilter();

}  // namespace SmartCollectionFiles
}  // namespace pellworth
