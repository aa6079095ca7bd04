#pragma once

#include "ViewModels/Inventory/CopyEditorViewModel.h"
#include "ViewModels/Inventory/FollowedForm.h"

namespace pellworth {

class BrickSet;

// The owned-copy editor's state: the form of one copy, saved by itself 300 ms after the last
// edit. A save is bound to the copy it was scheduled for: handing in another copy, closing the
// editor or quitting first writes a pending edit to that copy, and a copy deleted meanwhile is
// never written (so never brought back). Loading writes nothing; a save writes the fields the
// user changed, and the form follows the store in the others (see CopyEditorViewModel). Main
// thread only.
class InventoryEditorViewModel : public CopyEditorViewModel {
  Q_OBJECT

 public:
  InventoryEditorViewModel(ManagedObjectContext& context, UserDefaults& defaults, QObject* parent = nullptr,
                           QLocale locale = QLocale(), Clock now = {});
  ~InventoryEditorViewModel() override;

  // Saves a pending edit of the previous copy, then loads this one (none: an empty form).
  void setBrickSet(const std::optional<ObjectID>& copy);
  const std::optional<ObjectID>& brickSet() const { return brickSet_; }
  const InventoryForm& form() const { return form_.shown; }

  // One edit of the form; schedules a save when the values differ from the stored ones.
  void edit(const std::function<void(InventoryForm&)>& change);
  // Trashes the shown copy (a pending save still follows; it writes the form's values).
  std::optional<QString> moveToTrash() override;

 private:
  HeldSaves::Save saveOf(const ObjectID& target) override;
  void follow() override;
  void putBack() override { form_.putBack(locale()); }

  std::optional<ObjectID> brickSet_;
  FollowedForm<InventoryForm> form_;
};

}  // namespace pellworth
