#include "Views/Inventory/EditorFields.h"

#include "AppSymbol.h"
#include "DateField.h"
#include "FieldNote.h"
#include "Localization.h"
#include "PlatformAdjustments.h"
#include "ViewModels/Inventory/InventoryForm.h"
#include "Views/Inventory/Capsules.h"
#include "Views/Shell/StackingRow.h"

#include <QApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QStylePainter>

#include <algorithm>

namespace pellworth::EditorFields {

namespace {

// Brings a field's start back in sight when the user leaves it: Qt keeps the cursor where the typing
// or a Tab through the field (which selects the text, cursor at its end) left it, and with it the
// end of a long text. Switching windows or opening a menu is no leaving.
class StartWhenLeft : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::FocusOut) return false;
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
      static_cast<QLineEdit*>(watched)->setCursorPosition(0);
    return false;
  }
};

// Types a tab into a plain text editor whose Tab moves the focus, at Ctrl+Tab.
class TabTyper : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Tab || key->modifiers() != Qt::ControlModifier) return false;
    auto* editor = qobject_cast<QPlainTextEdit*>(watched);
    if (!editor || editor->isReadOnly()) return false;
    editor->insertPlainText(QStringLiteral("\t"));
    return true;
  }
};

// "Not Set" is the field's value, read as the date field's is: in the text colour, not a prompt's
// grey, which stays under a readable contrast on a button's face.
class NotSetPicker : public QComboBox {
 protected:
  // Delete or Backspace takes a pick back to "Not Set", as the user's choice of no value: the list
  // offers only the values.
  void keyPressEvent(QKeyEvent* event) override {
    const bool erasing = event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace;
    if (!erasing || event->modifiers() != Qt::NoModifier) {
      QComboBox::keyPressEvent(event);
      return;
    }
    event->accept();
    if (currentIndex() < 0) return;
    setCurrentIndex(-1);
    emit activated(-1);
    emit textActivated(QString());
  }
  void paintEvent(QPaintEvent*) override {
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    if (currentIndex() < 0) option.currentText = placeholderText();
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
  }
};

QComboBox* currencyPicker() {
  QComboBox* picker = emptyPicker(text("detail.inventory.currency"));
  picker->addItems(priceCurrencyCodes());
  picker->setFixedWidth(80);
  return picker;
}

}  // namespace

QString text(const char* key) { return localized(QLatin1String(key)); }

QComboBox* emptyPicker(const QString& accessibleName) {
  auto* picker = new NotSetPicker;
  picker->setAccessibleName(accessibleName);
  picker->setPlaceholderText(text("detail.inventory.notSet"));
  return picker;
}

void showCurrency(QComboBox* picker, const QString& code) {
  const QStringList offered = priceCurrencyCodes();
  while (picker->count() > offered.size()) picker->removeItem(picker->count() - 1);
  if (code.isEmpty()) {
    picker->setCurrentIndex(-1);
    return;
  }
  if (!offered.contains(code)) picker->addItem(code);
  picker->setCurrentText(code);
}

void pickCurrency(PriceField* price, QComboBox* picker, const QString& code, QString& held) {
  if (price->takesCurrency(code)) {
    held = code;
    return;
  }
  const QSignalBlocker quiet(picker);
  showCurrency(picker, held);
}

QWidget* priceRow(PriceField*& field, QComboBox*& currency, const QString& title, const QLocale& locale) {
  auto* row = new QWidget;
  auto* column = new QVBoxLayout(row);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(2);
  // The currency goes under the amount where the column is narrow.
  auto* fields = new StackingRow;
  currency = currencyPicker();
  field = new PriceField(locale, currency);
  field->setAccessibleName(title);
  fields->addWidget(field, 1);
  fields->addWidget(currency);
  column->addWidget(fields);
  // What became of a typed price is said under the row, in room of its own: a floating note
  // would cover the field below.
  auto* note = new QLabel;
  setSecondaryForeground(note);
  column->addWidget(note);
  FieldNote::giveRoom(field, note);
  return row;
}

QPlainTextEdit* notesEditor() {
  auto* notes = new QPlainTextEdit;
  notes->setFixedHeight(80);
  notes->setAccessibleName(text("detail.inventory.notes"));
  // Tab goes on to the next field as everywhere else in the form; Ctrl+Tab types a tab.
  notes->setTabChangesFocus(true);
  notes->installEventFilter(new TabTyper(notes));
  return notes;
}

QDateEdit* datePicker(const QString& title) {
  auto* picker = new DateField;
  picker->setAccessibleName(title);
  return picker;
}

namespace {

// Labels beside their fields where every row fits so, all above them where one does not: a narrow
// column never cuts a field, and the fields keep one left edge.
class SectionBox : public QGroupBox {
 public:
  using QGroupBox::QGroupBox;

