#pragma once

#include <QDateEdit>

namespace pellworth {

// The application's date field: the default locale's short date with four-digit years, so that
// "1998" reads and types as 1998 (a two-digit year would show "98" and take it as 2098), and a
// calendar to pick from.
class DateField : public QDateEdit {
 public:
  explicit DateField(QWidget* parent = nullptr);
  explicit DateField(QDate date, QWidget* parent = nullptr);
};

}  // namespace pellworth
