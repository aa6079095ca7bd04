#pragma once

#include <QDateEdit>

#include <optional>

namespace pellworth {

// The application's date field: the default locale's short date with four-digit years, so that
// "1998" reads and types as 1998 (a two-digit year would show "98" and take it as 2098), and a
// calendar to pick from.
//
// A date typed over the whole text, or from the start of its first section as the field shows it
// when tabbed into, is typed as free text (Qt's section editing would take its first digits into
// one section and its separators as moves to the next) and taken whole when the editing ends
// (Return, Tab, the focus leaving): a date in the locale's short form ("3/4/1987", "06/15/2001",
// "3.4.1987"), or else refused whole, the field going back to its date and saying so. A single
// section selected elsewhere edits as Qt edits it. In a field showing no date, every key that types,
// pastes or erases starts such a text, wherever the cursor stands, and so does a paste from the
// context menu or the middle button. Erased whole in a field that may show no date, the field is
// left without one. Every other key does what it does in a text box; Escape puts the field's date back, and
// Return over a refused text stays in the field.
//
// A field may show no date (showNoDate): its calendar then opens on today's month.
//
// F4, Alt+Down and Alt+Up open the calendar, as they open a drop-down list. The arrows in the
// calendar move the field's date with them; Escape there puts back the date it opened on.
class DateField : public QDateEdit {
 public:
  explicit DateField(QWidget* parent = nullptr);
  explicit DateField(QDate date, QWidget* parent = nullptr);

  // Shows no date ("Not Set") until one is typed, picked or stepped to (stepping starts from
  // today); date() is then minimumDate().
  void showNoDate();
  bool hasDate() const;

  // The date `text` stands for in the locale's short form (one or two digits for the day and the
  // month, four for the year); none for any other text.
  std::optional<QDate> typedDate(const QString& text) const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool focusNextPrevChild(bool next) override;
  QValidator::State validate(QString& text, int& position) const override;
  void stepBy(int steps) override;
  StepEnabled stepEnabled() const override;

 private:
  bool startsFreeText(const QKeyEvent* event) const;
  void startFreeText();
  // Starts the free text with what a paste brought into a field showing no date.
  void takeBroughtText(const QString& brought);
  // Ends the free text: its date is taken (true), or the field goes back to its own and says so.
  bool finishFreeText();
  // Follows the calendar (made on its first use): the date it opened on, and an Escape that closed
  // it (not one its month menu or year editor took).
  void watchCalendar();
  void openCalendar();

  bool freeText_ = false;
  bool editSignalsWereBlocked_ = false;
  QWidget* calendarPopup_ = nullptr;
  QDate dateBeforeCalendar_;
  bool calendarEscaped_ = false;
};

}  // namespace pellworth
