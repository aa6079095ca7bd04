/*
 * Carries smart collections between the object store and files, with transfer values as the form
 * in between. Export encodes the records whose rules can be read. Import has two stages: reading
 * and decoding need just a path, then the preview compares the result with the store and settles
 * names and sort orders in an ImportPreview, which commitImport works from. Failures travel as
 * text for the user, either as the string side of a variant or as an optional. The remaining
 * functions build the texts shown around these steps.
 */
#include "ViewModels/Shell/SmartCollectionFiles.h"

#include "Files/AtomicFileWrite.h"
#include "Localization.h"
#include "Model/SmartCollection.h"
#include "ObjectStore/ManagedObjectContext.h"
#include "ObjectStore/ObjectStoreError.h"
#include "SmartCollections/FilterCondition.h"
#include "SmartCollections/FilterDomainRegistry.h"
#include "SmartCollections/SmartCollectionName.h"
#include "ViewModels/Shell/ShellStore.h"
#include "ViewModels/SmartCollections/SmartCollectionEditorViewModel.h"

#include <QDateTime>
#include <QFile>
#include <QSet>
#include <QUuid>

namespace pellworth::SmartCollectionFiles {

namespace Codec = SmartCollectionCodec;

// The record must be a SmartCollection, since the cast for its conditions is unchecked. Texts the
// record lacks get defaults, such as an empty name, list as display mode and name as sort column.
SmartCollectionCodec::CollectionTransfer transferFrom(const ManagedObject& collection) {
  Codec::CollectionTransfer transfer;
  transfer.name = ShellStore::text(collection, QStringLiteral("name")).value_or(QString());
  transfer.domain =
      ShellStore::text(collection, QStringLiteral("domain")).value_or(QLatin1String(Codec::kDefaultDomain));
  transfer.icon = ShellStore::iconName(collection);
  transfer.matchAll = collection.value(QStringLiteral("matchAll")).toBool();
  transfer.conditions = static_cast<const SmartCollection&>(collection).conditions();
  transfer.displayMode = ShellStore::text(collection, QStringLiteral("displayMode")).value_or(QStringLiteral("list"));
  transfer.sortColumn = ShellStore::text(collection, QStringLiteral("sortColumn")).value_or(QStringLiteral("name"));
  transfer.sortAscending = collection.value(QStringLiteral("sortAscending")).toBool();
  return transfer;
}

namespace {

bool hasUnreadableRules(const ObjectPtr& collection) {
  return static_cast<const SmartCollection&>(*collection).hasUnreadableConditions();
}

}  // namespace

// Uses the same test as exportToFile, so the names returned are those of the records it skips. A
// nameless record adds an empty entry.
QStringList unreadableCollectionNames(const QList<ObjectPtr>& collections) {
  QStringList names;
  for (const ObjectPtr& collection : collections)
    if (hasUnreadableRules(collection))
      names.append(ShellStore::text(*collection, QStringLiteral("name")).value_or(QString()));
  return names;
}

QString leftOutText(const QStringList& names) {
  return localizedFormat(QStringLiteral("smartCollection.export.leftOut.message %@"),
                         {names.join(QStringLiteral(", "))});
}

std::optional<QString> exportToFile(const QList<ObjectPtr>& collections, const QString& path) {
  QList<Codec::CollectionTransfer> transfers;
  for (const ObjectPtr& collection : collections)
    if (!hasUnreadableRules(collection)) transfers.append(transferFrom(*collection));
  return writeFileAtomically(path, Codec::encode(transfers, false));
}

std::variant<QList<Codec::CollectionTransfer>, QString> readFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return file.errorString();
  // Read one byte past the limit: the size of a pipe or device file says nothing.
  const QByteArray bytes = file.read(kMaxFileBytes + 1);
  // An empty array comes back both from an empty file and from a failed read, so the error state
  // has to be asked separately.
  if (file.error() != QFileDevice::NoError) return file.errorString();
  // A file of exactly 16777216 bytes passes; one byte more is refused. The shift by 20 turns the
  // limit back into the 16 shown in the message.
  if (bytes.size() > kMaxFileBytes)
    return localizedFormat(QStringLiteral("smartCollection.import.tooLarge %lld"), {kMaxFileBytes >> 20});

  Codec::CodecError error = Codec::CodecError::invalidFormat();
  auto decoded = Codec::decode(bytes, &error);
  if (!decoded) return error.errorDescription();
  return std::move(*decoded);
}

