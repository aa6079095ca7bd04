#include "ViewModels/Inventory/InventoryEditorViewModel.h"

#include "Model/BrickSet.h"
#include "Services/CaughtFailure.h"
#include "Services/OwnedCopyOperations.h"

namespace pellworth {

InventoryEditorViewModel::InventoryEditorViewModel(ManagedObjectContext& context, UserDefaults& defaults,
                                                   QObject* parent, QLocale locale, Clock now)
    : CopyEditorViewModel(context, defaults, parent, std::move(locale), std::move(now)) {}

InventoryEditorViewModel::~InventoryEditorViewModel() { flush(); }

void InventoryEditorViewModel::setBrickSet(const std::optional<ObjectID>& copy) {
  flush();
  brickSet_ = copy;
  const std::shared_ptr<BrickSet> object = load<BrickSet>(copy, "[Editor]");
  form_ = object ? InventoryForm::load(*object, preferredCurrency(), now()) : InventoryForm();
  finishLoad(copy, form_.changeSignature());
}

void InventoryEditorViewModel::edit(const std::function<void(InventoryForm&)>& change) {
  change(form_);
  edited(form_.changeSignature());
}

PendingSave::Written InventoryEditorViewModel::save(const ObjectID& target) {
  const std::shared_ptr<BrickSet> copy = resolve<BrickSet>(target);
  if (!copy) return {};  // deleted meanwhile: never brought back
  form_.write(*copy, locale());
  return {true, OwnedCopyOperations::saveEdited(*copy, context())};
}

std::optional<QString> InventoryEditorViewModel::moveToTrash() {
  return caughtFailure("[Editor] trashing the copy", [&]() -> std::optional<QString> {
    const std::shared_ptr<BrickSet> copy = resolve<BrickSet>(brickSet_);
    if (!copy) return std::nullopt;
    return OwnedCopyOperations::moveToTrash(*copy, context());
  });
}

}  // namespace pellworth