  // As narrow as its rows with their labels above them.
  QSize minimumSizeHint() const override {
    QSize least = QGroupBox::minimumSizeHint();
    if (const auto* form = qobject_cast<const QFormLayout*>(layout())) {
      const Widths widths = rowWidths(*form);
      least.setWidth(std::min(least.width(), std::max(widths.labels, widths.fields) + horizontalMargins(*form)));
    }
    return least;
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    if (auto* form = qobject_cast<QFormLayout*>(layout())) {
      const Widths widths = rowWidths(*form);
      const bool sideBySide = event->size().width() - horizontalMargins(*form) >=
                              widths.labels + form->horizontalSpacing() + std::max(widths.fields, widths.prompts);
      form->setRowWrapPolicy(sideBySide ? QFormLayout::DontWrapRows : QFormLayout::WrapAllRows);
    }
    QGroupBox::resizeEvent(event);
  }

 private:
  struct Widths {
    int labels = 0;   // the widest label's
    int fields = 0;   // the widest field's least
    int prompts = 0;  // the widest field's prompt, whole: the rows go under their labels before it is cut
  };
  static Widths rowWidths(const QFormLayout& form) {
    Widths widths;
    for (int row = 0; row < form.rowCount(); ++row) {
      const QLayoutItem* label = form.itemAt(row, QFormLayout::LabelRole);
      const QLayoutItem* field = form.itemAt(row, QFormLayout::FieldRole);
      if (label && !label->isEmpty()) widths.labels = std::max(widths.labels, label->sizeHint().width());
      if (field && !field->isEmpty()) widths.fields = std::max(widths.fields, field->minimumSize().width());
      if (const auto* edit = qobject_cast<const QLineEdit*>(field ? field->widget() : nullptr);
          edit && !edit->placeholderText().isEmpty())
        widths.prompts = std::max(widths.prompts, promptWidth(*edit));
    }
    return widths;
  }
  // The width a line field needs to show its prompt whole: its text, the field's text margins
  // and its frame, as the field's own size hint counts them.
  static int promptWidth(const QLineEdit& edit) {
    QStyleOptionFrame frame;
    frame.initFrom(&edit);
    frame.lineWidth = edit.hasFrame() ? edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, &edit) : 0;
    const QMargins margins = edit.textMargins() + edit.contentsMargins();
    const QSize text(edit.fontMetrics().horizontalAdvance(edit.placeholderText()) + margins.left() + margins.right() +
                         2 * 2 /* the field's own inner margin */ + 1 /* the cursor */,
                     edit.sizeHint().height());
    return edit.style()->sizeFromContents(QStyle::CT_LineEdit, &frame, text, &edit).width();
  }
  int horizontalMargins(const QFormLayout& form) const {
    const QMargins margins = contentsMargins() + form.contentsMargins();
    return margins.left() + margins.right();
  }
};

}  // namespace

QFormLayout* section(QVBoxLayout* column, const char* key) {
  auto* box = new SectionBox(key ? text(key) : QString());
  auto* form = new QFormLayout(box);
  form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
  column->addWidget(box);
  return form;
}

QLabel* formNote(QVBoxLayout* column, const char* name) {
  auto* note = new QLabel;
  note->setObjectName(QLatin1String(name));
  note->setTextFormat(Qt::PlainText);
  note->setWordWrap(true);
  note->setFont(textStyleFont(TextStyle::body, true));
  note->setContentsMargins(4, 4, 4, 4);
  note->hide();
  column->addWidget(note);
  return note;
}

void enableSections(QWidget* content, bool enabled) {
  for (QGroupBox* box : content->findChildren<QGroupBox*>(QString(), Qt::FindDirectChildrenOnly))
    box->setEnabled(enabled);
}

std::vector<QSignalBlocker> quieted(std::initializer_list<QObject*> controls) {
  std::vector<QSignalBlocker> blockers;
  blockers.reserve(controls.size());
  for (QObject* control : controls) blockers.emplace_back(control);
  return blockers;
}

QLineEdit* textField(const QString& placeholder) {
  auto* field = new QLineEdit;
  field->setPlaceholderText(placeholder);
  field->installEventFilter(new StartWhenLeft(field));
  return field;
}

void showText(QLineEdit* field, const QString& text) {
  if (field->text() == text) return;
  field->setText(text);
  // A text longer than the field shows its start where nobody is typing in it, not its end. The
  // field's width is not asked: a field not laid out yet (an editor being built) has a width of
  // Qt's making, and shows the end of a text that fitted that once it is laid out.
  if (!field->hasFocus()) field->setCursorPosition(0);
}

void showText(PriceField* field, const QString& text) { field->showPrice(text); }

void showDate(QDateEdit* field, const QDateTime& date) {
  if (date.isNull()) {
    if (auto* dateField = dynamic_cast<DateField*>(field)) dateField->showNoDate();
    return;
  }
  const QDate day = date.toLocalTime().date();
  if (field->date() != day) field->setDate(day);
}

