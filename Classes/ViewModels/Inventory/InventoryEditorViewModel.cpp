/*
 * Ties the form of one set copy to the saving shared by all copy editors. `setBrickSet` fills the
 * form, `edit` changes it and reports whether anything differs from the store, and `saveOf` turns
 * the difference into a save. The editor keeps the copy's id, not the object, and looks the object
 * up again when it needs it.
 */
#include "ViewModels/Inventory/InventoryEditorViewModel.h"

#include "Model/BrickSet.h"
#include "ObjectStore/ManagedObjectContext.h"
#include "Services/CaughtFailure.h"
#include "Services/OwnedCopyOperations.h"

namespace pellworth {

InventoryEditorViewModel::InventoryEditorViewModel(ManagedObjectContext& context, UserDefaults& defaults,
                                                   QObject* parent, QLocale locale, Clock now)
    : CopyEditorViewModel(context, defaults, parent, std::move(locale), std::move(now)) {}

InventoryEditorViewModel::~InventoryEditorViewModel() { flush(); }

void InventoryEditorViewModel::setBrickSet(const std::optional<ObjectID>& copy) {
  // Must come before `brickSet_` and `form_` change: the save takes its values from `form_`.
  flush();
  brickSet_ = copy;
  const std::shared_ptr<BrickSet> object = load<BrickSet>(copy, "[Editor]");
  form_.reset(object ? InventoryForm::load(*object, locale()) : InventoryForm());
  finishLoad(copy);
}

void InventoryEditorViewModel::edit(const std::function<void(InventoryForm&)>& change) {
  form_.edit(change, now(), preferredCurrency());
  // Changing a note and then typing the old text back leaves no changed field, so false is passed.
  edited(!form_.changed(locale()).isEmpty());
}

void InventoryEditorViewModel::follow() {
  if (const std::shared_ptr<BrickSet> copy = resolve<BrickSet>(brickSet_))
    form_.follow(InventoryForm::load(*copy, locale()), locale());
}

HeldSaves::Save InventoryEditorViewModel::saveOf(const ObjectID& target) {
  // Takes a copy of the form and its changed fields, so later edits do not alter a save already
  // handed out.
  return form_.saveTo<BrickSet>(context(), target, locale(), &OwnedCopyOperations::writeEdited);
}

std::optional<QString> InventoryEditorViewModel::moveToTrash() {
  return caughtFailure("[Editor] trashing the copy", [&]() -> std::optional<QString> {
    const std::shared_ptr<BrickSet> copy = resolve<BrickSet>(brickSet_);
    // A copy already gone is no failure.
    if (!copy) return std::nullopt;
    return OwnedCopyOperations::moveToTrash(*copy, context());
  });
}

}  // namespace pellworth
