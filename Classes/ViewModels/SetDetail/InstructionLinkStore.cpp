/*
 * Decides whether a set's booklets must be looked up and stores the answer as rows attached to the
 * set. The stored rows are the only record that a lookup was done, so an answer without booklets
 * leaves a marker row too.
 */
#include "ViewModels/SetDetail/InstructionLinkStore.h"

#include "AppLogger.h"
#include "Model/CachedInstructionURL.h"
#include "Model/CatalogSet.h"
#include "ObjectStore/ManagedObjectContext.h"
#include "Services/CaughtFailure.h"

#include <QDateTime>

namespace pellworth::InstructionLinkStore {

bool needsLookup(const CatalogSet& set) {
  return set.year() >= kFirstYearWithBooklets && set.setNumber() && !set.setNumber()->isEmpty() &&
         set.cachedInstructions().isEmpty();
}

StoreOutcome store(ManagedObjectContext& context, const ObjectID& catalogSetID,
                   const std::optional<QList<LegoInstructionsService::Instruction>>& answer) {
  // A read that fails is told: taken for "no rows yet" it would store the booklets twice.
  std::shared_ptr<CatalogSet> set;
  bool stored = false;
  if (auto failure = caughtFailure("[SetDetail] reading the stored booklet links", [&] {
        set = std::dynamic_pointer_cast<CatalogSet>(context.objectIfExists(catalogSetID));
        stored = set && !set->cachedInstructions().isEmpty();
      }))
    return {false, *failure};
  // Nothing is written, and no error given, when the set is gone, the lookup failed or rows exist
  // already. After a failed lookup needsLookup() stays true.
  if (!set || !answer || stored) return {};

  const QDateTime now = QDateTime::currentDateTimeUtc();
  QList<std::shared_ptr<CachedInstructionURL>> rows;
  auto addRow = [&](const QString& pdf, const std::optional<QString>& title, const std::optional<QString>& cover) {
    const auto row = context.insert<CachedInstructionURL>();
    row->setPdfURL(pdf);
    row->setDescriptionText(title);
    row->setCoverImageURL(cover);
    row->setLastFetchDate(now);
    row->setCatalogSet(set.get());
    rows.append(row);
  };
  for (const LegoInstructionsService::Instruction& booklet : *answer)
    addRow(booklet.pdfURL.toString(QUrl::FullyEncoded), booklet.displayTitle(), booklet.coverImageURL);
  // Two booklets make two rows, none makes one marker row; without it the set would be looked up
  // again each time.
  if (answer->isEmpty()) addRow(kNoneMarker, std::nullopt, std::nullopt);

  try {
    context.save();
  } catch (const std::exception& error) {
    qCWarning(AppLogger::persistence()) << "[SetDetail] storing booklet links failed:" << error.what();
    // Deletes just the rows inserted here, where a rollback would also drop other unsaved changes
    // in the caller's context.
    for (const auto& row : rows) context.deleteObject(row.get());
    return {false, QString::fromUtf8(error.what())};
  }
  context.refresh(set.get(), true);
  return {true, {}};
}

}  // namespace pellworth::InstructionLinkStore