QPushButton* trashButton(QFormLayout* actions) {
  auto* trash = new QPushButton(text("detail.inventory.moveToTrash"));
  QPalette palette = trash->palette();
  palette.setColor(QPalette::ButtonText, destructiveRed());
  trash->setPalette(palette);
  actions->addRow(trash);
  return trash;
}

AcquisitionSection acquisitionSection(QVBoxLayout* column, const QLocale& locale) {
  AcquisitionSection made;
  AcquisitionFields& fields = made.fields;
  made.form = section(column, "detail.inventory.acquisition");
  fields.type = enumPicker<AcquisitionType>(text("detail.inventory.howAcquired"));
  made.form->addRow(text("detail.inventory.howAcquired"), fields.type);
  made.priceRow = priceRow(fields.price, fields.currency, text("detail.inventory.pricePaid"), locale);
  made.form->addRow(text("detail.inventory.pricePaid"), made.priceRow);
  fields.date = datePicker(text("detail.inventory.date"));
  made.form->addRow(text("detail.inventory.date"), fields.date);
  fields.source = textField(text("detail.inventory.sourcePrompt"));
  made.form->addRow(text("detail.inventory.source"), fields.source);
  return made;
}

DisposalSection disposalSection(QVBoxLayout* column, const QLocale& locale) {
  DisposalSection made;
  DisposalFields& fields = made.fields;
  made.form = section(column, "detail.inventory.disposal");
  fields.disposed = new QCheckBox;
  fields.disposed->setAccessibleName(text("detail.inventory.disposed"));
  made.form->addRow(text("detail.inventory.disposed"), fields.disposed);
  fields.type = enumPicker<DisposalType>(text("detail.inventory.how"));
  made.form->addRow(text("detail.inventory.how"), fields.type);
  fields.date = datePicker(text("detail.inventory.date"));
  made.form->addRow(text("detail.inventory.date"), fields.date);
  made.priceRow = priceRow(fields.price, fields.currency, text("detail.inventory.salePrice"), locale);
  made.form->addRow(text("detail.inventory.salePrice"), made.priceRow);
  fields.notes = textField({});
  made.form->addRow(text("detail.inventory.notes"), fields.notes);
  return made;
}

void showRows(const AcquisitionSection& acquisition, const DisposalSection& disposal, const ShownRows& shown) {
  // A row the user is typing in stays while its text is erased.
  const auto show = [](QFormLayout* form, QWidget* field, bool calledFor) {
    const QWidget* focus = QApplication::focusWidget();
    form->setRowVisible(field, calledFor || (focus && (focus == field || field->isAncestorOf(focus))));
  };
  if (QFormLayout* form = acquisition.form) {
    show(form, acquisition.priceRow, shown.pricePaid);
    show(form, acquisition.fields.date, shown.acquisitionDate);
    show(form, acquisition.fields.source, shown.source);
  }
  if (QFormLayout* form = disposal.form) {
    show(form, disposal.fields.type, shown.disposalType);
    show(form, disposal.fields.date, shown.disposalDate);
    show(form, disposal.fields.notes, shown.disposalNotes);
    show(form, disposal.priceRow, shown.salePrice);
  }
}

bool isFormRowShown(std::initializer_list<QFormLayout*> forms, QWidget* field) {
  for (QFormLayout* form : forms) {
    if (!form) continue;  // a section not made yet
    // The field, or the row widget holding it (a price field sits two levels down).
    for (QWidget* held = field; held; held = held->parentWidget()) {
      int row = -1;
      QFormLayout::ItemRole role;
      form->getWidgetPosition(held, &row, &role);
      if (row >= 0) return form->isRowVisible(row);
    }
  }
  return true;
}

QWidget* loadingPane() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  auto* progress = new QProgressBar;
  progress->setRange(0, 0);
  progress->setTextVisible(false);
  progress->setMaximumWidth(120);
  layout->addStretch(1);
  layout->addWidget(progress, 0, Qt::AlignHCenter);
  layout->addStretch(1);
  return page;
}

QWidget* selectCopyPane(const QString& iconName, const QString& textKey) {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  layout->addStretch(1);
  auto* icon = new QLabel;
  if (const QIcon symbol = iconImage(iconName); !symbol.isNull()) icon->setPixmap(symbol.pixmap(40, 40));
  icon->setAlignment(Qt::AlignCenter);
  layout->addWidget(icon);
  auto* label = new QLabel(localized(textKey));
  label->setFont(textStyleFont(TextStyle::body, true));
  label->setAlignment(Qt::AlignCenter);
  setSecondaryForeground(label);
  layout->addWidget(label);
  layout->addStretch(1);
  return page;
}

QDateTime editedDate(const QDateTime& original, const QDateEdit* field, QDate date) {
  if (const auto* dateField = dynamic_cast<const DateField*>(field); dateField && !dateField->hasDate()) return {};
  if (original.isNull()) return QDateTime(date, QTime(0, 0)).toUTC();
  QDateTime changed = original.toLocalTime();
  changed.setDate(date);
  return changed.toUTC();
}

}  // namespace pellworth::EditorFields
