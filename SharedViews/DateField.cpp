#include "DateField.h"

#include "DisplayFormatters.h"

namespace pellworth {

DateField::DateField(QWidget* parent) : DateField(QDate::currentDate(), parent) {}

DateField::DateField(QDate date, QWidget* parent) : QDateEdit(date, parent) {
  setDisplayFormat(fieldDateFormat(locale()));
  setCalendarPopup(true);
}

}  // namespace pellworth
