#include "ViewModels/Inventory/InventoryEditorViewModel.h"

#include "Model/BrickSet.h"
#include "Services/OwnedCopyOperations.h"

namespace pellworth {

InventoryEditorViewModel::InventoryEditorViewModel(ManagedObjectContext& context, UserDefaults& defaults,
                                                   QObject* parent, QLocale locale, Clock now)
    : CopyEditorViewModel(context, defaults, parent, std::move(locale), std::move(now)) {}

InventoryEditorViewModel::~InventoryEditorViewModel() { flush(); }

std::shared_ptr<BrickSet> InventoryEditorViewModel::resolve(const std::optional<ObjectID>& id) const {
  return CopyEditorViewModel::resolve<BrickSet>(id, "[Editor]");
}

void InventoryEditorViewModel::setBrickSet(const std::optional<ObjectID>& copy) {
  flush();
  brickSet_ = copy;
  const std::shared_ptr<BrickSet> object = resolve(copy);
  form_ = object ? InventoryForm::load(*object, preferredCurrency(), now()) : InventoryForm();
  finishLoad(copy, form_.changeSignature());
}

void InventoryEditorViewModel::edit(const std::function<void(InventoryForm&)>& change) {
  change(form_);
  edited(form_.changeSignature());
}

PendingSave::Written InventoryEditorViewModel::save(const ObjectID& target) {
  const std::shared_ptr<BrickSet> copy = resolve(target);
  if (!copy) return {};  // deleted meanwhile: never brought back
  form_.write(*copy, locale());
  return {true, OwnedCopyOperations::saveEdited(*copy, context())};
}

std::optional<QString> InventoryEditorViewModel::moveToTrash() {
  const std::shared_ptr<BrickSet> copy = resolve(brickSet_);
  if (!copy) return std::nullopt;
  return OwnedCopyOperations::moveToTrash(*copy, context());
}

}  // namespace pellworth
