#pragma once

#include "Views/Inventory/EditorFields.h"

#include <QScrollArea>

class QFormLayout;
class QLabel;
class QVBoxLayout;

namespace pellworth {

class CopyEditorViewModel;

// What the copy editors of sets and minifigures show alike around their own fields: the notes
// above the form (a save that waits for the store, a copy deleted elsewhere), the alerts of a
// failed read, save or move to the trash, and the acquisition and disposal sections with the rows
// their values call for.
class CopyEditorView : public QScrollArea {
  Q_OBJECT

 public:
  // Parts, for tests.
  QComboBox* acquisitionPicker() const { return acquisition_.fields.type; }
  PriceField* pricePaidField() const { return acquisition_.fields.price; }
  QComboBox* priceCurrencyPicker() const { return acquisition_.fields.currency; }
  QDateEdit* acquisitionDateField() const { return acquisition_.fields.date; }
  QLineEdit* sourceField() const { return acquisition_.fields.source; }
  QCheckBox* disposedSwitch() const { return disposal_.fields.disposed; }
  QComboBox* disposalPicker() const { return disposal_.fields.type; }
  QDateEdit* disposalDateField() const { return disposal_.fields.date; }
  PriceField* salePriceField() const { return disposal_.fields.price; }
  QComboBox* saleCurrencyPicker() const { return disposal_.fields.currency; }
  QLineEdit* disposalNotesField() const { return disposal_.fields.notes; }
  // Whether the field's row is shown, its section included.
  bool isRowShown(QWidget* field) const;

 signals:
  void movedToTrash();

 protected:
  // The keys of the texts each editor words its own way.
  struct Texts {
    const char* saveWaiting;
    const char* copyGone;
    const char* readFailedTitle;
    const char* saveFailedTitle;
    const char* trashFailedTitle;
  };

  // Takes `model` as its child.
  CopyEditorView(CopyEditorViewModel& model, const Texts& texts, QWidget* parent);
  // Saves a pending edit while the editor can still report a failure, then hears no more of the
  // model: each editor's destructor calls it first, while its own slots can still run.
  void saveAndStopFollowing();

  // The form's column, its notes at the top.
  QVBoxLayout* column() const { return column_; }
  // The sections, made at the end of the column with their edits handed to `edit`.
  template <typename Form, typename Edit>
  void makeAcquisitionSection(Edit edit) {
    acquisition_ = EditorFields::acquisitionSection(column_, locale());
    EditorFields::connectAcquisitionEdits<Form>(this, acquisition_.fields, edit);
  }
  template <typename Form, typename Edit>
  void makeDisposalSection(Edit edit) {
    disposal_ = EditorFields::disposalSection(column_, locale());
    EditorFields::connectDisposalEdits<Form>(this, disposal_.fields, edit);
  }
  // Shows the form's values in a made section; its fields announce nothing meanwhile.
  template <typename Form>
  void fillAcquisition(const Form& form) {
    const EditorFields::AcquisitionFields& f = acquisition_.fields;
    const auto quiet = EditorFields::quieted({f.type, f.price, f.currency, f.date, f.source});
    EditorFields::showAcquisition(f, form);
  }
  template <typename Form>
  void fillDisposal(const Form& form) {
    const EditorFields::DisposalFields& f = disposal_.fields;
    const auto quiet = EditorFields::quieted({f.disposed, f.type, f.date, f.price, f.currency, f.notes});
    EditorFields::showDisposal(f, form);
  }
  // After a user's edit: shows the rows the form's values call for in the sections made so far,
  // and the values the edit brought with it (FormValues::fillForEdit) in fields the user is not in.
  template <typename Form>
  void updateRows(const Form& form) {
    EditorFields::showRows(acquisition_, disposal_, form);
  }
  template <typename Form>
  void showEdited(const Form& form) {
    if (acquisition_.form) {
      const QSignalBlocker quiet(acquisition_.fields.currency);
      EditorFields::showCurrency(acquisition_.fields.currency, form.priceCurrency);
    }
    if (disposal_.form) {
      const EditorFields::DisposalFields& f = disposal_.fields;
      const auto quiet = EditorFields::quieted({f.type, f.date, f.currency});
      EditorFields::showCase(f.type, form.disposalType);
      EditorFields::showDate(f.date, form.disposalDate);
      EditorFields::showCurrency(f.currency, form.disposalCurrency);
    }
    updateRows(form);
  }
  // What the editor says above its form, and whether the form takes edits.
  void showState();
  // Moves the shown copy to the trash, or says why it could not.
  void moveToTrash();

  EditorFields::AcquisitionSection acquisition_;
  EditorFields::DisposalSection disposal_;

 private:
  const QLocale& locale() const;

  CopyEditorViewModel& model_;
  const char* trashFailedTitle_;
  QVBoxLayout* column_;
  QLabel* waiting_;
  QLabel* gone_;
};

}  // namespace pellworth
