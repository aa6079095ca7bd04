#pragma once

#include "ViewModels/Inventory/CopyEditorViewModel.h"
#include "ViewModels/Inventory/FollowedForm.h"
#include "ViewModels/Minifigs/MinifigInstanceForm.h"

namespace pellworth {

class MinifigCollectionItem;

// The minifigure copy editor's state: the form of one copy, saved by itself 300 ms after the
// last edit. A save is bound to the copy it was scheduled for: handing in another copy, closing
// the editor or quitting first writes a pending edit to that copy, and a copy deleted meanwhile is
// never written. Loading writes nothing; a save writes the fields the user changed, and the form
// follows the store in the others (see CopyEditorViewModel). Main thread only.
class MinifigInstanceEditorViewModel : public CopyEditorViewModel {
  Q_OBJECT

 public:
  MinifigInstanceEditorViewModel(ManagedObjectContext& context, UserDefaults& defaults, QObject* parent = nullptr,
                                 QLocale locale = QLocale(), Clock now = {});
  ~MinifigInstanceEditorViewModel() override;

  // Saves a pending edit of the previous copy, then loads this one (none: an empty form).
  void setItem(const std::optional<ObjectID>& item);
  const std::optional<ObjectID>& item() const { return item_; }
  const MinifigInstanceForm& form() const { return form_.shown; }
  // Whether the loaded copy came with an owned set (then only condition and notes are edited).
  bool isFromSet() const { return isFromSet_; }
  // What the source row names for a copy from a set: the set's name, else its number.
  const QString& sourceSetName() const { return sourceSetName_; }
  // Whether the loaded copy is marked disposed in the store (a copy from a set: with its set).
  bool isStoredDisposed() const { return isStoredDisposed_; }

  // One edit of the form; schedules a save when the values differ from the stored ones.
  void edit(const std::function<void(MinifigInstanceForm&)>& change);
  // Moves the shown copy to the trash (a pending edit is saved first); the reason when the save
  // failed, none on success.
  std::optional<QString> moveToTrash() override;

 private:
  HeldSaves::Save saveOf(const ObjectID& target) override;
  void follow() override;
  void putBack() override { form_.putBack(locale()); }
  // What the form shows beside its values: where the copy came from.
  void readSource(const MinifigCollectionItem* object);

  std::optional<ObjectID> item_;
  FollowedForm<MinifigInstanceForm> form_;
  bool isFromSet_ = false;
  bool isStoredDisposed_ = false;
  QString sourceSetName_;
};

}  // namespace pellworth
