/*
 * Keeps the state of one catalog set's page and carries out its actions. Store reads come back as
 * one StoreState that apply() turns into members and a stateChanged signal; they run directly for
 * the first state and for actions, and on a worker after a change in the view context. Both kinds
 * share storeReads_, so a direct read overtakes a background one still under way. Adding a copy
 * and loading relations also run on workers, which receive copies of what they need and hand a
 * result back to the main thread, where the members are written.
 */
#include "ViewModels/SetDetail/CatalogSetDetailViewModel.h"

#include "AppLogger.h"
#include "Concurrency/BackgroundWork.h"
#include "Localization.h"
#include "Log.h"
#include "Model/BrickSet.h"
#include "Model/CatalogSet.h"
#include "Model/MinifigCollectionItem.h"
#include "Model/PersistenceController.h"
#include "Model/WishlistItem.h"
#include "ObjectStore/ManagedObjectContext.h"
#include "ObjectStore/ObjectStoreError.h"
#include "ObjectStore/Predicate.h"
#include "ObjectStore/WorkerContext.h"
#include "Services/CatalogSyncService.h"
#include "Services/CaughtFailure.h"
#include "Services/MinifigSync.h"
#include "ViewModels/SetDetail/BookletRequests.h"
#include "ViewModels/SetDetail/InstructionLinkStore.h"

#include <QDateTime>
#include <QUuid>

#include <algorithm>
#include <variant>

