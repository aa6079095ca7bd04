/*
 * Changes owned copies through the object context and turns store failures into text for the
 * caller. Changes to existing copies set fields, carry the trash state over to the minifigures
 * where needed, and end in save(), which commits or rolls back. New copies go through added(),
 * which also covers a failure while the copy is being built. Two functions differ: writeEdited()
 * lets the error through to its caller, and deletePermanently() sends batch requests instead of
 * saving the context.
 */
#include "Services/OwnedCopyOperations.h"

#include "AppLogger.h"
#include "CollectionEnums.h"
#include "Model/BrickSet.h"
#include "Model/CatalogSet.h"
#include "Model/MinifigCollectionItem.h"
#include "ObjectStore/ManagedObjectContext.h"
#include "ObjectStore/ObjectStoreError.h"
#include "Services/MinifigSync.h"

#include <QUuid>

namespace pellworth::OwnedCopyOperations {

namespace {

// The default argument `{}` is an empty Clock, which tests false here and selects the system time
// in UTC.
QDateTime currentTime(const Clock& now) { return now ? now() : QDateTime::currentDateTimeUtc(); }

// Inserts the copy without saving it; added() does that after its `make` callback has set the
// remaining fields.
std::shared_ptr<BrickSet> newCopy(CatalogSet* set, ManagedObjectContext& context, const Clock& now) {
  auto copy = context.insert<BrickSet>();
  copy->setId(QUuid::createUuid());
  copy->setDateAdded(currentTime(now));
  copy->setCatalogSet(set);
  return copy;
}

}  // namespace

// Both the commit and the rollback cover the whole context, so other unsaved changes in it are
// stored or dropped together with this one. Only ObjectStoreError is turned into text; other
// exceptions pass through.
std::optional<QString> save(ManagedObjectContext& context, const char* what) {
  try {
    context.save();
    return std::nullopt;
  } catch (const ObjectStoreError& error) {
    // The failure is shown; the context returns to what is stored, so no later save of something
    // else commits this change behind the user's back.
    qCWarning(AppLogger::persistence()) << "[OwnedCopies]" << what << "could not be saved:" << error.message();
    context.rollback();
    return error.message();
  }
}

namespace {

// The caller has already changed the copy when this runs, so the rollback after a failed
// `propagate` undoes those fields too. The save stands outside the try block because save()
// handles its own failure.
std::optional<QString> saveWithFigures(ManagedObjectContext& context, const char* what,
                                       const std::function<void()>& propagate) {
  try {
    propagate();
  } catch (const ObjectStoreError& error) {
    // Saved without its figures, the copy and its figures would disagree: nothing is written.
    qCCritical(AppLogger::persistence()) << "[OwnedCopies]" << what
                                         << "abandoned, its minifigures could not be read:" << error.message();
    context.rollback();
    return error.message();
  }
  return save(context, what);
}

// The copy `make` inserted and saved; none with the failure when a read or the save failed (the
// context is rolled back then).
Added added(ManagedObjectContext& context, const char* what, const std::function<std::shared_ptr<BrickSet>()>& make) {
  try {
    auto copy = make();
    // On failure the new object is dropped along with the rollback, so a caller gets either a
    // stored copy or an error, never both.
    if (auto error = save(context, what)) return {nullptr, error};
    return {copy, std::nullopt};
  } catch (const ObjectStoreError& error) {
    qCWarning(AppLogger::persistence()) << "[OwnedCopies]" << what << "could not be made:" << error.message();
    context.rollback();
    return {nullptr, error.message()};
  }
}

// Fields are carried over one by one, so a field added to BrickSet is missing from duplicates
// until it is listed here. The id and date added come from newCopy(), and the trash state is left
// out on purpose: a duplicate of a trashed copy starts active.
std::shared_ptr<BrickSet> duplicated(const BrickSet& original, ManagedObjectContext& context, const Clock& now) {
  // Kept in a local so that the set stays alive while newCopy() works with the plain pointer.
  const std::shared_ptr<CatalogSet> set = original.catalogSet();
  auto copy = newCopy(set.get(), context, now);
  copy->setReferenceID(original.referenceID());
  copy->setAcquisitionType(original.acquisitionType());
  copy->setAcquisitionDate(original.acquisitionDate());
  copy->setAcquisitionSource(original.acquisitionSource());
  copy->setPricePaid(original.pricePaid());
  copy->setPriceCurrency(original.priceCurrency());
  copy->setOverallCondition(original.overallCondition());
  copy->setCompleteness(original.completeness());
  copy->setBoxCondition(original.boxCondition());
  copy->setInstructionsCondition(original.instructionsCondition());
  copy->setBuiltStatus(original.builtStatus());
  copy->setStickerStatus(original.stickerStatus());
  // Disposal is part of what is duplicated, so the duplicate of a disposed copy is itself
  // disposed, with the same date and price.
  copy->setIsDisposed(original.isDisposed());
  copy->setDisposalType(original.disposalType());
  copy->setDisposalDate(original.disposalDate());
  copy->setDisposalPrice(original.disposalPrice());
  copy->setDisposalCurrency(original.disposalCurrency());
  copy->setDisposalNotes(original.disposalNotes());
  copy->setNotes(original.notes());
  copy->setIsFavorite(original.isFavorite());
  return copy;
}

}  // namespace

Added addCopy(CatalogSet& set, ManagedObjectContext& context, const Clock& now) {
  return added(context, "a new copy", [&] {
    auto copy = newCopy(&set, context, now);
    // Set here and not in newCopy(), because a duplicate takes the original's acquisition type
    // instead.
    copy->setAcquisitionType(AcquisitionType::unknown);
    return copy;
  });
}

Added duplicateCopy(const BrickSet& original, ManagedObjectContext& context, const Clock& now) {
  return added(context, "a duplicated copy", [&] { return duplicated(original, context, now); });
}

std::optional<QString> moveToTrash(BrickSet& copy, ManagedObjectContext& context, const Clock& now) {
  // The trash fields are set before the figures follow: propagateTrashToMinifigs() is given the
  // copy but no direction, and restoreFromTrash() uses the same function for the opposite change.
  copy.setIsTrashed(true);
  copy.setTrashedDate(currentTime(now));
  return saveWithFigures(context, "moving a copy to the trash", [&] { propagateTrashToMinifigs(copy, context, now); });
}

std::optional<QString> restoreFromTrash(BrickSet& copy, ManagedObjectContext& context) {
  copy.setIsTrashed(false);
  copy.setTrashedDate(std::nullopt);
  return saveWithFigures(context, "restoring a copy", [&] { propagateTrashToMinifigs(copy, context); });
}

// Changes this one figure and nothing that depends on it, so the plain save() is enough and no
// propagation step can fail first.
std::optional<QString> restoreMinifigFromTrash(MinifigCollectionItem& figure, ManagedObjectContext& context) {
  figure.setIsTrashed(false);
  figure.setTrashedDate(std::nullopt);
  return save(context, "restoring a minifigure");
}

// The figures are changed before the one save, so the edit and its disposal are stored together.
// If the propagation throws, the save is not reached, and the edits stay pending in the context
// until the caller rolls back.
void writeEdited(BrickSet& copy, ManagedObjectContext& context) {
  propagateDisposalToMinifigs(copy, context);
  context.save();
}

// In the store directly, in one transaction with the delete rules applied there: a copy's
// checklist can hold hundreds of entries, which loading object by object would make slow. The
// view context (and every other) then drops the deleted objects through the merge.
std::optional<QString> deletePermanently(const QList<ObjectID>& copies, ManagedObjectContext& context) {
  QList<FetchRequest> requests;
  // Ids are sorted into one request per entity. Two set ids and one minifigure id, in whatever
  // order, give two requests, sets first; an id of another entity matches neither pass and is left
  // out.
  for (const QString& entity : {BrickSet::entityName(), MinifigCollectionItem::entityName()}) {
    QVariantList ids;
    for (const ObjectID& id : copies) {
      if (id.entityName() == entity) ids.append(QVariant::fromValue(id));
    }
    // An entity without ids gets no request, so no predicate is built over an empty list.
    if (!ids.isEmpty())
      requests.append(FetchRequest(entity, Predicate::fromFormat(QStringLiteral("SELF IN %@"), {QVariant(ids)})));
  }
  // Nothing to delete counts as success, without a call to the store.
  if (requests.isEmpty()) return std::nullopt;
  try {
    context.executeBatchDelete(requests);
    return std::nullopt;
  } catch (const ObjectStoreError& error) {
    // No rollback here, unlike in the other functions: no object of the context was changed, so
    // there is nothing of this operation to undo in it.
    qCWarning(AppLogger::persistence()) << "[OwnedCopies] copies could not be deleted:" << error.message();
    return error.message();
  }
}

}  // namespace pellworth::OwnedCopyOperations
