/*
 * Edits one stored minifigure copy through a form that is loaded from it, changed in memory and
 * written back by the shared copy editor's saves. Pending edits are flushed before the item is
 * switched, trashed or the editor destroyed, because a save needs the form and item id they were
 * made with. Store changes come in through follow(), which gives the form the newly stored values
 * and rereads the source details.
 */
#include "ViewModels/Minifigs/MinifigInstanceEditorViewModel.h"

#include "Model/BrickSet.h"
#include "Model/MinifigCollectionItem.h"
#include "ObjectStore/ManagedObjectContext.h"
#include "Services/CaughtFailure.h"
#include "Services/OwnedCopyOperations.h"
#include "ViewModels/Minifigs/MinifigCollectionListViewModel.h"

namespace pellworth {

namespace {

// The source set's name for the source row; nothing when the copy names no set.
QString sourceSetNameOf(const MinifigCollectionItem& item) {
  return item.sourceBrickSet() || item.sourceSetNumber() ? item.sourceDisplayName() : QString();
}

}  // namespace

MinifigInstanceEditorViewModel::MinifigInstanceEditorViewModel(ManagedObjectContext& context, UserDefaults& defaults,
                                                               QObject* parent, QLocale locale, Clock now)
    : CopyEditorViewModel(context, defaults, parent, std::move(locale), std::move(now)) {}

// Flushed here because form_ and item_ no longer exist by the time the base class destructor runs.
MinifigInstanceEditorViewModel::~MinifigInstanceEditorViewModel() { flush(); }

void MinifigInstanceEditorViewModel::setItem(const std::optional<ObjectID>& item) {
  // Must come before item_ and the form are replaced, or edits to the old copy would be lost or
  // aimed at the new one.
  flush();
  item_ = item;
  const std::shared_ptr<MinifigCollectionItem> object = load<MinifigCollectionItem>(item, "[MinifigEditor]");
  // With no item, or one that cannot be loaded, the form is reset to an empty one, so nothing of
  // the previous copy remains.
  form_.reset(object ? MinifigInstanceForm::load(*object, locale()) : MinifigInstanceForm());
  readSource(object.get());
  finishLoad(item);
}

void MinifigInstanceEditorViewModel::readSource(const MinifigCollectionItem* object) {
  isFromSet_ = object && MinifigCollectionListViewModel::cameFromSet(*object);
  isStoredDisposed_ = object && object->isDisposed();
  sourceSetName_ = object ? sourceSetNameOf(*object) : QString();
}

void MinifigInstanceEditorViewModel::edit(const std::function<void(MinifigInstanceForm&)>& change) {
  form_.edit(change, now(), preferredCurrency());
  // Whether there is something to save is judged after the change, from the fields the form
  // reports as changed.
  edited(!form_.changed(locale()).isEmpty());
}

void MinifigInstanceEditorViewModel::follow() {
  const std::shared_ptr<MinifigCollectionItem> object = resolve<MinifigCollectionItem>(item_);
  // When the copy can no longer be resolved, the form and source details stay as they are.
  if (!object) return;
  form_.follow(MinifigInstanceForm::load(*object, locale()), locale());
  readSource(object.get());
}

HeldSaves::Save MinifigInstanceEditorViewModel::saveOf(const ObjectID& target) {
  return form_.saveTo<MinifigCollectionItem>(
      context(), target, locale(), [](MinifigCollectionItem&, ManagedObjectContext& context) { context.save(); });
}

std::optional<QString> MinifigInstanceEditorViewModel::moveToTrash() {
  // Writes the pending edits first, so the trashed copy keeps them.
  flush();
  return caughtFailure("[MinifigEditor] trashing the figure", [&]() -> std::optional<QString> {
    const std::shared_ptr<MinifigCollectionItem> item = resolve<MinifigCollectionItem>(item_);
    if (!item) return std::nullopt;
    item->setIsTrashed(true);
    item->setTrashedDate(now());
    return OwnedCopyOperations::save(context(), "a trashed minifigure");
  });
}

}  // namespace pellworth