// Reads the store but changes nothing in it. The comparison is given the domain and the conditions
// text of the stored records, not their names, so a taken name alone makes no duplicate; it is
// resolved by renaming below.
std::variant<ImportPreview, QString> previewImport(ManagedObjectContext& context,
                                                   const QList<Codec::CollectionTransfer>& decoded) {
  QList<Codec::StoredCollection> stored;
  QSet<QString> takenNames;
  try {
    // Read as none, the stored collections would all be imported again as new ones.
    for (const ObjectPtr& collection : ShellStore::readSmartCollectionsInOrder(context)) {
      stored.append({ShellStore::text(*collection, QStringLiteral("domain")),
                     ShellStore::text(*collection, QStringLiteral("conditionsJSON"))});
      takenNames.insert(ShellStore::text(*collection, QStringLiteral("name")).value_or(QString()));
    }
  } catch (const ObjectStoreError& error) {
    return error.message();
  }
  Codec::CodecError error = Codec::CodecError::invalidFormat();
  auto plan = Codec::planImport(decoded, stored, &error);
  if (!plan) return error.errorDescription();
  // A name from a file is taken as the editor takes a typed one, and is never one the sidebar
  // already shows (a stored collection's or an earlier one's of the file).
  for (Codec::CollectionTransfer& transfer : plan->collections) {
    // An unregistered domain offers no fields, so the name is then resolved from the transfer's
    // own name and conditions alone.
    const FilterDomain* domain = FilterDomainRegistry::domain(transfer.domain);
    const QString name = SmartCollectionEditorViewModel::resolvedName(
        transfer.name, transfer.conditions, domain ? domain->fields() : QList<FilterField>());
    transfer.name = SmartCollectionName::unused(name, takenNames);
    // Recorded at once, so that two collections with the same name in one file end up with
    // different names.
    takenNames.insert(transfer.name);
  }
  return ImportPreview{plan->collections, plan->sortOrders, plan->collections.size(), plan->duplicateCount,
                       plan->storedCount};
}

// Runs both stages on the calling thread, the blocking file read included. A read failure returns
// before the store is touched.
std::variant<ImportPreview, QString> prepareImport(ManagedObjectContext& context, const QString& path) {
  auto decoded = readFile(path);
  if (QString* failure = std::get_if<QString>(&decoded)) return std::move(*failure);
  return previewImport(context, std::get<QList<Codec::CollectionTransfer>>(decoded));
}

// Takes names and sort orders as the preview settled them and compares nothing with the store
// again. The records share a single save, so one failure discards the whole import.
std::optional<QString> commitImport(ManagedObjectContext& context, const ImportPreview& preview) {
  try {
    for (qsizetype i = 0; i < preview.transfers.size(); ++i) {
      SmartCollection::makeFromTransfer(preview.transfers[i], context, preview.sortOrders.value(i));
    }
    context.save();
    return std::nullopt;
  } catch (const ObjectStoreError& error) {
    // Nothing half-imported stays behind to be saved with some later change.
    context.rollback();
    return QString::fromUtf8(error.what());
  }
}

// A count below 1 adds no line. With 3 and 0 the text is a single line; with 0 and 0 it says that
// nothing changes.
QString previewText(qint64 toImport, qint64 duplicates) {
  QStringList lines;
  if (toImport >= 1)
    lines.append(localizedFormat(QStringLiteral("smartCollection.import.preview.willImport %lld"), {toImport}));
  if (duplicates >= 1)
    lines.append(localizedFormat(QStringLiteral("smartCollection.import.preview.alreadyExist %lld"), {duplicates}));
  return lines.isEmpty() ? localized(QStringLiteral("import.result.noChanges")) : lines.join(QLatin1Char('\n'));
}

QString resultText(qint64 imported, qint64 skipped) {
  QStringList pieces;
  if (imported >= 1) pieces.append(localizedFormat(QStringLiteral("smartCollection.import.imported %lld"), {imported}));
  if (skipped >= 1) pieces.append(localizedFormat(QStringLiteral("smartCollection.import.skipped %lld"), {skipped}));
  return pieces.isEmpty() ? localized(QStringLiteral("import.result.noChanges")) : pieces.join(QStringLiteral(", "));
}

// Starts with the no-changes text in either case; duplicates add the reason on a second line.
QString nothingImportedText(qint64 duplicates) {
  QString text = localized(QStringLiteral("import.result.noChanges"));
  if (duplicates >= 1)
    text += u'\n' + localizedFormat(QStringLiteral("smartCollection.import.preview.alreadyExist %lld"), {duplicates});
  return text;
}

// The pattern is an asterisk followed directly by the codec's extension; no dot is added here.
QString fileFilter() {
  return localized(QStringLiteral("smartCollection.fileType")) + QStringLiteral(" (*") +
         QLatin1String(Codec::kFileExtension) + QLatin1Char(')');
}

}  // namespace pellworth::SmartCollectionFiles
