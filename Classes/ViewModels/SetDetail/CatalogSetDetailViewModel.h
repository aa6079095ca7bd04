#pragma once

#include "Concurrency/BackgroundWork.h"
#include "ObjectStore/ObjectID.h"
#include "Services/LegoInstructionsService.h"
#include "ViewModels/SetDetail/SetRelations.h"
#include "ViewModels/Shell/CatalogLoad.h"

#include <QObject>

#include <functional>
#include <optional>
#include <variant>

namespace pellworth {

class ManagedObjectContext;

// The state of one catalog set's page: whether the collection holds the set, adding it to the
// collection, the wishlist entry, the booklets and what the catalog says around the set. Main
// thread only; the sync, the booklet request, the catalog reads and the store reads that follow a
// change run on workers.
class CatalogSetDetailViewModel : public QObject {
  Q_OBJECT

 public:
  using CatalogSetResult = RebrickableCatalog::CatalogSetResult;
  using Instruction = LegoInstructionsService::Instruction;

  struct Environment {
    ManagedObjectContext* viewContext = nullptr;
    CatalogSource catalog;                                           // empty: the shared catalog
    std::function<ObjectID(const QString&)> syncSet;                 // empty: the shared sync service
    BookletLookup instructions;                                      // empty: the shared service
    // A context for one operation on a worker; empty: one of the shared collection store.
    std::function<std::shared_ptr<ManagedObjectContext>()> newBackgroundContext;
  };

  // The result of adding a copy on the main thread: the copy, or what went wrong.
  struct AddOutcome {
    std::optional<ObjectID> copy;
    QString error;  // empty when the copy was saved
  };

  CatalogSetDetailViewModel(CatalogSetResult set, Environment environment, QObject* parent = nullptr);
  ~CatalogSetDetailViewModel() override;

  const CatalogSetResult& catalogSet() const { return set_; }

  // A copy added on this page, else any copy outside the trash.
  bool isInCollection() const { return addedSet_.has_value() || !ownedCopies_.isEmpty(); }
  bool isWishlisted() const { return !wishlistEntries_.isEmpty(); }
  bool isAdding() const { return isAdding_; }
  const std::optional<ObjectID>& addedSet() const { return addedSet_; }
  const QList<ObjectID>& ownedCopies() const { return ownedCopies_; }

  const QList<Instruction>& instructions() const { return instructions_; }
  bool isLoadingInstructions() const { return isLoadingInstructions_; }
  // The last lookup failed (it is asked again when the booklets next come on screen).
  bool instructionsFailed() const { return instructionsFailed_; }
  // None until the catalog reads are back.
  const std::optional<SetRelations>& relations() const { return relations_; }

  // Syncs the set from the catalog, then creates the copy with its minifigures and saves it, all
  // off the main thread. The copy is made even when the page has closed meanwhile.
  void addToCollection();
  // Puts the set on the wishlist, or takes the first entry off it (then asks to close the page).
  void toggleWishlist();
  // Asks for the booklets of a set from 2016 on, one request at a time, until a list arrives. A
  // lookup still running when the page goes is cancelled.
  void loadInstructions();
  // Shows the given contained or containing set when the catalog knows it.
  void navigateToSet(const QString& setNum);
  // Shows the copy added here, else the first owned copy.
  void viewInCollection();

  // Creates an owned copy of the catalog set `catalogSetID` with its minifigures in `context` (a
  // context of its own, on the context's thread) and saves it; when the minifigures cannot be
  // read or the save fails, the context is rolled back, so nothing unsaved claims to be in the
  // collection.
  static AddOutcome createOwnedSet(ManagedObjectContext& context, const std::optional<ObjectID>& catalogSetID,
                                   const QString& syncError, std::shared_ptr<RebrickableCatalog> catalog);

 signals:
  void stateChanged();
  void instructionsChanged();
  void relationsChanged();
  // A failed action the user should hear about.
  void errorOccurred(const QString& title, const QString& message);
  void showOwnedCopyRequested(const pellworth::ObjectID& copy);
  void dismissRequested();
  void navigateRequested(const pellworth::RebrickableCatalog::CatalogSetResult& set);

 private:
  // The set's untrashed copies and wishlist entries, each the ids or why they could not be read.
  struct StoreState {
    std::variant<QList<ObjectID>, QString> owned;
    std::variant<QList<ObjectID>, QString> wished;
  };
  static StoreState readStoreState(ManagedObjectContext* context, const QString& setNum);
  void apply(StoreState state);
  // Reads on this thread, for the page's first state and its actions.
  void refetch();
  void refetchInBackground();
  void loadRelations();
  std::shared_ptr<RebrickableCatalog> catalog() const;

  const CatalogSetResult set_;
  const Environment environment_;
  bool isAdding_ = false;
  std::optional<ObjectID> addedSet_;
  QList<ObjectID> ownedCopies_;
  QList<ObjectID> wishlistEntries_;
  std::optional<QString> wishlistReadFailure_;  // the last read of the wishlist failed
  QList<Instruction> instructions_;
  bool isLoadingInstructions_ = false;
  bool instructionsFailed_ = false;
  const CancellationToken pageLeft_ = CancellationToken::create();  // cancelled when the page goes
  std::optional<SetRelations> relations_;
  RequestSlot storeReads_{this};
};

}  // namespace pellworth
