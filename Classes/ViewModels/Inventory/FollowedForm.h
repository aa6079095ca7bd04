#pragma once

#include "ObjectStore/ManagedObjectContext.h"
#include "ViewModels/Inventory/HeldSaves.h"
#include "ViewModels/Inventory/InventoryForm.h"

namespace pellworth {

// A copy editor's form beside the copy as last read. A field counts as changed by the user while
// its value, as it would be stored, differs from the stored one; only those are saved. A reading
// of the copy after a change made elsewhere shows every other field's new value, so the form
// never writes back what it showed before. `Form` has storedValues(locale) and take(field, other).
template <typename Form>
struct FollowedForm {
  Form shown;
  Form stored;

  void reset(const Form& form) {
    shown = form;
    stored = form;
  }
  // One edit by the user, with what it brings (FormValues::fillForEdit).
  template <typename Change>
  void edit(const Change& change, const QDateTime& now, const QString& preferredCurrency) {
    const Form before = shown;
    change(shown);
    FormValues::fillForEdit(shown, before, now, preferredCurrency);
  }
  FormFields changed(const QLocale& locale) const {
    return FormValues::changedFields(shown.storedValues(locale), stored.storedValues(locale));
  }
  // Takes a new reading of the copy: a value that changed in the store is shown unless the user
  // changed that field here.
  void follow(const Form& fresh, const QLocale& locale) {
    const FormFields mine = changed(locale);
    for (const FormField field : FormValues::changedFields(fresh.storedValues(locale), stored.storedValues(locale))) {
      if (!mine.contains(field)) shown.take(field, fresh);
    }
    stored = fresh;
  }
  // The save of the changed fields to `target`, as they are now: it finds the copy when it runs
  // (a copy deleted meanwhile is not written) and stores it with `store`, which throws the
  // store's error when the write is refused.
  template <typename Object, typename Store>
  HeldSaves::Save saveTo(ManagedObjectContext& context, const ObjectID& target, const QLocale& locale,
                         Store store) const {
    return [&context, target, form = shown, fields = changed(locale), locale, store]() -> HeldSaves::Written {
      const auto object = std::dynamic_pointer_cast<Object>(context.objectIfExists(target));
      if (!object) return {};  // deleted meanwhile: never brought back
      form.write(*object, locale, fields);
      store(*object, context);
      return HeldSaves::Written::stored();
    };
  }
  // Shows the stored values again in every field the user changed.
  void putBack(const QLocale& locale) {
    for (const FormField field : changed(locale)) shown.take(field, stored);
  }
};

}  // namespace pellworth
