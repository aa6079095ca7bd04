#pragma once

#include "CollectionEnums.h"
#include "Views/Inventory/PriceField.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QLineEdit>
#include <QLocale>
#include <QSignalBlocker>
#include <QString>

#include <initializer_list>
#include <vector>

class QFormLayout;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace pellworth {

// The controls the copy editors of sets and minifigures share: enumeration pickers, price rows
// whose field refuses text that is no price in the editor's locale, currency pickers and dates.
namespace EditorFields {

QString text(const char* key);

// One option per case, shown by its display name and tagged with its raw value; a copy that
// stores no case shows none chosen (see showCase), and Delete or Backspace goes back to none.
QComboBox* emptyPicker(const QString& accessibleName);
template <typename E>
QComboBox* enumPicker(const QString& accessibleName) {
  QComboBox* picker = emptyPicker(accessibleName);
  for (E value : allCases<E>()) picker->addItem(displayName(value), rawValue(value));
  return picker;
}

// No case chosen for none: the picker shows its "not set" text until the user picks one.
template <typename E>
void showCase(QComboBox* picker, const std::optional<E>& value) {
  picker->setCurrentIndex(value ? picker->findData(rawValue(*value)) : -1);
}

// The case chosen; none while the picker shows "Not Set".
template <typename E>
std::optional<E> pickedCase(const QComboBox* picker) {
  return fromRawValue<E>(picker->currentData().toString());
}

// A stored code that is not offered stays selected as an extra choice; no code shows none chosen.
void showCurrency(QComboBox* picker, const QString& code);

// Takes the currency `code` picked beside `price` into `held`, unless the price has more decimals
// than that currency has: the picker then shows `held` again and the field says why.
void pickCurrency(PriceField* price, QComboBox* picker, const QString& code, QString& held);

// A price field (see PriceField) beside its currency picker, with room under them for the field's
// note.
QWidget* priceRow(PriceField*& field, QComboBox*& currency, const QString& title, const QLocale& locale);
// The copy's notes, 80 points high: Tab leaves it, Ctrl+Tab types a tab.
QPlainTextEdit* notesEditor();

QDateEdit* datePicker(const QString& title);

// A titled group of form rows at the end of `column` (no title when `key` is null).
QFormLayout* section(QVBoxLayout* column, const char* key);

// A note at the end of `column`, above the sections to come, hidden until the editor has something
// to say (a save that waits, a copy that is gone); `name` is its object name.
QLabel* formNote(QVBoxLayout* column, const char* name);
// Turns the form's sections on or off; its notes stay readable.
void enableSections(QWidget* content, bool enabled);
// Keeps the controls from announcing anything for as long as the value lives (while they are filled).
std::vector<QSignalBlocker> quieted(std::initializer_list<QObject*> controls);
// A one-line text field that shows the start of its text once the user leaves it.
QLineEdit* textField(const QString& placeholder);
// Sets the field's text where it differs: a field being typed in keeps its cursor, any other shows
// the text's start.
void showText(QLineEdit* field, const QString& text);
void showText(PriceField* field, const QString& text);
// A null date shows the field empty (DateField::showNoDate).
void showDate(QDateEdit* field, const QDateTime& date);

// The red "move to trash" button, in a row of `actions`.
QPushButton* trashButton(QFormLayout* actions);

// Whether the row of `field` (or of the row widget holding it) is shown in whichever of `forms`
// holds it; a field in none of them counts as shown.
bool isFormRowShown(std::initializer_list<QFormLayout*> forms, QWidget* field);

// The editor panes of the copies tabs: an indeterminate progress indicator, and the symbol with
// the text that asks for a copy to be chosen.
QWidget* loadingPane();
QWidget* selectCopyPane(const QString& iconName, const QString& textKey);

// The moment a date field's edit leaves: `original` with its local calendar day replaced by the
// field's (the day's start for a null moment), or none once the field shows no date.
QDateTime editedDate(const QDateTime& original, const QDateEdit* field, QDate date);

// The acquisition fields of a copy's form, the same in both editors.
struct AcquisitionFields {
  QComboBox* type;
  PriceField* price;
  QComboBox* currency;
  QDateEdit* date;
  QLineEdit* source;
};

// Hands each user edit of the acquisition fields to `edit` as a change of the form.
template <typename Form, typename Edit>
void connectAcquisitionEdits(QObject* owner, const AcquisitionFields& fields, Edit edit) {
  QObject::connect(fields.type, &QComboBox::activated, owner, [type = fields.type, edit] {
    edit([type](Form& form) { form.acquisitionType = pickedCase<AcquisitionType>(type); });
  });
  QObject::connect(fields.price, &PriceField::taken, owner,
                   [edit](const QString& value) { edit([&](Form& form) { form.pricePaidText = value; }); });
  QObject::connect(fields.currency, &QComboBox::textActivated, owner, [edit, fields](const QString& code) {
    edit([&](Form& form) { pickCurrency(fields.price, fields.currency, code, form.priceCurrency); });
  });
  QObject::connect(fields.date, &QDateEdit::userDateChanged, owner, [edit, field = fields.date](QDate date) {
    edit([&](Form& form) { form.acquisitionDate = editedDate(form.acquisitionDate, field, date); });
  });
  QObject::connect(fields.source, &QLineEdit::textEdited, owner,
                   [edit](const QString& value) { edit([&](Form& form) { form.source = value; }); });
}

// Shows a form's acquisition values in its fields; the caller keeps the fields quiet meanwhile.
template <typename Form>
void showAcquisition(const AcquisitionFields& fields, const Form& form) {
  showCase(fields.type, form.acquisitionType);
  showText(fields.price, form.pricePaidText);
  showCurrency(fields.currency, form.priceCurrency);
  showDate(fields.date, form.acquisitionDate);
  showText(fields.source, form.source);
}

// The disposal fields of a copy's form, the same in both editors.
struct DisposalFields {
  QCheckBox* disposed;
  QComboBox* type;
  QDateEdit* date;
  PriceField* price;
  QComboBox* currency;
  QLineEdit* notes;
};

// Hands each user edit of the disposal fields to `edit` as a change of the form.
template <typename Form, typename Edit>
void connectDisposalEdits(QObject* owner, const DisposalFields& fields, Edit edit) {
  QObject::connect(fields.disposed, &QCheckBox::clicked, owner,
                   [edit](bool on) { edit([&](Form& form) { form.isDisposed = on; }); });
  QObject::connect(fields.type, &QComboBox::activated, owner, [type = fields.type, edit] {
    edit([type](Form& form) { form.disposalType = pickedCase<DisposalType>(type); });
  });
  QObject::connect(fields.date, &QDateEdit::userDateChanged, owner, [edit, field = fields.date](QDate date) {
    edit([&](Form& form) { form.disposalDate = editedDate(form.disposalDate, field, date); });
  });
  QObject::connect(fields.price, &PriceField::taken, owner,
                   [edit](const QString& value) { edit([&](Form& form) { form.disposalPriceText = value; }); });
  QObject::connect(fields.currency, &QComboBox::textActivated, owner, [edit, fields](const QString& code) {
    edit([&](Form& form) { pickCurrency(fields.price, fields.currency, code, form.disposalCurrency); });
  });
  QObject::connect(fields.notes, &QLineEdit::textEdited, owner,
                   [edit](const QString& value) { edit([&](Form& form) { form.disposalNotes = value; }); });
}

// Shows a form's disposal values in its fields; the caller keeps the fields quiet meanwhile.
template <typename Form>
void showDisposal(const DisposalFields& fields, const Form& form) {
  fields.disposed->setChecked(form.isDisposed);
  showCase(fields.type, form.disposalType);
  showDate(fields.date, form.disposalDate);
  showText(fields.price, form.disposalPriceText);
  showCurrency(fields.currency, form.disposalCurrency);
  showText(fields.notes, form.disposalNotes);
}

// The acquisition and disposal sections of a copy's form, the same in both editors: the form
// layout and the row of each price field with its currency beside it.
struct AcquisitionSection {
  QFormLayout* form = nullptr;
  QWidget* priceRow = nullptr;
  AcquisitionFields fields{};
};
struct DisposalSection {
  QFormLayout* form = nullptr;
  QWidget* priceRow = nullptr;
  DisposalFields fields{};
};
// Each section made at the end of `column`.
AcquisitionSection acquisitionSection(QVBoxLayout* column, const QLocale& locale);
DisposalSection disposalSection(QVBoxLayout* column, const QLocale& locale);

// Which optional rows an editor shows.
struct ShownRows {
  bool pricePaid = false, acquisitionDate = false, source = false;
  bool disposalType = false, disposalDate = false, disposalNotes = false, salePrice = false;
};
// Shows `shown` rows, and keeps the row the keyboard is in. A section not made yet (null form) is
// passed over.
void showRows(const AcquisitionSection& acquisition, const DisposalSection& disposal, const ShownRows& shown);
// The rows a form's values call for: the price, date and source of an acquisition that is known;
// the disposal's rows once disposed, the sale price for a sale or a disposal of no kind; and every
// row that holds a value (a file may bring a price without saying how the copy was acquired), so
// nothing stored is out of sight.
template <typename Form>
void showRows(const AcquisitionSection& acquisition, const DisposalSection& disposal, const Form& form) {
  const bool acquired = form.acquisitionType && *form.acquisitionType != AcquisitionType::unknown;
  const bool sold = form.isDisposed && form.disposalType.value_or(DisposalType::sold) == DisposalType::sold;
  ShownRows shown;
  shown.pricePaid = acquired || !form.pricePaidText.isEmpty();
  shown.acquisitionDate = acquired || !form.acquisitionDate.isNull();
  shown.source = acquired || !form.source.isEmpty();
  shown.disposalType = form.isDisposed || form.disposalType.has_value();
  shown.disposalDate = form.isDisposed || !form.disposalDate.isNull();
  shown.disposalNotes = form.isDisposed || !form.disposalNotes.isEmpty();
  shown.salePrice = sold || !form.disposalPriceText.isEmpty();
  showRows(acquisition, disposal, shown);
}

}  // namespace EditorFields
}  // namespace pellworth