namespace pellworth {

namespace {

// The ids, or the error of a read that failed (logged).
std::variant<QList<ObjectID>, QString> fetchIDs(ManagedObjectContext* context, const FetchRequest& request) {
  // Without a context the answer is an empty list and not an error, so a page without a store
  // shows the set as neither owned nor wished for.
  if (!context) return QList<ObjectID>{};
  try {
    return context->fetchObjectIDs(request);
  } catch (const std::exception& error) {
    qCWarning(AppLogger::persistence()) << "[CatalogSetPage] fetch failed:" << error.what();
    return QString::fromUtf8(error.what());
  }
}

// Saves the context; on failure logs it and gives the error text.
QString saveOrExplain(ManagedObjectContext& context, const char* what) {
  // An empty string means the save succeeded; callers test for that.
  try {
    context.save();
    return {};
  } catch (const std::exception& error) {
    qCWarning(AppLogger::persistence()) << "[CatalogSetPage]" << what << "failed:" << error.what();
    return QString::fromUtf8(error.what());
  }
}

}  // namespace

// The first read runs directly, so ownership and wishlist state are known when the constructor
// returns. The relations arrive later, through relationsChanged.
CatalogSetDetailViewModel::CatalogSetDetailViewModel(CatalogSetResult set, Environment environment, QObject* parent)
    : QObject(parent), set_(std::move(set)), environment_(std::move(environment)) {
  if (environment_.viewContext)
    connect(environment_.viewContext, &ManagedObjectContext::objectsDidChange, this,
            &CatalogSetDetailViewModel::refetchInBackground);
  refetch();
  loadRelations();
}

// No page waits for its booklets any more: a lookup still queued gives way, one running stops.
CatalogSetDetailViewModel::~CatalogSetDetailViewModel() { pageLeft_.cancel(); }

// The result may be null: toggleWishlist() then stores the entry without a theme name, and
// navigateToSet() does nothing.
std::shared_ptr<RebrickableCatalog> CatalogSetDetailViewModel::catalog() const {
  return environment_.catalog ? environment_.catalog() : RebrickableCatalog::shared();
}

// Static, with the context passed in, so that the same two reads serve the view context on the
// main thread and a worker's own context without touching the page.
CatalogSetDetailViewModel::StoreState CatalogSetDetailViewModel::readStoreState(ManagedObjectContext* context,
                                                                                const QString& setNum) {
  const QVariantList number{setNum};
  return {fetchIDs(context, FetchRequest(BrickSet::entityName(),
                                         Predicate::fromFormat(
                                             QStringLiteral("isTrashed == NO AND catalogSet.setNumber == %@"), number))),
          fetchIDs(context, FetchRequest(WishlistItem::entityName(),
                                         Predicate::fromFormat(QStringLiteral("setNumber == %@"), number)))};
}

// The two halves are applied independently. A failed read keeps the ids known before; for the
// wishlist the error text is kept too, and toggleWishlist() looks at it before it trusts the list.
void CatalogSetDetailViewModel::apply(StoreState state) {
  if (const auto* ids = std::get_if<QList<ObjectID>>(&state.owned)) ownedCopies_ = *ids;
  // A wishlist that could not be read is not an empty one: the toggle would add a second entry.
  if (const auto* ids = std::get_if<QList<ObjectID>>(&state.wished)) {
    wishlistEntries_ = *ids;
    wishlistReadFailure_.reset();
  } else {
    wishlistReadFailure_ = std::get<QString>(state.wished);
  }
  emit stateChanged();
}

void CatalogSetDetailViewModel::refetch() {
  storeReads_.supersede();  // an older read must not land over this one
  apply(readStoreState(environment_.viewContext, set_.setNum));
}

// Needs a view context, which holds because the constructor connects this only when there is one.
// The number is copied into the task, so the worker reads no member of the page.
void CatalogSetDetailViewModel::refetchInBackground() {
  storeReads_.run(withWorkerContext(
                      *environment_.viewContext,
                      [setNum = set_.setNum](ManagedObjectContext& reader) { return readStoreState(&reader, setNum); }),
                  [this](StoreState state) { apply(std::move(state)); });
}

// The catalog is fetched here on the main thread, and the task's shared pointer keeps it alive
// until the load is done, even if the page goes first.
void CatalogSetDetailViewModel::loadRelations() {
  runInBackground(
      this,
      [catalog = catalog(), setNum = set_.setNum, themeID = set_.themeID] {
        return SetRelations::load(catalog.get(), setNum, themeID);
      },
      [this](SetRelations relations) {
        relations_ = std::move(relations);
        emit relationsChanged();
      });
}

void CatalogSetDetailViewModel::addToCollection() {
  // A second call while an add is running is dropped, so a double click makes one copy. The flag
  // falls again in the result handler, after success and failure alike.
  if (isAdding_ || !environment_.viewContext) return;
  isAdding_ = true;
  emit stateChanged();
  auto sync = environment_.syncSet;
  if (!sync) sync = [](const QString& number) { return CatalogSyncService::shared().syncSet(number); };
  auto newContext = environment_.newBackgroundContext;
  if (!newContext) newContext = [] { return PersistenceController::shared().newBackgroundContext(); };
  // The copy, its minifigures and the save stay off the main thread; the view context merges the
  // save. The copy is stored even when the page has gone meanwhile.
  runInBackground(
      this,
      [sync, newContext, catalog = catalog(), number = set_.setNum]() -> AddOutcome {
        // The sync runs first because the copy has to point to a stored catalog set. If it throws,
        // no context is opened and its text becomes the outcome's error.
        std::optional<ObjectID> id;
        try {
          id = sync(number);
        } catch (const std::exception& error) {
          qCWarning(AppLogger::sync()) << "[CatalogSetPage] sync of" << number << "failed:" << error.what();
          return {std::nullopt, QString::fromUtf8(error.what())};
        }
        const std::shared_ptr<ManagedObjectContext> context = newContext();
        return createOwnedSet(*context, id, {}, catalog);
      },
      [this](AddOutcome outcome) {
        isAdding_ = false;
        // A failed add leaves the copy of an earlier successful one in place, so
        // viewInCollection() can still show it.
        if (outcome.copy) addedSet_ = outcome.copy;
        emit stateChanged();
        if (!outcome.error.isEmpty())
          emit errorOccurred(localized(QStringLiteral("catalog.detail.addFailed")), outcome.error);
      });
}

CatalogSetDetailViewModel::AddOutcome CatalogSetDetailViewModel::createOwnedSet(
    ManagedObjectContext& context, const std::optional<ObjectID>& catalogSetID, const QString& syncError,
    std::shared_ptr<RebrickableCatalog> catalog) {
  // Without an id nothing is touched: the sync's error is passed on, or the "not in catalog" text
  // when there is none.
  if (!catalogSetID)
    return {std::nullopt, syncError.isEmpty() ? localized(QStringLiteral("catalog.detail.notInCatalog")) : syncError};
  std::shared_ptr<BrickSet> copy;
  bool inCatalog = true;
  // Saved without its figures, the copy and its figures would disagree: nothing is written.
  const std::optional<QString> failure = caughtFailure("[CatalogSetPage] saving the new copy", [&] {
    const auto catalogSet = std::dynamic_pointer_cast<CatalogSet>(context.objectIfExists(*catalogSetID));
    // A set that has gone from the store is no exception, so it is noted here and told apart from
    // a real failure after the block. Nothing has been inserted by then, so that path needs no
    // rollback.
    inCatalog = catalogSet != nullptr;
    if (!inCatalog) return;
    copy = context.insert<BrickSet>();
    copy->setId(QUuid::createUuid());
    copy->setDateAdded(QDateTime::currentDateTimeUtc());
    copy->setCatalogSet(catalogSet.get());
    copy->setAcquisitionType(QStringLiteral("unknown"));
    MinifigSyncEnvironment environment = MinifigSyncEnvironment::standard();
    environment.catalog = std::move(catalog);
    syncMinifigsForBrickSet(*copy, context, std::nullopt, environment);
    context.save();
  });
  if (!failure && !inCatalog) return {std::nullopt, localized(QStringLiteral("catalog.detail.notInCatalog"))};
  if (!failure) return {copy->objectID(), {}};
  context.rollback();  // the add's own context: the copy and its figures go, nothing else
  return {std::nullopt, *failure};
}

void CatalogSetDetailViewModel::toggleWishlist() {
  ManagedObjectContext* context = environment_.viewContext;
  if (!context) return;
  // After a failed read the wishlist is read once more. refetch() works directly, so the next test
  // already sees the new result; if it failed again, the toggle stops without changing anything.
  if (wishlistReadFailure_) refetch();
  if (wishlistReadFailure_) {
    emit errorOccurred(localized(QStringLiteral("catalog.detail.wishlistFailed")), *wishlistReadFailure_);
    return;
  }
  if (wishlistEntries_.isEmpty()) {
    const auto item = context->insert<WishlistItem>();
    item->setSetNumber(set_.setNum);
    item->setSetName(set_.name);
    // The year is stored in 16 bits. Clamping turns 40000 into 32767, where a plain cast would
    // give -25536.
    item->setYear(qint16(std::clamp(set_.year, -32768, 32767)));
    item->setPieceCount(set_.numParts);
    item->setImageURL(set_.imgURL);
    item->setDateAdded(QDateTime::currentDateTimeUtc());
    if (const auto catalog = this->catalog()) {
      if (const auto theme = catalog->theme(set_.themeID)) item->setThemeName(theme->name);
    }
    const QString failure = saveOrExplain(*context, "adding to the wishlist");
    if (failure.isEmpty()) {
      // The page's own entry shows at once; the read the save started confirms it.
      wishlistEntries_ = {item->objectID()};
      emit stateChanged();
      return;
    }
    // The unsaved entry is taken out of the view context again, or a later save of that context
    // would still store it.
    context->deleteObject(item.get());
    emit errorOccurred(localized(QStringLiteral("catalog.detail.wishlistFailed")), failure);
    return;
  }
  // An entry that is already gone counts as removed. Only the first entry is deleted: with two,
  // the second stays in the list and isWishlisted() remains true, though the page is still asked
  // to close.
  const QString failure = caughtFailure("[CatalogSetPage] removing from the wishlist", [&] {
                            if (const ObjectPtr entry = context->objectIfExists(wishlistEntries_.first()))
                              context->deleteObject(entry.get());
                            context->save();
                          }).value_or(QString());
  if (failure.isEmpty()) {
    wishlistEntries_.removeFirst();
    emit stateChanged();
    emit dismissRequested();
    return;
  }
  // The entry stays on the wishlist; so does the page.
  context->rollback();
  // Reads directly after the rollback, so the page's lists match the store again before the error
  // is told.
  refetch();
  emit errorOccurred(localized(QStringLiteral("catalog.detail.wishlistFailed")), failure);
}

void CatalogSetDetailViewModel::loadInstructions() {
  // A failed lookup leaves the list empty and the loading flag down, so the next call passes this
  // test and asks again.
  if (!instructions_.isEmpty() || isLoadingInstructions_ || set_.year < InstructionLinkStore::kFirstYearWithBooklets)
    return;
  isLoadingInstructions_ = true;
  instructionsFailed_ = false;
  emit instructionsChanged();
  BookletRequests::ask(this, environment_.instructions, set_.setNum, pageLeft_, [this](BookletRequests::Answer list) {
    // No answer means the lookup failed and gives an empty list; an answer with no booklets is not
    // a failure.
    instructionsFailed_ = !list;
    instructions_ = std::move(list).value_or(QList<Instruction>());
    isLoadingInstructions_ = false;
    emit instructionsChanged();
  });
}

void CatalogSetDetailViewModel::navigateToSet(const QString& setNum) {
  const auto catalog = this->catalog();
  if (!catalog) return;
  if (const auto found = catalog->setByNumber(setNum)) emit navigateRequested(*found);
}

void CatalogSetDetailViewModel::viewInCollection() {
  // The copy added here comes first because ownedCopies_ may not hold it until the next store read
  // lands.
  if (addedSet_) {
    emit showOwnedCopyRequested(*addedSet_);
  } else if (!ownedCopies_.isEmpty()) {
    emit showOwnedCopyRequested(ownedCopies_.first());
  }
}

}  // namespace pellworth
